// offline_sound.h - the music of a headless run, mixed by the sound library in step with the
// virtual clock instead of played on a device (--video).
#pragma once

#include <string>

// Takes the capture's own hold on the sound library in the library folder and makes it
// render offline: the runner's own FSOUND_Init then opens no device. The hold stays until
// the process ends, so the runner closing the library at the end of the music does not
// unload it. False, with a one-line reason in *error, when the library cannot do it.
bool StartOfflineSound(std::string *error);

// The next frames of the mix (interleaved float stereo); silence once the output is
// closed (the music stopped).
void MixOfflineSound(float *stereo, int frames);
