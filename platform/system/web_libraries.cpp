// web_libraries.cpp - OpenLibrary's table of the libraries linked into the web page's program.
#include "platform/system/web_libraries.h"

#include <cstring>

// Looks libraries and their exports up in a table that the caller owns. Until SetLinkedLibraries
// is called, no library is found. The handle given out is the address of a table entry, which
// LinkedLibraryExport casts back.
static const LinkedLibrary *Linked = nullptr;
static int LinkedCount = 0;

void SetLinkedLibraries(const LinkedLibrary *libraries, int count) {
    Linked = libraries;
    // A null table gets count 0, so the search never reads through it.
    LinkedCount = libraries ? count : 0;
}

void *OpenLinkedLibrary(const std::string &path) {
    const size_t cut = path.find_last_of('/');
    // "/lib/libqelto.so" is looked up as "libqelto.so".
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    for (int i = 0; i < LinkedCount; ++i) {
        if (file == Linked[i].fileName) return const_cast<LinkedLibrary *>(&Linked[i]);
    }
    return nullptr;
}

void *LinkedLibraryExport(void *library, const char *name) {
    if (!library || !name) return nullptr;
    const LinkedLibrary *linked = static_cast<const LinkedLibrary *>(library);
    for (int i = 0; i < linked->exportCount; ++i) {
        if (std::strcmp(linked->exports[i].name, name) == 0) return linked->exports[i].address;
    }
    return nullptr;
}
