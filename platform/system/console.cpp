// console.cpp - a GUI program's standard output and error on Windows: kept where they were
// redirected, else the caller's console; nothing to do elsewhere.
#include "platform/system/console.h"

#if defined(_WIN32)

#include <windows.h>

#include <cstdio>
#include <io.h>

namespace {

// True for a handle that leads to a file, a pipe or a console.
bool Leads(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// The stream written to the console from now on, by the C runtime and by Windows calls alike.
void ToConsole(std::FILE *stream, DWORD which) {
    if (std::freopen("CONOUT$", "w", stream) == nullptr) return;
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

}  // namespace

void UseCallerConsole() {
    const bool output = Leads(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool error = Leads(GetStdHandle(STD_ERROR_HANDLE));
    if (output && error) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: no console
    if (!output) {
        ToConsole(stdout, STD_OUTPUT_HANDLE);
        std::setvbuf(stdout, nullptr, _IOFBF,
                     4096);  // whole lines to the console, not letters; flushed at exit
    }
    if (!error) {
        ToConsole(stderr, STD_ERROR_HANDLE);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
}

#else

void UseCallerConsole() {}

#endif
