// web_backend.cpp - the web page's backend pieces: the browser's clock (still while the page
// is hidden), waits on its animation frames, the present into the page's canvas through SDL's
// emscripten video, Escape taps from the page, and the figures the page reads.
#include "platform/hosts/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <SDL.h>

#include <cstring>

#include "platform/display/platform.h"

// ---------------------------------------------------------------------------------------
// The page's side, in the browser's own language. Module.velkClock keeps the time the page
// spent hidden and the length of the screen's refresh. (Not formatted as C++: the format
// would split JavaScript's operators, such as ===.)
// ---------------------------------------------------------------------------------------
// clang-format off

// The clock. While the sound library's worklet output is open (Module.velkAudio.heardMs, in
// sound/modplay_web_output.cpp), it is the music as it is heard: the position reaching the
// listener, plus a constant taken when that clock takes over, so that it goes on from where
// the clock stood, less the user's audio offset (Module.velkClock.offsetMs: positive shows
// the pictures that much later) once the music plays. Otherwise it is the browser's: it stands still while the
// page is hidden, and from the program's start until the page says go (Module.velkGo, called
// on the click on Play) when the page asked for that (Module.velkHold): the program then gets
// ready and shows its first frame behind the start screen, and the timeline starts with the
// click (the user's offset later). While the clock stands still, the page's audio context is
// suspended (a browser keeps it so anyway until the first click or tap), so the music and
// the pictures pause and go on together; the music's clock holds then of itself.
EM_JS(void, WebClockStart, (), {
    if (Module.velkClock) return;
    var c = Module.velkClock = {stoppedAt: -1, stoppedTotal: 0, reasons: {}, refresh: 1000 / 60, last: 0, gaps: [],
                                followsMusic: false, offsetMs: 0, offsetApplied: 0, music: null, shift: 0, value: 0};
    c.wall = function(t) {
        if (c.stoppedAt >= 0 && t > c.stoppedAt) t = c.stoppedAt;
        return t - c.stoppedTotal;
    };
    c.now = function(t) {
        if (t === undefined) t = performance.now();
        var a = Module.velkAudio;
        var heard = c.followsMusic && a && a.heardMs ? a.heardMs(t) : -1;
        var v;
        if (heard >= 0) {
            if (c.music === null) c.music = c.value - heard + c.offsetApplied;
            if (a.report) c.offsetApplied = c.offsetMs;
            v = heard + c.music - c.offsetApplied;
        } else {
            if (c.music !== null) { c.shift = c.value - c.wall(t); c.music = null; c.offsetApplied = 0; }
            v = c.wall(t) + c.shift;
        }
        c.value = v;
        return v;
    };
    c.value = performance.now();
    c.source = function() { return c.music !== null ? 'music' : 'browser'; };
    var audio = function() { return Module.SDL2 && Module.SDL2.audioContext; };
    // The clock goes on at an animation frame's time, so that the timeline's slots fall on
    // the screen's refreshes; the sound at once (a click may start it, a frame may not).
    var update = function() {
        var stopped = Object.keys(c.reasons).length > 0;
        var a = audio();
        if (stopped && c.stoppedAt < 0) {
            c.stoppedAt = performance.now();
            if (a && a.state === 'running') a.suspend();
        } else if (!stopped && c.stoppedAt >= 0) {
            if (a && a.state === 'suspended') a.resume();
            var offset = c.reasons.held === undefined && c.held ? c.offsetMs : 0;
            requestAnimationFrame(function(t) {
                if (Object.keys(c.reasons).length > 0 || c.stoppedAt < 0) return;
                c.stoppedTotal += Math.max(0, t - c.stoppedAt) + offset;
                c.stoppedAt = -1;
            });
            c.held = false;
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
        c.held = true;
        Module.velkGo = function() { c.go('held'); };
    }
});

EM_JS(double, WebClockMs, (), { return Module.velkClock.now(); });

// Resolves at the first animation frame whose time is within half a refresh of dueMs. The
// refresh is the shortest of the last eight gaps between two frames in a row, and counts as
// a 60 Hz one at most: a frame is never shown more than half a slot before its time.
EM_ASYNC_JS(void, WebWaitForFrame, (double dueMs), {
    var c = Module.velkClock;
    await new Promise(function(resolve) {
        var tick = function(t) {
            if (Module.velkStopped) return;   // a stopped run is never woken
            if (c.last > 0 && t > c.last) {
                c.gaps.push(t - c.last);
                if (c.gaps.length > 8) c.gaps.shift();
                c.refresh = Math.max(3, Math.min(1000 / 60, Math.min.apply(null, c.gaps)));
            }
            c.last = t;
            if (Module.velkAudio && Module.velkAudio.fill) Module.velkAudio.fill();
            if (c.now(t) >= dueMs - c.refresh / 2) resolve();
            else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
    });
    c.last = 0;   // the next wait starts its own run of frames
});

// Whether a frame due at dueMs may be shown now: the clock is within half a refresh of it.
EM_JS(int, WebFrameDueNow, (double dueMs), {
    var c = Module.velkClock;
    return c.now() >= dueMs - c.refresh / 2 ? 1 : 0;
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

EM_JS(void, WebSetAudioOffset, (int ms), { Module.velkClock.offsetMs = ms; });

EM_JS(void, WebSetFollowsMusic, (int on), { Module.velkClock.followsMusic = !!on; });

EM_JS(int, WebClockHeld, (), { return Module.velkClock.reasons.held ? 1 : 0; });

EM_JS(uint32_t, WebDateTicks, (), { return Date.now() % 4294967296; });
// clang-format on

// ---------------------------------------------------------------------------------------
// The backend
// ---------------------------------------------------------------------------------------

namespace {

PlatformBackend Engine{};  // the engine's screen and the SDL host, as filled before
SDL_Window *Window = nullptr;
double LastTurnMs = 0;    // when the browser last had a turn
bool FirstShown = false;  // the page was told of the first frame

constexpr double TurnEveryMs = 8;

int64_t WebClockMicros() { return int64_t(WebClockMs() * 1000.0); }

// A wait for a time within half a refresh of the clock returns at once (a clock over this
// one that waits for what it still lacks asks for such short waits).
void WebWaitUntil(int64_t micros) {
    if (WebFrameDueNow(double(micros) / 1000.0)) return;
    // A run held before its start that waits before its first present (its timeline starts
    // later than its first frame) is as ready as it gets: the page is told so.
    if (!FirstShown && WebClockHeld()) {
        FirstShown = true;
        WebFirstFrame();
    }
    WebWaitForFrame(double(micros) / 1000.0);
    LastTurnMs = WebClockMs();
}

// After every present or dropped present: a turn for the browser when it has had none for a while.
int WebPumpMessages() {
    WebSoundFill();
    if (WebClockMs() - LastTurnMs >= TurnEveryMs) {
        WebYield();
        LastTurnMs = WebClockMs();
    }
    return Engine.PumpMessages ? Engine.PumpMessages() : 0;
}

void WebSleep(int ms) {
    WebTimerWait(ms > 0 ? ms : 0);
    LastTurnMs = WebClockMs();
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
    return Engine.ReadKeys ? Engine.ReadKeys(keys) : 0;
}

// The engine's screen (offscreen) and a window of its size: the page's canvas.
int WebOpenScreen(int width, int height, int depth, const char *title) {
    if (!Engine.OpenScreen || !Engine.OpenScreen(width, height, depth, title)) return 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Log("web: SDL video: %s", SDL_GetError());
        Engine.CloseScreen();
        return 0;
    }
    Window = SDL_CreateWindow(title, 0, 0, width, height, 0);
    if (Window == nullptr || SDL_GetWindowSurface(Window) == nullptr) {
        SDL_Log("web: window: %s", SDL_GetError());
        if (Window != nullptr) SDL_DestroyWindow(Window);
        Window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Engine.CloseScreen();
        return 0;
    }
    return 1;
}

// The engine flips (it only counts offscreen); its back buffer goes into the window surface,
// which SDL puts into the canvas.
void WebFlip() {
    if (Engine.Flip) Engine.Flip();
    PixelSurface *back = Engine.BackBuffer ? Engine.BackBuffer() : nullptr;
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
    if (Engine.CloseScreen) Engine.CloseScreen();
}

}  // namespace

void FillWebBackend(PlatformBackend *backend) {
    if (!backend) return;
    Engine = *backend;
    // The browser gets its turns from this backend only, on the timeline: SDL would otherwise
    // give it one (a timer) at every window update and in every SDL_Delay.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    WebClockStart();
    LastTurnMs = WebClockMs();
    backend->OpenScreen = WebOpenScreen;
    backend->Flip = WebFlip;
    backend->CloseScreen = WebCloseScreen;
    backend->PumpMessages = WebPumpMessages;
    backend->ReadKeys = WebReadKeys;
    backend->Sleep = WebSleep;
    backend->Ticks = WebTicks;
    backend->ClockMicros = WebClockMicros;
    backend->WaitUntil = WebWaitUntil;
}

void WebWaitMs(int ms) { WebTimerWait(ms > 0 ? ms : 0); }

void WebClockFollowsMusic(int on) { WebSetFollowsMusic(on); }

void SetWebAudioOffset(int ms) { WebSetAudioOffset(ms < -2000 ? -2000 : ms > 2000 ? 2000 : ms); }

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
