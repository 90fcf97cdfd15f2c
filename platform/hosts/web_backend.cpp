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

// ---------------------------------------------------------------------------------------
// The page's side, in the browser's own language: it reports facts (the browser's time, the
// time the page stood still, each animation frame) and decides nothing of the pacing. (Not
// formatted as C++: the format would split JavaScript's operators, such as ===.)
// ---------------------------------------------------------------------------------------
// clang-format off

// Module.velkClock: the browser's time less the time the page stood still: while it is
// hidden, and from the program's start until the page says go (Module.velkGo, called on the
// click on Play) when the page asked for that (Module.velkHold). While it stands still the
// page's audio context is suspended, so the music stands still with it; it goes on at an
// animation frame's time, so that the timeline's slots fall on the screen's refreshes.
EM_JS(void, WebClockStart, (), {
    if (Module.velkClock) return;
    var c = Module.velkClock = {stoppedAt: -1, stoppedTotal: 0, reasons: {}};
    c.wall = function(t) { return Math.min(t, c.stoppedAt >= 0 ? c.stoppedAt : t) - c.stoppedTotal; };
    c.source = function() { return _VelkClockFollowsMusic() ? 'music' : 'browser'; };
    var update = function() {
        var stopped = Object.keys(c.reasons).length > 0;
        var a = Module.SDL2 && Module.SDL2.audioContext;
        if (stopped && c.stoppedAt < 0) {
            c.stoppedAt = performance.now();
            if (a && a.state === 'running') a.suspend();
        } else if (!stopped && c.stoppedAt >= 0) {
            if (a && a.state === 'suspended') a.resume();
            requestAnimationFrame(function(t) {
                if (Object.keys(c.reasons).length > 0 || c.stoppedAt < 0) return;
                c.stoppedTotal += Math.max(0, t - c.stoppedAt);
                c.stoppedAt = -1;
            });
        }
    };
    c.pause = function(reason) { c.reasons[reason] = true; update(); };
    c.go = function(reason) { delete c.reasons[reason]; update(); };
    var visibility = function() { if (document.hidden) c.pause('hidden'); else c.go('hidden'); };
    c.stop = function() { document.removeEventListener('visibilitychange', visibility); };
    document.addEventListener('visibilitychange', visibility);
    visibility();
    if (Module.velkHold) {
        c.pause('held');
        Module.velkGo = function() { c.go('held'); };
    }
});

EM_JS(double, WebTimeMs, (), { return performance.now(); });

// The browser's time t less the time the page stood still up to it.
EM_JS(double, WebWallAtMs, (double t), { return Module.velkClock.wall(t); });

// The time of the next animation frame; a stopped run is never woken.
EM_ASYNC_JS(double, WebNextFrame, (), {
    return await new Promise(function(resolve) {
        requestAnimationFrame(function(t) { if (!Module.velkStopped) resolve(t); });
    });
});

// A turn for the browser without waiting for a frame (a message to ourselves: timers are
// held back to 4 ms and more).
EM_ASYNC_JS(void, WebYield, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() {
            channel.port1.close();
            if (!Module.velkStopped) resolve();
        };
        channel.port2.postMessage(0);
    });
});

// A timer's wait (the start-up's sleeps, the wait for a made file).
EM_ASYNC_JS(void, WebTimerWait, (int ms), {
    await new Promise(function(resolve) {
        setTimeout(function() { if (!Module.velkStopped) resolve(); }, ms);
    });
});

// The page stops this run for another (a visit to another moment): none of its waits ends
// any more, so it never runs again; its clock stops listening to the page and its sound
// output ends (the audio context stays the page's, for the next run).
EM_JS(void, WebStopPageSide, (), {
    Module.velkStopped = true;
    if (Module.velkClock) Module.velkClock.stop();
    var a = Module.velkAudio;
    if (a && a.open) {
        a.open = false;
        a.node.port.onmessage = null;
        a.node.port.postMessage({end: true});
        a.node.disconnect();
    }
});

// Escape taps the page asked for since the last call (a tap on the closing picture).
EM_JS(int, WebTakeEscapeTaps, (), {
    var taps = Module.velkEscapeTaps | 0;
    Module.velkEscapeTaps = 0;
    return taps;
});

EM_JS(void, WebStep, (const char *name), {
    if (Module.velkPage && Module.velkPage.step) Module.velkPage.step(UTF8ToString(name));
});

EM_JS(void, WebEnd, (double framesRun, double presented, double dropped, double driftMs), {
    if (Module.velkClock) Module.velkClock.stop();
    if (Module.velkPage && Module.velkPage.end)
        Module.velkPage.end({framesRun: framesRun, presented: presented, dropped: dropped, driftMs: driftMs});
});

EM_JS(void, WebFirstFrame, (), {
    if (Module.velkPage && Module.velkPage.presented) Module.velkPage.presented();
});

// The sound's ring, filled up to its lead (after a present: a slow frame may have drawn it down).
EM_JS(void, WebSoundFill, (), {
    if (Module.velkAudio && Module.velkAudio.fill) Module.velkAudio.fill();
});

EM_JS(int, WebClockHeld, (), { return Module.velkClock.reasons.held ? 1 : 0; });

EM_JS(uint32_t, WebDateTicks, (), { return Date.now() % 4294967296; });
// clang-format on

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
