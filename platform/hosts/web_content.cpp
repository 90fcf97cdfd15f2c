// web_content.cpp - the web page's made content: where a made picture lies, and the wait for a file the page has not written yet.
#include "platform/hosts/web_content.h"

#include "platform/hosts/web_backend.h"
#include "platform/hosts/web_bridge.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstdio>

std::string MadePicturePath(int slot) {
    char path[32];
    std::snprintf(path, sizeof path, "/made/picture-%02d.bmp", slot);
    return path;
}

void WaitForMadeFile(const char *path) {
    if (access(path, F_OK) == 0) return;
    // The page is told what the program waits for and, once it is there, how long it waited.
    const double started = emscripten_get_now();
    WebWaitingFor(path, 0);
    while (access(path, F_OK) != 0) WebWaitMs(10);
    WebWaitingFor(nullptr, emscripten_get_now() - started);
}
