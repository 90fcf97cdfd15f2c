// child_process_windows.cpp - the child process service on Windows: named pipes that the
// child opens by name, CreateProcessW without a shell, overlapped writes and waits that
// cover the pipes and the child together.
//
// A write hands a chunk of bytes to the system as one overlapped write; the pipe takes more
// once that write has completed. A pipe that the child has not opened yet takes nothing.
#if defined(_WIN32)

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/capture_system/child_process.h"
#include "platform/capture_system/file_system.h"
#include "platform/base/text.h"
#include "platform/system/libraries.h"

namespace {

// Bytes handed to the system in one write.
constexpr size_t ChunkBytes = size_t{1} << 20;

struct PipeState {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;  // manual reset: set when the pending connect or write ends
    OVERLAPPED overlapped{};
    bool connected = false;  // the child has opened it
    bool busy = false;       // a connect or a write is pending
    bool broken = false;
    std::vector<char> staged;  // the bytes of the pending write
    std::string path;
};

PipeState Pipes[MaxChildPipes];
int PipeCount = 0;
unsigned PipeSerial = 0;  // a new set of names for every MakeChildPipes
HANDLE Process = nullptr;
ChildEnd Ending;

// For the console's interrupt handler.
CRITICAL_SECTION InterruptLock;
bool InterruptHandled = false;
std::wstring InterruptPath;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Notes the end of a pending connect or write once the system has finished it.
void Update(PipeState *state) {
    if (!state->busy || WaitForSingleObject(state->event, 0) != WAIT_OBJECT_0) return;
    DWORD moved = 0;
    BOOL ok = GetOverlappedResult(state->pipe, &state->overlapped, &moved, FALSE);
    DWORD error = ok ? 0 : GetLastError();
    if (!ok && error == ERROR_IO_INCOMPLETE) return;
    state->busy = false;
    if (!state->connected) {
        state->connected = ok || error == ERROR_PIPE_CONNECTED;
        if (!state->connected) state->broken = true;
    } else {
        if (!ok || moved != state->staged.size()) state->broken = true;
        state->staged.clear();
    }
}

// Starts waiting for the child to open the pipe.
void Listen(PipeState *state) {
    std::memset(&state->overlapped, 0, sizeof state->overlapped);
    ResetEvent(state->event);
    state->overlapped.hEvent = state->event;
    if (ConnectNamedPipe(state->pipe, &state->overlapped)) {
        state->connected = true;
        return;
    }
    DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING)
        state->busy = true;
    else if (error == ERROR_PIPE_CONNECTED)
        state->connected = true;
    else
        state->broken = true;
}

// Closes one pipe. A pending write is let finish while the child runs (the child then has
// every byte it was handed); a pending connect, or a write the child no longer reads, is
// cancelled.
void ClosePipe(PipeState *state) {
    if (state->pipe == INVALID_HANDLE_VALUE) return;
    if (state->busy && state->connected && Process != nullptr) {
        HANDLE both[2] = {state->event, Process};
        WaitForMultipleObjects(2, both, FALSE, INFINITE);
        Update(state);
    }
    if (state->busy) {
        DWORD moved = 0;
        CancelIoEx(state->pipe, &state->overlapped);
        GetOverlappedResult(state->pipe, &state->overlapped, &moved, TRUE);
        state->busy = false;
    }
    CloseHandle(state->pipe);
    if (state->event != nullptr) CloseHandle(state->event);
    *state = PipeState{};
}

void ClosePipes() {
    for (PipeState &state : Pipes) ClosePipe(&state);
    PipeCount = 0;
}

bool FileExists(const std::wstring &path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The extension of the last part of a path, lower case, with its dot ("" for none).
std::wstring Extension(const std::wstring &path) {
    size_t dot = path.find_last_of(L'.');
    size_t cut = path.find_last_of(L"\\/:");
    if (dot == std::wstring::npos || (cut != std::wstring::npos && dot < cut)) return L"";
    std::wstring extension = path.substr(dot);
    for (wchar_t &c : extension) c = wchar_t(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    return extension;
}

// The program file for a name: a path names that file; a bare name is looked for beside
// this program, then in the folders on PATH (never the working folder). ".exe" is added to
// a name without an extension.
std::wstring FindProgram(const std::wstring &name) {
    std::wstring file = Extension(name).empty() ? name + L".exe" : name;
    if (file.find_first_of(L"\\/:") != std::wstring::npos) return FileExists(file) ? file : L"";
    std::vector<std::wstring> folders = {WideFromUtf8(ProgramFolder())};
    DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    if (size > 0) path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find(L';', at);
        if (end == std::wstring::npos) end = path.size();
        std::wstring folder = path.substr(at, end - at);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) folders.push_back(folder);
        at = end + 1;
    }
    for (std::wstring &folder : folders) {
        if (folder.empty()) continue;
        if (!IsSeparator(folder.back())) folder += L'\\';
        if (FileExists(folder + file)) return folder + file;
    }
    return L"";
}

