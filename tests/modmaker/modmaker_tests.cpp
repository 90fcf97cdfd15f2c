// modmaker_tests.cpp - tests of the module maker: score reading, MOD / XM layout, and the
// demo's two songs as libopenmpt and xmp load and play them.
#include "tools/modmaker/modmaker.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Takes the module maker from score text to finished music. ReadScoreText or ReadScoreFile fills a
// ModSong, SynthesiseInstruments gives its instruments their samples, loops and tuning, and
// WriteModFile or WriteXmFile turns the song into bytes, so the tests that write call them in this
// order. Small scores held here check parsing, error texts and header bytes. The song tests read
// the built modules from the working directory and their scores from VELK_SCORE_DIR, then judge
// length, loudness, looping and pitch by what the players report or render.
const char *TinyScore = R"(
song "tiny"
format mod
speed 5
tempo 130
restart 1
instrument kick kick root=C5 vol=60
instrument bass bass root=C3 vol=40
drum k kick C5
track beat
  k . . . | k .v20 .2
end
track line bass
  [A2 .3]x2 C3v30 . ~ .5   # eight rows, repeated
end
pattern one
  1 beat
  2 line +2 >1 accent=50%
  3 line echo=2:10
end
pattern two
  4 line -12 v=50%
end
order one two
)";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

TEST(ModmakerScore, ReadsNotesGroupsAliasesAndPatternOptions) {
    ModSong song;
    std::string err;
    ASSERT_TRUE(ReadScoreText(TinyScore, song, err)) << err;
    EXPECT_EQ(song.Speed, 5);
    EXPECT_EQ(song.Tempo, 130);
    ASSERT_EQ(song.Tracks.size(), 2u);
    // The bar sign takes no row and ".2" takes two: 4 + 1 + 1 + 2 = 8.
    EXPECT_EQ(song.Tracks[0].Rows.size(), 8u);
    // The group of one note and three empty rows, twice, fills rows 0 to 7; C3 is row 8, the
    // key-off row 10, and ".5" fills rows 11 to 15.
    ASSERT_EQ(song.Tracks[1].Rows.size(), 16u);
    EXPECT_EQ(song.Tracks[1].Rows[0].Note, ParseNoteName("A2"));
    EXPECT_EQ(song.Tracks[1].Rows[8].Volume, 30);
    EXPECT_EQ(song.Tracks[1].Rows[10].Note, NoteKeyOff);
    // Channels count from 1 in the score and from 0 here.
    const auto &one = song.Patterns[0].Channels;
    // -1 means that the score gives no volume for this row.
    EXPECT_EQ(one[0][4].Volume, -1);
    EXPECT_EQ(one[0][5].Volume, 20);                 // ".v20": a volume without a note
    EXPECT_EQ(one[0][8].Note, 61);                   // the 8-row beat repeats
    EXPECT_EQ(one[1][1].Note, ParseNoteName("B2"));  // +2, one row later
    EXPECT_EQ(one[1][1].Volume, 20);                 // off the beat: half of vol=40
    // "echo=2:10" repeats the note two rows later at volume 10.
    EXPECT_EQ(one[2][2].Note, ParseNoteName("A2"));  // echo two rows later
    EXPECT_EQ(one[2][2].Volume, 10);
    EXPECT_EQ(song.Patterns[1].Channels[3][0].Volume, 20);  // half of vol=40
    EXPECT_EQ(song.Patterns[1].Channels[3][0].Note, ParseNoteName("A1"));
}

// Notes are numbered in semitones with C4 at 49, so A4 is 49 + 9 = 58. 0 is kept for a name that
// cannot be read, such as one without an octave.
TEST(ModmakerScore, NoteNames) {
    EXPECT_EQ(ParseNoteName("C4"), 49);
    EXPECT_EQ(ParseNoteName("A4"), 58);
    EXPECT_EQ(ParseNoteName("F#2"), ParseNoteName("Gb2"));
    EXPECT_EQ(ParseNoteName("H4"), 0);
    EXPECT_EQ(ParseNoteName("C"), 0);
    EXPECT_NEAR(NoteFrequency(58), 440.0, 1e-9);
}

