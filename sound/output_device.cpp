// output_device.cpp - the sound library's SDL device output: SDL's audio thread pulls the
// mix, and the heard clock (sound/heard_clock.h) learns what was handed over and when.
//
// SDL's audio thread runs MixAudio, which mixes (sound/mixer.h) straight into the device's
// buffer; the main thread changes the mix only under SDL_LockAudioDevice (Lock). The clock
// is fed by the callback with the host time and the frames mixed so far, and read by the
// main thread; a small mutex of its own keeps the two apart, held only for the arithmetic. A
// device that went away (SDL then goes on calling the callback at the device's pace, its
// output thrown away) is seen by the callback, which then mixes nothing, so the music waits
// where it was and its clock holds; the explicit step (Keep) closes it and opens the default
// device again, and the music and its clock go on from there.
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "sound/heard_clock.h"
#include "sound/mixer.h"
#include "sound/sound_output.h"

namespace {

constexpr int BufferFrames = 1024;              // the device's buffer, in sample frames
constexpr int64_t ReopenEveryMicros = 1000000;  // a lost device is tried again once a second

SDL_AudioDeviceID Device = 0;   // 0 when closed or lost for good
SDL_AudioSpec DeviceWanted{};   // what the device was opened with, to open it again
int64_t LastReopenAttempt = 0;  // host time of the last try to open a lost device again
std::mutex ClockMutex;
HeardClock Clock;

// The host's steady clock in microseconds (the clock's own time base, never handed out).
int64_t HostMicros() {
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t counter = SDL_GetPerformanceCounter();
    return int64_t(counter / frequency * 1000000 + counter % frequency * 1000000 / frequency);
}

// SDL's audio callback: the clock learns what is handed over and when, then the mixer fills
// the buffer. A device that went away gets silence and the music waits.
void SDLCALL MixAudio(void *, Uint8 *stream, int length) {
    const int frames = length / static_cast<int>(2 * sizeof(float));
    float *stereo = reinterpret_cast<float *>(stream);
    if (SDL_GetAudioDeviceStatus(Device) == SDL_AUDIO_STOPPED) {
        std::fill(stereo, stereo + frames * 2, 0.0f);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(ClockMutex);
        HeardClockCallback(&Clock, HostMicros(), MixerHead(), frames);
    }
    MixFrames(stereo, frames);
}

// Opens the default device with DeviceWanted and starts it; false when it cannot. SDL opens
// it paused, so the callback first runs once Device is set.
bool OpenDevice() {
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our float stereo to whatever the device takes, once.
    Device = SDL_OpenAudioDevice(nullptr, 0, &DeviceWanted, &have, 0);
    if (Device != 0) SDL_PauseAudioDevice(Device, 0);
    return Device != 0;
}

int Open(int rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    StartHeardClock(&Clock, rate);
    LastReopenAttempt = 0;
    DeviceWanted = SDL_AudioSpec{};
    DeviceWanted.freq = rate;
    DeviceWanted.format = AUDIO_F32SYS;
    DeviceWanted.channels = 2;
    DeviceWanted.samples = BufferFrames;
    DeviceWanted.callback = MixAudio;
    if (!OpenDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    return rate;
}

void Close() {
    if (Device != 0) SDL_CloseAudioDevice(Device);  // its thread ends here
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Lock() {
    if (Device != 0) SDL_LockAudioDevice(Device);
}

void Unlock() {
    if (Device != 0) SDL_UnlockAudioDevice(Device);
}

// While the device is lost and not yet opened again, the clock holds where the callbacks
// left it; once no device can be opened, there is none.
int HeardMicros(long long *micros) {
    if (Device == 0) return 0;
    std::lock_guard<std::mutex> hold(ClockMutex);
    *micros = ReadHeardClock(&Clock, HostMicros());
    return 1;
}

// A device that went away is closed and the default device opened in its place, at most
// once a second while it fails.
void Keep() {
    if (Device != 0 && SDL_GetAudioDeviceStatus(Device) != SDL_AUDIO_STOPPED) return;
    const int64_t now = HostMicros();
    if (Device == 0 && now - LastReopenAttempt < ReopenEveryMicros) return;
    LastReopenAttempt = now;
    if (Device != 0) SDL_CloseAudioDevice(Device);  // its thread ends here
    Device = 0;
    {
        std::lock_guard<std::mutex> hold(ClockMutex);
        HeardClockNewDevice(&Clock);
    }
    OpenDevice();
}

const SoundOutput Table = {OutputKind::Device, Open, Close,   Lock,    Unlock,
                           HeardMicros,        Keep, nullptr, nullptr, nullptr};

}  // namespace

const SoundOutput &DeviceOutput() { return Table; }
