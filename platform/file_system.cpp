// file_system.cpp - new files, folder tests, removing and renaming, the process number:
// POSIX calls, or the Windows ones with wide paths.
#include "platform/file_system.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/platform_internal.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

#if defined(_WIN32)

// Offers the same small set of file operations over the Win32 wide calls and over POSIX. On
// Windows a UTF-8 path is widened by WideFromUtf8 before it reaches the system; on POSIX its bytes
// go through unchanged. MakeNewFile and RenameFile write *reason only when they fail, from
// WindowsErrorText or strerror, and then need it non-null. No state is kept between calls.
std::string WindowsErrorText(unsigned long code) {
    wchar_t *text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        // The first conversion only measures. With an explicit length the count includes no
        // terminator, so the string gets its exact size before the second call fills it.
        int count =
            WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
        message.resize(size_t(count > 0 ? count : 0));
        if (count > 0)
            WideCharToMultiByte(CP_UTF8, 0, text, int(length), message.data(), count, nullptr,
                                nullptr);
    }
    // The system allocated this buffer, so it is released here, once the conversion has read it.
    if (text != nullptr) LocalFree(text);
    // One line: the system's texts end in a full stop and a line end.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "Windows error " + std::to_string(code) : message;
}

int ProcessNumber() { return int(GetCurrentProcessId()); }

size_t FileNameStart(const std::string &path) {
    size_t cut = path.find_last_of("/\\");
    size_t start = cut == std::string::npos ? 0 : cut + 1;
    // Only reached without a separator: "C:name" gives 2, while "C:\name" was already cut after
    // the backslash and gives 3.
    if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;  // "C:name"
    return start;
}

bool IsFolder(const std::string &path) {
    DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    // The failure value has all bits set, so the folder bit alone would report a missing path as a
    // folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeNewFile(const std::string &path, std::string *reason) {
    // CREATE_NEW tests and creates in one step, so of two processes racing for a name only one
    // succeeds.
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = WindowsErrorText(GetLastError());
        return false;
    }
    CloseHandle(file);
    return true;
}

bool RemoveFile(const std::string &path) { return DeleteFileW(WideFromUtf8(path).c_str()) != 0; }

bool RenameFile(const std::string &from, const std::string &to, std::string *reason) {
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING) != 0)
        return true;
    *reason = WindowsErrorText(GetLastError());
    return false;
}

#else

int ProcessNumber() { return int(getpid()); }

size_t FileNameStart(const std::string &path) {
    size_t cut = path.find_last_of('/');
    // "a/b.txt" gives 2; a path ending in '/' gives its own length, an empty name.
    return cut == std::string::npos ? 0 : cut + 1;
}

bool IsFolder(const std::string &path) {
    struct stat existing {};
    // stat follows symbolic links, so a link to a folder counts as one.
    return stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode);
}

bool MakeNewFile(const std::string &path, std::string *reason) {
    // O_EXCL makes the existence test part of the creation; the process's umask can narrow mode
    // 0644.
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    close(file);
    return true;
}

bool RemoveFile(const std::string &path) { return unlink(path.c_str()) == 0; }

bool RenameFile(const std::string &from, const std::string &to, std::string *reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *reason = std::strerror(errno);
    return false;
}

#endif
