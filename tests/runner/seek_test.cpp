// seek_test.cpp - a run that goes to a moment (--at) against a whole run: the frames it saves
// and its trace from the moment on are the whole run's, in every scene, around the sleeps,
// in the music's fade and in the closing picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/timeline.h"
#include "runner/step_lengths.h"
#include "tests/runner/capture_run.h"
#include "tests/temp_folder.h"

namespace {

constexpr long CloseAfter = 60;       // a short closing picture keeps the runs short
const long SavedAfter[] = {0, 1, 3};  // the frames saved, counted from the first one seen
// Each run that goes to a moment ends this many frames after it (as --max-frames ends a run)
// unless the demo ends first: the closing picture's runs to the end.
constexpr long FramesSeen = 900;

// The slot a step's first frame lands on in a whole run.
int64_t StartSlot(SequenceStepId step) { return RunSlots(StepStartFrame(step, 0), 0); }

// The slot a whole run's frame lands on: one a frame, and two more for each of the curtain's
// 50 ms sleeps, which come before its frames 72 to 300 (the presents of its rows 72 to 300,
// the first frame being black). The test holds this to the whole run's trace.
int64_t SlotOfFrame(long frame) {
    const long intoCurtain = frame - StepStartFrame(StepCurtainScene, 0);
    return frame + 2 * std::clamp(intoCurtain - 71, 0L, 229L);
}

// A trace file's lines, and the frame number each ends with.
struct TraceLines {
    std::vector<std::string> lines;
    std::vector<long> frames;
};

TraceLines ReadLines(const std::string &path) {
    TraceLines trace;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        const size_t at = line.rfind("\"frame\":");
        trace.frames.push_back(at == std::string::npos ? -1 : std::atol(line.c_str() + at + 8));
        trace.lines.push_back(line);
    }
    return trace;
}

// A line without its frame number: what the unseen frames' lines share with a whole run's.
std::string WithoutFrame(const std::string &line) {
    const size_t at = line.rfind(",\"frame\":");
    return at == std::string::npos ? line : line.substr(0, at);
}

std::string ReadBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string FrameFile(const std::string &folder, long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06ld.png", frame);
    return folder + name;
}

// A time in seconds, to the millisecond, that falls in the slot.
std::string SecondsOfSlot(int64_t slot) {
    const int64_t ms = (slot * 1000 + TimelineRate - 1) / TimelineRate;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

// The frames saved from the first one seen on: "F,F+1,F+3".
std::string SavedFrames(long first) {
    std::string list;
    for (long after : SavedAfter) {
        if (!list.empty()) list += ',';
        list += std::to_string(first + after);
    }
    return list;
}

struct Case {
    const char *what;
    const char *name;  // a step's name for --at, or null: the slot as seconds
    int64_t slot;      // the moment
};

}  // namespace

