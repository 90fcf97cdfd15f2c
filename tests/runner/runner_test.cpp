// runner_test.cpp - the demo from start-up to shutdown, watched through the headless
// runner's trace: start-up failures, the music layer, the fade and Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/libraries.h"
#include "platform/base/timeline.h"
#include "tests/runner/capture_run.h"
#include "tests/runner/tiny_modules.h"
#include "tests/temp_folder.h"
#include "runner/step_lengths.h"

namespace {

// The sequence as the trace names it ("name:arg" for calls with an argument).
const std::vector<std::string> FullSequence = {"StartServices",
                                               "StartFirstModule",
                                               "LogoScene",
                                               "ParticleScene",
                                               "CurtainScene",
                                               "TileScrollerScene",
                                               "SetUpSpinningObject",
                                               "RunSpinningObject:0",
                                               "RunSpinningObject:1",
                                               "RunSpinningObject:2",
                                               "RunSpinningObject:3",
                                               "RunSpinningObject:4",
                                               "FreeSpinningObject",
                                               "RunWaveSurface",
                                               "RingScene",
                                               "SineBarScene",
                                               "DotMorphScene",
                                               "RasteriseGlyphs",
                                               "BuildScrollPath:1",
                                               "GreetingsScene",
                                               "MusicFade",
                                               "PlayModule:kolmarine8.xm",
                                               "RasteriseGlyphs",
                                               "BuildScrollPath:0",
                                               "CreditsScene",
                                               "ClosingScene",
                                               "StopMusic"};

std::vector<std::string> StepsOf(const CaptureRun &run) {
    std::vector<std::string> steps;
    for (const TraceEvent &event : run.events) {
        if (event.ev == "step")
            steps.push_back(event.arg.empty() ? event.name : event.name + ":" + event.arg);
    }
    return steps;
}

// Each sound call as "name(arg,arg)=result".
std::vector<std::string> SoundCallsOf(const CaptureRun &run, size_t from = 0,
                                      size_t to = SIZE_MAX) {
    std::vector<std::string> calls;
    for (size_t i = from; i < run.events.size() && i < to; ++i) {
        const TraceEvent &event = run.events[i];
        if (event.ev != "sound") continue;
        std::string call = event.name + "(";
        for (size_t a = 0; a < event.args.size(); ++a) call += (a > 0 ? "," : "") + event.args[a];
        calls.push_back(call + ")=" + event.result);
    }
    return calls;
}

// The last of NAMES, or "" where there is none.
std::string LastOf(const std::vector<std::string> &names) {
    return names.empty() ? std::string() : names.back();
}

std::vector<std::string> BoxesOf(const CaptureRun &run) {
    std::vector<std::string> boxes;
    for (const TraceEvent &event : run.events) {
        if (event.ev == "box") boxes.push_back(event.text + "/" + std::to_string(event.flags));
    }
    return boxes;
}

// The command line that runs one of the build's programs with SDL's video driver "none"
// (no window can open) and the given further environment: on Linux also without DISPLAY
// and WAYLAND_DISPLAY.
std::string WithoutDisplay(const std::string &program, const std::string &environment = "") {
    const std::string path = ProgramCommand(BinFolder() + "/" + ProgramFile(program));
#if defined(_WIN32)
    return WithEnvironment("SDL_VIDEODRIVER=none " + environment, path);
#else
    return "env -u DISPLAY -u WAYLAND_DISPLAY " +
           WithEnvironment("SDL_VIDEODRIVER=none " + environment, path);
#endif
}

size_t StepIndex(const CaptureRun &run, const std::string &name, int occurrence = 0) {
    std::vector<size_t> steps = EventsOf(run, "step", name);
    return occurrence < static_cast<int>(steps.size()) ? steps[occurrence] : SIZE_MAX;
}

// Every run ends with code 0 and an end event last (a run without events stops its test:
// ASSERT_NO_FATAL_FAILURE at the callers, which read the last event next).
void ExpectCleanEnd(const CaptureRun &run) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.events.empty()) << run.output;
    EXPECT_EQ(run.events.back().ev, "end");
    EXPECT_EQ(run.events.back().code, 0);
    EXPECT_EQ(EventsOf(run, "end").size(), 1u);
}

