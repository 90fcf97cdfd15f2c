// modplay_web_output.h - the sound library's live output in the web page: the page's
// AudioWorklet fed with the mix ahead of time, and the position heard on its clock.
//
// Only in the web build. The main thread mixes (modplay.cpp's mixer, as FSOUND_RenderMix
// does offline) and posts the mix to the worklet until the ring holds the lead; the page's
// waits, presents and the worklet's reports call VelkSoundFill. Where the browser has no
// AudioWorklet, WebOutputOpen says 0 and the library opens SDL's emscripten audio instead.
#pragma once

#include <cstdint>

// Opens the worklet output: its sample rate (the library mixes at it), 0 when the page has
// no worklet (SDL's audio then). Also tells the page which path its sound takes.
int WebOutputOpen();
// Closes it: the worklet plays silence and the heard clock is gone.
void WebOutputClose();
// Tells the page that the sound goes through SDL's audio (the fallback).
void WebOutputUseFallback();
// Sample frames mixed and posted since WebOutputOpen.
int64_t WebOutputMixedFrames();
// The ring frame heard now (monotone, held while the output stalls or is suspended); -1
// when no live output is open.
int64_t WebOutputHeardFrames();
// FSOUND_GetHeardMicros on this output: the ring frame heard now in microseconds of mixed
// output since FSOUND_Init, 1 while the worklet's clock runs (held while it stalls or the
// page is hidden), else 0.
int WebOutputHeardMicros(long long *micros);
// Microseconds of mixed output in that many frames.
int64_t WebOutputMicrosOf(int64_t frames);
// The first ring frame the worklet surely has not taken yet: what it has played, and while
// it plays a margin more (the time a message takes to reach it).
int64_t WebOutputReplaceableFrom();
// The worklet plays these frames from ring frame `from` on, in place of those posted before.
void WebOutputReplace(int64_t from, const float *stereo, int frames);
// A song put with its first frame at ring frame `start`, its track beginning at `from`.
void WebOutputNoteStart(int64_t start, int64_t from);
// A change made now reaches the ear at ring frame `at`: the page counts how late.
void WebOutputNoteChange(int64_t at);

// The library's side, called by the output (modplay.cpp): mixes the next frames (a whole
// number of 128-frame blocks) into stereo, and forgets what the worklet has played.
void MixLiveFrames(float *stereo, int frames);
void ForgetLiveBefore(int64_t played);