// Each moment is gone to by its own run; the whole run it is held to runs once. The first
// frame seen is the first a whole run presents on the moment's slot or after it, and from
// there on the frames and every line of the trace are the whole run's, numbers and all;
// before it, the unseen frames made every step and every sound call of the whole run.
TEST(Seek, MomentsLookAndSoundAsInAWholeRun) {
    const int64_t curtain = StartSlot(StepCurtainScene);
    // The curtain's frame 72 is the second to sleep 50 ms first; it lands on slot 74 of the
    // scene, and the two slots before it hold frame 71's picture.
    const Case cases[] = {
        {"logo", nullptr, 90},
        {"particles", "particles", StartSlot(StepParticleScene)},
        {"curtain: the frame after a sleep", nullptr, curtain + 74},
        {"curtain: a slot inside a sleep", nullptr, curtain + 73},
        {"curtain: late in the reveal", nullptr, curtain + 500},
        {"tiles", nullptr, StartSlot(StepTileScrollerScene) + 37},
        {"spinning object 0", nullptr, StartSlot(StepRunSpinningObject0) + 200},
        {"spinning object 4 (its slices)", nullptr,
         StartSlot(SequenceStepId(StepRunSpinningObject0 + 4)) + 611},
        {"wave", "wave", StartSlot(StepRunWaveSurface)},
        {"rings", nullptr, StartSlot(StepRingScene) + 100},
        {"sine bars", nullptr, StartSlot(StepSineBarScene) + 50},
        {"dot morph", nullptr, StartSlot(StepDotMorphScene) + 333},
        {"greetings", nullptr, StartSlot(StepGreetingsScene) + 1500},
        {"music fade", nullptr, StartSlot(StepMusicFade) + 100},
        {"credits", nullptr, StartSlot(StepCreditsScene) + 25},
        {"closing", "closing", StartSlot(StepClosingScene)},
    };
    const size_t count = std::size(cases);
    const TempFolder folder("seek");
    const std::string work = folder.String();
    ASSERT_FALSE(work.empty());

    // Every case's slot, and the first frame a whole run presents on it or after it.
    std::vector<long> firstSeen;
    std::string wholeFrames;
    for (const Case &c : cases) {
        long frame = 0;
        while (SlotOfFrame(frame) < c.slot) ++frame;
        firstSeen.push_back(frame);
        if (!wholeFrames.empty()) wholeFrames += ',';
        wholeFrames += SavedFrames(frame);
    }

    // The whole run and the seeks, a few at a time; the whole run, the longest, first.
    const std::string close = "--close-after " + std::to_string(CloseAfter);
    const std::string wholeFolder = work + "/whole";
    std::vector<CaptureRun> runs(count + 1);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (size_t job = next++; job <= count; job = next++) {
                if (job == 0) {
                    std::filesystem::create_directories(wholeFolder);
                    runs[count] =
                        RunCapture(wholeFolder, close + " --out frames --frames " + wholeFrames);
                    continue;
                }
                const size_t i = job - 1;
                const std::string caseFolder = work + "/case" + std::to_string(i);
                std::filesystem::create_directories(caseFolder);
                const std::string at =
                    cases[i].name != nullptr ? cases[i].name : SecondsOfSlot(cases[i].slot);
                runs[i] = RunCapture(caseFolder, close + " --at " + at + " --max-frames " +
                                                     std::to_string(firstSeen[i] + FramesSeen) +
                                                     " --out frames --frames " +
                                                     SavedFrames(firstSeen[i]));
            }
        });
    }
    for (std::thread &worker : workers) worker.join();

    // The whole run's frames land where SlotOfFrame says.
    const CaptureRun &whole = runs[count];
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const TraceLines wholeTrace = ReadLines(wholeFolder + "/trace.jsonl");
    ASSERT_FALSE(wholeTrace.lines.empty());
    Timeline line;
    long presented = 0;
    for (const TraceEvent &event : whole.events) {
        for (; presented < event.frame; ++presented)
            ASSERT_EQ(TimelineFrame(&line), SlotOfFrame(presented)) << "frame " << presented;
        if (event.ev == "sleep") TimelineSleep(&line, event.ms);
    }

    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string caseFolder = work + "/case" + std::to_string(i);
        const long first = firstSeen[i];
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        for (long after : SavedAfter) {
            const std::string frame = FrameFile(caseFolder + "/frames", first + after);
            const std::string bytes = ReadBytes(frame);
            EXPECT_FALSE(bytes.empty()) << frame;
            EXPECT_TRUE(bytes == ReadBytes(FrameFile(wholeFolder + "/frames", first + after)))
                << "frame " << first + after;
        }
        const TraceLines trace = ReadLines(caseFolder + "/trace.jsonl");
        const auto seekLine =
            std::find_if(trace.lines.begin(), trace.lines.end(), [](const std::string &text) {
                return text.find("\"ev\":\"seek\"") != std::string::npos;
            });
        ASSERT_NE(seekLine, trace.lines.end());
        const size_t seek = size_t(seekLine - trace.lines.begin());
        const int64_t seekSlot = SlotOfFrame(first - 1) + 1;
        EXPECT_EQ(*seekLine, "{\"ev\":\"seek\",\"slot\":" + std::to_string(seekSlot) +
                                 ",\"frame\":" + std::to_string(first) + "}");
        // From the moment on: the whole run's lines from its first with that frame number, up
        // to the frame the run was ended on (whose lines are that ending's).
        const long limit = first + FramesSeen;
        const auto lineAt = [](const TraceLines &lines, size_t from, long frame) {
            return size_t(std::find_if(lines.frames.begin() + long(from), lines.frames.end(),
                                       [&](long at) { return at >= frame; }) -
                          lines.frames.begin());
        };
        const size_t from = lineAt(wholeTrace, 0, first);
        const std::vector<std::string> after(
            trace.lines.begin() + long(seek) + 1,
            trace.lines.begin() + long(lineAt(trace, seek, limit)));
        const std::vector<std::string> wholeAfter(
            wholeTrace.lines.begin() + long(from),
            wholeTrace.lines.begin() + long(lineAt(wholeTrace, from, limit)));
        EXPECT_EQ(after, wholeAfter);
        // Before it: the steps and sound calls in the whole run's order (no sleeps).
        std::vector<std::string> unseen, wholeBefore;
        for (size_t n = 0; n < seek; ++n) unseen.push_back(WithoutFrame(trace.lines[n]));
        for (size_t n = 0; n < from; ++n) {
            if (wholeTrace.lines[n].find("\"ev\":\"sleep\"") == std::string::npos)
                wholeBefore.push_back(WithoutFrame(wholeTrace.lines[n]));
        }
        EXPECT_EQ(unseen, wholeBefore);
    }
}