class Runner : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(Work.empty()); }

    // A library folder holding copies of only the named files of the build.
    std::string LibraryFolderWith(const std::vector<std::string> &files) {
        std::string folder = Work + "/lib";
        std::filesystem::create_directories(folder);
        for (const std::string &file : files)
            std::filesystem::copy_file(BinFolder() + "/" + file, folder + "/" + file);
        return folder;
    }
    // The option for a program folder holding both libraries and the tiny stand-ins of
    // the chosen modules: the modules are read from there, not from the working folder.
    std::string ProgramWithModules(bool first, bool second) {
        std::string folder =
            LibraryFolderWith({LibraryFileName("qelto"), LibraryFileName("modplay")});
        if (first) {
            EXPECT_TRUE(WriteTinyMod(folder + "/fandiro.mod"));
        }
        if (second) {
            EXPECT_TRUE(WriteTinyXm(folder + "/kolmarine8.xm"));
        }
        return "--lib-dir " + Quoted(folder);
    }

    const TempFolder Folder{"runner"};
    const std::string Work = Folder.String();
};

TEST_F(Runner, ALibraryMissingOrNotWholeShowsOnlyItsMessage) {
    // The library folder's files, each a copy of the build's library named (the real one, or
    // the other library under its name, which lacks every export the binding wants).
    struct Case {
        std::vector<std::pair<const char *, const char *>> files;  // {copy of, as}
        const char *box;
    };
    const Case cases[] = {
        {{{"modplay", "modplay"}}, "qelto.dll/0"},                        // no engine library
        {{{"qelto", "qelto"}}, "Finit/0"},                                // no sound library
        {{{"modplay", "qelto"}, {"modplay", "modplay"}}, "qelto.dll/0"},  // not the engine
        {{{"qelto", "qelto"}, {"qelto", "modplay"}}, "Finit/0"},          // not the sound library
    };
    for (const Case &c : cases) {
        const std::string folder = Work + "/lib";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto &[real, as] : c.files)
            std::filesystem::copy_file(BinFolder() + "/" + LibraryFileName(real),
                                       folder + "/" + LibraryFileName(as));
        CaptureRun run = RunCapture(Work, "--lib-dir " + Quoted(folder));
        ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
        EXPECT_EQ(BoxesOf(run), std::vector<std::string>{c.box});
        EXPECT_TRUE(EventsOf(run, "sound").empty()) << c.box;
        EXPECT_EQ(StepsOf(run), std::vector<std::string>{"StartServices"});
        EXPECT_EQ(run.events.back().frame, 0) << c.box;  // nothing presented
    }
}

TEST_F(Runner, LibrariesPlantedInTheWorkingFolderOrOnTheSearchPathAreNeverLoaded) {
    // Working copies of both libraries lie in the working folder and in a folder on the
    // search path (PATH on Windows, LD_LIBRARY_PATH on Linux); the library folder has
    // neither. Only the library folder counts: the engine library is missing.
    std::string lib = LibraryFolderWith({});
    std::string planted = Work + "/planted";
    std::filesystem::create_directories(planted);
    for (const char *name : {"qelto", "modplay"}) {
        std::filesystem::copy_file(BinFolder() + "/" + LibraryFileName(name),
                                   Work + "/" + LibraryFileName(name));
        std::filesystem::copy_file(BinFolder() + "/" + LibraryFileName(name),
                                   planted + "/" + LibraryFileName(name));
    }
#if defined(_WIN32)
    // The capture needs nothing else from PATH: its own DLLs lie in its folder.
    std::string environment = "PATH=" + std::filesystem::path(planted).make_preferred().string();
#else
    std::string environment = "LD_LIBRARY_PATH=" + planted;
#endif
    CaptureRun run = RunCapture(Work, "--lib-dir " + Quoted(lib), environment);
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    EXPECT_EQ(BoxesOf(run), std::vector<std::string>{"qelto.dll/0"});
    EXPECT_TRUE(EventsOf(run, "sound").empty());
}

