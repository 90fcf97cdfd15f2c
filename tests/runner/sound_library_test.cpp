// sound_library_test.cpp - the sound library through its exports, bound as the music layer
// and the headless runner bind it (bindings/sound_binding.h).
#include <SDL.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bindings/sound_binding.h"
#include "platform/system/libraries.h"
#include "tests/runner/capture_run.h"
#include "tests/runner/tiny_modules.h"
#include "tests/temp_folder.h"

namespace {

using namespace modplay;

class SoundLibrary : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No sound device needed: SDL's dummy output runs the mixer all the same.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        BaseFolder = ProgramFolder();
        ASSERT_EQ(LibraryFolder(), BaseFolder);  // the library lies beside the tests
        ASSERT_TRUE(OpenSoundLibrary()) << SoundLibraryPath();
        std::string error;
        ASSERT_TRUE(OpenOfflineSoundLibrary(&error)) << error;
        Made = std::make_unique<TempFolder>("sound");
        Folder = Made->Path();
        ASSERT_FALSE(Folder.empty());
        ASSERT_TRUE(WriteTinyMod((Folder / "tiny.mod").string()));
        ASSERT_TRUE(WriteTinyXm((Folder / "tiny.xm").string()));
        ASSERT_TRUE(WriteNotAModule((Folder / "text.mod").string()));
    }
    static void TearDownTestSuite() {
        if (FSOUND_Close != nullptr) FSOUND_Close();
        CloseSoundLibrary();
        Made.reset();
    }
    void SetUp() override { ASSERT_NE(FSOUND_Init(44100, 4, 0), 0); }
    void TearDown() override { FSOUND_Close(); }

    static std::string File(const char *name) { return (Folder / name).string(); }

    static inline std::string BaseFolder;  // the tests' own folder, where the demo's modules lie
    static inline std::unique_ptr<TempFolder> Made;  // the folder of the tiny modules
    static inline std::filesystem::path Folder;
};

TEST_F(SoundLibrary, LoadsModAndXmUnderSmallDistinctHandles) {
    int mod = FMUSIC_LoadSong(File("tiny.mod").c_str());
    int xm = FMUSIC_LoadSong(File("tiny.xm").c_str());
    EXPECT_GE(mod, 1);
    EXPECT_LE(mod, 16);
    EXPECT_GE(xm, 1);
    EXPECT_LE(xm, 16);
    EXPECT_NE(mod, xm);
    EXPECT_NE(FMUSIC_PlaySong(mod), 0);
    EXPECT_NE(FMUSIC_PlaySong(xm), 0);
    EXPECT_NE(FMUSIC_SetMasterVolume(mod, 128), 0);
    EXPECT_NE(FMUSIC_SetMasterVolume(xm, 300), 0);  // held at 256
    SDL_Delay(30);                                  // let the mixer render both a little
    EXPECT_NE(FMUSIC_FreeSong(mod), 0);
    EXPECT_EQ(FMUSIC_FreeSong(mod), 0);  // a freed handle is unknown
    EXPECT_EQ(FMUSIC_PlaySong(mod), 0);
    EXPECT_NE(FMUSIC_FreeSong(xm), 0);
    // A freed handle is given out again.
    EXPECT_EQ(FMUSIC_LoadSong(File("tiny.mod").c_str()), mod);
}

TEST_F(SoundLibrary, FilesThatAreNoModulesGiveHandleZero) {
    const std::string missing = File("missing.mod");
    const std::string text = File("text.mod");
    const std::string folder = Folder.string();
    for (const char *name :
         {missing.c_str(), text.c_str(), folder.c_str(), "", static_cast<const char *>(nullptr)}) {
        EXPECT_EQ(FMUSIC_LoadSong(name), 0) << (name != nullptr ? name : "(null)");
    }
}

TEST_F(SoundLibrary, UnknownHandlesAreRefused) {
    for (int handle : {0, -1, 1, 16, 17, 1000}) {
        EXPECT_EQ(FMUSIC_PlaySong(handle), 0) << handle;
        EXPECT_EQ(FMUSIC_SetMasterVolume(handle, 10), 0) << handle;
        EXPECT_EQ(FMUSIC_FreeSong(handle), 0) << handle;
    }
}

