// video_test.cpp - velkaroshin-capture --video: the virtual clock in video frames and audio
// samples, the lengths of a captured file, repeatable captures and the failures that must
// leave no file behind; and, on every system, what reaches the encoder, through a stand-in
// for ffmpeg.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/capture_run.h"
#include "tests/runner/tiny_modules.h"
#include "tests/temp_folder.h"
#include "tools/capture/video_clock.h"

namespace {

// A run written as presents ("p") and sleeps ("s50": 50 ms), played onto a timeline.
Timeline Play(const std::string &script) {
    Timeline line;
    size_t at = 0;
    while (at < script.size()) {
        if (script[at] == 'p') TimelineFrame(&line);
        if (script[at] == 's') TimelineSleep(&line, std::atol(script.c_str() + at + 1));
        at = script.find(' ', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return line;
}

TEST(VideoClock, FramesAndSamplesFollowTheTimeline) {
    struct Case {
        const char *script;
        int64_t frames, samples;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"p", 1, 735},  // a present is one slot: 735 samples at 44,100 Hz
        {"p p p", 3, 2205},
        {"p s15", 1, 735},           // a 15 ms sleep fits in the next frame's slot...
        {"p s15 p", 2, 1470},        // ... so nothing is held
        {"p s15 p s15 p", 3, 2205},  // and 15 ms sleeps do not add up across frames
        {"p s15 s15 p", 3, 2205},    // 30 ms in one frame: two slots, one held
        {"p s16 p", 2, 1470},        // 0.96 of a slot
        {"p s17 p", 3, 2205},        // 1.02 slots: two
        {"p s50", 3, 2205},          // a 50 ms sleep: three slots, two of them held
        {"p s50 p", 4, 2940},
        {"s50 p", 3, 2205},  // before the first present: two black slots
        {"p s-5 p", 2, 1470},
    };
    for (const Case &c : cases) {
        const Timeline line = Play(c.script);
        EXPECT_EQ(VideoFramesAt(line), c.frames) << c.script;
        EXPECT_EQ(AudioSamplesAt(line, 44100), c.samples) << c.script;
    }
    // The whole demo: 14,371 presents, 229 of them after 50 ms sleeps and 302 after 15 ms
    // ones: 14,371 + 229 x 2 slots, 247.15 s.
    Timeline line;
    for (int frame = 0; frame < 14371; ++frame) {
        if (frame >= 1000 && frame < 1229) TimelineSleep(&line, 50);
        if (frame >= 2000 && frame < 2302) TimelineSleep(&line, 15);
        TimelineFrame(&line);
    }
    EXPECT_EQ(VideoFramesAt(line), 14371 + 229 * 2);
    EXPECT_EQ(AudioSamplesAt(line, 44100), (14371 + 229 * 2) * 735);
    EXPECT_EQ(AudioSamplesAt(line, 48000), (14371 + 229 * 2) * 800);
}

class VideoCapture : public testing::Test {
  protected:
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "these runs encode with ffmpeg and check with ffprobe, which the Windows "
                        "test run does not have; VideoStandIn runs there";
#endif
        ASSERT_FALSE(Work.empty());
        ASSERT_TRUE(WriteTinyMod(Work + "/fandiro.mod"));
        ASSERT_TRUE(WriteTinyXm(Work + "/kolmarine8.xm"));
    }

    // ffprobe's answer for one stream of a file ("v:0" or "a:0"): entries as key=value lines.
    std::string Probe(const std::string &file, const std::string &stream,
                      const std::string &entries) {
        std::string output;
        RunInFolder(Work,
                    "ffprobe -v error -select_streams " + stream + " -show_entries stream=" +
                        entries + " -of default=noprint_wrappers=1 '" + file + "'",
                    &output);
        return output;
    }
    double ProbeNumber(const std::string &file, const std::string &stream,
                       const std::string &entry) {
        std::string answer = Probe(file, stream, entry);
        size_t equals = answer.find('=');
        return equals == std::string::npos ? -1.0 : std::atof(answer.c_str() + equals + 1);
    }
    // The decoded video and audio, as one checksum line per frame or packet.
    std::string DecodedChecksums(const std::string &file) {
        std::string output;
        EXPECT_EQ(RunInFolder(Work, "ffmpeg -v error -i '" + file + "' -f framemd5 -", &output), 0)
            << output;
        return output;
    }
    // The names in the work folder other than the ones every run makes.
    std::vector<std::string> StrayFiles() {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(Work)) {
            const std::string name = entry.path().filename().string();
            if (name != "fandiro.mod" && name != "kolmarine8.xm" && name != "output.txt" &&
                name != "trace.jsonl" && name != "fake-ffmpeg" && name != "folder.mp4" &&
                name != "lossless-ffmpeg")
                names.push_back(name);
        }
        return names;
    }

