// libraries.h - the program's own folder, the library folder, and run-time libraries
// opened from it.
//
// The engine and sound libraries are opened only through OpenLibrary and only by absolute
// path (platform/system/library_binder.h binds their exports): the system's search path (the
// working folder, PATH, LD_LIBRARY_PATH) is never asked, so a file of the same name planted
// there is never the one loaded. On Windows a library's own imports are resolved as the
// system resolves them for a library loaded by full path with the altered search path: one
// the process has already loaded is taken as it is, wherever it lies, so SDL2.dll is always
// the one the executable imported from its own folder, also when --lib-dir names another
// folder (an SDL2.dll there is not used); any other is looked for in the library's own
// folder first.
//
// OpenLibrary, LibraryExport and CloseLibrary are the only calls that reach the system's
// loader. A build that links the libraries into the program instead replaces these three
// with a lookup in a table of the linked exports; nothing above them changes.
#pragma once

#include <string>

// The folder of the running executable, absolute and ending in a folder separator; ""
// when it cannot be found.
std::string ProgramFolder();
// The folder with a separator at its end ("" stays "").
std::string AsFolder(const std::string &folder);
// True for a path that names the same file whatever the working folder is: "/..." on
// Linux; "C:\..." (or "C:/...") and "\\server\share\..." on Windows.
bool IsAbsolutePath(const std::string &path);
// The folder the engine and sound libraries are opened from and the two modules read from,
// ending in a folder separator: the one SetLibraryFolder chose, else ProgramFolder() ("" when
// that cannot be found).
std::string LibraryFolder();
// Chooses the library folder (an absolute path, with or without a separator at its end);
// nullptr or "" goes back to the executable's folder. The headless runner's --lib-dir.
void SetLibraryFolder(const char *folder);

// The file name of one of the program's run-time libraries: "libqelto.so" on Linux,
// "qelto.dll" on Windows, for the name "qelto".
std::string LibraryFileName(const char *name);

// Opens the library at an absolute path; nullptr when the path is not absolute or the file
// cannot be opened as a library.
void *OpenLibrary(const std::string &path);
// The library's export of that name, or nullptr.
void *LibraryExport(void *library, const char *name);
// Closes a library that OpenLibrary opened; nullptr does nothing.
void CloseLibrary(void *library);