TEST_F(SoundLibrary, CloseFreesEverySongAndInitRefusesBadRates) {
    int song = FMUSIC_LoadSong(File("tiny.xm").c_str());
    ASSERT_NE(song, 0);
    EXPECT_NE(FMUSIC_PlaySong(song), 0);
    FSOUND_Close();
    EXPECT_EQ(FMUSIC_PlaySong(song), 0);
    EXPECT_EQ(FMUSIC_LoadSong(File("tiny.xm").c_str()), 0);  // output closed
    FSOUND_Close();                                          // harmless twice
    for (int rate : {0, -44100, 100, 1000000}) EXPECT_EQ(FSOUND_Init(rate, 4, 0), 0) << rate;
    ASSERT_NE(FSOUND_Init(22050, 32, 0), 0);
    EXPECT_EQ(FSOUND_Init(44100, 4, 0), 0);  // already open
}

// Size of a file, 0 when it is not there.
uintmax_t SizeOf(const std::string &path) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Waits (without any limit on speed) until the file has grown to at least size bytes;
// false when it has not done so after a long while.
bool WaitForSize(const std::string &path, uintmax_t size) {
    for (int i = 0; i < 2000 && SizeOf(path) < size; ++i) SDL_Delay(10);
    return SizeOf(path) >= size;
}

TEST_F(SoundLibrary, PlaysAudiblyAndVolumeZeroFallsSilent) {
    // SDL's disk output writes the float stereo mix to a file as it plays.
    FSOUND_Close();
    const std::string raw = File("out.raw");
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const bool opened = FSOUND_Init(44100, 4, 0) != 0;
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(opened);
    const uintmax_t buffer = 1024 * 2 * sizeof(float);
    int song = FMUSIC_LoadSong(File("tiny.mod").c_str());
    ASSERT_NE(FMUSIC_PlaySong(song), 0);
    const uintmax_t loudFrom = SizeOf(raw) + 2 * buffer;  // past what may predate the play
    ASSERT_TRUE(WaitForSize(raw, loudFrom + 8 * buffer));
    ASSERT_NE(FMUSIC_SetMasterVolume(song, 0), 0);
    const uintmax_t quietFrom = SizeOf(raw) + 2 * buffer;  // past the ramp down
    ASSERT_TRUE(WaitForSize(raw, quietFrom + 8 * buffer));
    FSOUND_Close();

    std::ifstream file(raw, std::ios::binary);
    std::vector<float> mix(SizeOf(raw) / sizeof(float));
    file.read(reinterpret_cast<char *>(mix.data()),
              static_cast<std::streamsize>(mix.size() * sizeof(float)));
    double loud = 0.0;
    const size_t loudFirst = loudFrom / sizeof(float);
    const size_t loudCount = 4 * buffer / sizeof(float);
    for (size_t i = loudFirst; i < loudFirst + loudCount; ++i) loud += mix[i] * mix[i];
    EXPECT_GT(std::sqrt(loud / loudCount), 0.05);
    for (size_t i = (quietFrom + 4 * buffer) / sizeof(float); i < mix.size(); ++i)
        ASSERT_EQ(mix[i], 0.0f) << "sample " << i;
}

}  // namespace

namespace {

// Offline output: the tiny module from its start, frames sample frames of stereo, with the
// volume set to volumeAfter once the first split frames are rendered (split 0: never).
std::vector<float> RenderOffline(const std::string &file, int frames, int split, int volumeAfter) {
    std::vector<float> mix(static_cast<size_t>(frames) * 2, 99.0f);
    EXPECT_NE(FSOUND_SetOffline(1), 0);
    EXPECT_NE(FSOUND_Init(44100, 4, 0), 0);
    int song = FMUSIC_LoadSong(file.c_str());
    EXPECT_NE(FMUSIC_PlaySong(song), 0);
    if (split > 0) {
        EXPECT_EQ(FSOUND_RenderMix(mix.data(), split), split);
        FMUSIC_SetMasterVolume(song, volumeAfter);
    }
    EXPECT_EQ(FSOUND_RenderMix(mix.data() + split * 2, frames - split), frames - split);
    FSOUND_Close();
    EXPECT_NE(FSOUND_SetOffline(0), 0);
    return mix;
}

}  // namespace