    const TempFolder Folder{"video"};
    const std::string Work = Folder.String();
};

// The opening 2,460 frames: the curtain's 50 ms sleeps and the tile scroller's 15 ms ones.
// The file has one frame per slot of the timeline that the trace's presents and sleeps
// make, the sound lasts as long, and every frame of the tile scroller is new (a 15 ms
// sleep fits in its slot) while each 50 ms sleep of the curtain holds two frames.
TEST_F(VideoCapture, VideoOfTheOpeningFollowsTheTimeline) {
    constexpr long Presents = 2460;
    // Encoded losslessly (x264 at CRF 0), so equal frames decode equal and different ones differ.
    {
        std::ofstream lossless(Work + "/lossless-ffmpeg");
        lossless << "#!/bin/bash\nargs=(); crf=0\n"
                    "for a in \"$@\"; do if [ $crf = 1 ]; then args+=(0); crf=0; else "
                    "args+=(\"$a\"); fi;"
                    " [ \"$a\" = -crf ] && crf=1; done\nexec ffmpeg \"${args[@]}\"\n";
    }
    std::filesystem::permissions(Work + "/lossless-ffmpeg", std::filesystem::perms::owner_all);
    CaptureRun run = RunCapture(Work, "--video clip.mp4 --ffmpeg ./lossless-ffmpeg --max-frames " +
                                          std::to_string(Presents));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.events.back().frame, Presents);
    // The timeline replayed from the trace: each sleep line says how many frames came before it.
    Timeline line;
    std::vector<int64_t> slotOf;  // slot of each present
    std::vector<long> sleptBefore(Presents + 1, 0);
    std::ifstream trace(Work + "/trace.jsonl");
    std::string text;
    while (std::getline(trace, text)) {
        size_t at = text.find("\"ms\":");
        if (text.find("\"ev\":\"sleep\"") == std::string::npos || at == std::string::npos) continue;
        const long frame = std::atol(text.c_str() + text.find("\"frame\":") + 8);
        ASSERT_LE(frame, Presents);
        while (static_cast<long>(slotOf.size()) < frame) slotOf.push_back(TimelineFrame(&line));
        TimelineSleep(&line, std::atol(text.c_str() + at + 5));
        sleptBefore[frame] += std::atol(text.c_str() + at + 5);
    }
    while (static_cast<long>(slotOf.size()) < Presents) slotOf.push_back(TimelineFrame(&line));
    const int64_t slots = VideoFramesAt(line);
    EXPECT_EQ(slots, Presents + 229 * 2);

    const std::string file = Work + "/clip.mp4";
    EXPECT_NEAR(ProbeNumber(file, "v:0", "duration"), slots / 60.0, 1.0 / 60.0);
    EXPECT_NEAR(ProbeNumber(file, "a:0", "duration"), slots / 60.0, 1.0 / 60.0);
    // One checksum per decoded video frame, in order.
    std::vector<std::string> frames;
    std::stringstream lines(DecodedChecksums(file));
    while (std::getline(lines, text)) {
        if (!text.empty() && text[0] == '0') frames.push_back(text.substr(text.rfind(',') + 1));
    }
    ASSERT_EQ(static_cast<int64_t>(frames.size()), slots);

    const long scrollerFirst = run.events[EventsOf(run, "step", "TileScrollerScene")[0]].frame;
    const long scrollerEnd = run.events[EventsOf(run, "step", "SetUpSpinningObject")[0]].frame;
    ASSERT_EQ(scrollerEnd - scrollerFirst, 302);
    int repeats = 0, held = 0, heldFrames = 0;
    for (long present = 1; present < Presents; ++present) {
        const int64_t slot = slotOf[present];
        if (present > scrollerFirst && present < scrollerEnd) {
            EXPECT_EQ(slot, slotOf[present - 1] + 1) << present;
            if (frames[slot] == frames[slot - 1]) ++repeats;
        }
        if (sleptBefore[present] == 50) {
            ++heldFrames;
            EXPECT_EQ(slot, slotOf[present - 1] + 3) << present;
            if (frames[slot - 1] == frames[slot - 2] && frames[slot - 2] == frames[slot - 3])
                ++held;
        }
    }
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(heldFrames, 229);
    EXPECT_EQ(held, 229);
    EXPECT_EQ(Probe(file, "v:0", "codec_name,width,height"),
              "codec_name=h264\nwidth=640\nheight=480\n");
    EXPECT_EQ(Probe(file, "a:0", "codec_name,sample_rate"), "codec_name=aac\nsample_rate=44100\n");
    EXPECT_TRUE(StrayFiles() == std::vector<std::string>{"clip.mp4"});
}

