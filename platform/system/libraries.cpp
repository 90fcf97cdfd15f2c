// libraries.cpp - the program's folder, the library folder and run-time libraries: SDL's
// loader on Linux, the Windows loader with an absolute path on Windows, the linked-in table in
// the web page.
#include "platform/system/libraries.h"

#include "platform/base/text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <SDL.h>
#endif
#if defined(__EMSCRIPTEN__)
#include "platform/system/web_libraries.h"
#endif

namespace {

std::string ChosenFolder;  // "": the executable's folder

}  // namespace

std::string AsFolder(const std::string &folder) {
    if (folder.empty() || folder.back() == '/') return folder;
#if defined(_WIN32)
    if (folder.back() == '\\') return folder;
#endif
    return folder + '/';
}

std::string LibraryFolder() {
    if (!ChosenFolder.empty()) return ChosenFolder;
    return ProgramFolder();
}

void SetLibraryFolder(const char *folder) {
    ChosenFolder = AsFolder(folder != nullptr ? folder : "");
}

#if defined(_WIN32)

namespace {

std::string Narrow(const std::wstring &wide) {
    int count = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string text(size_t(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), count, nullptr, nullptr);
    text.resize(size_t(count - 1));
    return text;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return std::string();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return std::string();
        path.resize(path.size() * 2);
    }
    size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return std::string();
    return Narrow(path.substr(0, cut + 1));
}

bool IsAbsolutePath(const std::string &path) {
    bool drive = path.size() >= 3 &&
                 ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                 path[1] == ':' && IsSeparator(path[2]);
    bool share =
        path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
    return drive || share;
}

std::string LibraryFileName(const char *name) { return std::string(name) + ".dll"; }

void *OpenLibrary(const std::string &path) {
    if (!IsAbsolutePath(path)) return nullptr;
    std::wstring wide = WideFromUtf8(path);
    for (wchar_t &c : wide) {
        if (c == L'/') c = L'\\';  // the altered search path wants backslashes
    }
    // With an absolute path and LOAD_WITH_ALTERED_SEARCH_PATH, the library itself is that
    // file, and the DLLs it imports are looked for in its own folder first. No dialog box
    // for a file that is missing or broken.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(previous);
    return reinterpret_cast<void *>(library);
}

void *LibraryExport(void *library, const char *name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void *library) {
    if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

#else

std::string ProgramFolder() {
    std::string folder;
    char *base = SDL_GetBasePath();  // ends in '/'
    if (base != nullptr) {
        folder = base;
        SDL_free(base);
    }
    return folder;
}

bool IsAbsolutePath(const std::string &path) { return !path.empty() && path[0] == '/'; }

std::string LibraryFileName(const char *name) { return "lib" + std::string(name) + ".so"; }

#if defined(__EMSCRIPTEN__)

// The page's program has both libraries linked in (platform/system/web_libraries.h).
void *OpenLibrary(const std::string &path) {
    if (!IsAbsolutePath(path)) return nullptr;
    return OpenLinkedLibrary(path);
}

void *LibraryExport(void *library, const char *name) { return LinkedLibraryExport(library, name); }

void CloseLibrary(void *) {}

#else

void *OpenLibrary(const std::string &path) {
    if (!IsAbsolutePath(path)) return nullptr;
    return SDL_LoadObject(path.c_str());
}

void *LibraryExport(void *library, const char *name) {
    if (library == nullptr) return nullptr;
    return SDL_LoadFunction(library, name);
}

void CloseLibrary(void *library) {
    if (library != nullptr) SDL_UnloadObject(library);
}

#endif

#endif