TEST(ModmakerScore, BadInputGivesLineAndReason) {
    struct Case {
        const char *Text, *Expect;
    } cases[] = {
        {"format mod\nbogus 1\n", "line 2: unknown statement"},
        {"format mod\ninstrument a kick\ntrack t a\n C4 X9\nend\n", "line 4: cannot read \"X9\""},
        {"format mod\ninstrument a kick\ntrack t a\n C4v99\nend\n", "line 4: volume"},
        {"format mod\ninstrument a kick\ntrack t a\n [C4\nend\n", "'[' without ']'"},
        {"format mod\ninstrument a kick\ntrack t a\n C4 . .\nend\npattern p\n 1 t\nend\n",
         "line 7: track \"t\" has 3 rows"},
        {"format mod\ninstrument a kick\ntrack t a\n C4\nend\npattern p\n 5 t\nend\n",
         "line 7: channel must be 1..4"},
        {"format mod\ninstrument a kick\norder nowhere\n", "line 3: unknown pattern"},
        {"format mod\ninstrument a kick\ntrack t\n C4\nend\n",
         "line 4: note \"C4\" has no instrument"},
        {"format xm\ninstrument a kick\ntrack t a\n C4\n", "missing \"end\""},
        {"instrument a kick\n", "line 1: instrument NAME"},
        {"format mod\ninstrument a kick\ntrack t a\n [[[[C4]x64]x64]x64]x64\nend\n",
         "line 4: a repeated group"},
    };
    for (const Case &c : cases) {
        ModSong song;
        std::string err;
        EXPECT_FALSE(ReadScoreText(c.Text, song, err)) << c.Text;
        EXPECT_NE(err.find(c.Expect), std::string::npos) << "got: " << err;
    }
}

// The reader accepts all of these lines; the settings are judged only by SynthesiseInstruments.
// Hence reading is asserted to succeed before the failure is looked for.
TEST(ModmakerScore, BadInstrumentSettingsAreRefused) {
    struct Case {
        const char *Line, *Expect;
    } cases[] = {
        {"instrument a kick decy=0.3", "unknown setting \"decy\""},
        {"instrument a organ", "unknown recipe \"organ\""},
        {"instrument a lead root=C5 pt=40", "pt must be 0..35"},
        {"instrument a pad len=100000 looplen=100000 attack=100000", "longer than a MOD allows"},
    };
    for (const Case &c : cases) {
        ModSong song;
        std::string err;
        // The line is wrapped in an otherwise complete score, so that the instrument is the one
        // thing left to refuse.
        std::string text = std::string("format mod\n") + c.Line +
                           "\ntrack t a\n C5\nend\npattern p\n 1 t\nend\norder p\n";
        ASSERT_TRUE(ReadScoreText(text, song, err)) << err;
        EXPECT_FALSE(SynthesiseInstruments(song, err)) << c.Line;
        EXPECT_NE(err.find(c.Expect), std::string::npos) << "got: " << err;
    }
}

TEST(ModmakerWriters, ModLayoutAndOutOfRangeNote) {
    ModSong song;
    std::string err;
    ASSERT_TRUE(ReadScoreText(TinyScore, song, err)) << err;
    ASSERT_TRUE(SynthesiseInstruments(song, err)) << err;
    std::vector<uint8_t> b;
    ASSERT_TRUE(WriteModFile(song, b, err)) << err;
    size_t sampleBytes = song.Instruments[0].Sample.size() + song.Instruments[1].Sample.size();
    // The header takes 1084 bytes, each pattern 64 rows x 4 channels x 4 bytes = 1024, and each
    // sample frame one byte.
    ASSERT_EQ(b.size(), 1084 + 2 * 1024 + sampleBytes);
    EXPECT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.");
    // The 20-byte title and 31 sample headers of 30 bytes come first, which puts the order count
    // at 950. The order list starts at 952.
    EXPECT_EQ(b[950], 2);  // orders
    EXPECT_EQ(b[952], 0);
    EXPECT_EQ(b[953], 1);
    // Row 0 of the first pattern carries speed then tempo; the last row of the last, the jump.
    const uint8_t *p0 = &b[1084], *p1 = &b[1084 + 1024];
    // A cell keeps its effect in the low half of the third byte and the parameter in the fourth.
    // Effect F sets the speed below 32 and the tempo from there on, so 5 and 130 need a cell each;
    // which channels carry them is left open.
    bool speed = false, tempo = false;
    for (int ch = 0; ch < 4; ch++) {
        if ((p0[ch * 4 + 2] & 15) == 0xF && p0[ch * 4 + 3] == 5) speed = true;
        if ((p0[ch * 4 + 2] & 15) == 0xF && p0[ch * 4 + 3] == 130) tempo = true;
    }
    EXPECT_TRUE(speed && tempo);
    // Row 63 starts at 63 x 16 = 1008. Effect B jumps to the order in its parameter, here the
    // score's restart of 1.
    bool jump = false;
    for (int ch = 0; ch < 4; ch++)
        jump |= (p1[63 * 16 + ch * 4 + 2] & 15) == 0xB && p1[63 * 16 + ch * 4 + 3] == 1;
    EXPECT_TRUE(jump);
    // Three octaves is all a MOD sample plays: a note past them is refused, not wrapped.
    song.Patterns[1].Channels[3][0].Note = ParseNoteName("C7");
    // C7 lies four octaves above the bass's root, C3.
    EXPECT_FALSE(WriteModFile(song, b, err));
    EXPECT_NE(err.find("row 0: note out of the range of bass"), std::string::npos) << err;
}

