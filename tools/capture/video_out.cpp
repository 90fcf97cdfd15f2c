// video_out.cpp - runs ffmpeg as a child process and feeds it frames and sound through two
// pipes, without temporary frame files. The same on every system: the child process and
// file services of platform/capture_system/ do what differs.
#include "tools/capture/video_out.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/capture_system/child_process.h"
#include "platform/capture_system/file_system.h"

namespace {

// One pipe into ffmpeg with the bytes still to be written to it. Writes never wait: every
// wait goes through WaitForChildPipes over both pipes.
struct Outlet {
    int pipe = -1;  // the pipe's number in the child process service; -1 when closed
    std::vector<uint8_t> queue;
    size_t sent = 0;  // bytes of queue already written
};

constexpr int FramesPipe = 0;
constexpr int SoundPipe = 1;
Outlet Frames;  // raw frames, ffmpeg's first input
Outlet Sound;   // raw sound, its second
VideoSettings Settings;
bool Started = false;  // ffmpeg was started and not yet finished or abandoned
bool Broken = false;   // ffmpeg stopped taking data
int64_t BytesSent = 0;
std::string FinalName;
std::string TemporaryName;

constexpr int PipeBytes = 1 << 20;  // pipe buffer asked for: most of a frame
// Bytes that may wait in the queues before a send waits for ffmpeg: about eight frames.
// ffmpeg opens its inputs one after the other and reads a little of each before it reads
// them side by side, so a send must be able to run ahead of the pipe it is not feeding.
constexpr size_t BacklogBytes = size_t{10} << 20;
// A queue drops the bytes it has written once they pass this size.
constexpr size_t CompactBytes = size_t{4} << 20;

size_t Pending(const Outlet &outlet) { return outlet.queue.size() - outlet.sent; }

// Writes as much of an outlet's queue as its pipe takes now.
void WriteSome(Outlet *outlet) {
    long written =
        WriteChildPipe(outlet->pipe, outlet->queue.data() + outlet->sent, Pending(*outlet));
    if (written > 0) {
        outlet->sent += static_cast<size_t>(written);
        BytesSent += written;
        if (outlet->sent == outlet->queue.size()) {
            outlet->queue.clear();
            outlet->sent = 0;
        } else if (outlet->sent >= CompactBytes) {
            outlet->queue.erase(outlet->queue.begin(),
                                outlet->queue.begin() + static_cast<std::ptrdiff_t>(outlet->sent));
            outlet->sent = 0;
        }
    } else if (written < 0) {
        Broken = true;  // ffmpeg closed its end
    }
}

// Writes into whichever pipe ffmpeg is ready to read until no more than backlog bytes wait
// in the two queues together. Both pipes are waited on together, so ffmpeg waiting on one
// never stalls the other.
void Drain(size_t backlog) {
    // First whatever the pipes take without waiting, so that they are kept fed.
    for (Outlet *outlet : {&Frames, &Sound}) {
        if (!Broken && Pending(*outlet) > 0) WriteSome(outlet);
    }
    while (!Broken && Pending(Frames) + Pending(Sound) > backlog) {
        int wanted = 0;
        for (Outlet *outlet : {&Frames, &Sound}) {
            if (Pending(*outlet) > 0) wanted |= 1 << outlet->pipe;
        }
        int ready = WaitForChildPipes(wanted, 1000);
        if (ready < 0) {
            Broken = true;
            continue;
        }
        if (ready == 0) {
            // Nothing moved for a second: carry on unless ffmpeg has gone.
            if (ChildEnding(false).ended) Broken = true;
            continue;
        }
        for (Outlet *outlet : {&Frames, &Sound}) {
            if (!Broken && (ready & (1 << outlet->pipe)) != 0) WriteSome(outlet);
        }
    }
}

void CloseOutlet(Outlet *outlet) {
    if (outlet->pipe >= 0) CloseChildPipe(outlet->pipe);
    outlet->pipe = -1;
    outlet->queue.clear();
    outlet->sent = 0;
}

void RemoveTemporary() {
    if (!TemporaryName.empty()) RemoveFile(TemporaryName);
    TemporaryName.clear();
    RemoveOnInterrupt("");
}

// How ffmpeg ended, in words, for an error line.
std::string ChildEndingText() {
    const ChildEnd end = ChildEnding(false);
    if (!end.ended) return "did not finish";
    if (end.signalled) return "was stopped by signal " + std::to_string(end.code);
    return "exited with code " + std::to_string(end.code);
}

std::string LowerExtension(const std::string &file) {
    size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || dot < FileNameStart(file)) return "";
    std::string extension = file.substr(dot);
    for (char &c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

// How ffmpeg names one of its input pipes: "pipe:N" for a descriptor it has open, else the
// path it opens.
std::string PipeInput(int pipe) {
    const ChildPipeName name = ChildPipe(pipe);
    return name.descriptor >= 0 ? "pipe:" + std::to_string(name.descriptor) : name.path;
}

}  // namespace

std::string VideoTemporaryName(const std::string &file) {
    const size_t start = FileNameStart(file);
    return file.substr(0, start) + "." + file.substr(start) + "." +
           std::to_string(ProcessNumber()) + ".part";
}

std::vector<std::string> VideoCommandLine(const VideoSettings &settings,
                                          const std::string &output) {
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    // Colours: converted with the BT.709 matrix into limited range and tagged so, so that
    // players show the same colours at every size. Enlarged frames are converted at their
    // own size with full colour (4:4:4), then made bigger pixel by pixel: at scale 2 the
    // 4:2:0 colour planes are then the 640 x 480 colours themselves, and the conversion
    // works on a quarter of the pixels.
    std::string filters = "scale=out_color_matrix=bt709:out_range=tv,format=";
    if (settings.scale > 1) {
        filters += "yuv444p,scale=iw*" + std::to_string(settings.scale) + ":ih*" +
                   std::to_string(settings.scale) + ":flags=neighbor,format=";
    }
    filters += "yuv420p";
    std::string format = "mp4";
    const std::string wanted = LowerExtension(settings.file);
    if (wanted == ".mkv")
        format = "matroska";
    else if (wanted == ".mov")
        format = "mov";
    std::vector<std::string> args = {
        settings.ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
        // Frames on the first pipe: the back buffer's bytes (blue, green, red, unused).
        "-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size", size, "-framerate", "60",
        "-thread_queue_size", "64", "-probesize", "32", "-analyzeduration", "0", "-i",
        PipeInput(FramesPipe),
        // Sound on the second pipe: float32 stereo, little-endian.
        "-f", "f32le", "-ar", std::to_string(settings.sampleRate), "-ac", "2", "-thread_queue_size",
        "64", "-probesize", "32", "-analyzeduration", "0", "-i", PipeInput(SoundPipe), "-map",
        "0:v:0", "-map", "1:a:0", "-vf", filters, "-c:v", "libx264", "-preset", "veryfast", "-crf",
        "18", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
        "-color_range", "tv", "-c:a", "aac", "-b:a", "192k"};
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
    if (IsFolder(FinalName)) {
        *error = "cannot write video " + FinalName + ": it is a folder";
        return false;
    }
    // The temporary file, made here, tells whether the folder can be written at all.
    std::string temporary = VideoTemporaryName(FinalName);
    std::string reason;
    if (!MakeNewFile(temporary, &reason)) {
        *error = "cannot write video " + FinalName + ": " + reason;
        return false;
    }
    TemporaryName = temporary;
    if (!RemoveOnInterrupt(temporary)) {
        RemoveTemporary();
        *error = "cannot write video " + FinalName + ": the name is too long";
        return false;
    }
    const int buffers[2] = {PipeBytes, PipeBytes / 4};
    if (!MakeChildPipes(2, buffers, &reason)) {
        RemoveTemporary();
        *error = "cannot make pipes for ffmpeg: " + reason;
        return false;
    }
    bool notFound = false;
    if (!StartChild(VideoCommandLine(settings, temporary), &reason, &notFound)) {
        RemoveTemporary();
        *error = "cannot run " + settings.ffmpeg + ": " + reason +
                 (notFound ? " (install ffmpeg, or name it with --ffmpeg PATH)" : "");
        return false;
    }
    Frames.pipe = FramesPipe;
    Sound.pipe = SoundPipe;
    Started = true;
    return true;
}

bool SendVideoFrame(const uint32_t *pixels, int pitch) {
    if (Broken || Frames.pipe < 0) return false;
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
    if (Broken || Sound.pipe < 0) return false;
    if (frames <= 0) return true;
    const size_t bytes = static_cast<size_t>(frames) * 2 * sizeof(float);
    const size_t start = Sound.queue.size();
    Sound.queue.resize(start + bytes);
    std::memcpy(Sound.queue.data() + start, stereo, bytes);  // x86-64: already little-endian
    Drain(BacklogBytes);
    return !Broken;
}

bool FinishVideo(std::string *error) {
    if (!Started) {
        *error = "no video was started";
        return false;
    }
    Drain(0);
    const bool sentAll = !Broken;
    CloseOutlet(&Frames);
    CloseOutlet(&Sound);
    const ChildEnd end = ChildEnding(true);
    Started = false;
    const bool ffmpegGood = end.ended && !end.signalled && end.code == 0;
    if (!sentAll || !ffmpegGood) {
        *error = "ffmpeg " + ChildEndingText() +
                 (sentAll ? "" : " before it had read every frame") + "; no video written";
        RemoveTemporary();
        return false;
    }
    std::string reason;
    if (!RenameFile(TemporaryName, FinalName, &reason)) {
        *error = "cannot name the video " + FinalName + ": " + reason;
        RemoveTemporary();
        return false;
    }
    TemporaryName.clear();
    RemoveOnInterrupt("");
    return true;
}

void AbandonVideo() {
    Frames = Outlet{};
    Sound = Outlet{};
    if (Started) StopChild();
    Started = false;
    RemoveTemporary();
}

int64_t VideoBytesSent() { return BytesSent; }
