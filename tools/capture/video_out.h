// video_out.h - the capture's video file: raw frames and raw sound piped into ffmpeg.
//
// ffmpeg runs as a child process (platform/capture_system/child_process.h) and reads two pipes: the frames
// (bgr0, the back buffer's own byte order, at 60 frames a second) and the sound (float32
// stereo); on POSIX systems they are its descriptors 3 and 4, on Windows two named pipes it
// opens by name. Both are written in the order of the virtual clock; neither pipe can stall
// the other, because every wait covers both. ffmpeg writes a temporary file beside the
// requested one, which takes its name only once ffmpeg has finished well; on any failure
// it is removed, so no half-written file is ever left under the requested name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoSettings {
    std::string file;    // the video to write (.mp4 unless it ends in .mkv or .mov)
    std::string ffmpeg;  // the program: a path, or a name looked up on PATH (on Windows
                         // beside the capture first, ".exe" added without an extension)
    int width = 640;     // frame size as sent
    int height = 480;
    int scale = 1;           // whole enlargement with sharp pixels, done by ffmpeg
    int sampleRate = 44100;  // sound: float32 stereo at this rate
};

// The temporary name ffmpeg writes to: ".NAME.PID.part" in the folder of file.
std::string VideoTemporaryName(const std::string &file);

// The arguments that make ffmpeg read the two pipes and write output (argv[0] included).
std::vector<std::string> VideoCommandLine(const VideoSettings &settings, const std::string &output);

// Checks that the file can be written, then starts ffmpeg. False, with a one-line reason
// in *error and nothing left on disk, when ffmpeg cannot be run or the file cannot be made.
bool StartVideo(const VideoSettings &settings, std::string *error);

// One frame of width x height pixels (blue, green, red, fourth byte), rows pitch pixels
// apart. False once ffmpeg has stopped taking data.
bool SendVideoFrame(const uint32_t *pixels, int pitch);
// frames sample frames of interleaved float32 stereo. False once ffmpeg has stopped.
bool SendAudio(const float *stereo, int frames);

// Sends what is still queued, closes both pipes, waits for ffmpeg and gives the file its
// name. False, with a one-line reason and the temporary file removed, when any of that
// fails.
bool FinishVideo(std::string *error);
// Stops ffmpeg and removes the temporary file (after a failure elsewhere).
void AbandonVideo();

// Bytes sent so far (frames, sound), for the progress line and tests.
int64_t VideoBytesSent();
