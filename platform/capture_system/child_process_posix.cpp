// child_process_posix.cpp - the child process service on POSIX systems: pipes that the child
// has open as its descriptors 3 and up, fork and execvp, non-blocking writes and poll.
#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/capture_system/child_process.h"

namespace {

constexpr int FirstChildDescriptor = 3;

int PipeCount = 0;
int WriteEnds[MaxChildPipes] = {-1, -1, -1, -1};  // ours: non-blocking once the child runs
int ReadEnds[MaxChildPipes] = {-1, -1, -1, -1};   // the child's, until it has started
pid_t Child = -1;
ChildEnd Ending;

// For the interrupt handler, which allocates nothing.
volatile sig_atomic_t ChildForSignal = -1;
char InterruptPath[4096];
bool InterruptHandled = false;

// Interrupted: stop the child, remove the file, then end as the signal would have.
void OnInterrupt(int signal) {
    if (ChildForSignal > 0) kill(static_cast<pid_t>(ChildForSignal), SIGKILL);
    if (InterruptPath[0] != '\0') unlink(InterruptPath);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// A descriptor moved to at least 10 and marked close-on-exec, so that the child can place
// the read ends on 3 and up whatever numbers they had.
int MoveHigh(int fd) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

void CloseDescriptor(int *fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

void ClosePipes() {
    for (int i = 0; i < MaxChildPipes; ++i) {
        CloseDescriptor(&WriteEnds[i]);
        CloseDescriptor(&ReadEnds[i]);
    }
    PipeCount = 0;
}

}  // namespace

bool MakeChildPipes(int count, const int *bufferBytes, std::string *reason) {
    ClosePipes();
    if (count < 1 || count > MaxChildPipes) {
        *reason = "too many pipes";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            *reason = std::strerror(errno);
            ClosePipes();
            return false;
        }
        ReadEnds[i] = MoveHigh(ends[0]);
        WriteEnds[i] = ends[1];
        PipeCount = i + 1;
        if (ReadEnds[i] < 0) {
            *reason = std::strerror(errno);
            ClosePipes();
            return false;
        }
        if (bufferBytes != nullptr)
            fcntl(WriteEnds[i], F_SETPIPE_SZ, bufferBytes[i]);  // where allowed; optional
    }
    return true;
}

ChildPipeName ChildPipe(int pipe) {
    ChildPipeName name;
    name.descriptor = FirstChildDescriptor + pipe;
    return name;
}

bool StartChild(const std::vector<std::string> &args, std::string *reason, bool *notFound) {
    *notFound = false;
    Child = -1;
    Ending = ChildEnd{};
    signal(SIGPIPE, SIG_IGN);  // a closed pipe shows as a failed write instead

    // Everything the child needs is made before the fork: it only moves descriptors and
    // runs exec.
    std::vector<std::string> copies = args;
    std::vector<char *> argv;
    for (std::string &arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status[2];
    if (args.empty() || pipe2(status, O_CLOEXEC) != 0) {
        *reason = args.empty() ? "no program named" : std::strerror(errno);
        ClosePipes();
        return false;
    }
    status[1] = MoveHigh(status[1]);
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);

    pid_t child = fork();
    if (child == 0) {
        // The child: read ends on 3 and up (dup2 clears close-on-exec there), stdin from
        // /dev/null, SIGPIPE back to its default; every other descriptor of ours is
        // close-on-exec or harmless.
        if (devNull >= 0) dup2(devNull, 0);
        for (int i = 0; i < PipeCount; ++i) dup2(ReadEnds[i], FirstChildDescriptor + i);
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        int code = errno;
        ssize_t ignored = write(status[1], &code, sizeof code);
        (void)ignored;
        _exit(127);
    }
    int forkError = errno;
    for (int i = 0; i < PipeCount; ++i) CloseDescriptor(&ReadEnds[i]);
    CloseDescriptor(&status[1]);
    CloseDescriptor(&devNull);
    if (child < 0) {
        CloseDescriptor(&status[0]);
        ClosePipes();
        *reason = std::strerror(forkError);
        return false;
    }
    Child = child;
    ChildForSignal = child;
    // The status pipe closes on a successful exec; an errno arrives when exec failed.
    int execError = 0;
    ssize_t got;
    do {
        got = read(status[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    CloseDescriptor(&status[0]);
    if (got == static_cast<ssize_t>(sizeof execError)) {
        ChildEnding(true);
        ClosePipes();
        *reason = std::strerror(execError);
        *notFound = execError == ENOENT;
        return false;
    }
    for (int i = 0; i < PipeCount; ++i)
        fcntl(WriteEnds[i], F_SETFL, fcntl(WriteEnds[i], F_GETFL) | O_NONBLOCK);
    return true;
}

long WriteChildPipe(int pipe, const void *bytes, size_t count) {
    if (pipe < 0 || pipe >= PipeCount || WriteEnds[pipe] < 0) return -1;
    ssize_t written = write(WriteEnds[pipe], bytes, count);
    if (written >= 0) return static_cast<long>(written);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR
               ? 0
               : -1;  // EPIPE: the child closed its end
}

int WaitForChildPipes(int mask, int timeoutMs) {
    pollfd polled[MaxChildPipes];
    int pipes[MaxChildPipes];
    nfds_t count = 0;
    for (int i = 0; i < PipeCount; ++i) {
        if ((mask & (1 << i)) == 0 || WriteEnds[i] < 0) continue;
        polled[count] = pollfd{WriteEnds[i], POLLOUT, 0};
        pipes[count++] = i;
    }
    int ready = poll(polled, count, timeoutMs);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    int takes = 0;
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
        if (polled[i].revents & POLLOUT)
            takes |= 1 << pipes[i];
        else if (polled[i].revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
    }
    return takes;
}

void CloseChildPipe(int pipe) {
    if (pipe >= 0 && pipe < MaxChildPipes) CloseDescriptor(&WriteEnds[pipe]);
}

ChildEnd ChildEnding(bool wait) {
    if (Child <= 0 || Ending.ended) return Ending;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(Child, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == Child) {
        ChildForSignal = -1;
        Ending.ended = true;
        Ending.signalled = WIFSIGNALED(status);
        Ending.code = WIFSIGNALED(status) ? WTERMSIG(status)
                      : WIFEXITED(status) ? WEXITSTATUS(status)
                                          : -1;
    }
    return Ending;
}

void StopChild() {
    ClosePipes();
    if (Child > 0 && !Ending.ended) {
        kill(Child, SIGKILL);
        ChildEnding(true);
    }
}

bool RemoveOnInterrupt(const std::string &path) {
    InterruptPath[0] = '\0';
    if (path.size() >= sizeof InterruptPath) return false;
    std::memcpy(InterruptPath, path.c_str(), path.size() + 1);
    if (!InterruptHandled) {
        signal(SIGINT, OnInterrupt);
        signal(SIGTERM, OnInterrupt);
        InterruptHandled = true;
    }
    return true;
}

#endif
