// program_end.cpp - message boxes and the program's end: EndProgram and the handler it runs.
#include <cstdlib>

#include "platform/display/display_internal.h"

void ShowMessageBox(const char *text, int flags) {
    const PlatformBackend *backend = CurrentPlatformBackend();
    if (backend->host.ShowMessage) backend->host.ShowMessage(text ? text : "", flags);
}

static void (*EndProgramHandler)() = nullptr;

void SetEndProgramHandler(void (*handler)()) { EndProgramHandler = handler; }

[[noreturn]] void EndProgram() {
    // A second call from inside the shutdown (a present that sees the close request
    // again) exits at once.
    static int ending = 0;
    if (!ending) {
        ending = 1;
        if (EndProgramHandler) {
            EndProgramHandler();
        } else {
            ReleaseAllQuads();
            ReleaseAllSprites();
            ReleaseKeyboard();
            ReleaseAllImages();
            ReleaseAllFonts();
            ReleaseAllRecordLists();
        }
    }
    std::exit(0);
}