TEST_F(Runner, SoundOutputThatCannotOpenIsFinit) {
    // An audio driver that does not exist: the library loads, FSOUND_Init answers 0.
    CaptureRun run = RunCapture(Work, "", "SDL_AUDIODRIVER=no-such-driver");
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    EXPECT_EQ(BoxesOf(run), std::vector<std::string>{"Finit/0"});
    EXPECT_EQ(SoundCallsOf(run), std::vector<std::string>{"FSOUND_Init(44100,4,0)=0"});
    EXPECT_EQ(run.events.back().frame, 0);
}

TEST_F(Runner, DemoWithoutItsLibrariesEndsWithCodeZero) {
#if defined(_WIN32)
    GTEST_SKIP() << "on Windows the message box is a real window that waits for its OK button, "
                    "which nobody presses in a headless test run";
#endif
    // The demo itself, alone in a folder: no engine library beside it.
    std::filesystem::copy_file(BinFolder() + "/velkaroshin", Work + "/velkaroshin");
    std::string output;
    int code = RunInFolder(Work,
                           "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy " +
                               ProgramCommand("./velkaroshin"),
                           &output);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("qelto.dll"), std::string::npos) << output;
}

TEST_F(Runner, BothModulesMissingRunsTheWholeSequenceInSilence) {
    // Modules in the working folder do not count: only the program's folder does.
    ASSERT_TRUE(WriteTinyMod(Work + "/fandiro.mod"));
    ASSERT_TRUE(WriteTinyXm(Work + "/kolmarine8.xm"));
    CaptureRun run = RunCapture(Work, ProgramWithModules(false, false));
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    ASSERT_EQ(StepsOf(run), FullSequence);
    EXPECT_EQ(BoxesOf(run), (std::vector<std::string>{"Mod yok/16", "Mod yok/16"}));
    std::vector<size_t> boxes = EventsOf(run, "box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_GT(boxes[0], StepIndex(run, "StartFirstModule"));
    EXPECT_LT(boxes[0], StepIndex(run, "LogoScene"));
    EXPECT_GT(boxes[1], StepIndex(run, "PlayModule"));
    EXPECT_LT(boxes[1], StepIndex(run, "RasteriseGlyphs", 1));
    // The fade: 256 presented frames, no call into the sound library.
    size_t fade = StepIndex(run, "MusicFade");
    size_t next = StepIndex(run, "PlayModule");
    EXPECT_EQ(run.events[next].frame - run.events[fade].frame, 256);
    EXPECT_TRUE(SoundCallsOf(run, fade, next).empty());
    EXPECT_EQ(SoundCallsOf(run), (std::vector<std::string>{
                                     "FSOUND_Init(44100,4,0)=1", "FMUSIC_LoadSong(fandiro.mod)=0",
                                     "FMUSIC_LoadSong(kolmarine8.xm)=0", "FSOUND_Close()=null"}));
}

TEST_F(Runner, FirstModuleMissingSecondPlaysAtFullVolume) {
    CaptureRun run = RunCapture(Work, ProgramWithModules(false, true));
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    ASSERT_EQ(StepsOf(run), FullSequence);
    ASSERT_EQ(BoxesOf(run), std::vector<std::string>{"Mod yok/16"});
    EXPECT_LT(EventsOf(run, "box")[0], StepIndex(run, "LogoScene"));
    size_t fade = StepIndex(run, "MusicFade");
    size_t next = StepIndex(run, "PlayModule");
    EXPECT_EQ(run.events[next].frame - run.events[fade].frame, 256);
    EXPECT_TRUE(SoundCallsOf(run, fade, next).empty());
    ASSERT_EQ(SoundCallsOf(run, next),
              (std::vector<std::string>{"FMUSIC_LoadSong(kolmarine8.xm)=1", "FMUSIC_PlaySong(1)=1",
                                        "FMUSIC_SetMasterVolume(1,256)=1", "FMUSIC_FreeSong(1)=1",
                                        "FSOUND_Close()=null"}));
    // StopMusic frees and closes.
    EXPECT_GT(EventsOf(run, "sound", "FMUSIC_FreeSong")[0], StepIndex(run, "StopMusic"));
}

TEST_F(Runner, BothModulesFadeOutThenHandOver) {
    CaptureRun run = RunCapture(Work, ProgramWithModules(true, true));
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    ASSERT_EQ(StepsOf(run), FullSequence);
    EXPECT_TRUE(BoxesOf(run).empty());
    size_t fade = StepIndex(run, "MusicFade");
    size_t next = StepIndex(run, "PlayModule");
    EXPECT_EQ(
        SoundCallsOf(run, 0, fade),
        (std::vector<std::string>{"FSOUND_Init(44100,4,0)=1", "FMUSIC_LoadSong(fandiro.mod)=1",
                                  "FMUSIC_PlaySong(1)=1", "FMUSIC_SetMasterVolume(1,256)=1"}));
    // 255 down to 0, one a frame, each handed over before its black frame is presented.
    std::vector<size_t> volumes = EventsOf(run, "sound", "FMUSIC_SetMasterVolume");
    std::vector<std::string> expected;
    std::vector<std::string> seen;
    const long fadeStart = run.events[fade].frame;
    for (size_t i : volumes) {
        if (i < fade || i > next) continue;
        seen.push_back(run.events[i].args.at(1) + "@" +
                       std::to_string(run.events[i].frame - fadeStart));
    }
    for (int v = 255; v >= 0; --v)
        expected.push_back(std::to_string(v) + "@" + std::to_string(255 - v));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(SoundCallsOf(run, fade, next).size(), 256u);
    EXPECT_EQ(run.events[next].frame - fadeStart, 256);
    // The first module is freed only when the second loads; StopMusic closes at the end.
    ASSERT_EQ(SoundCallsOf(run, next),
              (std::vector<std::string>{"FMUSIC_FreeSong(1)=1", "FMUSIC_LoadSong(kolmarine8.xm)=1",
                                        "FMUSIC_PlaySong(1)=1", "FMUSIC_SetMasterVolume(1,256)=1",
                                        "FMUSIC_FreeSong(1)=1", "FSOUND_Close()=null"}));
    EXPECT_GT(EventsOf(run, "sound", "FSOUND_Close")[0], StepIndex(run, "StopMusic"));
}

TEST_F(Runner, EscapeReleaseEndsTheRunAtTheNextKeyboardTest) {
    // Down for the first five frames' keyboard tests, up from the sixth frame on.
    CaptureRun run = RunCapture(Work, ProgramWithModules(true, false) + " --escape 0:5");
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    EXPECT_EQ(run.events.back().frame, 5);
    EXPECT_EQ(LastOf(StepsOf(run)), "LogoScene");
    // The shutdown closes the sound output before it unloads the library.
    EXPECT_EQ(LastOf(SoundCallsOf(run)), "FSOUND_Close()=null");
}

TEST_F(Runner, EscapeAroundTheFadeIsSeenOnlyWhenATestSawItDown) {
    // Where the fade starts (the same on every run; StepLengthsAddUpToTheWholeRun holds it).
    const long fade = StepStartFrame(StepMusicFade, 300);
    const long limit = fade + 300;
    // Pressed and released inside the fade: no test sees it, the run goes on to the limit.
    CaptureRun inside =
        RunCapture(Work, "--max-frames " + std::to_string(limit) + " --escape " +
                             std::to_string(fade + 10) + ":" + std::to_string(fade + 20));
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(inside));
    EXPECT_EQ(inside.events.back().frame, limit);
    ASSERT_LT(StepIndex(inside, "MusicFade"), inside.events.size());
    EXPECT_EQ(inside.events[StepIndex(inside, "MusicFade")].frame, fade);
    // Seen down by the greetings' last test, released in the fade: the credits' first test ends it.
    CaptureRun across = RunCapture(Work, "--max-frames " + std::to_string(limit) + " --escape " +
                                             std::to_string(fade > 0 ? fade - 1 : 0) + ":" +
                                             std::to_string(fade + 10));
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(across));
    EXPECT_EQ(LastOf(StepsOf(across)), "CreditsScene");
    EXPECT_GE(across.events.back().frame, fade + 256);
    EXPECT_LT(across.events.back().frame, limit);
}