// The particle dissolve draws from the seeded random numbers: two captures with the same
// seed decode to the same frames and sound. --scale 2 doubles both sides.
TEST_F(VideoCapture, SameSeedGivesTheSameFilmAndScaleEnlarges) {
    const std::string options = " --seed 7 --max-frames 420";
    ASSERT_EQ(RunCapture(Work, "--video a.mkv" + options).exitCode, 0);
    ASSERT_EQ(RunCapture(Work, "--video b.mkv" + options).exitCode, 0);
    const std::string a = DecodedChecksums(Work + "/a.mkv");
    EXPECT_GT(a.size(), 420u * 40u);
    EXPECT_EQ(a, DecodedChecksums(Work + "/b.mkv"));

    ASSERT_EQ(RunCapture(Work, "--video big.mp4 --scale 2 --max-frames 30").exitCode, 0);
    EXPECT_EQ(Probe(Work + "/big.mp4", "v:0", "width,height"), "width=1280\nheight=960\n");
}

// Each failure ends with code 2 and one line saying why, and leaves no file behind: not
// under the requested name, nor a temporary one.
TEST_F(VideoCapture, FailuresGiveCodeTwoAndLeaveNoFile) {
    {
        std::ofstream fake(Work + "/fake-ffmpeg");
        fake << "#!/bin/sh\nexit 1\n";
    }
    std::filesystem::permissions(Work + "/fake-ffmpeg", std::filesystem::perms::owner_all);
    std::filesystem::create_directory(Work + "/folder.mp4");
    struct Case {
        std::string options, message, file;
    };
    const Case cases[] = {
        {"--video v.mp4 --ffmpeg ./no-such-ffmpeg", "cannot run ./no-such-ffmpeg", "v.mp4"},
        {"--video no-such-folder/v.mp4", "cannot write video no-such-folder/v.mp4",
         "no-such-folder/v.mp4"},
        {"--video folder.mp4", "cannot write video folder.mp4: it is a folder", ""},
        {"--video v.mp4 --ffmpeg ./fake-ffmpeg", "ffmpeg exited with code 1", "v.mp4"},
    };
    for (const Case &c : cases) {
        CaptureRun run = RunCapture(Work, c.options + " --max-frames 200");
        EXPECT_EQ(run.exitCode, 2) << c.options << "\n" << run.output;
        EXPECT_NE(run.output.find("velkaroshin-capture: " + c.message), std::string::npos)
            << run.output;
        if (!c.file.empty()) {
            EXPECT_FALSE(std::filesystem::exists(Work + "/" + c.file)) << c.options;
        }
        EXPECT_TRUE(StrayFiles().empty()) << c.options;
    }
}

// ---------------------------------------------------------------------------------------
// Through the stand-in for ffmpeg (ffmpeg_standin.cpp), on every system
// ---------------------------------------------------------------------------------------

// What the stand-in read, from the file it wrote.
struct StandInReport {
    std::vector<std::string> frames;  // the hash of each frame
    long partial = -1;
    int64_t samples = -1;
    double peak = -1.0;
    long unfinite = -1;
};

StandInReport ReadStandInReport(const std::string &path) {
    StandInReport report;
    std::ifstream file(path);
    std::string key;
    while (file >> key) {
        if (key == "frame") {
            std::string index, hash;
            file >> index >> hash;
            report.frames.push_back(hash);
        } else if (key == "partial") {
            file >> report.partial;
        } else if (key == "samples") {
            file >> report.samples;
        } else if (key == "peak") {
            file >> report.peak;
        } else if (key == "unfinite") {
            file >> report.unfinite;
        } else {
            file >> key;  // "frames N": the count the frame lines give again
        }
    }
    return report;
}

