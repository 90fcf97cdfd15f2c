// sequence_steps.h - the one table of the sequence's steps: their ids, the names the trace
// gives them, how long each runs, and the moments a viewer can go to among them.
#pragma once

#include <iterator>

// Every step, in the order RunSequence calls them:
//   STEP(id, trace name, frames, sleeps, sleep ms, moment name, moment label)
// - id: the step's SequenceStepId is Step<id>, numbered from 1 in the table's order.
// - trace name: the call as the trace's "ev":"step" lines name it (the argument of a call
//   that takes one is the runner's).
// - frames: the frames the step presents (the closing scene: beside its wait for Escape);
//   sleeps: how many of them slept before their present, each for sleep ms.
// - moment name and label: a step a viewer can go to (runner/moments.h), by the name typed
//   after --at ("sine-bars") and the label of the page's time bar ("Sine bars"); nullptr
//   for the others.
//
// Every length is the scene's own, fixed by its code (the logo's 302 frames, the curtain's
// 782 with 229 sleeps of 50 ms, ...); tests/runner holds them to a whole run's trace. The
// closing scene alone depends on the run: it waits for Escape, which the capture releases
// after --close-after frames, then slides its picture away.
// clang-format off
#define VELK_SEQUENCE_STEPS(STEP)                                                               \
    STEP(StartServices,        "StartServices",          0,   0,  0, nullptr,     nullptr)       \
    STEP(StartFirstModule,     "StartFirstModule",       0,   0,  0, nullptr,     nullptr)       \
    STEP(LogoScene,            "LogoScene",            302,   0,  0, "logo",      "Logo")        \
    STEP(ParticleScene,        "ParticleScene",       1066,   0,  0, "particles", "Particles")   \
    STEP(CurtainScene,         "CurtainScene",         782, 229, 50, "curtain",   "Curtain")     \
    STEP(TileScrollerScene,    "TileScrollerScene",    302, 302, 15, "tiles",     "Tiles")       \
    STEP(SetUpSpinningObject,  "SetUpSpinningObject",    0,   0,  0, nullptr,     nullptr)       \
    STEP(RunSpinningObject0,   "RunSpinningObject",    721,   0,  0, "spinning",  "Spinning objects") \
    STEP(RunSpinningObject1,   "RunSpinningObject",    721,   0,  0, nullptr,     nullptr)       \
    STEP(RunSpinningObject2,   "RunSpinningObject",    721,   0,  0, nullptr,     nullptr)       \
    STEP(RunSpinningObject3,   "RunSpinningObject",    721,   0,  0, nullptr,     nullptr)       \
    STEP(RunSpinningObject4,   "RunSpinningObject",   1191,   0,  0, nullptr,     nullptr)       \
    STEP(FreeSpinningObject,   "FreeSpinningObject",     0,   0,  0, nullptr,     nullptr)       \
    STEP(RunWaveSurface,       "RunWaveSurface",       802,   0,  0, "wave",      "Wave")        \
    STEP(RingScene,            "RingScene",            502,   0,  0, "rings",     "Rings")       \
    STEP(SineBarScene,         "SineBarScene",         302,   0,  0, "sine-bars", "Sine bars")   \
    STEP(DotMorphScene,        "DotMorphScene",        702,   0,  0, "dot-morph", "Dot morph")   \
    STEP(RasteriseGlyphs,      "RasteriseGlyphs",        0,   0,  0, nullptr,     nullptr)       \
    STEP(BuildScrollPath1,     "BuildScrollPath",        0,   0,  0, nullptr,     nullptr)       \
    STEP(GreetingsScene,       "GreetingsScene",      2938,   0,  0, "greetings", "Greetings")   \
    STEP(MusicFade,            "MusicFade",            256,   0,  0, nullptr,     nullptr)       \
    STEP(SecondModule,         "PlayModule",             0,   0,  0, nullptr,     nullptr)       \
    STEP(RasteriseGlyphsAgain, "RasteriseGlyphs",        0,   0,  0, nullptr,     nullptr)       \
    STEP(BuildScrollPath0,     "BuildScrollPath",        0,   0,  0, nullptr,     nullptr)       \
    STEP(CreditsScene,         "CreditsScene",        1800,   0,  0, "credits",   "Credits")     \
    STEP(ClosingScene,         "ClosingScene",         242,   0,  0, "closing",   "Closing")     \
    STEP(StopMusic,            "StopMusic",              0,   0,  0, nullptr,     nullptr)
// clang-format on

// The steps of the sequence, numbered from 1 in the order RunSequence calls them.
enum SequenceStepId {
    NoSequenceStep,  // before the sequence's first step
#define VELK_STEP_ID(id, ...) Step##id,
    VELK_SEQUENCE_STEPS(VELK_STEP_ID)
#undef VELK_STEP_ID
};

// One step as the table gives it.
struct SequenceStepInfo {
    SequenceStepId id;
    const char *name;         // as the trace names it: "RunSpinningObject"
    long frames;              // frames presented (the closing scene: beside its wait for Escape)
    long sleeps;              // how many of them slept before their present
    int sleepMs;              // how long each of those slept
    const char *momentName;   // typed after --at: "sine-bars"; nullptr: not a moment
    const char *momentLabel;  // on the page's time bar: "Sine bars"
};

// Every step in the order of the sequence: SequenceSteps[id - 1] is step id's.
inline constexpr SequenceStepInfo SequenceSteps[] = {
#define VELK_STEP_INFO(id, ...) {Step##id, __VA_ARGS__},
    VELK_SEQUENCE_STEPS(VELK_STEP_INFO)
#undef VELK_STEP_INFO
};

inline constexpr int SequenceStepCount = int(std::size(SequenceSteps));

// The table's entry of a step, 1 to SequenceStepCount.
constexpr const SequenceStepInfo &StepInfo(SequenceStepId step) { return SequenceSteps[step - 1]; }
