// sdl_host.cpp - the host half of the demo's backend over SDL: window messages, key
// events queued between reads, Alt+Enter handed to the screen, sleeping, the clocks and
// message boxes.
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

#include <SDL.h>

#include "platform/base/key_event_queue.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/sdl_host.h"

// SDL's event subsystem must be up before events or key states are read.
static void SdlHostStart() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
}

// SDL scancodes and the PC keyboard's set-1 scan codes the demo counts in (keys sent with
// the E0 prefix carry 0x80).
struct ScanCodePair {
    SDL_Scancode sdl;
    uint8_t code;
};

// clang-format off
static const ScanCodePair ScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
};
// clang-format on

// The set-1 code of an SDL scancode; -1 for keys the demo has no code for.
static int ScanCodeOf(SDL_Scancode sdl) {
    for (const ScanCodePair &pair : ScanCodes)
        if (pair.sdl == sdl) return pair.code;
    return -1;
}

static KeyEventQueue SdlKeys;  // key events not yet handed to a read
static int CloseAsked = 0;     // the window system asked to close, not yet reported

// Alt+Enter: the screen's owner switches the window through the backend in use, when its
// screen has a window mode.
static void ToggleWindowMode() {
    const PlatformBackend *backend = CurrentPlatformBackend();
    if (backend && backend->screen.ToggleWindowMode) backend->screen.ToggleWindowMode();
}

// Takes every waiting event: key changes are kept for the reads, a close request is kept
// for PumpMessages, Alt+Enter goes to the screen owner's ToggleWindowMode.
static void SdlTakeEvents() {
    SdlHostStart();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) CloseAsked = 1;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            CloseAsked = 1;
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            const int down = event.type == SDL_KEYDOWN;
            if (down && !event.key.repeat && event.key.keysym.scancode == SDL_SCANCODE_RETURN &&
                (event.key.keysym.mod & KMOD_ALT))
                ToggleWindowMode();
            QueueKeyEvent(&SdlKeys, ScanCodeOf(event.key.keysym.scancode), down);
        }
    }
}

static int SdlPumpMessages() {
    SdlTakeEvents();
    const int close = CloseAsked;
    CloseAsked = 0;
    return close;
}

static int SdlReadKeys(uint8_t keys[256]) {
    SdlTakeEvents();
    TakeQueuedKeys(&SdlKeys, keys);
    return 1;
}

static void SdlSleep(int ms) { SDL_Delay(Uint32(ms > 0 ? ms : 0)); }

// The system's tick count: milliseconds since the machine started (SDL's own ticks count
// from SDL's start, which would give the random numbers' seed a window of a few seconds).
static uint32_t SdlTicks() {
#if defined(_WIN32)
    return uint32_t(GetTickCount64());
#else
#if defined(CLOCK_BOOTTIME)
    const clockid_t sinceStart = CLOCK_BOOTTIME;  // suspended time counts too
#else
    const clockid_t sinceStart = CLOCK_MONOTONIC;
#endif
    timespec now{};
    if (clock_gettime(sinceStart, &now) != 0) return SDL_GetTicks();
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
#endif
}

uint32_t SdlMessageBoxIcon(int flags) {
    // The icon part of the flags: 16 the stop sign, 48 the exclamation mark, 64 the
    // information sign; anything else (0 among them) shows no icon.
    switch (flags & 0xF0) {
        case 16: return SDL_MESSAGEBOX_ERROR;
        case 48: return SDL_MESSAGEBOX_WARNING;
        case 64: return SDL_MESSAGEBOX_INFORMATION;
        default: return 0;
    }
}

static int64_t SdlClockMicros() {
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t counter = SDL_GetPerformanceCounter();
    return int64_t(counter / frequency * 1000000 + counter % frequency * 1000000 / frequency);
}

// Sleeps whole milliseconds but the last two, then waits out the rest closely: the system's
// sleep may overshoot by a millisecond or more.
static void SdlWaitUntil(int64_t micros) {
    int64_t left = micros - SdlClockMicros();
    if (left > 2000) SDL_Delay(Uint32((left - 2000) / 1000));
    while (SdlClockMicros() < micros) {}
}

static void SdlShowMessage(const char *text, int flags) {
    // The text goes to stderr first, so a run without a display still tells.
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    // The program's window (the engine's, through the one SDL of the process) is made the
    // box's parent: the window system then keeps the box in front of the fullscreen
    // window and hands it the keyboard. The window is the one that has the keyboard or,
    // failing that, the pointer (a fullscreen window always has it); pending events are
    // taken in first, since a box may come before the first present.
    SDL_Window *parent = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_PumpEvents();
        parent = SDL_GetKeyboardFocus();
        if (!parent) parent = SDL_GetMouseFocus();
    }
    SDL_ShowSimpleMessageBox(SdlMessageBoxIcon(flags), "", text, parent);
}

BackendHost SdlHost() {
    SdlHostStart();
    ClearKeyEventQueue(&SdlKeys);
    CloseAsked = 0;
    return BackendHost{SdlPumpMessages, SdlReadKeys, SdlSleep, SdlShowMessage, SdlTicks, nullptr};
}

BackendClock SdlWallClock() { return BackendClock{SdlClockMicros, SdlWaitUntil, nullptr, nullptr}; }
