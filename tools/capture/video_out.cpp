// video_out.cpp - runs ffmpeg as a child process and feeds it frames and sound through two
// pipes, without temporary frame files.
#include "tools/capture/video_out.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One pipe into ffmpeg with the bytes still to be written to it. The write end is
// non-blocking: every wait goes through poll over both pipes.
struct Outlet {
    int fd = -1;
    std::vector<uint8_t> queue;
    size_t sent = 0;       // bytes of queue already written
};

Outlet Frames;             // raw frames, to ffmpeg's descriptor 3
Outlet Sound;              // raw sound, to ffmpeg's descriptor 4
VideoSettings Settings;
pid_t Child = -1;
bool ChildReaped = false;
int ChildStatus = 0;
bool Broken = false;        // ffmpeg stopped taking data
int64_t BytesSent = 0;
std::string FinalName;
std::string TemporaryName;
// A copy of the temporary name for the signal handler (no allocation there).
char TemporaryPath[4096];
volatile sig_atomic_t ChildForSignal = -1;

constexpr int FramesFd = 3;
constexpr int SoundFd = 4;
constexpr int PipeBytes = 1 << 20;    // pipe buffer asked for: most of a frame
// Bytes that may wait in the queues before a send waits for ffmpeg: about eight frames.
// ffmpeg opens its inputs one after the other and reads a little of each before it reads
// them side by side, so a send must be able to run ahead of the pipe it is not feeding.
constexpr size_t BacklogBytes = size_t{10} << 20;
// A queue drops the bytes it has written once they pass this size.
constexpr size_t CompactBytes = size_t{4} << 20;

size_t Pending(const Outlet &outlet) { return outlet.queue.size() - outlet.sent; }

// Interrupted by the user: stop ffmpeg and leave nothing behind.
void OnSignal(int signal) {
    if (ChildForSignal > 0) kill(static_cast<pid_t>(ChildForSignal), SIGKILL);
    if (TemporaryPath[0] != '\0') unlink(TemporaryPath);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// Collects ffmpeg's exit status; with wait false only when it has already exited.
void ReapChild(bool wait) {
    if (Child <= 0 || ChildReaped) return;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(Child, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == Child) {
        ChildReaped = true;
        ChildStatus = status;
        ChildForSignal = -1;
    }
}

// Writes as much of an outlet's queue as its pipe takes now.
void WriteSome(Outlet *outlet) {
    ssize_t written = write(outlet->fd, outlet->queue.data() + outlet->sent, Pending(*outlet));
    if (written > 0) {
        outlet->sent += static_cast<size_t>(written);
        BytesSent += written;
        if (outlet->sent == outlet->queue.size()) {
            outlet->queue.clear();
            outlet->sent = 0;
        } else if (outlet->sent >= CompactBytes) {
            outlet->queue.erase(outlet->queue.begin(), outlet->queue.begin() + static_cast<std::ptrdiff_t>(outlet->sent));
            outlet->sent = 0;
        }
    } else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        Broken = true;   // EPIPE: ffmpeg closed its end
    }
}

// Writes into whichever pipe ffmpeg is ready to read until no more than backlog bytes wait
// in the two queues together. Both pipes are polled together, so ffmpeg waiting on one
// never stalls the other.
void Drain(size_t backlog) {
    // First whatever the pipes take without waiting, so that they are kept fed.
    for (Outlet *outlet : {&Frames, &Sound}) {
        if (!Broken && Pending(*outlet) > 0) WriteSome(outlet);
    }
    while (!Broken && Pending(Frames) + Pending(Sound) > backlog) {
        pollfd polled[2];
        Outlet *outlets[2];
        nfds_t count = 0;
        for (Outlet *outlet : {&Frames, &Sound}) {
            if (Pending(*outlet) == 0) continue;
            polled[count] = pollfd{outlet->fd, POLLOUT, 0};
            outlets[count++] = outlet;
        }
        int ready = poll(polled, count, 1000);
        if (ready < 0) {
            if (errno != EINTR) Broken = true;
            continue;
        }
        if (ready == 0) {
            // Nothing moved for a second: carry on unless ffmpeg has gone.
            ReapChild(false);
            if (ChildReaped) Broken = true;
            continue;
        }
        for (nfds_t i = 0; i < count && !Broken; ++i) {
            if (polled[i].revents & POLLOUT) WriteSome(outlets[i]);
            else if (polled[i].revents & (POLLERR | POLLHUP | POLLNVAL)) Broken = true;
        }
    }
}

void CloseOutlet(Outlet *outlet) {
    if (outlet->fd >= 0) close(outlet->fd);
    outlet->fd = -1;
    outlet->queue.clear();
    outlet->sent = 0;
}

