// library_binder.cpp - binds a library's exports to a binding's function pointers.
#include "platform/system/library_binder.h"

#include "platform/system/libraries.h"

// Fills a list of function pointers from a library's exports. BindLibrary opens the file and calls
// BindExports, which goes on past a missing export, still storing the later ones, and keeps the
// first missing name. If either step fails, UnbindLibrary undoes the work.
bool BindExports(void *library, std::span<const LibraryImport> imports, const char **missing) {
    bool found = true;
    if (missing != nullptr) *missing = nullptr;
    for (const LibraryImport &import : imports) {
        void *address = LibraryExport(library, import.name);
        import.store(import.pointer, address);
        if (address == nullptr && found && missing != nullptr) *missing = import.name;
        found = found && address != nullptr;
    }
    return found;
}

void *BindLibrary(const std::string &path, std::span<const LibraryImport> imports,
                  const char **missing) {
    // Only ever an absolute path: OpenLibrary refuses anything else.
    void *library = OpenLibrary(path);
    if (missing != nullptr) *missing = nullptr;
    if (library == nullptr || !BindExports(library, imports, missing)) {
        // Clears pointers already stored by a partial bind, which would otherwise lead into a
        // closed library.
        UnbindLibrary(library, imports);
        return nullptr;
    }
    return library;
}

void UnbindLibrary(void *library, std::span<const LibraryImport> imports) {
    CloseLibrary(library);
    for (const LibraryImport &import : imports) import.store(import.pointer, nullptr);
}
