// dot_test_display.cpp - the null display the dot tests run on, and a hook on presented frames.
#include "dot_test_display.h"

#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"

namespace {

PlatformBackend HookedBackend;
void (*PresentedHook)(int) = nullptr;

// The null backend counts frames in its own Presented, so it runs first.
void HookedPresented(const PixelSurface *frame) {
    if (NullBackend()->host.Presented) NullBackend()->host.Presented(frame);
    if (PresentedHook) PresentedHook(NullBackendFramesPresented());
}

}  // namespace

void OpenTestDisplay(void (*onPresented)(int framesPresented)) {
    HookedBackend = *NullBackend();
    HookedBackend.host.Presented = HookedPresented;
    PresentedHook = onPresented;
    SetPlatformBackend(&HookedBackend);
    NullBackendReset();
    OpenDisplay(640, 480, 32, "test");
}
