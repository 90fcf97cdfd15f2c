// music.cpp - the music layer between the runner and the sound library (libmodplay.so,
// modplay.dll on Windows).
#include "runner/music.h"

#include <string>

#include "platform/libraries.h"
#include "platform/platform.h"
#include "state/program_state.h"
#include "runner/runner.h"
#include "sound/modplay_exports.h"

namespace {

// One pointer per export of the sound library, named as the export with a Call prefix.
#define MODPLAY_POINTER(ret, name, params) ret(*Call##name) params = nullptr;
MODPLAY_EXPORTS(MODPLAY_POINTER)
#undef MODPLAY_POINTER

void *SoundLibrary = nullptr;      // the opened sound library
bool SoundOutputOpen = false;      // FSOUND_Init succeeded and FSOUND_Close was not called
void (*CallObserver)(const SoundCall &) = nullptr;

constexpr int MessageStopIcon = 16;

void Observe(const char *name, int count, const SoundArgument *arguments, int hasResult,
             int result) {
    if (CallObserver == nullptr) return;
    SoundCall call{name, count, {}, hasResult, result};
    for (int i = 0; i < count && i < 3; ++i) call.arguments[i] = arguments[i];
    CallObserver(call);
}

// The six calls, each reported to the observer with its arguments and result.
int SoundInit(int mixrate, int channels, int flags) {
    int result = CallFSOUND_Init(mixrate, channels, flags);
    SoundArgument arguments[3] = {{mixrate, nullptr}, {channels, nullptr}, {flags, nullptr}};
    Observe("FSOUND_Init", 3, arguments, 1, result);
    return result;
}

// The library is handed the module's full path; the observer is told the module's name.
int SoundLoadSong(const char *path, const char *name) {
    int result = CallFMUSIC_LoadSong(path);
    SoundArgument argument{0, name};
    Observe("FMUSIC_LoadSong", 1, &argument, 1, result);
    return result;
}

void SoundPlaySong(int song) {
    int result = CallFMUSIC_PlaySong(song);
    SoundArgument argument{song, nullptr};
    Observe("FMUSIC_PlaySong", 1, &argument, 1, result);
}

void SoundSetMasterVolume(int song, int volume) {
    int result = CallFMUSIC_SetMasterVolume(song, volume);
    SoundArgument arguments[2] = {{song, nullptr}, {volume, nullptr}};
    Observe("FMUSIC_SetMasterVolume", 2, arguments, 1, result);
}

void SoundFreeSong(int song) {
    int result = CallFMUSIC_FreeSong(song);
    SoundArgument argument{song, nullptr};
    Observe("FMUSIC_FreeSong", 1, &argument, 1, result);
}

void SoundClose() {
    CallFSOUND_Close();
    Observe("FSOUND_Close", 0, nullptr, 0, 0);
}

void UnloadSoundLibrary() {
    CloseLibrary(SoundLibrary);
    SoundLibrary = nullptr;
    SoundOutputOpen = false;
#define MODPLAY_CLEAR(ret, name, params) Call##name = nullptr;
    MODPLAY_EXPORTS(MODPLAY_CLEAR)
#undef MODPLAY_CLEAR
}

// Opens the sound library from the library folder and looks up every export; false (and
// nothing left open) when the file is missing or an export is not there.
bool OpenSoundLibrary() {
    UnloadSoundLibrary();
    // Only ever an absolute path: OpenLibrary refuses anything else.
    SoundLibrary = OpenLibrary(LibraryFolder() + LibraryFileName("modplay"));
    if (SoundLibrary == nullptr) return false;
    bool found = true;
#define MODPLAY_LOOK_UP(ret, name, params)                                                 \
    Call##name = reinterpret_cast<ret(*) params>(LibraryExport(SoundLibrary, #name));       \
    found = found && Call##name != nullptr;
    MODPLAY_EXPORTS(MODPLAY_LOOK_UP)
#undef MODPLAY_LOOK_UP
    if (!found) UnloadSoundLibrary();
    return found;
}

}  // namespace

void SetSoundCallObserver(void (*observer)(const SoundCall &call)) { CallObserver = observer; }

int InitSound(int mixrate, int channels, int flags) {
    if (!OpenSoundLibrary()) return 0;
    int result = SoundInit(mixrate, channels, flags);
    SoundOutputOpen = result != 0;
    return result;
}

void StartFirstModule() {
    MusicVolume = 256;
    ApplyMusicVolume();
    PlayModule("fandiro.mod");
}

void PlayModule(const char *fileName) {
    FreeSong();
    if (fileName == nullptr || fileName[0] == '\0') return;
    // The module lies in the program's folder (the library folder), so the working folder
    // does not matter. Without an open library there is nothing to load with: the module
    // counts as missing.
    const std::string path = LibraryFolder() + fileName;
    SongHandle = CallFMUSIC_LoadSong != nullptr ? SoundLoadSong(path.c_str(), fileName) : 0;
    if (SongHandle != 0) {
        SoundPlaySong(SongHandle);
        ApplyMusicVolume();
    } else {
        ShowMessageBox("Mod yok", MessageStopIcon);
    }
}

void ApplyMusicVolume() {
    if (SongHandle != 0 && CallFMUSIC_SetMasterVolume != nullptr)
        SoundSetMasterVolume(SongHandle, MusicVolume);
}

void FreeSong() {
    if (SongHandle != 0 && CallFMUSIC_FreeSong != nullptr) SoundFreeSong(SongHandle);
    SongHandle = 0;
}

void StopMusic() {
    FreeSong();
    CloseSound();
}

void CloseSound() {
    FreeSong();
    if (CallFSOUND_Close != nullptr) SoundClose();
    UnloadSoundLibrary();
}

void CloseLibrariesOpenedByName() {
    if (SoundLibrary == nullptr) return;
    if (SoundOutputOpen) SoundClose();  // this also frees the module still loaded
    SongHandle = 0;
    UnloadSoundLibrary();
}
