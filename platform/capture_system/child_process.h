// child_process.h - starting a program that reads what this one writes into pipes, feeding it
// without stalling on any one pipe, and waiting for it to end.
//
// One such child at a time (the capture's encoder). The steps: MakeChildPipes, then
// StartChild with arguments that name the pipes as ChildPipe says, then writes and waits,
// CloseChildPipe for each pipe, and WaitForChild (or StopChild after a failure elsewhere).
//
// POSIX: fork and execvp (a name without a slash is looked up on PATH); the child has pipe
// i open as its descriptor 3 + i. Windows: CreateProcessW, no shell and no batch files; a
// name without a folder is looked for beside this program, then on PATH (".exe" added when
// it has no extension); the arguments are quoted so that CommandLineToArgvW gives them back;
// pipe i is a named pipe \\.\pipe\... that the child opens as a file. Either way the child
// reads nothing on its standard input and shares this program's standard output and error.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int MaxChildPipes = 4;

// How the child reaches one pipe: a descriptor it has open (>= 0), or else a path that it
// opens as a file.
struct ChildPipeName {
    int descriptor = -1;
    std::string path;
};

// How a child ended: ended false while it runs; otherwise signalled says whether a signal
// stopped it (POSIX) and code is that signal or its exit code.
struct ChildEnd {
    bool ended = false;
    bool signalled = false;
    int code = 0;
};

// Makes count pipes (1 to MaxChildPipes) for the next child. bufferBytes[i] is the buffer
// asked for pipe i where the system lets it be chosen. False, with a reason, when they
// cannot be made.
bool MakeChildPipes(int count, const int *bufferBytes, std::string *reason);
// How the child is to reach pipe i (valid from MakeChildPipes on).
ChildPipeName ChildPipe(int pipe);

// Starts args[0] with the arguments args (args[0] included). False, with a reason and
// *notFound telling whether the program was not found, when it cannot be run; the pipes
// are then closed.
bool StartChild(const std::vector<std::string> &args, std::string *reason, bool *notFound);

// Hands as many of count bytes to pipe i as it takes now, without waiting: the number
// taken (0 when it takes none now), or -1 once the pipe is broken (the child closed its end
// or ended). Bytes taken reach the child unless it stops reading.
long WriteChildPipe(int pipe, const void *bytes, size_t count);
// Waits up to timeoutMs until one of the pipes in mask (bit i for pipe i) takes bytes: the
// mask of those that do now; 0 when none did in time (or the child ended meanwhile); -1 when
// one of them is broken.
int WaitForChildPipes(int mask, int timeoutMs);
// Closes pipe i: the child reads what it was handed, then the end of the data.
void CloseChildPipe(int pipe);

// How the child ended; with wait false it answers at once (ended false while it runs).
// Once it has ended, every later call gives the same answer until the next StartChild.
ChildEnd ChildEnding(bool wait);
// Stops a running child at once and waits for it; closes the pipes left open.
void StopChild();

// From now on, an interrupt (Ctrl+C or SIGTERM; on Windows also Ctrl+Break or the console
// closing) first stops the child and removes this file, then ends the program as the
// interrupt would have. An empty path forgets the file. False (and no file kept) when the
// path is too long to be kept for that.
bool RemoveOnInterrupt(const std::string &path);

// The Windows command line that CommandLineToArgvW (and the C runtime) splits into exactly
// args: each argument in double quotes where it is empty or holds a space, a tab or a
// quote, with quotes and the backslashes before them escaped. args[0] (the program) is
// quoted but never escaped, as Windows reads it.
std::string WindowsCommandLine(const std::vector<std::string> &args);
