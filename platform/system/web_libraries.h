// web_libraries.h - the libraries linked into the web page's program, found by file name.
//
// The desktop opens the engine and sound libraries from files at run time. The page's
// program has both linked in (a browser loads no second module), so there OpenLibrary and
// LibraryExport look in a table of the linked libraries that the program hands in at its
// start; the table is made from the libraries' own export lists (web/linked_libraries.cpp),
// so the binding code is the same on every system.
#pragma once

#include <string>

struct LinkedExport {
    const char *name;
    void *address;
};

struct LinkedLibrary {
    const char *fileName;  // as LibraryFileName gives it: "libqelto.so"
    const LinkedExport *exports;
    int exportCount;
};

// The libraries OpenLibrary finds; the table must outlive its use.
void SetLinkedLibraries(const LinkedLibrary *libraries, int count);
// The linked library named by the last part of path (the folder is not looked at), or nullptr.
void *OpenLinkedLibrary(const std::string &path);
// An export of a library that OpenLinkedLibrary gave, or nullptr.
void *LinkedLibraryExport(void *library, const char *name);