// The child's standard input (the null device), or an inheritable copy of our standard
// output or error (the null device where we have none).
HANDLE ChildStandardHandle(DWORD which) {
    HANDLE ours = which == STD_INPUT_HANDLE ? nullptr : GetStdHandle(which);
    HANDLE copy = nullptr;
    if (ours != nullptr && ours != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), ours, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS))
        return copy;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(L"NUL", which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// Interrupted from the console: stop the child and remove the file. The default handler
// then ends the program.
BOOL WINAPI OnInterrupt(DWORD) {
    EnterCriticalSection(&InterruptLock);
    if (Process != nullptr && !Ending.ended) {
        TerminateProcess(Process, 1);
        WaitForSingleObject(Process, 5000);  // its file can be removed once it has let go
    }
    if (!InterruptPath.empty()) DeleteFileW(InterruptPath.c_str());
    LeaveCriticalSection(&InterruptLock);
    return FALSE;
}

}  // namespace

bool MakeChildPipes(int count, const int *bufferBytes, std::string *reason) {
    ClosePipes();
    if (count < 1 || count > MaxChildPipes) {
        *reason = "too many pipes";
        return false;
    }
    ++PipeSerial;
    for (int i = 0; i < count; ++i) {
        PipeState &state = Pipes[i];
        state.path = "\\\\.\\pipe\\velkaroshin-" + std::to_string(ProcessNumber()) + "-" +
                     std::to_string(PipeSerial) + "-" + std::to_string(i);
        DWORD buffer = bufferBytes != nullptr && bufferBytes[i] > 0 ? DWORD(bufferBytes[i]) : 65536;
        // Only this instance, only for this machine, not inherited by anyone.
        state.pipe = CreateNamedPipeW(
            WideFromUtf8(state.path).c_str(),
            PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, buffer, 0, 0, nullptr);
        state.event = state.pipe != INVALID_HANDLE_VALUE
                          ? CreateEventW(nullptr, TRUE, FALSE, nullptr)
                          : nullptr;
        PipeCount = i + 1;
        if (state.event == nullptr) {
            *reason = WindowsErrorText(GetLastError());
            ClosePipes();
            return false;
        }
        Listen(&state);
    }
    return true;
}

ChildPipeName ChildPipe(int pipe) {
    ChildPipeName name;
    if (pipe >= 0 && pipe < MaxChildPipes) name.path = Pipes[pipe].path;
    return name;
}

bool StartChild(const std::vector<std::string> &args, std::string *reason, bool *notFound) {
    *notFound = false;
    if (Process != nullptr) CloseHandle(Process);
    Process = nullptr;
    Ending = ChildEnd{};
    if (args.empty()) {
        *reason = "no program named";
        ClosePipes();
        return false;
    }
    const std::wstring program = FindProgram(WideFromUtf8(args[0]));
    if (program.empty()) {
        *notFound = true;
        std::string folder = ProgramFolder();
        if (!folder.empty()) folder.pop_back();  // its separator
        *reason = args[0].find_first_of("\\/:") != std::string::npos
                      ? "no such program"
                      : "not found in " + folder + " or on PATH";
        ClosePipes();
        return false;
    }
    // A batch file would run through cmd.exe, which reads its arguments by other rules.
    const std::wstring extension = Extension(program);
    if (extension == L".bat" || extension == L".cmd") {
        *reason = "batch files are not run";
        ClosePipes();
        return false;
    }
    std::wstring line = WideFromUtf8(WindowsCommandLine(args));
    if (line.size() >= 32767) {
        *reason = "its command line is too long";
        ClosePipes();
        return false;
    }

    // The child inherits three handles and no more: nothing on standard input, our
    // standard output and error.
    HANDLE handles[3] = {ChildStandardHandle(STD_INPUT_HANDLE),
                         ChildStandardHandle(STD_OUTPUT_HANDLE),
                         ChildStandardHandle(STD_ERROR_HANDLE)};
    STARTUPINFOEXW start{};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    start.StartupInfo.hStdInput = handles[0];
    start.StartupInfo.hStdOutput = handles[1];
    start.StartupInfo.hStdError = handles[2];
    DWORD flags = 0;
    std::vector<char> attributes;
    SIZE_T attributesSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    attributes.resize(attributesSize);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    const bool allValid = handles[0] != INVALID_HANDLE_VALUE &&
                          handles[1] != INVALID_HANDLE_VALUE && handles[2] != INVALID_HANDLE_VALUE;
    if (allValid && attributesSize > 0 &&
        InitializeProcThreadAttributeList(list, 1, 0, &attributesSize)) {
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                      sizeof handles, nullptr, nullptr)) {
            start.lpAttributeList = list;
            start.StartupInfo.cb = sizeof(STARTUPINFOEXW);
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        } else {
            DeleteProcThreadAttributeList(list);
        }
    }
    PROCESS_INFORMATION started{};
    BOOL ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                             nullptr, &start.StartupInfo, &started);
    DWORD error = ok ? 0 : GetLastError();
    if (start.lpAttributeList != nullptr) DeleteProcThreadAttributeList(list);
    for (HANDLE handle : handles) {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
    }
    if (!ok) {
        *reason = WindowsErrorText(error);
        *notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        ClosePipes();
        return false;
    }
    CloseHandle(started.hThread);
    Process = started.hProcess;
    return true;
}