TEST_F(SoundLibrary, OfflineOutputRendersOnDemandAndOnlyWhenChosenBeforeInit) {
    float buffer[64];
    EXPECT_EQ(FSOUND_SetOffline(1), 0);          // an output is open (live)
    EXPECT_EQ(FSOUND_RenderMix(buffer, 32), 0);  // and it is not offline
    FSOUND_Close();
    EXPECT_EQ(FSOUND_RenderMix(buffer, 32), 0);  // nothing open
    ASSERT_NE(FSOUND_SetOffline(1), 0);
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);
    EXPECT_EQ(FSOUND_RenderMix(nullptr, 32), 0);
    EXPECT_EQ(FSOUND_RenderMix(buffer, 0), 0);
    EXPECT_EQ(FSOUND_RenderMix(buffer, 32), 32);  // silence: nothing is playing
    for (float sample : buffer) EXPECT_EQ(sample, 0.0f);
    FSOUND_Close();
    ASSERT_NE(FSOUND_SetOffline(0), 0);
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // live again, for TearDown
}

// A volume change lands on the first sample rendered after it and ramps down over 10 ms
// (441 samples at 44,100 Hz), exactly as the live mixer plays it; everything before it
// is the same as a run without the change.
TEST_F(SoundLibrary, OfflineVolumeChangeRampsFromTheSampleItLandsOn) {
    FSOUND_Close();
    constexpr int Frames = 8820, Split = 4410, Ramp = 441;
    const std::vector<float> full = RenderOffline(File("tiny.mod"), Frames, 0, 256);
    const std::vector<float> faded = RenderOffline(File("tiny.mod"), Frames, Split, 0);
    double before = 0.0;
    for (int i = 0; i < Split * 2; ++i) {
        ASSERT_EQ(faded[i], full[i]) << "sample " << i / 2;
        before += std::fabs(full[i]);
    }
    EXPECT_GT(before, 100.0);  // the module is audible
    const float step = 0.1f * 1000.0f / 44100.0f;
    for (int k = 0; k < Ramp - 1; ++k) {
        const float gain = 1.0f - step * static_cast<float>(k + 1);
        for (int c = 0; c < 2; ++c) {
            const size_t i = static_cast<size_t>(Split + k) * 2 + c;
            ASSERT_NEAR(faded[i], full[i] * gain, 1e-4f) << "ramp sample " << k;
        }
    }
    for (size_t i = static_cast<size_t>(Split + Ramp) * 2; i < faded.size(); ++i)
        ASSERT_EQ(faded[i], 0.0f);
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // live again, for TearDown
}

namespace {

// The modules, each rendered by libopenmpt straight from its start as the library plays it
// (repeating, 44,100 Hz float stereo), summed in float in the order given.
std::vector<float> DecodedSum(const std::vector<std::string> &files, int frames) {
    std::vector<float> sum(static_cast<size_t>(frames) * 2, 0.0f);
    std::vector<float> part(sum.size());
    for (const std::string &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        openmpt_module *module = openmpt_module_create_from_memory2(
            bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
            nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(module, nullptr) << file;
        if (module == nullptr) return sum;
        openmpt_module_set_repeat_count(module, -1);
        for (int done = 0; done < frames;) {
            const int want = std::min(256, frames - done);  // the library's chunk size
            openmpt_module_read_interleaved_float_stereo(module, 44100, want,
                                                         part.data() + done * 2);
            done += want;
        }
        openmpt_module_destroy(module);
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += part[i];
    }
    return sum;
}

// The same modules played together through the library's offline output.
std::vector<float> PlayedTogether(const std::vector<std::string> &files, int frames) {
    std::vector<float> mix(static_cast<size_t>(frames) * 2, 99.0f);
    EXPECT_NE(FSOUND_SetOffline(1), 0);
    EXPECT_NE(FSOUND_Init(44100, 4, 0), 0);
    for (const std::string &file : files)
        EXPECT_NE(FMUSIC_PlaySong(FMUSIC_LoadSong(file.c_str())), 0) << file;
    for (int done = 0; done < frames; done += 1024)
        EXPECT_GT(FSOUND_RenderMix(mix.data() + done * 2, std::min(1024, frames - done)), 0);
    FSOUND_Close();
    EXPECT_NE(FSOUND_SetOffline(0), 0);
    return mix;
}

}  // namespace

// The demo's own modules stay below full scale, so the mixer's limiter never acts on them:
// they play sample for sample as libopenmpt decodes them (20 s of each).
TEST_F(SoundLibrary, ModulesWithinFullScalePlayExactlyAsDecoded) {
    FSOUND_Close();
    constexpr int Frames = 20 * 44100;
    for (const std::string &name : {BaseFolder + "fandiro.mod", BaseFolder + "kolmarine8.xm"}) {
        ASSERT_TRUE(std::filesystem::exists(name)) << name;
        const std::vector<float> decoded = DecodedSum({name}, Frames);
        const std::vector<float> played = PlayedTogether({name}, Frames);
        float peak = 0.0f;
        for (float v : decoded) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 0.75f) << name;  // below -2.5 dBFS
        EXPECT_GT(peak, 0.1f) << name;
        size_t differ = 0;
        for (size_t i = 0; i < decoded.size(); ++i) differ += played[i] != decoded[i];
        EXPECT_EQ(differ, 0u) << name;
    }
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // live again, for TearDown
}

