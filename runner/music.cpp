// music.cpp - the music layer between the runner and the sound library (libmodplay.so,
// modplay.dll on Windows).
#include "runner/music.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "bindings/sound_binding.h"
#include "platform/base/timeline.h"
#include "platform/display/platform.h"
#include "platform/display/display_backend.h"
#include "platform/system/libraries.h"
#include "runner/music_clock.h"
#if defined(__EMSCRIPTEN__)
#include "platform/hosts/web_content.h"
#endif

namespace {

int32_t MusicVolume = 0;       // 0..256, master volume of the playing module
int32_t SongHandle = 0;        // the module the sound library plays, 0 = none
bool SoundOutputOpen = false;  // FSOUND_Init succeeded and FSOUND_Close was not called
bool FirstStartKnown = false;  // the first module was played live: FirstStart holds
int64_t FirstStart = 0;        // where it started on the music's clock
int64_t ModuleStartSlot = 0;   // the slot of the timeline the playing module started on
void (*CallObserver)(const SoundCall &) = nullptr;

constexpr int MessageStopIcon = 16;

// An argument as the observer is told it. A path into the library folder (a module that
// PlayModule loads by its full path) is told by its name there, the name PlayModule was given.
SoundArgument ObservedArgument(int number) { return SoundArgument{number, nullptr}; }
SoundArgument ObservedArgument(const char *text) {
    const std::string folder = LibraryFolder();
    if (!folder.empty() && std::strncmp(text, folder.c_str(), folder.size()) == 0)
        text += folder.size();
    return SoundArgument{0, text};
}

// Calls an export of the sound library, then tells the observer the call: its name, its
// arguments and its result (none for an export that returns nothing).
template <typename Result, typename... Parameters>
Result CallAndTell(const char *name, Result (*function)(Parameters...),
                   std::type_identity_t<Parameters>... arguments) {
    static_assert(sizeof...(Parameters) <= 3, "a SoundCall holds three arguments");
    constexpr int count = static_cast<int>(sizeof...(Parameters));
    if constexpr (std::is_void_v<Result>) {
        function(arguments...);
        if (CallObserver != nullptr)
            CallObserver(SoundCall{name, count, {ObservedArgument(arguments)...}, 0, 0});
    } else {
        Result result = function(arguments...);
        if (CallObserver != nullptr)
            CallObserver(SoundCall{name, count, {ObservedArgument(arguments)...}, 1, result});
        return result;
    }
}

// Every export of MODPLAY_EXPORTS as this layer calls it: observed::FSOUND_Init(...) calls
// modplay::FSOUND_Init and tells the observer.
namespace observed {
#define MODPLAY_OBSERVED(ret, name, params)                                                        \
    template <typename... Arguments>                                                               \
    ret name(Arguments... arguments) {                                                             \
        return CallAndTell(#name, modplay::name, arguments...);                                    \
    }
MODPLAY_EXPORTS(MODPLAY_OBSERVED)
#undef MODPLAY_OBSERVED
}  // namespace observed

// Live, a module played once the timeline runs starts at the music's time of the next
// present, due at `due`, where the video starts it.
void PutOnNextPresent(int song, int64_t due) {
    int64_t heard = 0, now = 0;
    if (!MusicTimeOfPresent(due, &heard) || !HeardMusicMicros(&now)) return;
    modplay::FSOUND_AlignSong(song, heard > 0 ? heard : 0);
}

// Live, the next change of the volume starts on the music's time of the next present's slot,
// where the video has it; without that time (no present due, the clock not on the music,
// offline) it starts on the first frame the library has not handed over.
void PutNextChangeOnNextPresent() {
    int64_t due = 0, heard = 0;
    if (modplay::FSOUND_SetNextChangeMicros == nullptr || !NextPresentDue(&due) ||
        !MusicTimeOfPresent(due, &heard))
        return;
    modplay::FSOUND_SetNextChangeMicros(heard);
}

// After every present: a sound device that went away is opened again (outside the frame's
// timing; a read of the heard position never does it).
void KeepMusicOutput() {
    if (SoundOutputOpen && SoundLibraryOpen() && modplay::FSOUND_KeepOutput != nullptr)
        modplay::FSOUND_KeepOutput();
}

}  // namespace

int HeardMusicMicros(int64_t *micros) {
    long long heard = 0;
    if (!SoundOutputOpen || !SoundLibraryOpen() || modplay::FSOUND_GetHeardMicros == nullptr ||
        modplay::FSOUND_GetHeardMicros(&heard) == 0)
        return 0;
    *micros = heard;
    return 1;
}

int FirstModuleStartMicros(int64_t *micros) {
    if (!FirstStartKnown) return 0;
    *micros = FirstStart;
    return 1;
}

void SetSoundCallObserver(void (*observer)(const SoundCall &call)) { CallObserver = observer; }

int InitSound(int mixrate, int channels, int flags) {
    SoundOutputOpen = false;
    FirstStartKnown = false;
    if (!OpenSoundLibrary()) return 0;
    int result = observed::FSOUND_Init(mixrate, channels, flags);
    SoundOutputOpen = result != 0;
    SetPresentObserver(SoundOutputOpen ? KeepMusicOutput : nullptr);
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
#if defined(__EMSCRIPTEN__)
    WaitForMadeFile(path.c_str());  // the page makes its modules while it runs
#endif
    SongHandle = SoundLibraryOpen() ? observed::FMUSIC_LoadSong(path.c_str()) : 0;
    ModuleStartSlot = NextFrameSlot();
    if (SongHandle != 0) {
        observed::FMUSIC_PlaySong(SongHandle);
        ApplyMusicVolume();
        // Before the timeline runs, the first module's start is where it will start.
        int64_t due = 0, heard = 0;
        long long start = 0;
        if (NextPresentDue(&due)) {
            PutOnNextPresent(SongHandle, due);
        } else if (!FirstStartKnown && HeardMusicMicros(&heard) &&
                   modplay::FSOUND_GetSongStartMicros(SongHandle, &start) != 0) {
            FirstStart = start;
            FirstStartKnown = true;
        }
    } else {
        ShowMessageBox("Mod yok", MessageStopIcon);
    }
}

void PutMusicAtSlot(int64_t slot) {
    if (SongHandle == 0 || !SoundLibraryOpen() || modplay::FSOUND_AlignSong == nullptr) return;
    const int64_t into = SlotMicros(slot) - SlotMicros(ModuleStartSlot);
    int64_t heard = 0;
    if (HeardMusicMicros(&heard)) {
        // Live: the slot's frame is shown a little after now, and the music heard then is
        // the module's at that place; slot 0 moves with it, so the timeline starts there.
        const int64_t shown = heard + MomentLeadMicros;
        if (modplay::FSOUND_AlignSong(SongHandle, shown - into) != 0) {
            FirstStart = shown - SlotMicros(slot);
            FirstStartKnown = true;
        }
        return;
    }
    // Offline (the headless runner's film): nothing was mixed while the frames ran unseen,
    // so the write head is still where the module started; its sound goes on from there.
    long long start = 0;
    if (modplay::FSOUND_GetSongStartMicros != nullptr &&
        modplay::FSOUND_GetSongStartMicros(SongHandle, &start) != 0)
        modplay::FSOUND_AlignSong(SongHandle, start - into);
}

int CurrentMusicVolume() { return MusicVolume; }

void SetMusicVolume(int volume) { MusicVolume = volume; }

void ApplyMusicVolume() {
    if (SongHandle == 0 || !SoundLibraryOpen()) return;
    PutNextChangeOnNextPresent();
    observed::FMUSIC_SetMasterVolume(SongHandle, MusicVolume);
}

void FreeSong() {
    if (SongHandle != 0 && SoundLibraryOpen()) observed::FMUSIC_FreeSong(SongHandle);
    SongHandle = 0;
}

void StopMusic() {
    FreeSong();
    CloseSound();
}

void CloseSound() {
    FreeSong();
    if (SoundLibraryOpen()) observed::FSOUND_Close();
    CloseSoundLibrary();
    SoundOutputOpen = false;
    SetPresentObserver(nullptr);
}

void ShutDownSound() {
    if (!SoundLibraryOpen()) return;
    if (SoundOutputOpen) observed::FSOUND_Close();  // this also frees the module still loaded
    SongHandle = 0;
    CloseSoundLibrary();
    SoundOutputOpen = false;
    SetPresentObserver(nullptr);
}
