// offline_sound.cpp - the sound library's offline mix, through the capture's own hold on it.
#include "tools/capture/offline_sound.h"

#include <algorithm>

#include "bindings/sound_binding.h"

bool StartOfflineSound(std::string *error) {
    if (!OpenOfflineSoundLibrary(error)) return false;
    if (modplay::FSOUND_SetOffline(1) == 0) {
        *error = "the sound library " + SoundLibraryPath() + " cannot render offline";
        return false;
    }
    return true;
}

void MixOfflineSound(float *stereo, int frames) {
    if (modplay::FSOUND_RenderMix(stereo, frames) != frames)
        std::fill(stereo, stereo + frames * 2, 0.0f);
}
