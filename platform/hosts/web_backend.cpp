// web_backend.cpp - the web page's backend parts: the browser's wall clock (still while the
// page is hidden or held), waits on its animation frames, the present into the page's canvas
// through SDL's emscripten video, Escape taps from the page, and the figures the page reads.
#include "platform/hosts/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/display/display_backend.h"
#include "platform/hosts/web_bridge.h"

// The page's side (web/js/web_backend.js, its calls listed in web_bridge.h) reports facts: the
// browser's time, the time the page stood still (Module.velkClock: while it is hidden, and
// until the click on Play when the page holds the run), each animation frame, the page's
// taps. It decides nothing of the pacing: the waits below do.

// ---------------------------------------------------------------------------------------
// The backend
// ---------------------------------------------------------------------------------------

namespace {

BackendScreen OffscreenEngine{};  // the engine's screen, rendering into memory: the canvas shows it
BackendHost SdlEvents{};          // the SDL host: the window's messages and keys, message boxes
SDL_Window *Window = nullptr;
double LastTurnMs = 0;    // when the browser last had a turn (performance.now)
bool FirstShown = false;  // the page was told of the first frame

constexpr double TurnEveryMs = 8;

// The screen's refresh: the shortest of the last eight gaps between two animation frames in a
// row, counted as a 60 Hz one at most, so that a frame is never shown more than half a slot
// before its time.
constexpr int RefreshGaps = 8;
double Gaps[RefreshGaps] = {};
int GapCount = 0, NextGap = 0;
double RefreshMs = 1000.0 / 60;

void NoteFrameGap(double gapMs) {
    Gaps[NextGap] = gapMs;
    NextGap = (NextGap + 1) % RefreshGaps;
    if (GapCount < RefreshGaps) ++GapCount;
    double shortest = Gaps[0];
    for (int i = 1; i < GapCount; ++i) shortest = std::min(shortest, Gaps[i]);
    RefreshMs = std::clamp(shortest, 3.0, 1000.0 / 60);
}

int64_t WebWallMicros() { return int64_t(WebWallAtMs(WebTimeMs()) * 1000.0); }

int64_t WebWaitSlackMicros() { return int64_t(RefreshMs * 500.0); }

// Waits for the browser's animation frames, up to the first whose time is within half a
// refresh of the time asked (at once when the clock is there already). The sound's ring is
// filled at every frame.
void WebWaitUntil(int64_t micros) {
    const double dueMs = double(micros - WebWaitSlackMicros()) / 1000.0;
    if (WebWallAtMs(WebTimeMs()) >= dueMs) return;
    // A run held before its start that waits before its first present (its timeline starts
    // later than its first frame) is as ready as it gets: the page is told so.
    if (!FirstShown && WebClockHeld()) {
        FirstShown = true;
        WebFirstFrame();
    }
    double last = 0;  // each wait starts its own run of frames
    for (;;) {
        const double t = WebNextFrame();
        if (last > 0 && t > last) NoteFrameGap(t - last);
        last = t;
        WebSoundFill();
        if (WebWallAtMs(t) >= double(micros - WebWaitSlackMicros()) / 1000.0) break;
    }
    LastTurnMs = WebTimeMs();
}

// After every present or dropped present: a turn for the browser when it has had none for a while.
int WebPumpMessages() {
    WebSoundFill();
    if (WebTimeMs() - LastTurnMs >= TurnEveryMs) {
        WebYield();
        LastTurnMs = WebTimeMs();
    }
    return SdlEvents.PumpMessages ? SdlEvents.PumpMessages() : 0;
}

void WebSleep(int ms) {
    WebTimerWait(ms > 0 ? ms : 0);
    LastTurnMs = WebTimeMs();
}
uint32_t WebTicks() { return WebDateTicks(); }

// The page's taps reach the keyboard as SDL key events: down and up, a tap between two reads.
int WebReadKeys(uint8_t keys[256]) {
    for (int taps = WebTakeEscapeTaps(); taps > 0; --taps) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            event.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&event);
        }
    }
    return SdlEvents.ReadKeys ? SdlEvents.ReadKeys(keys) : 0;
}