// The name and length of each step (runner/sequence_steps.h) are the ones a whole run
// shows: every step has its name, starts where the steps before it add up to, sleeps as
// often and as long as its entry says, and the run's frames and timeline slots are the sums.
TEST_F(Runner, StepLengthsAddUpToTheWholeRun) {
    const long closeAfter = 300;  // the capture's default
    CaptureRun run = RunCapture(Work, "");
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    const std::vector<size_t> steps = EventsOf(run, "step");
    ASSERT_EQ(steps.size(), static_cast<size_t>(SequenceStepCount));
    for (int id = StepStartServices; id <= SequenceStepCount; ++id) {
        // The trace names the steps in the order of their ids.
        const size_t start = steps[id - 1];
        const size_t end = id < SequenceStepCount ? steps[id] : run.events.size();
        const SequenceStepInfo &expected = StepInfo(SequenceStepId(id));
        EXPECT_EQ(run.events[start].name, expected.name);
        EXPECT_EQ(run.events[start].frame, StepStartFrame(SequenceStepId(id), closeAfter))
            << run.events[start].name;
        long sleeps = 0;
        for (size_t i = start; i < end; ++i) {
            if (run.events[i].ev != "sleep") continue;
            ++sleeps;
            EXPECT_EQ(run.events[i].ms, expected.sleepMs) << run.events[start].name;
        }
        EXPECT_EQ(sleeps, expected.sleeps) << run.events[start].name;
    }
    EXPECT_EQ(run.events.back().frame, RunFrames(closeAfter));
    // The run on the timeline, replayed from the trace: its slots are what RunSlots expects.
    Timeline line;
    long presented = 0;
    for (const TraceEvent &event : run.events) {
        for (; presented < event.frame; ++presented) TimelineFrame(&line);
        if (event.ev == "sleep") TimelineSleep(&line, event.ms);
    }
    EXPECT_EQ(TimelineNextSlot(line), RunSlots(RunFrames(closeAfter), closeAfter));
}

