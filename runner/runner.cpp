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

// Tells the step observer that a call of the sequence starts.
void Step(SequenceStepId id, const char *name) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{id, name, 0, 0, nullptr});
}
void Step(SequenceStepId id, const char *name, int number) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{id, name, 1, number, nullptr});
}
void Step(SequenceStepId id, const char *name, const char *text) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{id, name, 1, 0, text});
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
    Step(StepStartServices, "StartServices");
    StartServices();
    Step(StepStartFirstModule, "StartFirstModule");
    StartFirstModule();
    Step(StepLogoScene, "LogoScene");
    LogoScene();
    Step(StepParticleScene, "ParticleScene");
    ParticleScene();
    Step(StepCurtainScene, "CurtainScene");
    CurtainScene();
    Step(StepTileScrollerScene, "TileScrollerScene");
    TileScrollerScene();
    Step(StepSetUpSpinningObject, "SetUpSpinningObject");
    SetUpSpinningObject();
    for (int variant = 0; variant <= 4; ++variant) {
        Step(SequenceStepId(StepRunSpinningObject0 + variant), "RunSpinningObject", variant);
        RunSpinningObject(variant);
    }
    Step(StepFreeSpinningObject, "FreeSpinningObject");
    FreeSpinningObject();
    Step(StepRunWaveSurface, "RunWaveSurface");
    RunWaveSurface();
    Step(StepRingScene, "RingScene");
    RingScene();
    Step(StepSineBarScene, "SineBarScene");
    SineBarScene();
    Step(StepDotMorphScene, "DotMorphScene");
    DotMorphScene();
    Step(StepRasteriseGlyphs, "RasteriseGlyphs");
    RasteriseGlyphs();
    Step(StepBuildScrollPath1, "BuildScrollPath", 1);
    BuildScrollPath(1);
    Step(StepGreetingsScene, "GreetingsScene");
    GreetingsScene();
    Step(StepMusicFade, "MusicFade");
    MusicFade();
    Step(StepSecondModule, "PlayModule", "kolmarine8.xm");
    SetMusicVolume(256);
    PlayModule("kolmarine8.xm");
    Step(StepRasteriseGlyphsAgain, "RasteriseGlyphs");
    RasteriseGlyphs();
    Step(StepBuildScrollPath0, "BuildScrollPath", 0);
    BuildScrollPath(0);
    Step(StepCreditsScene, "CreditsScene");
    CreditsScene();
    Step(StepClosingScene, "ClosingScene");
    ClosingScene();
    Step(StepStopMusic, "StopMusic");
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
