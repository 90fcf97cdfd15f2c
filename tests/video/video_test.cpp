// video_test.cpp - velkaroshin-capture --video: the virtual clock in video frames and audio
// samples, the lengths of a captured file, repeatable captures and the failures that must
// leave no file behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/runner/capture_run.h"
#include "tests/runner/tiny_modules.h"
#include "tools/capture/video_clock.h"

namespace {

TEST(VideoClock, FramesAndSamplesFollowPresentsAndSleeps) {
    struct Case {
        int64_t presented, sleptMs, frames, samples;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 1, 735},            // a present is 1/60 s: 735 samples at 44,100 Hz
        {0, 50, 3, 2205},          // a 50 ms sleep holds three frames
        {0, 15, 1, 662},           // 0.9 frames rounds up; 661.5 samples rounds half up
        {0, 30, 2, 1323},          // 15 ms sleeps add up on the clock, not frame by frame
        {0, 45, 3, 1985},          // 2.7 frames; 1984.5 samples
        {14371, 15980, 15330, 11267403},   // the whole demo: 255.497 s
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VideoFramesAt(c.presented, c.sleptMs), c.frames) << c.presented << "+" << c.sleptMs;
        EXPECT_EQ(AudioSamplesAt(c.presented, c.sleptMs, 44100), c.samples) << c.presented << "+" << c.sleptMs;
    }
}

class VideoCapture : public testing::Test {
protected:
    void SetUp() override {
        Work = MakeTempFolder("video");
        ASSERT_TRUE(WriteTinyMod(Work + "/fandiro.mod"));
        ASSERT_TRUE(WriteTinyXm(Work + "/kolmarine8.xm"));
    }
    void TearDown() override { RemoveFolder(Work); }

    // ffprobe's answer for one stream of a file ("v:0" or "a:0"): entries as key=value lines.
    std::string Probe(const std::string &file, const std::string &stream, const std::string &entries) {
        std::string output;
        RunInFolder(Work, "ffprobe -v error -select_streams " + stream + " -show_entries stream=" + entries +
                              " -of default=noprint_wrappers=1 '" + file + "'", &output);
        return output;
    }
    double ProbeNumber(const std::string &file, const std::string &stream, const std::string &entry) {
        std::string answer = Probe(file, stream, entry);
        size_t equals = answer.find('=');
        return equals == std::string::npos ? -1.0 : std::atof(answer.c_str() + equals + 1);
    }
    // The decoded video and audio, as one checksum line per frame or packet.
    std::string DecodedChecksums(const std::string &file) {
        std::string output;
        EXPECT_EQ(RunInFolder(Work, "ffmpeg -v error -i '" + file + "' -f framemd5 -", &output), 0) << output;
        return output;
    }
    // The names in the work folder other than the ones every run makes.
    std::vector<std::string> StrayFiles() {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(Work)) {
            const std::string name = entry.path().filename().string();
            if (name != "fandiro.mod" && name != "kolmarine8.xm" && name != "output.txt" &&
                name != "trace.jsonl" && name != "fake-ffmpeg" && name != "folder.mp4")
                names.push_back(name);
        }
        return names;
    }

    std::string Work;
};

// Through the curtain's 50 ms sleeps and into the tile scroller's 15 ms ones: the file's
// video and sound both last as long as the virtual clock ran, to within one video frame.
TEST_F(VideoCapture, LengthsFollowTheVirtualClock) {
    CaptureRun run = RunCapture(Work, "--video clip.mp4 --max-frames 2200");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    long presented = 0, sleptMs = 0;
    for (const TraceEvent &event : run.events) {
        if (event.ev == "end") presented = event.frame;
    }
    // The sleeps' times, read from the trace's sleep lines.
    std::ifstream trace(Work + "/trace.jsonl");
    std::string line;
    while (std::getline(trace, line)) {
        size_t at = line.find("\"ms\":");
        if (line.find("\"ev\":\"sleep\"") != std::string::npos && at != std::string::npos)
            sleptMs += std::atol(line.c_str() + at + 5);
    }
    ASSERT_EQ(presented, 2200);
    ASSERT_GT(sleptMs, 10000);   // both kinds of sleep are in the clip
    const double clock = presented / 60.0 + sleptMs / 1000.0;
    const std::string file = Work + "/clip.mp4";
    EXPECT_NEAR(ProbeNumber(file, "v:0", "duration"), clock, 1.0 / 60.0);
    EXPECT_NEAR(ProbeNumber(file, "a:0", "duration"), clock, 1.0 / 60.0);
    EXPECT_EQ(static_cast<int64_t>(ProbeNumber(file, "v:0", "nb_frames")), VideoFramesAt(presented, sleptMs));
    EXPECT_EQ(Probe(file, "v:0", "codec_name,width,height"), "codec_name=h264\nwidth=640\nheight=480\n");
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
        {"--video no-such-folder/v.mp4", "cannot write video no-such-folder/v.mp4", "no-such-folder/v.mp4"},
        {"--video folder.mp4", "cannot write video folder.mp4: it is a folder", ""},
        {"--video v.mp4 --ffmpeg ./fake-ffmpeg", "ffmpeg exited with code 1", "v.mp4"},
    };
    for (const Case &c : cases) {
        CaptureRun run = RunCapture(Work, c.options + " --max-frames 200");
        EXPECT_EQ(run.exitCode, 2) << c.options << "\n" << run.output;
        EXPECT_NE(run.output.find("velkaroshin-capture: " + c.message), std::string::npos) << run.output;
        if (!c.file.empty()) {
            EXPECT_FALSE(std::filesystem::exists(Work + "/" + c.file)) << c.options;
        }
        EXPECT_TRUE(StrayFiles().empty()) << c.options;
    }
}

}  // namespace