// Eight loud modules at once sum far past full scale. The mix is scaled down, never cut
// flat: every frame is the decoded sum times one gain for both channels, 0 < gain <= 1,
// and nothing passes full scale.
TEST_F(SoundLibrary, ALoudMixIsScaledIntoFullScaleNotClipped) {
    FSOUND_Close();
    constexpr int Frames = 2 * 44100;
    const std::vector<std::string> files(8, File("tiny.mod"));
    const std::vector<float> decoded = DecodedSum(files, Frames);
    const std::vector<float> played = PlayedTogether(files, Frames);
    float peak = 0.0f;
    for (float v : decoded) peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 1.5f);  // the sum is loud
    int scaled = 0;
    for (size_t f = 0; f < Frames; ++f) {
        const float l = decoded[2 * f], r = decoded[2 * f + 1];
        ASSERT_LE(std::fabs(played[2 * f]), 1.0f) << "frame " << f;
        ASSERT_LE(std::fabs(played[2 * f + 1]), 1.0f) << "frame " << f;
        const float in = std::fabs(l) >= std::fabs(r) ? l : r,
                    out = std::fabs(l) >= std::fabs(r) ? played[2 * f] : played[2 * f + 1];
        if (std::fabs(in) < 0.01f) continue;
        const float gain = out / in;
        ASSERT_GT(gain, 0.0f) << "frame " << f;
        ASSERT_LE(gain, 1.0f + 1e-6f) << "frame " << f;
        EXPECT_NEAR(played[2 * f], l * gain, 1e-5f) << "frame " << f;
        EXPECT_NEAR(played[2 * f + 1], r * gain, 1e-5f) << "frame " << f;
        scaled += gain < 0.99f;
    }
    EXPECT_GT(scaled, Frames / 2);
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // live again, for TearDown
}

namespace {

// The first microsecond of output that lies on frame f at 44,100 Hz.
long long MicrosOfFrame(long long f) { return (f * 1000000 + 44099) / 44100; }
// The last microsecond before frame f starts: its time rounded down, as a slot's time of the
// 60 Hz timeline may be.
long long MicrosBeforeFrame(long long f) {
    const long long n = f * 1000000;
    return n / 44100 - (n % 44100 != 0 && n < 0 ? 1 : 0) - (n % 44100 == 0 ? 1 : 0);
}

}  // namespace

// A volume change given its frame (FSOUND_SetNextChangeMicros) lands on that frame when the
// write head has not reached it, and on the head when it has; the frame is the next change's
// alone, and a change made later from an earlier frame replaces one still to come.
TEST_F(SoundLibrary, AVolumeChangeGivenItsFrameLandsThereOrOnTheWriteHead) {
    FSOUND_Close();
    constexpr int Frames = 8820, Head = 4410;
    struct Case {
        long long asked;  // the frame given, -1 for none
        int lands;        // where the change to 0 lands; 0: it is replaced (see then)
        bool then;        // at once a change back to 256, with no frame: on the head
    };
    const Case cases[] = {{-1, Head, false},           {Head + 300, Head + 300, false},
                          {Head + 1, Head + 1, false}, {Head - 300, Head, false},
                          {-44100, Head, false},       {Head + 2000, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        const std::vector<float> want =
            RenderOffline(File("tiny.mod"), Frames, c.lands, c.then ? 256 : 0);
        ASSERT_NE(FSOUND_SetOffline(1), 0);
        ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);
        const int song = FMUSIC_LoadSong(File("tiny.mod").c_str());
        ASSERT_NE(FMUSIC_PlaySong(song), 0);
        std::vector<float> mix(size_t(Frames) * 2);
        ASSERT_EQ(FSOUND_RenderMix(mix.data(), Head), Head);
        if (c.asked != -1) {
            ASSERT_NE(FSOUND_SetNextChangeMicros(MicrosOfFrame(c.asked)), 0);
        }
        ASSERT_NE(FMUSIC_SetMasterVolume(song, 0), 0);
        if (c.then) {
            ASSERT_NE(FMUSIC_SetMasterVolume(song, 256), 0);
        }
        ASSERT_EQ(FSOUND_RenderMix(mix.data() + Head * 2, Frames - Head), Frames - Head);
        EXPECT_EQ(mix, want);
        FSOUND_Close();
    }
    ASSERT_NE(FSOUND_SetOffline(0), 0);
    EXPECT_EQ(FSOUND_SetNextChangeMicros(0), 0);  // no output open
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);       // live again, for TearDown
}