void RemoveTemporary() {
    if (!TemporaryName.empty()) unlink(TemporaryName.c_str());
    TemporaryName.clear();
    TemporaryPath[0] = '\0';
}

// How ffmpeg ended, in words, for an error line.
std::string ChildEnding() {
    if (!ChildReaped) return "did not finish";
    if (WIFEXITED(ChildStatus)) return "exited with code " + std::to_string(WEXITSTATUS(ChildStatus));
    if (WIFSIGNALED(ChildStatus)) return "was stopped by signal " + std::to_string(WTERMSIG(ChildStatus));
    return "ended abnormally";
}

std::string LowerExtension(const std::string &file) {
    size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = file.substr(dot);
    for (char &c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

// A descriptor moved to at least 10 and marked close-on-exec, so that the child can place
// the read ends on 3 and 4 whatever numbers they had.
int MoveHigh(int fd) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

}  // namespace

std::string VideoTemporaryName(const std::string &file) {
    size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + ".part";
}

std::vector<std::string> VideoCommandLine(const VideoSettings &settings, const std::string &output) {
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    // Colours: converted with the BT.709 matrix into limited range and tagged so, so that
    // players show the same colours at every size. Enlarged frames are converted at their
    // own size with full colour (4:4:4), then made bigger pixel by pixel: at scale 2 the
    // 4:2:0 colour planes are then the 640 x 480 colours themselves, and the conversion
    // works on a quarter of the pixels.
    std::string filters = "scale=out_color_matrix=bt709:out_range=tv,format=";
    if (settings.scale > 1) {
        filters += "yuv444p,scale=iw*" + std::to_string(settings.scale) + ":ih*" + std::to_string(settings.scale) +
                   ":flags=neighbor,format=";
    }
    filters += "yuv420p";
    std::string format = "mp4";
    const std::string wanted = LowerExtension(settings.file);
    if (wanted == ".mkv") format = "matroska";
    else if (wanted == ".mov") format = "mov";
    std::vector<std::string> args = {
        settings.ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
        // Frames on descriptor 3: the back buffer's bytes (blue, green, red, unused).
        "-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size", size, "-framerate", "60",
        "-thread_queue_size", "64", "-probesize", "32", "-analyzeduration", "0", "-i", "pipe:" + std::to_string(FramesFd),
        // Sound on descriptor 4: float32 stereo, little-endian.
        "-f", "f32le", "-ar", std::to_string(settings.sampleRate), "-ac", "2",
        "-thread_queue_size", "64", "-probesize", "32", "-analyzeduration", "0", "-i", "pipe:" + std::to_string(SoundFd),
        "-map", "0:v:0", "-map", "1:a:0",
        "-vf", filters,
        "-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
        "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-color_range", "tv",
        "-c:a", "aac", "-b:a", "192k"};
    if (format != "matroska") {
        args.push_back("-movflags");
        args.push_back("+faststart");
    }
    for (const char *tail : {"-f", format.c_str(), "-y", output.c_str()}) args.push_back(tail);
    return args;
}

bool StartVideo(const VideoSettings &settings, std::string *error) {
    Settings = settings;
    FinalName = settings.file;
    Broken = false;
    BytesSent = 0;
    struct stat existing {};
    if (stat(FinalName.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        *error = "cannot write video " + FinalName + ": it is a folder";
        return false;
    }
    // The temporary file, made here, tells whether the folder can be written at all.
    std::string temporary = VideoTemporaryName(FinalName);
    if (temporary.size() >= sizeof TemporaryPath) {
        *error = "cannot write video " + FinalName + ": the name is too long";
        return false;
    }
    int probe = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (probe < 0) {
        *error = "cannot write video " + FinalName + ": " + std::strerror(errno);
        return false;
    }
    close(probe);
    TemporaryName = temporary;
    std::memcpy(TemporaryPath, temporary.c_str(), temporary.size() + 1);
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGPIPE, SIG_IGN);   // a closed pipe shows as a failed write instead

    // Everything the child needs is made before the fork: it only moves descriptors and
    // runs exec.
    std::vector<std::string> args = VideoCommandLine(settings, temporary);
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int frames[2], sound[2], status[2];
    if (pipe2(frames, O_CLOEXEC) != 0 || pipe2(sound, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0) {
        *error = std::string("cannot make pipes for ffmpeg: ") + std::strerror(errno);
        RemoveTemporary();
        return false;
    }
    frames[0] = MoveHigh(frames[0]);
    sound[0] = MoveHigh(sound[0]);
    fcntl(frames[1], F_SETPIPE_SZ, PipeBytes);   // a bigger buffer where allowed; optional
    fcntl(sound[1], F_SETPIPE_SZ, PipeBytes / 4);
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);

    pid_t child = fork();
    if (child == 0) {
        // The child: read ends on 3 and 4 (dup2 clears close-on-exec there), stdin from
        // /dev/null, SIGPIPE back to its default; every other descriptor of ours is
        // close-on-exec or harmless.
        if (devNull >= 0) dup2(devNull, 0);
        dup2(frames[0], FramesFd);
        dup2(sound[0], SoundFd);
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        int code = errno;
        ssize_t ignored = write(status[1], &code, sizeof code);
        (void)ignored;
        _exit(127);
    }
    int forkError = errno;
    close(frames[0]);
    close(sound[0]);
    close(status[1]);
    if (devNull >= 0) close(devNull);
    if (child < 0) {
        close(frames[1]);
        close(sound[1]);
        close(status[0]);
        RemoveTemporary();
        *error = std::string("cannot start ffmpeg: ") + std::strerror(forkError);
        return false;
    }
    Child = child;
    ChildReaped = false;
    ChildForSignal = child;
    // The status pipe closes on a successful exec; an errno arrives when exec failed.
    int execError = 0;
    ssize_t got;
    do {
        got = read(status[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(status[0]);
    Frames.fd = frames[1];
    Sound.fd = sound[1];
    if (got == static_cast<ssize_t>(sizeof execError)) {
        ReapChild(true);
        CloseOutlet(&Frames);
        CloseOutlet(&Sound);
        RemoveTemporary();
        *error = "cannot run " + settings.ffmpeg + ": " + std::strerror(execError) +
                 (execError == ENOENT ? " (install ffmpeg, or name it with --ffmpeg PATH)" : "");
        return false;
    }
    fcntl(Frames.fd, F_SETFL, fcntl(Frames.fd, F_GETFL) | O_NONBLOCK);
    fcntl(Sound.fd, F_SETFL, fcntl(Sound.fd, F_GETFL) | O_NONBLOCK);
    return true;
}

bool SendVideoFrame(const uint32_t *pixels, int pitch) {
    if (Broken || Frames.fd < 0) return false;
    const size_t rowBytes = static_cast<size_t>(Settings.width) * 4;
    const size_t start = Frames.queue.size();
    Frames.queue.resize(start + rowBytes * Settings.height);
    uint8_t *out = Frames.queue.data() + start;
    if (pitch == Settings.width) {
        std::memcpy(out, pixels, rowBytes * Settings.height);
    } else {
        for (int y = 0; y < Settings.height; ++y)
            std::memcpy(out + rowBytes * y, pixels + static_cast<size_t>(pitch) * y, rowBytes);
    }
    Drain(BacklogBytes);
    return !Broken;
}

bool SendAudio(const float *stereo, int frames) {
    if (Broken || Sound.fd < 0) return false;
    if (frames <= 0) return true;
    const size_t bytes = static_cast<size_t>(frames) * 2 * sizeof(float);
    const size_t start = Sound.queue.size();
    Sound.queue.resize(start + bytes);
    std::memcpy(Sound.queue.data() + start, stereo, bytes);   // x86-64: already little-endian
    Drain(BacklogBytes);
    return !Broken;
}

bool FinishVideo(std::string *error) {
    if (Child <= 0) {
        *error = "no video was started";
        return false;
    }
    Drain(0);
    const bool sentAll = !Broken;
    CloseOutlet(&Frames);
    CloseOutlet(&Sound);
    ReapChild(true);
    Child = -1;
    const bool ffmpegGood = ChildReaped && WIFEXITED(ChildStatus) && WEXITSTATUS(ChildStatus) == 0;
    if (!sentAll || !ffmpegGood) {
        *error = "ffmpeg " + ChildEnding() + (sentAll ? "" : " before it had read every frame") +
                 "; no video written";
        RemoveTemporary();
        return false;
    }
    if (rename(TemporaryName.c_str(), FinalName.c_str()) != 0) {
        *error = "cannot name the video " + FinalName + ": " + std::strerror(errno);
        RemoveTemporary();
        return false;
    }
    TemporaryName.clear();
    TemporaryPath[0] = '\0';
    return true;
}

void AbandonVideo() {
    CloseOutlet(&Frames);
    CloseOutlet(&Sound);
    if (Child > 0 && !ChildReaped) {
        kill(Child, SIGKILL);
        ReapChild(true);
    }
    Child = -1;
    RemoveTemporary();
}

int64_t VideoBytesSent() { return BytesSent; }
