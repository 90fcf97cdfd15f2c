// runner.cpp - entry steps, start-up services, the sequence of scenes, the music fade and
// the ordered shutdown.
#include "runner/runner.h"

#include <cstdlib>

#include "dots/dots.h"
#include "platform/libraries.h"
#include "platform/platform.h"
#include "runner/music.h"
#include "state/program_state.h"
#include "scenes2d/scenes2d.h"
#include "scenes3d/engine_binding.h"
#include "scenes3d/scenes3d.h"

namespace {

std::string ChosenFolder;            // "" : the executable's folder
void (*StepObserver)(const SequenceStep &) = nullptr;
void (*ShutdownObserver)() = nullptr;
bool ShuttingDown = false;

// Tells the step observer that a call of the sequence starts.
void Step(const char *name) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{name, 0, 0, nullptr});
}
void Step(const char *name, int number) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{name, 1, number, nullptr});
}
void Step(const char *name, const char *text) {
    if (StepObserver != nullptr) StepObserver(SequenceStep{name, 1, 0, text});
}

// A start-up failure: the message with an empty caption and flags 0, then the end.
[[noreturn]] void StartUpFailed(const char *text) {
    ShowMessageBox(text, 0);
    EndProgram();
}

// Step 1: the engine library must have loaded whole, and InitEngine3D must say ready.
bool StartEngine() {
    if (!EngineLoaded() || InitEngine3D == nullptr) return false;
    return InitEngine3D() != 0;
}

}  // namespace

void SetLibraryFolder(const char *folder) {
    ChosenFolder = AsFolder(folder != nullptr ? folder : "");
}

std::string LibraryFolder() {
    if (!ChosenFolder.empty()) return ChosenFolder;
    return ProgramFolder();
}

void SetStepObserver(void (*observer)(const SequenceStep &step)) { StepObserver = observer; }
void SetShutdownObserver(void (*observer)()) { ShutdownObserver = observer; }

void PrepareProgram() {
    ZeroProgramState();
    SetEndProgramHandler(ShutDownProgram);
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
    // MusicVolume is 256 here, so this presents 256 black frames and hands the module
    // 255, 254, ..., 0. The keyboard is not read.
    while (MusicVolume > 0) {
        MusicVolume -= 1;
        ApplyMusicVolume();
        ClearBackBuffer(0);
        PresentFrame();
        ClearBackBuffer(0);
    }
}

void RunSequence() {
    Step("StartServices");
    StartServices();
    Step("StartFirstModule");
    StartFirstModule();
    Step("LogoScene");
    LogoScene();
    Step("ParticleScene");
    ParticleScene();
    Step("CurtainScene");
    CurtainScene();
    Step("TileScrollerScene");
    TileScrollerScene();
    Step("SetUpSpinningObject");
    SetUpSpinningObject();
    for (int variant = 0; variant <= 4; ++variant) {
        Step("RunSpinningObject", variant);
        RunSpinningObject(variant);
    }
    Step("FreeSpinningObject");
    FreeSpinningObject();
    Step("RunWaveSurface");
    RunWaveSurface();
    Step("RingScene");
    RingScene();
    Step("SineBarScene");
    SineBarScene();
    Step("DotMorphScene");
    DotMorphScene();
    Step("RasteriseGlyphs");
    RasteriseGlyphs();
    Step("BuildScrollPath", 1);
    BuildScrollPath(1);
    Step("GreetingsScene");
    GreetingsScene();
    Step("MusicFade");
    MusicFade();
    MusicVolume = 256;
    Step("PlayModule", "kolmarine8.xm");
    PlayModule("kolmarine8.xm");
    Step("RasteriseGlyphs");
    RasteriseGlyphs();
    Step("BuildScrollPath", 0);
    BuildScrollPath(0);
    Step("CreditsScene");
    CreditsScene();
    Step("ClosingScene");
    ClosingScene();
    Step("StopMusic");
    StopMusic();
    EndProgram();
}

void ShutDownProgram() {
    // EndProgram may be reached again from inside a step (a window closing while the
    // display closes); the shutdown already under way finishes on its own.
    if (!ShuttingDown) {
        ShuttingDown = true;
        ReleaseAllQuads();
        ReleaseAllSprites();            // also closes the display
        CloseLibrariesOpenedByName();   // the sound library
        ReleaseKeyboard();
        ReleaseAllImages();
        ReleaseAllFonts();
        UnloadEngineLibrary();
        ReleaseAllRecordLists();        // the runtime's memory
        if (ShutdownObserver != nullptr) ShutdownObserver();
    }
    std::exit(0);
}
