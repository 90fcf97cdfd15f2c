// music_clock.h - the demo's pacing clock, on every system: the music as it is heard while
// a live output plays, the wall clock while none does, going from one to the other without
// a jump.
//
// The desktop demo and the page both pace on this clock (MusicClock, over the wall clock of
// their host: the SDL host's, the browser's), so that frame N is shown when the music heard
// reaches its slot: the display service paces on ClockMicros and WaitUntil and knows nothing
// of the sound library. Slot 0 lies where the first module starts on the music's clock
// (TimelineStart), as in the video, where the music's first sample is at the start of slot
// 0; the second module is put on its slot's music (MusicTimeOfPresent); the user's audio
// offset (--audio-offset) shows the pictures that much later.
//
// The clock follows the sound library's heard position (FSOUND_GetHeardMicros, through the
// music layer) while it answers: it runs at the device's pace, holds when the device stalls
// or starves or the process was stopped, and goes on from there. When there is no live
// output (no sound library, no device, the dummy driver without a device, the music stopped
// at the end, a lost device that cannot be opened again) the wall clock takes over from the
// value reached, and when the music comes back the clock takes it up from there too: the
// reading never jumps and never goes back. A heard position that stands still for two
// seconds while it is being read (a device that takes no more) is left for the wall clock
// until it moves again, so that the pictures never wait on a dead device for ever. A wall
// clock that stands still (the page's while it is hidden, or held behind its start screen,
// its sound suspended then too) holds the clock with the music: neither moves, and neither
// counts toward that limit.
#pragma once

#include <cstdint>

#include "platform/hosts/backend.h"

// A picture handed to the screen is seen about one refresh later (the display's or the
// compositor's next scan-out): each is handed over that much before its music is heard.
inline constexpr int64_t PresentLatencyMicros = 16667;
// The heard position standing still for this long while read hands the pacing to the wall.
inline constexpr int64_t MusicStillLimitMicros = 2000000;
// At most this much of one gap between two reads counts toward it: a process that was
// stopped comes back to its music, not to the wall clock.
inline constexpr int64_t MusicReadGapMicros = 100000;

struct PacingClock {
    bool started = false;
    bool onMusic = false;   // the last reading followed the music
    int64_t value = 0;      // the last reading
    int64_t shift = 0;      // value = heard + shift while on the music
    int64_t lastWall = 0;   // the wall clock at the last reading
    int64_t lastHeard = 0;  // the heard position at the last reading that had one
    int64_t stillFor = 0;   // wall time the heard position has stood still while read
};

// One reading of the clock at wall time `wall`, with the heard position when `live`. The
// first reading is the heard position itself (shift 0), or the wall clock without one.
int64_t ReadPacingClock(PacingClock *clock, bool live, int64_t heard, int64_t wall);

// The pacing clock over a host's wall clock (its ClockMicros, WaitUntil and WaitSlackMicros):
// ClockMicros reads the pacing clock less the audio offset (positive: the pictures later
// than the music), WaitUntil waits on the wall clock for what it still lacks (while the
// music holds, the wait goes on with it), and TimelineStart puts slot 0 at the first
// module's start on the music's clock, PresentLatencyMicros earlier. The clock starts
// afresh (its first reading is the next).
BackendClock MusicClock(const BackendClock &wall, int audioOffsetMs);
// A new audio offset in milliseconds (held to --audio-offset's range): the clock moves by
// the change at once. The page changes it only while its run waits behind the start
// screen, before its first picture is seen.
void SetMusicAudioOffset(int ms);
// 1 while the clock follows the music (its last reading did), else 0.
int MusicClockFollowsMusic();
// The heard position of the music that belongs with a present due at `due` on the clock: 1
// while the clock follows the music, else 0. The second module is put there.
int MusicTimeOfPresent(int64_t due, int64_t *heard);
