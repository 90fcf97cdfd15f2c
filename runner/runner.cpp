// runner.cpp - entry steps, start-up services, the sequence of scenes, the music fade and
// the ordered shutdown.
#include "runner/runner.h"

#include <cstdlib>

#include "bindings/engine_binding.h"
#include "dots/dots.h"
#include "platform/system/libraries.h"
#include "platform/display/platform.h"
#include "runner/music.h"
#include "scenes2d/scenes2d.h"
#include "scenes3d/scenes3d.h"
#include "state/program_state.h"

namespace {

void (*StepObserver)(const SequenceStep &) = nullptr;
void (*ShutdownObserver)() = nullptr;
bool ShuttingDown = false;

// Tells the step observer that a call of the sequence starts: the step, by the table's name,
// with the call's argument, if any.
void Step(SequenceStepId id) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{id, StepInfo(id).name, 0, 0, nullptr});
}
void Step(SequenceStepId id, int number) {
    if (StepObserver != nullptr)
        StepObserver(SequenceStep{id, StepInfo(id).name, 1, number, nullptr});
}
void Step(SequenceStepId id, const char *text) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{id, StepInfo(id).name, 1, 0, text});
}

// A start-up failure: the message with an empty caption and flags 0, then the end.
[[noreturn]] void StartUpFailed(const char *text) {
    ShowMessageBox(text, 0);
    EndProgram();
}

// Start-up step 1: the engine library must have loaded whole, and InitEngine3D must say ready.
bool StartEngine() {
    if (!EngineLoaded() || qelto::InitEngine3D == nullptr) return false;
    return qelto::InitEngine3D() != 0;
}

}  // namespace

void SetStepObserver(void (*observer)(const SequenceStep &step)) { StepObserver = observer; }
void SetShutdownObserver(void (*observer)()) { ShutdownObserver = observer; }

void PrepareProgram() {
    ZeroProgramState();
    SetEndProgramHandler(ShutDownProgram);
    AddSeekObserver(PutMusicAtSlot);  // a run that goes to a moment takes its music there
    std::string folder = LibraryFolder();
    LoadEngineLibrary(folder.c_str());
    CreateSharedArrays();
}

void StartServices() {
    if (!StartEngine()) {
        UnloadEngineLibrary();
        StartUpFailed("qelto.dll");
    }
    if (StartSpriteService() == 0) StartUpFailed("spr");
    if (StartQuadService() == 0) StartUpFailed("spr3");
    if (StartKeyboardService() == 0) StartUpFailed("key");
    if (InitSound(44100, 4, 0) == 0) StartUpFailed("Finit");
    if (OpenDisplay(ScreenWidth, ScreenHeight, 32, "Velkaroshin") == 0) StartUpFailed("scr");
    SetQuadFiltering(1);
}

void MusicFade() {
    // The master volume is 256 here, so this presents 256 black frames and hands the module
    // 255, 254, ..., 0. The keyboard is not read.
    while (CurrentMusicVolume() > 0) {
        SetMusicVolume(CurrentMusicVolume() - 1);
        ApplyMusicVolume();
        ClearBackBuffer(0);
        PresentFrame();
        ClearBackBuffer(0);
    }
}

void RunSequence() {
    Step(StepStartServices);
    StartServices();
    Step(StepStartFirstModule);
    StartFirstModule();
    Step(StepLogoScene);
    LogoScene();
    Step(StepParticleScene);
    ParticleScene();
    Step(StepCurtainScene);
    CurtainScene();
    Step(StepTileScrollerScene);
    TileScrollerScene();
    Step(StepSetUpSpinningObject);
    SetUpSpinningObject();
    for (int variant = 0; variant <= 4; ++variant) {
        Step(SequenceStepId(StepRunSpinningObject0 + variant), variant);
        RunSpinningObject(variant);
    }
    Step(StepFreeSpinningObject);
    FreeSpinningObject();
    Step(StepRunWaveSurface);
    RunWaveSurface();
    Step(StepRingScene);
    RingScene();
    Step(StepSineBarScene);
    SineBarScene();
    Step(StepDotMorphScene);
    DotMorphScene();
    Step(StepRasteriseGlyphs);
    RasteriseGlyphs();
    Step(StepBuildScrollPath1, 1);
    BuildScrollPath(1);
    Step(StepGreetingsScene);
    GreetingsScene();
    Step(StepMusicFade);
    MusicFade();
    Step(StepSecondModule, "kolmarine8.xm");
    SetMusicVolume(256);
    PlayModule("kolmarine8.xm");
    Step(StepRasteriseGlyphsAgain);
    RasteriseGlyphs();
    Step(StepBuildScrollPath0, 0);
    BuildScrollPath(0);
    Step(StepCreditsScene);
    CreditsScene();
    Step(StepClosingScene);
    ClosingScene();
    Step(StepStopMusic);
    StopMusic();
    EndProgram();
}

void ShutDownProgram() {
    // EndProgram may be reached again from inside a step (a window closing while the
    // display closes); the shutdown already under way finishes on its own.
    if (!ShuttingDown) {
        ShuttingDown = true;
        ReleaseAllQuads();
        ReleaseAllSprites();  // also closes the display
        ShutDownSound();      // the sound library
        ReleaseKeyboard();
        ReleaseAllImages();
        ReleaseAllFonts();
        UnloadEngineLibrary();
        ReleaseAllRecordLists();  // the runtime's memory
        if (ShutdownObserver != nullptr) ShutdownObserver();
    }
    std::exit(0);
}
