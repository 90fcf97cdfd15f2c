// web_bridge.h - the one list of what passes between the web page's JavaScript and its program.
//
// Every side reads these lists: the program's C++ declares the calls below from them, the web
// build makes emscripten's EXPORTED_FUNCTIONS and the page's bridge.js (names the page checks
// a run against) from them (web/bridge.mjs), and the same tool, in the web build and in the
// house stage, refuses a name used on either side that is not listed here, an entry that
// nothing uses, and any EM_JS block (the program's JavaScript lives in web/js/ alone). One
// entry a line, in the form below: the tool reads this file as text.
#pragma once

#include <cstdint>

// The program's functions the page calls (run._Name(...)): X(return type, name, parameters).
#define VELK_WEB_EXPORTS(X)                                                                        \
    /* window.velkaroshin.stats(): frames run, presented, dropped, drift (web_backend.cpp) */      \
    X(void, VelkWebStats, (double *out))                                                           \
    /* the sound's ring filled up to its lead, from the worklet's reports */                       \
    /* (sound/output_worklet.cpp) */                                                               \
    X(void, VelkSoundFill, (void))                                                                 \
    /* the sound's heard position at a performance time, in ms (Module.velkAudio.heardMs) */       \
    X(double, VelkSoundHeardMs, (double t))                                                        \
    /* one of the sound's figures (Module.velkAudio.figures()) */                                  \
    X(double, VelkSoundFigure, (int which))                                                        \
    /* the timeline's slot of the frame under way, for the time bar (web_main.cpp) */              \
    X(double, VelkMomentSlot, (void))                                                              \
    /* the run stopped where it waits, for a run at another moment (web_backend.cpp) */            \
    X(void, VelkStopRun, (void))                                                                   \
    /* the user's audio offset, to the run waiting behind the start screen (web_main.cpp) */       \
    X(void, VelkSetAudioOffset, (int ms))                                                          \
    /* whether the pacing clock follows the music, for stats().clock (web_main.cpp) */             \
    X(int, VelkClockFollowsMusic, (void))

// The page's JavaScript that the program calls: functions of the JavaScript library files
// (web/js/*.js, each named after the C++ file that calls it, linked with --js-library),
// declared here for the program: X(return type, name, parameters).
#define VELK_WEB_CALLS(X)                                                                          \
    /* the run's seed, moment and the steps' moments, to the page (web/js/web_main.js) */          \
    X(void, WebTellRun, (uint32_t seed, double atSeconds, double lastSeconds, const char *marks))  \
    /* a made file, to the maker's worker (web/js/content_maker.js) */                             \
    X(void, WebMade, (const char *path))                                                           \
    /* the made file a run waits for, and how long it waited (web/js/web_content.js) */            \
    X(void, WebWaitingFor, (const char *path, double ms))                                          \
    /* whether the page gives the run the worklet output (web/js/web_main.js) */                   \
    X(int, WebSoundIsWorklet, (void))                                                              \
    /* platform/hosts/web_backend.cpp, its page side (web/js/web_backend.js): the browser's */     \
    /* wall clock (Module.velkClock: the browser's time less the time the page stood still), */    \
    /* whether it is held, the page's taps and the reports to the page */                          \
    X(void, WebClockStart, (void))                                                                 \
    X(double, WebTimeMs, (void))                                                                   \
    X(double, WebWallAtMs, (double t))                                                             \
    X(int, WebClockHeld, (void))                                                                   \
    X(void, WebStopPageSide, (void))                                                               \
    X(int, WebTakeEscapeTaps, (void))                                                              \
    X(void, WebStep, (const char *name))                                                           \
    X(void, WebEnd, (double framesRun, double presented, double dropped, double driftMs))          \
    X(void, WebFirstFrame, (void))                                                                 \
    X(void, WebSoundFill, (void))                                                                  \
    X(uint32_t, WebDateTicks, (void))                                                              \
    /* sound/output_worklet.cpp, its page side (web/js/output_worklet.js): the worklet's */        \
    /* node and Module.velkAudio opened (the context's rate; 0: no worklet), closed, or the */     \
    /* figures of SDL's output in its place; the ring's lead, the mix posted to its end or */      \
    /* in place of what it holds from a ring frame on, the facts of a read of the clock */         \
    /* (WorkletFacts' 13, in its order) and the browser's time */                                  \
    X(int, WebAudioOpen, (void))                                                                   \
    X(void, WebAudioClose, (void))                                                                 \
    X(void, WebAudioFallback, (void))                                                              \
    X(double, WebAudioLeadMs, (void))                                                              \
    X(void, WebAudioPost, (const float *stereo, int frames))                                       \
    X(void, WebAudioReplace, (double from, const float *stereo, int frames))                       \
    X(void, WebAudioFacts, (double atMs, double *out))                                             \
    X(double, WebAudioNowMs, (void))