TEST_F(Runner, BadOptionsGiveOneLineAndCodeTwo) {
    const char *cases[] = {
        "--bogus",           "--frames",      "--frames 1-x --out o",
        "--frames 3",        "--seed -1",     "--seed 99999999999",
        "--escape 5",        "--escape 9:3",  "--max-frames 0",
        "--close-after abc", "--lib-dir",     "positional",
        "--help=1",          "--version=yes",
    };
    for (const char *options : cases) {
        CaptureRun run = RunCapture(Work, options);
        EXPECT_EQ(run.exitCode, 2) << options;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1)
            << options << ": " << run.output;
        EXPECT_TRUE(run.events.empty()) << options;
    }
}

// Both programs print their help and version without opening a window or a sound device
// (there is no video driver to open one with) and end with code 0.
TEST_F(Runner, HelpAndVersionPrintWithoutAWindow) {
    for (const std::string program : {"velkaroshin", "velkaroshin-capture"}) {
        const std::string command = WithoutDisplay(program, "SDL_AUDIODRIVER=none");
        std::string output;
        EXPECT_EQ(RunInFolder(Work, command + " --version", &output), 0) << program;
        EXPECT_EQ(output, program + " " + VELK_VERSION + "\n");
        EXPECT_EQ(RunInFolder(Work, command + " --help", &output), 0) << program;
        EXPECT_EQ(output.rfind("Usage: " + program + " [OPTION]...\n", 0), 0u) << output;
        for (const char *option : {"--help", "--version", "Exit status"})
            EXPECT_NE(output.find(option), std::string::npos) << program << ": " << option;
    }
}