TEST(ModmakerWriters, XmHeaderAndLoopedSample) {
    std::string text = TinyScore;
    // Both format lines are ten characters long, and the rest of the score stays the same.
    text.replace(text.find("format mod"), 10, "format xm");
    ModSong song;
    std::string err;
    ASSERT_TRUE(ReadScoreText(text, song, err)) << err;
    ASSERT_TRUE(SynthesiseInstruments(song, err)) << err;
    const ModInstrument &bass = song.Instruments[1];
    ASSERT_GT(bass.LoopLength, 0);
    // The loop runs to the end of the sample, which is what makes back() the loop's last frame in
    // the seam check below.
    EXPECT_EQ(bass.LoopStart + bass.LoopLength, int(bass.Sample.size()));
    // The loop's seam: the last frame leads smoothly into the loop's first.
    float seam = std::fabs(bass.Sample.back() - bass.Sample[bass.LoopStart]);
    EXPECT_LT(seam, 0.2f);
    // The root note sounds at the sample's own rate (FT2 linear table, C-4 = 8363 Hz).
    double rate =
        8363.0 * std::pow(2.0, (bass.Root - 49 + bass.RelativeNote + bass.FineTune / 128.0) / 12.0);
    // RelativeNote counts semitones and FineTune 128ths of one. The root C3 is 37, so without
    // tuning it would sound at 8363 / 2 = 4181.5 Hz. One FineTune step moves the rate by about
    // 0.045%, far more than the tolerance, so SampleRate has to match the tuning as stored, not
    // merely come near it.
    EXPECT_NEAR(rate, bass.SampleRate, 1e-6);
    std::vector<uint8_t> b;
    ASSERT_TRUE(WriteXmFile(song, b, err)) << err;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    // XM numbers are little-endian; this one is format version 1.04.
    EXPECT_EQ(b[58] | b[59] << 8, 0x0104);
    EXPECT_EQ(b[64] | b[65] << 8, 2);  // song length
    EXPECT_EQ(b[66] | b[67] << 8, 1);  // restart
    // The score uses only channels 1 to 4, but its XM form has eight.
    EXPECT_EQ(b[68] | b[69] << 8, 8);  // channels
}

// The demo's songs: what the maker wrote at build time, as two players see them.
struct SongCase {
    // File is in the working directory and Score in VELK_SCORE_DIR. Format is text that xmp's
    // report must contain.
    const char *File, *Score, *Format;
    // Limits for one pass through the song, without the repeat.
    int MinSeconds, MaxSeconds;
};
const SongCase Songs[] = {{"fandiro.mod", "fandiro.txt", "Protracker M.K.", 200, 235},
                          {"kolmarine8.xm", "kolmarine8.txt", "XM 1.04", 50, 80}};

// libopenmpt reports through a plain function, so the count lives outside the test and is set to 0
// before each load.
int LogCount = 0;
void CountLog(const char *, void *) { LogCount++; }

