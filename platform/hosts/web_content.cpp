// web_content.cpp - the web page's made content: where a made picture lies, and the wait for a file the page has not written yet.
#include "platform/hosts/web_content.h"

#include "platform/hosts/web_backend.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstdio>

// clang-format off
// The page is told what the program waits for ('' when nothing) and how long it waited in all.
EM_JS(void, WebWaitingFor, (const char *path, double ms), {
    Module.velkWaiting = path ? UTF8ToString(path) : String();
    Module.velkWaitedMs = (Module.velkWaitedMs || 0) + ms;
});
EM_JS(double, WebContentNow, (), { return performance.now(); });
// clang-format on

std::string MadePicturePath(int slot) {
    char path[32];
    std::snprintf(path, sizeof path, "/made/picture-%02d.bmp", slot);
    return path;
}

void WaitForMadeFile(const char *path) {
    if (access(path, F_OK) == 0) return;
    const double started = WebContentNow();
    WebWaitingFor(path, 0);
    while (access(path, F_OK) != 0) WebWaitMs(10);
    WebWaitingFor(nullptr, WebContentNow() - started);
}