TEST_F(Runner, DemoBadOptionsGiveOneLineAndCodeTwo) {
    const char *cases[] = {"--bogus",
                           "positional",
                           "--display",
                           "--display x",
                           "--display -1",
                           "--display=",
                           "--window=1",
                           "--stats=yes",
                           "-window",
                           "--audio-offset",
                           "--audio-offset x",
                           "--audio-offset 2001",
                           "--audio-offset=-2001",
                           "--audio-offset 1.5",
                           "--audio-offset=",
                           "--audio-offset +-5"};
    for (const char *options : cases) {
        std::string output;
        int code = RunInFolder(Work, WithoutDisplay("velkaroshin") + " " + options, &output);
        EXPECT_EQ(code, 2) << options;
        EXPECT_EQ(output.rfind("velkaroshin: ", 0), 0u) << options << ": " << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << options << ": " << output;
    }
}

TEST_F(Runner, RunsThroughALinkFromAnyWorkingFolderWithItsOwnModules) {
#if defined(_WIN32)
    GTEST_SKIP() << "the installed layout with a link in games/ is Linux's; the Windows zip "
                    "is one folder (the other runs here show the program's folder is used)";
#endif
    // As installed: a link elsewhere names the runner, whose real folder (the build's)
    // holds the libraries and the real modules. The run starts in another folder, and the
    // relative paths it is given are that folder's.
    std::filesystem::create_directories(Work + "/games");
    std::filesystem::create_symlink(BinFolder() + "/velkaroshin-capture", Work + "/games/capture");
    CaptureRun run;
    run.exitCode = RunInFolder(
        Work,
        ProgramCommand("games/capture") + " --trace t.jsonl --out frames --frames 2 --max-frames 3",
        &run.output);
    run.events = ReadTrace(Work + "/t.jsonl");
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    EXPECT_TRUE(BoxesOf(run).empty());
    // The trace names the module as the runner asked for it, not by its path.
    std::vector<std::string> calls = SoundCallsOf(run);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "FMUSIC_LoadSong(fandiro.mod)=1");
    EXPECT_TRUE(std::filesystem::exists(Work + "/frames/frame-000002.png"));
}

TEST_F(Runner, PicturesAreWrittenAsBmpFiles) {
    CaptureRun run = RunCapture(Work, "--pictures pictures");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(Work + "/pictures")) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.rfind("picture-", 0), 0u) << name;
        EXPECT_GT(entry.file_size(), 54u) << name;
        ++count;
    }
    EXPECT_EQ(count, 21);
    EXPECT_TRUE(std::filesystem::exists(Work + "/pictures/picture-01.bmp"));
    EXPECT_TRUE(std::filesystem::exists(Work + "/pictures/picture-50.bmp"));
}

TEST_F(Runner, SavesTheChosenFramesAsPng) {
    CaptureRun run = RunCapture(Work, "--out frames --frames 0,2-3 --max-frames 5");
    ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
    EXPECT_EQ(run.events.back().frame, 5);
    for (int frame : {0, 2, 3}) {
        std::string path = Work + "/frames/frame-00000" + std::to_string(frame) + ".png";
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(Work + "/frames/frame-000001.png"));
    EXPECT_FALSE(std::filesystem::exists(Work + "/frames/frame-000004.png"));
}

// --seed N plays the run of that seed, on every system: a frame of the particles (whose
// paths are random) differs between seeds 1 and 7, and --seed 1 is the run without it.
TEST_F(Runner, ASeedPlaysTheRunOfThatSeed) {
    const long frame = StepStartFrame(StepParticleScene, 300) + 100;
    char file[32];
    std::snprintf(file, sizeof file, "frame-%06ld.png", frame);
    std::string pictures[3];
    const char *seeds[3] = {"", "--seed 1", "--seed 7"};
    for (int i = 0; i < 3; ++i) {
        const std::string folder = "seed" + std::to_string(i);
        CaptureRun run = RunCapture(Work, std::string(seeds[i]) + " --out " + folder +
                                              " --frames " + std::to_string(frame) +
                                              " --max-frames " + std::to_string(frame + 1));
        ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd(run));
        std::ifstream picture(Work + "/" + folder + "/" + file, std::ios::binary);
        pictures[i].assign(std::istreambuf_iterator<char>(picture), {});
        EXPECT_FALSE(pictures[i].empty()) << seeds[i];
    }
    EXPECT_EQ(pictures[1], pictures[0]);
    EXPECT_NE(pictures[2], pictures[1]);
}

}  // namespace