// The engine's screen (offscreen) and a window of its size: the page's canvas.
int WebOpenScreen(int width, int height, int depth, const char *title) {
    if (!OffscreenEngine.OpenScreen || !OffscreenEngine.OpenScreen(width, height, depth, title))
        return 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Log("web: SDL video: %s", SDL_GetError());
        OffscreenEngine.CloseScreen();
        return 0;
    }
    Window = SDL_CreateWindow(title, 0, 0, width, height, 0);
    if (Window == nullptr || SDL_GetWindowSurface(Window) == nullptr) {
        SDL_Log("web: window: %s", SDL_GetError());
        if (Window != nullptr) SDL_DestroyWindow(Window);
        Window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        OffscreenEngine.CloseScreen();
        return 0;
    }
    return 1;
}

// The engine flips (it only counts offscreen); its back buffer goes into the window surface,
// which SDL puts into the canvas.
void WebFlip() {
    if (OffscreenEngine.Flip) OffscreenEngine.Flip();
    PixelSurface *back = OffscreenEngine.BackBuffer ? OffscreenEngine.BackBuffer() : nullptr;
    SDL_Surface *surface = Window ? SDL_GetWindowSurface(Window) : nullptr;
    if (!back || !back->pixels || !surface) return;
    const int width = back->width < surface->w ? back->width : surface->w;
    const int height = back->height < surface->h ? back->height : surface->h;
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
        // The same memory order: blue, green, red, fourth byte.
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t *>(surface->pixels) + int64_t(y) * surface->pitch,
                        back->pixels + int64_t(y) * back->pitch, size_t(width) * 4);
    } else {
        SDL_Surface *view = SDL_CreateRGBSurfaceWithFormatFrom(
            back->pixels, back->width, back->height, 32, back->pitch * 4, SDL_PIXELFORMAT_RGB888);
        if (view) {
            SDL_BlitSurface(view, nullptr, surface, nullptr);
            SDL_FreeSurface(view);
        }
    }
    SDL_UpdateWindowSurface(Window);
    if (!FirstShown) {
        FirstShown = true;
        WebFirstFrame();
    }
}

void WebCloseScreen() {
    if (Window != nullptr) {
        SDL_DestroyWindow(Window);
        Window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (OffscreenEngine.CloseScreen) OffscreenEngine.CloseScreen();
}

}  // namespace

BackendScreen WebCanvasScreen(const BackendScreen &offscreen) {
    OffscreenEngine = offscreen;
    return BackendScreen{WebOpenScreen,  offscreen.BackBuffer,       WebFlip,
                         WebCloseScreen, offscreen.ToggleWindowMode, offscreen.ShowCursor};
}

BackendHost WebHost(const BackendHost &sdl) {
    SdlEvents = sdl;
    // The browser gets its turns from this host and the page's clock only, on the timeline:
    // SDL would otherwise give it one (a timer) at every window update and in every SDL_Delay.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    // SDL's keys come from the canvas alone, not the whole window: a run made ready behind the
    // start screen takes no key of the page's own controls, and while the demo plays the keys
    // reach it when the canvas has the focus (the page gives it the focus on Play, and hands
    // an Escape pressed elsewhere on as a tap). Read when the window is made.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    WebClockStart();
    LastTurnMs = WebTimeMs();
    return BackendHost{WebPumpMessages, WebReadKeys, WebSleep, sdl.ShowMessage, WebTicks, nullptr};
}

BackendClock WebWallClock() {
    WebClockStart();
    return BackendClock{WebWallMicros, WebWaitUntil, WebWaitSlackMicros, nullptr};
}

void WebWaitMs(int ms) { WebTimerWait(ms > 0 ? ms : 0); }

void WebReportStep(const char *name) { WebStep(name ? name : ""); }

void WebReportEnd() {
    const PresentStats stats = CurrentPresentStats();
    WebEnd(double(stats.framesRun), double(stats.presented), double(stats.dropped),
           double(stats.endDrift) / 1000.0);
}

// window.velkaroshin.stats() while the demo runs: frames run, presented, dropped, and the
// last frame's drift in milliseconds, into out[0..3].
extern "C" EMSCRIPTEN_KEEPALIVE void VelkWebStats(double *out) {
    const PresentStats stats = CurrentPresentStats();
    out[0] = double(stats.framesRun);
    out[1] = double(stats.presented);
    out[2] = double(stats.dropped);
    out[3] = double(stats.endDrift) / 1000.0;
}

// The page ends this run while it waits, to start another: it never wakes again; its
// window, its keys and its sound are let go (SDL's handlers leave the page, so nothing of
// the page holds the run any more).
extern "C" EMSCRIPTEN_KEEPALIVE void VelkStopRun() {
    WebStopPageSide();
    SDL_Quit();
    emscripten_html5_remove_all_event_listeners();
}