// A song put at a frame the write head has passed sounds from there as if it had started
// on it, also one put before the output's start (a run that went to a later moment); one put
// at a later frame is silent until it; all exact to the frame.
TEST_F(SoundLibrary, AlignedSongStartsOnItsFrame) {
    FSOUND_Close();
    constexpr int Head = 1000, Frames = 4096;
    const std::vector<float> decoded = DecodedSum({File("tiny.mod")}, Head + Frames + 3000);
    struct Case {
        long long frame;  // where the song is put; the write head is at Head
        bool before;      // put by the microsecond before the frame, not the first on it
    };
    const Case cases[] = {{Head - 300, false}, {Head, false},      {Head + 200, false}, {0, false},
                          {-3000, false},      {Head - 300, true}, {-3000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + (c.before ? " by the microsecond before" : ""));
        ASSERT_NE(FSOUND_SetOffline(1), 0);
        ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);
        std::vector<float> mix(static_cast<size_t>(Frames) * 2, 99.0f);
        ASSERT_EQ(FSOUND_RenderMix(mix.data(), Head), Head);  // silence: nothing plays yet
        const int song = FMUSIC_LoadSong(File("tiny.mod").c_str());
        long long start = -1;
        EXPECT_EQ(FSOUND_GetSongStartMicros(song, &start), 0);  // not started
        ASSERT_NE(FMUSIC_PlaySong(song), 0);
        ASSERT_NE(FSOUND_GetSongStartMicros(song, &start), 0);
        EXPECT_EQ(start, Head * 1000000LL / 44100);  // where the write head was
        ASSERT_NE(
            FSOUND_AlignSong(song, c.before ? MicrosBeforeFrame(c.frame) : MicrosOfFrame(c.frame)),
            0);
        ASSERT_NE(FSOUND_GetSongStartMicros(song, &start), 0);
        EXPECT_NEAR(double(start), double(MicrosOfFrame(c.frame)), 1.0);
        ASSERT_EQ(FSOUND_RenderMix(mix.data(), Frames), Frames);
        for (int f = 0; f < Frames; ++f) {
            const long long songFrame = Head + f - c.frame;  // the song's own frame
            for (int ch = 0; ch < 2; ++ch) {
                const float want = songFrame < 0 ? 0.0f : decoded[songFrame * 2 + ch];
                ASSERT_EQ(mix[f * 2 + ch], want) << "frame " << f;
            }
        }
        EXPECT_EQ(FSOUND_AlignSong(song + 1, 0), 0);  // not loaded
        FSOUND_Close();
        ASSERT_NE(FSOUND_SetOffline(0), 0);
    }
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // live again, for TearDown
}

// Offline, a song put far before the write head (a film made from a later moment of the run)
// is read all the way to its place: what is mixed next is, sample for sample, what decoding
// it from its start gives there, past the 4 s a live output would cross by libopenmpt's seek.
TEST_F(SoundLibrary, ASongPutFarIntoItsLengthOfflineSoundsAsDecodedThere) {
    FSOUND_Close();
    constexpr int Frames = 44100;
    struct Case {
        const char *file;
        int seconds;  // how far into the song the write head is put
    };
    const Case cases[] = {{"fandiro.mod", 30}, {"kolmarine8.xm", 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = BaseFolder + c.file;
        const int into = c.seconds * 44100;
        const std::vector<float> decoded = DecodedSum({name}, into + Frames);
        ASSERT_NE(FSOUND_SetOffline(1), 0);
        ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);
        const int song = FMUSIC_LoadSong(name.c_str());
        ASSERT_NE(FMUSIC_PlaySong(song), 0);
        ASSERT_NE(FSOUND_AlignSong(song, -(long long)c.seconds * 1000000), 0);
        std::vector<float> mix(static_cast<size_t>(Frames) * 2);
        ASSERT_EQ(FSOUND_RenderMix(mix.data(), Frames), Frames);
        EXPECT_TRUE(std::equal(mix.begin(), mix.end(), decoded.begin() + long(into) * 2));
        FSOUND_Close();
        ASSERT_NE(FSOUND_SetOffline(0), 0);
    }
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // live again, for TearDown
}