// The stand-in's hash of a frame (FNV-1a over blue, green, red of each pixel) for a frame
// that --out saved as a PNG; "" when it cannot be read.
std::string FrameHashOfPng(const std::string &path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return "";
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return "";
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : pixels) hash = (hash ^ byte) * 1099511628211ull;
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The run's timeline replayed from its trace: the slot of each present in *slotOf.
Timeline ReplayTrace(const std::string &path, long presents, std::vector<int64_t> *slotOf) {
    Timeline line;
    std::ifstream trace(path);
    std::string text;
    while (std::getline(trace, text)) {
        size_t at = text.find("\"ms\":");
        if (text.find("\"ev\":\"sleep\"") == std::string::npos || at == std::string::npos) continue;
        const long frame = std::atol(text.c_str() + text.find("\"frame\":") + 8);
        while (static_cast<long>(slotOf->size()) < frame) slotOf->push_back(TimelineFrame(&line));
        TimelineSleep(&line, std::atol(text.c_str() + at + 5));
    }
    while (static_cast<long>(slotOf->size()) < presents) slotOf->push_back(TimelineFrame(&line));
    return line;
}

class VideoStandIn : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Work.empty());
        StandIn = StartableProgram("velk-ffmpeg-standin", Work + "/tools");
    }

    // The names in the work folder other than the ones every run makes.
    std::vector<std::string> StrayFiles() {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(Work)) {
            const std::string name = entry.path().filename().string();
            if (name != "output.txt" && name != "trace.jsonl" && name != "tools")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const TempFolder Folder{"standin"};
    const std::string Work = Folder.String();
    std::string StandIn;
};

// Every frame reaches the encoder whole, at its slot of the timeline, with the bytes the
// run presented (the frames saved beside it: the still logo, then the particles), and the
// sound lasts exactly as long.
TEST_F(VideoStandIn, EveryFrameAndSampleReachesTheEncoder) {
    constexpr long Presents = 340, FirstSaved = 295;
    CaptureRun run = RunCapture(Work, "--video clip.mp4 --ffmpeg " + Quoted(StandIn) +
                                          " --out frames --frames " + std::to_string(FirstSaved) +
                                          "-" + std::to_string(Presents - 1) + " --max-frames " +
                                          std::to_string(Presents));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.events.back().frame, Presents);
    std::vector<int64_t> slotOf;
    const Timeline line = ReplayTrace(Work + "/trace.jsonl", Presents, &slotOf);

    const StandInReport report = ReadStandInReport(Work + "/clip.mp4");
    ASSERT_EQ(static_cast<int64_t>(report.frames.size()), VideoFramesAt(line));
    EXPECT_EQ(report.partial, 0);
    EXPECT_EQ(report.samples, AudioSamplesAt(line, 44100));
    EXPECT_GT(report.peak, 0.01);  // the music plays
    EXPECT_EQ(report.unfinite, 0);
    int changes = 0;
    for (long present = FirstSaved; present < Presents; ++present) {
        char name[32];
        std::snprintf(name, sizeof name, "/frames/frame-%06ld.png", present);
        const std::string &hash =
            report.frames[static_cast<size_t>(slotOf[static_cast<size_t>(present)])];
        EXPECT_EQ(FrameHashOfPng(Work + name), hash) << present;
        if (hash != report.frames[static_cast<size_t>(slotOf[static_cast<size_t>(present - 1)])])
            ++changes;
    }
    EXPECT_GT(changes, (Presents - FirstSaved) / 2);
    EXPECT_TRUE(StrayFiles() == (std::vector<std::string>{"clip.mp4", "frames"}));
}

