// library_binder.h - a run-time library bound to a list of its exports: opened by absolute
// path, each export put into the function pointer named for it, refused when one is missing.
//
// A binding (bindings/) lists the exports it calls as LibraryImport entries, made from the
// library's export list with LIBRARY_IMPORT:
//
//   namespace modplay { int (*FSOUND_Init)(int, int, int) = nullptr; ... }
//   const LibraryImport Imports[] = {LIBRARY_IMPORT(modplay, FSOUND_Init), ...};
//   void *library = BindLibrary(LibraryFolder() + LibraryFileName("modplay"), Imports);
//   ...
//   UnbindLibrary(library, Imports);   // closed; every pointer null again
//
// Everything here goes through OpenLibrary, LibraryExport and CloseLibrary
// (platform/system/libraries.h), so a build that links the libraries in binds the same lists.
#pragma once

#include <span>
#include <string>

// One export a binding calls: its name, and the function pointer that receives its address.
struct LibraryImport {
    const char *name;
    void *pointer;                                // the function pointer variable
    void (*store)(void *pointer, void *address);  // writes an address into it, in its own type
};

// Writes an export's address (or null) into a function pointer of type Function.
template <typename Function>
void StoreLibraryAddress(void *pointer, void *address) {
    *static_cast<Function *>(pointer) = reinterpret_cast<Function>(address);
}

// The import of the function pointer space::name, which receives the export called name.
#define LIBRARY_IMPORT(space, name)                                                                \
    LibraryImport { #name, &space::name, StoreLibraryAddress < decltype(space::name)> }

// Looks each import up in an opened library and stores what it finds there (null for an
// export that is missing); true when every one was found. *missing, when given, names the
// first that was not.
bool BindExports(void *library, std::span<const LibraryImport> imports,
                 const char **missing = nullptr);

// Opens the library at an absolute path and binds every import. The library; or nullptr,
// with nothing left open and every pointer null, when the file cannot be opened as a library
// or lacks one of the exports (*missing, when given, names it; nullptr when the file itself
// failed).
void *BindLibrary(const std::string &path, std::span<const LibraryImport> imports,
                  const char **missing = nullptr);

// Closes a library (nullptr: nothing to close) and sets every pointer of imports to null.
void UnbindLibrary(void *library, std::span<const LibraryImport> imports);