TEST(ModmakerSongs, LoadCleanlyLastLongEnoughLoopAndDoNotClip) {
    for (const SongCase &sc : Songs) {
        SCOPED_TRACE(sc.File);
        std::vector<uint8_t> data = ReadBytes(sc.File);
        ASSERT_FALSE(data.empty());
        LogCount = 0;
        openmpt_module *mod =
            openmpt_module_create_from_memory2(data.data(), data.size(), CountLog, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(mod, nullptr);
        EXPECT_EQ(LogCount, 0);
        const char *warnings = openmpt_module_get_metadata(mod, "warnings");
        EXPECT_STREQ(warnings, "");
        // The string belongs to the caller and must be given back to libopenmpt.
        openmpt_free_string(warnings);
        double duration = openmpt_module_get_duration_seconds(mod);
        EXPECT_GE(duration, sc.MinSeconds);
        EXPECT_LE(duration, sc.MaxSeconds);
        // Once through and one second on: no clipping, no long silence, back at the restart.
        ModSong song;
        std::string err;
        ASSERT_TRUE(ReadScoreFile(std::string(VELK_SCORE_DIR) + "/" + sc.Score, song, err)) << err;
        // -1 repeats without end. Otherwise reading would stop at the song's end and the extra
        // second would never come.
        openmpt_module_set_repeat_count(mod, -1);
        const int rate = 44100;
        size_t total = size_t((duration + 1.0) * rate), done = 0;
        std::vector<float> buf(2048 * 2);
        float peak = 0;
        double quiet = 0, longestQuiet = 0;
        while (done < total) {
            // The result counts frames, and each frame is two floats, hence the factor of 2 in the
            // loop and the mean below.
            size_t got = openmpt_module_read_interleaved_float_stereo(mod, rate, 2048, buf.data());
            ASSERT_GT(got, 0u);
            double energy = 0;
            for (size_t i = 0; i < got * 2; i++) {
                peak = std::max(peak, std::fabs(buf[i]));
                energy += buf[i] * buf[i];
            }
            // A block of 2048 frames lasts about 46 ms. Quiet blocks in a row add up and a louder
            // one starts again from 0, so some 22 in a row reach the one-second limit.
            quiet = energy / (got * 2) < 1e-5 ? quiet + double(got) / rate : 0;  // under -50 dBFS
            longestQuiet = std::max(longestQuiet, quiet);
            done += got;
        }
        EXPECT_LT(peak, 0.95f);
        EXPECT_LT(longestQuiet, 1.0);
        // Playback now stands about a second into the repeat, which must have begun at the restart
        // order and not at the top.
        EXPECT_EQ(openmpt_module_get_current_order(mod), song.Restart);
        openmpt_module_destroy(mod);
    }
}

TEST(ModmakerSongs, SecondPlayerLoadsThem) {
    // xmp's exit code says nothing about the file; its report does.
    if (std::system("command -v xmp >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmp is not installed";
    for (const SongCase &sc : Songs) {
        SCOPED_TRACE(sc.File);
        // Messages on the error stream are merged in, so that the search for "xmp: " sees them.
        std::string cmd = std::string("xmp --load-only ") + sc.File + " 2>&1", report;
        FILE *pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) report += line;
        pclose(pipe);
        EXPECT_EQ(report.find("xmp: "), std::string::npos) << report;
        EXPECT_NE(report.find(sc.Format), std::string::npos) << report;
        int minutes = -1, seconds = -1;
        size_t at = report.find("Duration     : ");
        ASSERT_NE(at, std::string::npos) << report;
        // 15 is the length of the label just found. "3min20s" reads as 3 and 20, 200 seconds.
        ASSERT_EQ(std::sscanf(report.c_str() + at + 15, "%dmin%ds", &minutes, &seconds), 2)
            << report;
        // The report gives whole seconds, and one less than the minimum still passes: 199 for a
        // limit of 200.
        EXPECT_GE(minutes * 60 + seconds, sc.MinSeconds - 1);
        EXPECT_LE(minutes * 60 + seconds, sc.MaxSeconds);
    }
}

// Every pitched instrument of both songs, played an octave under its root through the
// whole chain (synthesis, period or relative-note tuning, writer, libopenmpt), sounds
// within a few cents of the written note, so the voices of a song agree with each other.
double MeasurePitch(const std::vector<float> &x, double rate, double expect) {
    // Searches the lags within a factor of 1.4 of the expected period. For 220 Hz at 44100 that is
    // 143 to 280 around a period of 200.5, so the peak at two periods, 401, cannot be mistaken for
    // the pitch.
    int lo = int(rate / (expect * 1.4)), hi = int(rate / (expect / 1.4));
    double best = -1;
    int bestLag = lo;
    // One entry beyond hi + 1 lags: hi + 1 is scored as a right-hand neighbour only and is never
    // picked, so score[bestLag + 1] always exists.
    std::vector<double> score(hi + 2, 0.0);
    for (int lag = lo; lag <= hi + 1; lag++) {
        double acc = 0, e1 = 0, e2 = 0;
        for (size_t i = 0; i + lag < x.size(); i++) {
            acc += x[i] * x[i + lag];
            e1 += x[i] * x[i];
            e2 += x[i + lag] * x[i + lag];
        }
        // Dividing by the energy of both stretches keeps longer lags, which overlap less,
        // comparable with short ones. The small constant avoids a division by zero on silence.
        score[lag] = acc / std::sqrt(e1 * e2 + 1e-12);
        if (lag <= hi && score[lag] > best) best = score[lag], bestLag = lag;
    }
    // Parabolic peak between the neighbouring lags.
    double a = score[bestLag - 1 >= lo ? bestLag - 1 : bestLag], b = score[bestLag],
           c = score[bestLag + 1];
    // Scores of 0.90, 1.00 and 0.94 give -0.02 / -0.16 = 0.125, so lag 200 becomes 200.125. Near
    // lag 200 a whole step is about 8.6 cents, wider than the 5 allowed by the caller, so whole
    // lags would not do. Three equal scores give no shift.
    double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    return rate / (bestLag + shift);
}

TEST(ModmakerSongs, PitchedInstrumentsPlayInTune) {
    for (const SongCase &sc : Songs) {
        ModSong song;
        std::string err;
        ASSERT_TRUE(ReadScoreFile(std::string(VELK_SCORE_DIR) + "/" + sc.Score, song, err)) << err;
        ASSERT_TRUE(SynthesiseInstruments(song, err)) << err;
        for (size_t i = 0; i < song.Instruments.size(); i++) {
            const std::string &r = song.Instruments[i].Recipe;
            if (r != "bass" && r != "lead" && r != "pluck" && r != "chip") continue;
            SCOPED_TRACE(song.Instruments[i].Name);
            // A copy for each instrument keeps the synthesised song whole for the next one.
            ModSong one = song;
            ModPattern p;
            p.Channels.assign(one.ChannelCount, std::vector<ModCell>(PatternRows));
            int note = one.Instruments[i].Root - 12;
            // Instrument numbers in cells count from 1, hence i + 1. The other cells stay empty,
            // so nothing else sounds.
            p.Channels[1][0] = ModCell{note, int(i) + 1, -1, -1, 0};
            one.Patterns = {p};
            one.Orders = {0};
            // Only order 0 is left, so the song's own restart might point past the end.
            one.Restart = 0;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(one.Format == "mod" ? WriteModFile(one, bytes, err)
                                            : WriteXmFile(one, bytes, err))
                << err;
            openmpt_module *mod =
                openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(mod, nullptr);
            std::vector<float> x(44100);
            ASSERT_EQ(openmpt_module_read_float_mono(mod, 44100, x.size(), x.data()), x.size());
            openmpt_module_destroy(mod);
            // Past the attack and the filter's sweep; a pluck is measured while it still rings.
            x.erase(x.begin(), x.begin() + (r == "pluck" ? 4410 : 22050));
            if (r == "pluck") x.resize(8820);
            double expect = NoteFrequency(note), got = MeasurePitch(x, 44100, expect);
            // An octave is 1200 cents; 5 cents at 220 Hz is about 0.6 Hz.
            EXPECT_NEAR(1200.0 * std::log2(got / expect), 0.0, 5.0)
                << sc.File << " " << got << " Hz";
        }
    }
}

// The second build goes under another name, so the first stays there to compare with. Equal bytes
// mean that nothing in the output may depend on time or on unseeded chance.
TEST(ModmakerSongs, MakingAgainGivesTheSameBytes) {
    for (const SongCase &sc : Songs) {
        std::string out = std::string("again-") + sc.File, err;
        ASSERT_TRUE(MakeModule(std::string(VELK_SCORE_DIR) + "/" + sc.Score, out, err)) << err;
        EXPECT_EQ(ReadBytes(out), ReadBytes(sc.File)) << sc.File;
        std::remove(out.c_str());
    }
}

TEST(ModmakerSongs, UnwritableTargetFailsCleanly) {
    std::string err;
    // The score here is readable, so the failure comes from the target; the second call fails on
    // the score itself. The two messages must tell these apart.
    EXPECT_FALSE(
        MakeModule(std::string(VELK_SCORE_DIR) + "/kolmarine8.txt", "/nonexistent-dir/x.xm", err));
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    EXPECT_FALSE(MakeModule("/nonexistent-dir/none.txt", "x.xm", err));
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
}

}  // namespace
