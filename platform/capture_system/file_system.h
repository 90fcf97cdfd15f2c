// file_system.h - the few file operations that need the system: a file made only when it is
// new, a folder test, removing and renaming, the process number for names of our own, and
// where a path's file name starts. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <string>

// This process's number (for names no other run uses at the same time).
int ProcessNumber();
// Where the file name of path starts: after its last folder separator ('/'; on Windows also
// '\' and a drive's ':'), or 0.
size_t FileNameStart(const std::string &path);
// True when path names a folder.
bool IsFolder(const std::string &path);
// Makes an empty file, only if nothing of that name exists yet. False with the system's
// reason otherwise.
bool MakeNewFile(const std::string &path, std::string *reason);
// Removes a file; false when it cannot (or is not there).
bool RemoveFile(const std::string &path);
// Gives a file another name, replacing a file already there. False with the reason.
bool RenameFile(const std::string &from, const std::string &to, std::string *reason);

#if defined(_WIN32)
// The system's one-line text for a Windows error code.
std::string WindowsErrorText(unsigned long code);
#endif
