// capture_video.h - the video of a headless run (--video): what the run shows and plays,
// on the virtual clock, piped into ffmpeg (tools/capture/video_out.h).
#pragma once

#include "platform/base/timeline.h"
#include "platform/display/platform.h"

// Starts the offline music and ffmpeg; on a failure, its one-line reason and exit code 2.
void StartFilming();
// True from StartFilming to FinishFilming.
bool Filming();
// The run reached the moment of --at: the video and its sound start there, on the slot the
// next present lands on (line: the timeline as the unseen frames left it), and until that
// present shows the back buffer as it stands.
void FilmFromMoment(const Timeline &line, const PixelSurface *backBuffer);
// Keeps the frame about to be presented, for the video frames until the next present.
void KeepFilmImage(const PixelSurface &frame);
// Brings the video up to the timeline: a frame for every slot reached (the last presented
// image again for the slots a sleep holds), and the music mixed up to the same instant.
// Called after every present and every sleep, so a volume change made between two of them
// lands on the first sample of the slot the next present lands on. When ffmpeg stops taking
// data: its reason and exit code 2.
void AdvanceFilm();
// The run is over: the video is flushed, encoded and named, and reported on stderr; when
// that fails, its reason and exit code 2.
void FinishFilming();