// A film made with --at is the whole run's film from the moment's slot on: the same pictures
// and, sample for sample, the same sound. One moment is in the curtain's 50 ms sleep: its
// film opens on the two slots that hold the picture before the sleep.
TEST_F(VideoStandIn, AFilmFromAMomentIsTheWholeRunsFilmFromThere) {
    const auto samples = [](const std::string &path) {
        std::ifstream file(path, std::ios::binary);
        std::vector<float> values;
        float value;
        while (file.read(reinterpret_cast<char *>(&value), sizeof value)) values.push_back(value);
        return values;
    };
    const auto film = [&](const std::string &name, const std::string &options) {
        CaptureRun run = RunCapture(
            Work, "--video " + name + ".mkv --ffmpeg " + Quoted(StandIn) + " " + options,
            "VELK_STANDIN_SOUND=" + Work + "/" + name + ".raw");  // a value without spaces
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run;
    };
    film("whole", "--max-frames 1490");
    const StandInReport whole = ReadStandInReport(Work + "/whole.mkv");
    const std::vector<float> wholeSound = samples(Work + "/whole.raw");
    struct Case {
        const char *at;
        long maxFrames;
        int64_t slot;  // where the film starts
    };
    const Case cases[] = {{"3", 400, 180}, {"24.017", 1480, 1440}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        film("at", std::string("--at ") + c.at + " --max-frames " + std::to_string(c.maxFrames));
        const StandInReport report = ReadStandInReport(Work + "/at.mkv");
        ASSERT_GT(report.frames.size(), 100u);
        ASSERT_LE(size_t(c.slot) + report.frames.size(), whole.frames.size());
        for (size_t n = 0; n < report.frames.size(); ++n)
            ASSERT_EQ(report.frames[n], whole.frames[size_t(c.slot) + n]) << "frame " << n;
        const std::vector<float> sound = samples(Work + "/at.raw");
        ASSERT_EQ(int64_t(sound.size()), report.samples * 2);
        ASSERT_EQ(report.samples, int64_t(report.frames.size()) * 735);
        const size_t from = size_t(c.slot) * 735 * 2;
        ASSERT_LE(from + sound.size(), wholeSound.size());
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), wholeSound.begin() + long(from)));
    }
}

// Without --ffmpeg, "ffmpeg" is looked up on PATH (on Windows beside the capture first,
// where the test's folder has none).
TEST_F(VideoStandIn, WithoutFfmpegOptionTheEncoderIsFoundOnThePath) {
    const std::string tools = Work + "/tools";
    std::filesystem::create_directory(tools);
    std::filesystem::copy_file(StandIn, tools + "/" + ProgramFile("ffmpeg"));
    CaptureRun run = RunCapture(Work, "--video clip.mkv --max-frames 20",
                                "PATH=" + std::filesystem::path(tools).make_preferred().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadStandInReport(Work + "/clip.mkv").frames.size(), 20u);
    EXPECT_TRUE(StrayFiles() == std::vector<std::string>{"clip.mkv"});
}

// An encoder that cannot be run, or that ends before it has read everything: one line, code
// 2, and no file left, under the requested name or a temporary one.
TEST_F(VideoStandIn, FailuresGiveOneLineCodeTwoAndLeaveNoFile) {
    struct Case {
        std::string options, environment, message;
    };
    const std::string missing = Work + "/no-such-ffmpeg";
    std::vector<Case> cases = {
        {"--ffmpeg " + Quoted(missing), "", "cannot run " + missing + ": "},
        {"--ffmpeg no-such-ffmpeg", "", "(install ffmpeg, or name it with --ffmpeg PATH)"},
        {"--ffmpeg " + Quoted(StandIn), "VELK_STANDIN_EXIT=1", "ffmpeg exited with code 1"},
        {"--ffmpeg " + Quoted(StandIn), "VELK_STANDIN_EXIT_AFTER=3000000",
         "ffmpeg exited with code 3 before it had read every frame; no video written"},
    };
#if defined(_WIN32)
    {
        std::ofstream batch(Work + "/encode.bat");
        batch << "@exit 0\r\n";
    }
    cases.push_back({"--ffmpeg " + Quoted(Work + "/encode.bat"), "", "batch files are not run"});
#endif
    for (const Case &c : cases) {
        CaptureRun run =
            RunCapture(Work, "--video v.mp4 --max-frames 200 " + c.options, c.environment);
        EXPECT_EQ(run.exitCode, 2) << c.options << "\n" << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << c.options << "\n"
                                                                             << run.output;
        EXPECT_EQ(run.output.rfind("velkaroshin-capture: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        std::vector<std::string> left = StrayFiles();
        left.erase(std::remove(left.begin(), left.end(), "encode.bat"), left.end());
        EXPECT_TRUE(left.empty()) << c.options << ": " << (left.empty() ? "" : left[0]);
    }
}

}  // namespace
