// null_backend.cpp - the in-memory backend: a back buffer, a virtual clock, scripted
// keys, kept message boxes and a copy of the last presented frame.
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_internal.h"

// Keeps a whole platform in static memory: the table returned by NullBackend() points at functions
// that draw into NullPixels, read NullKeys and record messages and frames, while the
// NullBackend... functions set keys and read the records back. Time moves forward only in
// NullSleep, so a run does not depend on the real clock. NullBackendReset clears the records, the
// clock and the keys but leaves an open screen open.
static std::vector<uint32_t> NullPixels;
static PixelSurface NullSurface = {nullptr, 0, 0, 0};
static int NullScreenOpen = 0;
static std::vector<uint32_t> NullPresentedPixels;
static int NullPresentedWidth = 0, NullPresentedHeight = 0;
static int NullFrames = 0;
static uint32_t NullClock = 0;
static uint8_t NullKeys[256];
static int NullMessages = 0;
static std::string NullMessageText;

static int NullOpenScreen(int width, int height, int, const char *)
{
    if (width <= 0 || height <= 0 || width > MaxSurfaceSide || height > MaxSurfaceSide) return 0;
    NullPixels.assign(size_t(width) * height, 0);
    // The pitch counts pixels, not bytes, so here it equals the width. The surface borrows
    // NullPixels' memory and must be made again after each assign, which may move it.
    NullSurface = PixelSurface{NullPixels.data(), width, height, width};
    NullScreenOpen = 1;
    return 1;
}

static PixelSurface *NullBackBuffer() { return NullScreenOpen ? &NullSurface : nullptr; }

static void NullFlip() {}

static void NullCloseScreen()
{
    NullScreenOpen = 0;
    NullSurface = PixelSurface{nullptr, 0, 0, 0};
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint32_t>().swap(NullPixels);
}

static int NullPumpMessages() { return 0; }

static int NullReadKeys(uint8_t keys[256])
{
    std::memcpy(keys, NullKeys, sizeof NullKeys);
    return 1;
}

static void NullSleep(int ms)
{
    // Returns at once. Without the test, -1 would wrap to 4294967295 and set the clock back by 1
    // ms.
    if (ms > 0) NullClock += uint32_t(ms);
}

static void NullShowMessage(const char *text, int)
{
    ++NullMessages;
    NullMessageText = text ? text : "";
}

static uint32_t NullTicks() { return NullClock; }

static void NullPresented(const PixelSurface *frame)
{
    // Counted before the checks, so a null or empty frame raises the count while the last stored
    // picture stays.
    ++NullFrames;
    if (!frame || !frame->pixels || frame->width <= 0 || frame->height <= 0) return;
    NullPresentedWidth = frame->width;
    NullPresentedHeight = frame->height;
    NullPresentedPixels.resize(size_t(frame->width) * frame->height);
    // Rows are stored without padding: with width 3 and pitch 4, row 1 is read from pixel 4 and
    // written to pixel 3.
    for (int y = 0; y < frame->height; ++y)
        std::memcpy(NullPresentedPixels.data() + size_t(y) * frame->width,
                    frame->pixels + int64_t(y) * frame->pitch, size_t(frame->width) * 4);
}

static const PlatformBackend NullTable = {
    NullOpenScreen, NullBackBuffer, NullFlip,  NullCloseScreen, NullPumpMessages,
    NullReadKeys,   NullSleep,      NullShowMessage, NullTicks,  NullPresented,
};

const PlatformBackend *NullBackend() { return &NullTable; }

void NullBackendReset()
{
    NullFrames = 0;
    NullClock = 0;
    std::memset(NullKeys, 0, sizeof NullKeys);
    NullMessages = 0;
    NullMessageText.clear();
    NullPresentedPixels.clear();
    NullPresentedWidth = NullPresentedHeight = 0;
}

int NullBackendFramesPresented() { return NullFrames; }

uint32_t NullBackendClockMs() { return NullClock; }

void NullBackendSetKey(int key, int down)
{
    if (key >= 0 && key < 256) NullKeys[key] = down ? 1 : 0;
}

int NullBackendMessageCount() { return NullMessages; }

// The pointer holds only until the next message or reset changes the string.
const char *NullBackendLastMessage() { return NullMessageText.c_str(); }

uint32_t NullBackendPresentedPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= NullPresentedWidth || y >= NullPresentedHeight) return 0;
    return PixelToColour(NullPresentedPixels[size_t(y) * NullPresentedWidth + x]);
}