long WriteChildPipe(int pipe, const void *bytes, size_t count) {
    if (pipe < 0 || pipe >= PipeCount || Pipes[pipe].pipe == INVALID_HANDLE_VALUE) return -1;
    PipeState &state = Pipes[pipe];
    Update(&state);
    if (state.broken) return -1;
    if (state.busy || !state.connected || count == 0) return 0;
    const size_t size = count < ChunkBytes ? count : ChunkBytes;
    const char *from = static_cast<const char *>(bytes);
    state.staged.assign(from, from + size);
    std::memset(&state.overlapped, 0, sizeof state.overlapped);
    ResetEvent(state.event);
    state.overlapped.hEvent = state.event;
    if (WriteFile(state.pipe, state.staged.data(), DWORD(size), nullptr, &state.overlapped)) {
        // Done at once: the pipe had room for all of it.
        DWORD moved = 0;
        GetOverlappedResult(state.pipe, &state.overlapped, &moved, FALSE);
        state.staged.clear();
        if (moved != size) state.broken = true;
        return state.broken ? -1 : long(size);
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        state.broken = true;  // the child closed its end
        state.staged.clear();
        return -1;
    }
    state.busy = true;
    return long(size);
}

int WaitForChildPipes(int mask, int timeoutMs) {
    HANDLE waits[MaxChildPipes + 1];
    DWORD count = 0;
    int takes = 0;
    for (int i = 0; i < PipeCount; ++i) {
        if ((mask & (1 << i)) == 0 || Pipes[i].pipe == INVALID_HANDLE_VALUE) continue;
        Update(&Pipes[i]);
        if (Pipes[i].broken) return -1;
        if (!Pipes[i].busy)
            takes |= 1 << i;
        else
            waits[count++] = Pipes[i].event;
    }
    if (takes != 0 || count == 0) return takes;
    if (Process != nullptr) waits[count++] = Process;  // the child ending ends the wait too
    DWORD woke =
        WaitForMultipleObjects(count, waits, FALSE, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
    if (woke == WAIT_FAILED) return -1;
    for (int i = 0; i < PipeCount; ++i) {
        if ((mask & (1 << i)) == 0 || Pipes[i].pipe == INVALID_HANDLE_VALUE) continue;
        Update(&Pipes[i]);
        if (Pipes[i].broken) return -1;
        if (!Pipes[i].busy) takes |= 1 << i;
    }
    return takes;
}

void CloseChildPipe(int pipe) {
    if (pipe >= 0 && pipe < MaxChildPipes) ClosePipe(&Pipes[pipe]);
}

ChildEnd ChildEnding(bool wait) {
    if (Process == nullptr || Ending.ended) return Ending;
    if (WaitForSingleObject(Process, wait ? INFINITE : 0) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(Process, &code);
        Ending.ended = true;
        Ending.signalled = false;
        Ending.code = int(code);
    }
    return Ending;
}

void StopChild() {
    if (Process != nullptr && !Ending.ended) {
        TerminateProcess(Process, 1);
        ChildEnding(true);
    }
    ClosePipes();
}

bool RemoveOnInterrupt(const std::string &path) {
    if (!InterruptHandled) {
        InitializeCriticalSection(&InterruptLock);
        SetConsoleCtrlHandler(OnInterrupt, TRUE);
        InterruptHandled = true;
    }
    EnterCriticalSection(&InterruptLock);
    InterruptPath = WideFromUtf8(path);
    LeaveCriticalSection(&InterruptLock);
    return true;
}

#endif