// The live output's clock: only live, running at the device's pace (SDL's dummy output
// calls back in real time), never back, behind the write head a played song starts at.
TEST_F(SoundLibrary, TheHeardClockRunsOnlyOnALiveOutput) {
    long long heard = -1;
    long long first = -1;
    ASSERT_NE(FSOUND_GetHeardMicros(&first), 0);
    EXPECT_GE(first, 0);
    // Until the mixer has handed a few buffers over (without any limit on speed).
    for (int i = 0; i < 2000 && heard < 100000; ++i) {
        long long now = -1;
        ASSERT_NE(FSOUND_GetHeardMicros(&now), 0);
        EXPECT_GE(now, heard);
        heard = now;
        SDL_Delay(5);
    }
    EXPECT_GE(heard, 100000);
    const int song = FMUSIC_LoadSong(File("tiny.mod").c_str());
    ASSERT_NE(FMUSIC_PlaySong(song), 0);
    long long start = -1;
    ASSERT_NE(FSOUND_GetSongStartMicros(song, &start), 0);
    EXPECT_GE(start, heard);  // mixed from the write head, ahead of what is heard
    long long after = -1;
    ASSERT_NE(FSOUND_GetHeardMicros(&after), 0);
    EXPECT_GE(after, heard);
    FSOUND_Close();
    EXPECT_EQ(FSOUND_GetHeardMicros(&after), 0);  // closed
    ASSERT_NE(FSOUND_SetOffline(1), 0);
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);
    EXPECT_EQ(FSOUND_GetHeardMicros(&after), 0);  // offline: no device, no clock
    FSOUND_Close();
    ASSERT_NE(FSOUND_SetOffline(0), 0);
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // live again, for TearDown
}

// A device that went away (SDL's disk output writing to /dev/full: its first failed write loses
// it) leaves the clock held where it was; no read of the clock opens another, however long
// it is read; the explicit step (FSOUND_KeepOutput) does, and the music and its clock go on.
TEST_F(SoundLibrary, ALostDeviceIsOpenedAgainByTheKeepStepNeverByAClockRead) {
#if defined(_WIN32)
    GTEST_SKIP() << "no /dev/full to lose a device on";
#endif
    FSOUND_Close();
    const std::string raw = File("kept.raw");
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    const bool opened = FSOUND_Init(44100, 4, 0) != 0;
    SDL_setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);  // what a device opened again writes to
    ASSERT_TRUE(opened);
    const int song = FMUSIC_LoadSong(File("tiny.mod").c_str());
    ASSERT_NE(FMUSIC_PlaySong(song), 0);
    SDL_Delay(300);  // lost at its first write; the clock runs out what was handed
    long long held = -1;
    ASSERT_NE(FSOUND_GetHeardMicros(&held), 0);
    for (int i = 0; i < 60; ++i) {  // 1.5 s of reads, past the once-a-second retry
        long long now = -1;
        ASSERT_NE(FSOUND_GetHeardMicros(&now), 0);
        ASSERT_EQ(now, held) << "read " << i;
        SDL_Delay(25);
    }
    EXPECT_EQ(SizeOf(raw), 0u);  // no device was opened again
    FSOUND_KeepOutput();
    const uintmax_t buffer = 1024 * 2 * sizeof(float);
    EXPECT_TRUE(WaitForSize(raw, 4 * buffer));  // the new device plays
    long long after = held;
    for (int i = 0; i < 2000 && after <= held; ++i) {
        ASSERT_NE(FSOUND_GetHeardMicros(&after), 0);
        SDL_Delay(5);
    }
    EXPECT_GT(after, held);  // the clock goes on from where it held
    FSOUND_Close();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(FSOUND_Init(44100, 4, 0), 0);  // for TearDown
}
