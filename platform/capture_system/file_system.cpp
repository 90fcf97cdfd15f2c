// file_system.cpp - new files, folder tests, removing and renaming, the process number:
// std::filesystem where it does the job (with its error codes, never its exceptions); the
// exclusive create, which it lacks, and the process number through the system's own calls.
#include "platform/capture_system/file_system.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include "platform/base/text.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

// A UTF-8 path as a path of the system's own form (wide characters on Windows).
std::filesystem::path PathOf(const std::string &text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

bool IsFolder(const std::string &path) {
    std::error_code error;
    return std::filesystem::is_directory(PathOf(path), error);
}

bool RemoveFile(const std::string &path) {
    // A file (or a link), never a folder, as the name says.
    std::error_code error;
    const std::filesystem::path file = PathOf(path);
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    if (error || status.type() == std::filesystem::file_type::directory) return false;
    return std::filesystem::remove(file, error) && !error;
}

#if defined(_WIN32)

std::string WindowsErrorText(unsigned long code) {
    wchar_t *text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        int count =
            WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
        message.resize(size_t(count > 0 ? count : 0));
        if (count > 0)
            WideCharToMultiByte(CP_UTF8, 0, text, int(length), message.data(), count, nullptr,
                                nullptr);
    }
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
    if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;  // "C:name"
    return start;
}

bool MakeNewFile(const std::string &path, std::string *reason) {
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = WindowsErrorText(GetLastError());
        return false;
    }
    CloseHandle(file);
    return true;
}

// Through the system's call, not std::filesystem::rename (which does the same move): the
// standard library's Windows form turns most failures into one "input/output error", the
// system's text says what went wrong.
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
    return cut == std::string::npos ? 0 : cut + 1;
}

bool MakeNewFile(const std::string &path, std::string *reason) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    close(file);
    return true;
}

bool RenameFile(const std::string &from, const std::string &to, std::string *reason) {
    std::error_code error;
    std::filesystem::rename(PathOf(from), PathOf(to), error);
    if (!error) return true;
    *reason = error.message();
    return false;
}

#endif
