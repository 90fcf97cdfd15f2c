// output_offline.cpp - the sound library's offline output: no device and no thread; the
// caller (the headless runner's film) pulls the mix with FSOUND_RenderMix, so a change lands
// on the first frame pulled after it, and a song put far back is read all the way.
#include "sound/sound_output.h"

namespace {

int Open(int rate) { return rate; }

const SoundOutput Table = {OutputKind::Offline,
                           Open,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr};

}  // namespace

const SoundOutput &OfflineOutput() { return Table; }
