// video_out_none.cpp - the capture's video file where ffmpeg cannot be fed (the Windows
// build): --video says so on one line and the capture exits with code 2.
#include "tools/capture/video_out.h"

bool StartVideo(const VideoSettings &, std::string *error) {
    *error = "--video is not available in the Windows build (ffmpeg is fed through POSIX pipes)";
    return false;
}

bool SendVideoFrame(const uint32_t *, int) { return false; }
bool SendAudio(const float *, int) { return false; }

bool FinishVideo(std::string *error) {
    *error = "no video was started";
    return false;
}

void AbandonVideo() {}

int64_t VideoBytesSent() { return 0; }
