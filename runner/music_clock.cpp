// music_clock.cpp - the demo's pacing clock over the music's heard position and the wall
// clock, and the backend clock made of it.
#include "runner/music_clock.h"

#include <algorithm>

#include "runner/demo_options.h"
#include "runner/music.h"

int64_t ReadPacingClock(PacingClock *clock, bool live, int64_t heard, int64_t wall) {
    if (!clock->started) {
        clock->started = true;
        clock->onMusic = live;
        clock->value = live ? heard : wall;
        clock->shift = 0;
        clock->lastWall = wall;
        clock->lastHeard = heard;
        clock->stillFor = 0;
        return clock->value;
    }
    const int64_t wallPassed = std::max<int64_t>(0, wall - clock->lastWall);
    clock->lastWall = wall;
    if (live) {
        if (heard > clock->lastHeard)
            clock->stillFor = 0;
        else
            clock->stillFor += std::min(wallPassed, MusicReadGapMicros);
        clock->lastHeard = heard;
        live = clock->stillFor < MusicStillLimitMicros;
    }
    if (!live) {
        clock->onMusic = false;
        clock->value += wallPassed;
        return clock->value;
    }
    // Back on the music (or on it still): it takes up from the value reached.
    if (!clock->onMusic) clock->shift = clock->value - heard;
    clock->onMusic = true;
    clock->value = std::max(clock->value, heard + clock->shift);
    return clock->value;
}

namespace {

BackendClock Wall{};
PacingClock Pacing;
int64_t AudioOffsetMicros = 0;

int64_t MusicClockMicros() {
    int64_t heard = 0;
    const bool live = HeardMusicMicros(&heard) != 0;
    return ReadPacingClock(&Pacing, live, heard, Wall.ClockMicros()) - AudioOffsetMicros;
}

int64_t WallSlackMicros() { return Wall.WaitSlackMicros ? Wall.WaitSlackMicros() : 0; }

// Waits on the wall clock for what the pacing clock still lacks, until it reads `micros` (or
// as near as the wall clock's waits come): while the music holds, the wait goes on with it.
void MusicWaitUntil(int64_t micros) {
    for (int64_t now = MusicClockMicros(); now < micros - WallSlackMicros();
         now = MusicClockMicros())
        Wall.WaitUntil(Wall.ClockMicros() + (micros - now));
}

int MusicTimelineStart(int64_t *micros) {
    int64_t start = 0;
    if (!Pacing.onMusic || !FirstModuleStartMicros(&start)) return 0;
    *micros = start + Pacing.shift - PresentLatencyMicros;
    return 1;
}

}  // namespace

BackendClock MusicClock(const BackendClock &wall, int audioOffsetMs) {
    Wall = wall;
    Pacing = PacingClock{};
    SetMusicAudioOffset(audioOffsetMs);
    if (!Wall.ClockMicros || !Wall.WaitUntil) return BackendClock{};
    return BackendClock{MusicClockMicros, MusicWaitUntil,
                        Wall.WaitSlackMicros ? WallSlackMicros : nullptr, MusicTimelineStart};
}

void SetMusicAudioOffset(int ms) {
    AudioOffsetMicros = int64_t(std::clamp(ms, -MaxAudioOffsetMs, MaxAudioOffsetMs)) * 1000;
}

int MusicClockFollowsMusic() { return Pacing.onMusic ? 1 : 0; }

int MusicTimeOfPresent(int64_t due, int64_t *heard) {
    if (!Pacing.onMusic) return 0;
    *heard = due - Pacing.shift + PresentLatencyMicros;
    return 1;
}