// The page's JavaScript that the program calls and that hands the browser its turn before it
// returns (a wait under Asyncify): library functions as above, each written as
//   Name__deps: ['$Asyncify'],
//   Name: function (...) { return Asyncify.handleAsync(async () => { ... }); },
// which the web build names to Asyncify (ASYNCIFY_IMPORTS) from this list:
// X(return type, name, parameters).
#define VELK_WEB_WAITS(X)                                                                          \
    /* web_backend.cpp's waits (web/js/web_backend.js): the next animation frame's time, a */      \
    /* turn for the browser, a timer's wait; none ends once the page stopped the run */            \
    X(double, WebNextFrame, (void))                                                                \
    X(void, WebYield, (void))                                                                      \
    X(void, WebTimerWait, (int ms))                                                                \
    /* web_main.cpp's waits of a held run (web/js/web_main.js): for the visitor's first sign of */ \
    /* playing, then for its sound */                                                              \
    X(void, WebWaitForSign, (void))                                                                \
    X(void, WebWaitForSound, (void))

// The values on a run's Module (emscripten's object of the run) that the page and the
// program's JavaScript share, with who puts each there: X(name).
#define VELK_WEB_VALUES(X)                                                                         \
    /* page: the run's clock stands still until velkGo() (the run made ready before Play) */       \
    X(velkHold)                                                                                    \
    /* page: Promises a held run waits on: the visitor's first sign of playing, before the */      \
    /* sound library's tables, and its audio context given, before its sound opens; none on a */   \
    /* run given its sound at once */                                                              \
    X(velkSigned)                                                                                  \
    X(velkSoundGiven)                                                                              \
    /* clock (web/js/web_backend.js): starts a held run's clock; the page calls it on Play */      \
    X(velkGo)                                                                                      \
    /* page: what the program tells it: step(name), presented(), end(figures), run(info) */        \
    X(velkPage)                                                                                    \
    /* clock: the page's clock (source(), wall(t), pause(reason) and go(reason), stop()) */        \
    X(velkClock)                                                                                   \
    /* sound output (web/js/output_worklet.js): the worklet's ring (figures(), heardMs(t), */      \
    /* fill(), ...) */                                                                             \
    X(velkAudio)                                                                                   \
    /* page: the worklet's processor is loaded into the run's audio context */                     \
    X(velkAudioWorklet)                                                                            \
    /* page: Escape taps for the demo (a tap on the closing picture); the clock takes them */      \
    X(velkEscapeTaps)                                                                              \
    /* clock: the run is stopped, none of its waits ends any more */                               \
    X(velkStopped)                                                                                 \
    /* web_content.cpp: the made file the run waits for ('' when none), ms waited in all */        \
    X(velkWaiting)                                                                                 \
    X(velkWaitedMs)                                                                                \
    /* the maker's worker (maker.js): velkMade(path), a file made */                               \
    X(velkMade)                                                                                    \
    /* page, its own notes on a run: its first frame shown (a Promise), velkWaitedMs at */         \
    /* Play */                                                                                     \
    X(velkFirstFrame)                                                                              \
    X(velkWaitedAtPlay)

// The calls, declared for the program (each defined by its side: an export in C++, a call
// in its library file).
#define VELK_WEB_DECLARE(type, name, parameters) extern "C" type name parameters;
VELK_WEB_EXPORTS(VELK_WEB_DECLARE)
VELK_WEB_CALLS(VELK_WEB_DECLARE)
VELK_WEB_WAITS(VELK_WEB_DECLARE)
#undef VELK_WEB_DECLARE
