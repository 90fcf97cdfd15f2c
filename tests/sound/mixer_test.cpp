// mixer_test.cpp - the mixer alone: a volume change lands on the frame it is given, and a
// kept mix put back and mixed again with a change is, sample for sample, the mix made
// straight with that change.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/runner/tiny_modules.h"
#include "tests/temp_folder.h"

namespace {

constexpr int Rate = 44100;

std::vector<char> TinyModBytes() {
    TempFolder folder("mixer");
    const std::string path = (folder.Path() / "tiny.mod").string();
    EXPECT_TRUE(WriteTinyMod(path));
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
}

// A new mixer playing the tiny module from frame 0.
int StartWithTinyMod(bool keep) {
    static const std::vector<char> bytes = TinyModBytes();
    MixerStart(Rate, true, keep);
    const int song = MixerAddSong(MakeModule(bytes.data(), bytes.size()));
    EXPECT_NE(song, 0);
    MixerPlaySong(song, 0);
    return song;
}

// `frames` frames mixed straight (no keeping), the volume set to `volume` on the head once
// it reaches `at`.
std::vector<float> Straight(int frames, int64_t at, int volume) {
    const int song = StartWithTinyMod(false);
    std::vector<float> mix(size_t(frames) * 2);
    MixFrames(mix.data(), int(at));
    MixerSetVolume(song, volume, MixerHead());
    MixFrames(mix.data() + at * 2, frames - int(at));
    MixerStop();
    return mix;
}

TEST(Mixer, AVolumeChangeLandsOnItsFrameOrOnTheHeadWhenThatIsPast) {
    constexpr int Head = 2000, Frames = 8000;
    struct Case {
        int64_t asked;
        int64_t lands;
    };
    const Case cases[] = {{Head, Head},
                          {Head + 300, Head + 300},
                          {Head + 1, Head + 1},
                          {Head - 300, Head},
                          {MixerNoFrame, Head}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        const std::vector<float> want = Straight(Frames, c.lands, 40);
        const int song = StartWithTinyMod(false);
        std::vector<float> mix(size_t(Frames) * 2);
        MixFrames(mix.data(), Head);
        MixerSetVolume(song, 40, c.asked);
        // Mixed in pieces that do not fall on the change.
        for (int done = Head; done < Frames; done += 700)
            MixFrames(mix.data() + done * 2, std::min(700, Frames - done));
        MixerStop();
        EXPECT_EQ(mix, want);
    }
}

TEST(Mixer, AKeptMixMixedAgainWithAChangeIsTheStraightMixWithIt) {
    constexpr int Frames = 40 * MixBlockFrames;
    struct Case {
        const char *what;
        int64_t forget;  // what was played before the change
        int64_t asked;   // where the change asks to land
        int64_t lands;
    };
    const Case cases[] = {
        {"inside a block", 1024, 3000, 3000},
        {"on a block's start", 1024, 2560, 2560},
        {"before what was played: on the first block kept", 2100, 1500, 2048},
        {"past the mix", 0, Frames + 500, Frames + 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> want = Straight(Frames + 2048, c.lands, 0);
        const int song = StartWithTinyMod(true);
        std::vector<float> mix(size_t(Frames + 2048) * 2);
        MixFrames(mix.data(), Frames);
        MixerForgetBefore(c.forget);
        const int64_t from = MixerRewind(c.asked);
        EXPECT_EQ(from % MixBlockFrames, 0);
        const int64_t at = std::max(c.asked, from);
        EXPECT_EQ(at, c.lands);
        MixerSetVolume(song, 0, at);
        MixFrames(mix.data() + from * 2, int(Frames - from));  // in place of what was mixed
        MixFrames(mix.data() + Frames * 2, 2048);
        MixerStop();
        EXPECT_EQ(mix, want);
    }
}

}  // namespace

TEST(Mixer, PreparingTheTablesKeepsNoSongAndChangesNoSample) {
    constexpr int Frames = 6000;
    const std::vector<float> before = Straight(Frames, 0, FullVolume);
    PrepareModuleTables();
    MixerStart(Rate, true, false);
    for (int handle = 1; handle <= SongSlotCount; ++handle) EXPECT_FALSE(MixerSongLoaded(handle));
    MixerStop();
    EXPECT_EQ(Straight(Frames, 0, FullVolume), before);
}
