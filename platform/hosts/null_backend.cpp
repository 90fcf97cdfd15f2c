// null_backend.cpp - the in-memory backend: a back buffer, a virtual clock (with a present
// cost and stalls for pacing tests), scripted keys, kept message boxes and a copy of the
// last presented frame.
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/key_event_queue.h"
#include "platform/display/display_internal.h"
#include "platform/hosts/null_backend.h"

// Runs the display table wholly in memory. NullOpenScreen sizes a pixel vector and points one
// shared surface at it; NullPresented copies each frame out, and NullBackendPresentedPixel reads
// that copy, which outlives the screen. Time is one microsecond counter that flips, sleeps, waits
// and NullBackendAdvanceClock move forward and NullBackendReset returns to zero. The state is
// static, so tables built from these parts share it.
static std::vector<uint32_t> NullPixels;
static PixelSurface NullSurface = {nullptr, 0, 0, 0};
static int NullScreenOpen = 0;
static std::vector<uint32_t> NullPresentedPixels;
static int NullPresentedWidth = 0, NullPresentedHeight = 0;
static int NullFrames = 0;
static int64_t NullClock = 0;        // microseconds
static int64_t NullPresentCost = 0;  // microseconds each Flip takes
static KeyEventQueue NullKeys;
static int NullMessages = 0;
static std::string NullMessageText;

static int NullOpenScreen(int width, int height, int, const char *) {
    if (width <= 0 || height <= 0 || width > MaxSurfaceSide || height > MaxSurfaceSide) return 0;
    NullPixels.assign(size_t(width) * height, 0);
    // Rebuilt after assign, which may move the pixels; the pitch equals the width, so rows have no
    // padding.
    NullSurface = PixelSurface{NullPixels.data(), width, height, width};
    NullScreenOpen = 1;
    return 1;
}

static PixelSurface *NullBackBuffer() { return NullScreenOpen ? &NullSurface : nullptr; }

static void NullFlip() { NullClock += NullPresentCost; }

static void NullCloseScreen() {
    NullScreenOpen = 0;
    // The surface drops its pointer before the swap frees the pixels; clear() alone would keep the
    // memory.
    NullSurface = PixelSurface{nullptr, 0, 0, 0};
    std::vector<uint32_t>().swap(NullPixels);
}

static int NullPumpMessages() { return 0; }

static int NullReadKeys(uint8_t keys[256]) {
    TakeQueuedKeys(&NullKeys, keys);
    return 1;
}

static void NullSleep(int ms) {
    if (ms > 0) NullClock += int64_t(ms) * 1000;
}

static void NullShowMessage(const char *text, int) {
    ++NullMessages;
    NullMessageText = text ? text : "";
}

static uint32_t NullTicks() { return uint32_t(NullClock / 1000); }

static void NullPresented(const PixelSurface *frame) {
    // Counted before the checks, so a null or empty frame still adds one but leaves the last copy
    // as it was.
    ++NullFrames;
    if (!frame || !frame->pixels || frame->width <= 0 || frame->height <= 0) return;
    NullPresentedWidth = frame->width;
    NullPresentedHeight = frame->height;
    NullPresentedPixels.resize(size_t(frame->width) * frame->height);
    // Pitch counts pixels, and the copy is packed: with width 640 and pitch 656, row 2 is read
    // from pixel 1312 and written at 1280.
    for (int y = 0; y < frame->height; ++y)
        std::memcpy(NullPresentedPixels.data() + size_t(y) * frame->width,
                    frame->pixels + int64_t(y) * frame->pitch, size_t(frame->width) * 4);
}

BackendScreen NullScreen() {
    return BackendScreen{NullOpenScreen,  NullBackBuffer, NullFlip,
                         NullCloseScreen, nullptr,        nullptr};
}

BackendHost NullHost() {
    return BackendHost{NullPumpMessages, NullReadKeys, NullSleep,
                       NullShowMessage,  NullTicks,    NullPresented};
}

// With no slack entry, waits are taken never to end early; with no start entry, the timeline
// begins at the first present.
BackendClock NullPacedClock() {
    return BackendClock{NullBackendClockMicros, NullBackendWaitUntil, nullptr, nullptr};
}

const PlatformBackend *NullBackend() {
    // The empty clock part leaves presents unpaced, so SleepMs reaches NullSleep, which moves the
    // counter without waiting.
    static const PlatformBackend table{NullScreen(), NullHost(), BackendClock{}};
    return &table;
}

// Leaves the screen and its back buffer alone, so an open display stays open.
void NullBackendReset() {
    NullFrames = 0;
    NullClock = 0;
    NullPresentCost = 0;
    ClearKeyEventQueue(&NullKeys);
    NullMessages = 0;
    NullMessageText.clear();
    NullPresentedPixels.clear();
    NullPresentedWidth = NullPresentedHeight = 0;
}

int NullBackendFramesPresented() { return NullFrames; }

uint32_t NullBackendClockMs() { return uint32_t(NullClock / 1000); }

void NullBackendSetKey(int key, int down) { QueueKeyEvent(&NullKeys, key, down); }

int64_t NullBackendClockMicros() { return NullClock; }

// A time already passed changes nothing, so the clock never goes back here.
void NullBackendWaitUntil(int64_t micros) {
    if (micros > NullClock) NullClock = micros;
}

void NullBackendSetPresentCost(int64_t micros) { NullPresentCost = micros > 0 ? micros : 0; }

void NullBackendAdvanceClock(int64_t micros) {
    if (micros > 0) NullClock += micros;
}

int NullBackendMessageCount() { return NullMessages; }

const char *NullBackendLastMessage() { return NullMessageText.c_str(); }

uint32_t NullBackendPresentedPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= NullPresentedWidth || y >= NullPresentedHeight) return 0;
    return PixelToColour(NullPresentedPixels[size_t(y) * NullPresentedWidth + x]);
}
