// music_clock_test.cpp - the demo's pacing clock: on the music's heard position, on the wall
// clock without it, and every switch between the two without a jump; then the backend
// entries it makes, over the null backend's virtual wall clock, with and without the sound
// library's live output (SDL's dummy driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/platform.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "runner/music.h"
#include "runner/music_clock.h"

namespace {

// One reading: the heard position (when live) and the wall clock, and what the pacing clock
// must read.
struct Reading {
    bool live;
    int64_t heard, wall;
    int64_t expected;
};

struct ClockCase {
    const char *what;
    std::vector<Reading> readings;
};

TEST(PacingClock, FollowsTheMusicAndTakesOverFromItWithoutAJump) {
    const ClockCase cases[] = {
        {"on the music: the heard position, whatever the wall clock does",
         {{true, 100, 9000000, 100},
          {true, 16767, 9016000, 16767},
          {true, 33434, 9040000, 33434},
          {true, 33434, 9050000, 33434},  // the music holds: so does the clock
          {true, 50101, 9060000, 50101}}},
        {"the music stops (the end, or no device): the wall clock goes on from there",
         {{true, 500000, 100, 500000},
          {true, 516000, 16100, 516000},
          {false, 0, 20100, 520000},
          {false, 0, 1020100, 1520000},
          {false, 0, 1020000, 1520000}}},  // a wall clock that goes back is not followed
        {"no sound at all: the wall clock itself",
         {{false, 0, 7000000, 7000000}, {false, 0, 7016667, 7016667}}},
        {"the music comes (back): taken up from the value reached",
         {{false, 0, 7000000, 7000000},
          {false, 0, 7016000, 7016000},
          {true, 250000, 7020000, 7016000},
          {true, 260000, 7021000, 7026000},
          {false, 0, 7031000, 7036000},
          {true, 900000, 7040000, 7036000},
          {true, 900500, 7041000, 7036500}}},
        {"a heard position that goes back is not followed",
         {{true, 100000, 0, 100000}, {true, 90000, 1000, 100000}, {true, 110000, 2000, 110000}}},
        {"the process was stopped 3 s: the music holds it, and it goes on with the music",
         {{true, 100000, 0, 100000},
          {true, 120000, 20000, 120000},
          {true, 125000, 3020000, 125000},
          {true, 125000, 3030000, 125000},
          {true, 145000, 3050000, 145000}}},
    };
    for (const ClockCase &c : cases) {
        SCOPED_TRACE(c.what);
        PacingClock clock;
        for (size_t i = 0; i < c.readings.size(); ++i) {
            const Reading &r = c.readings[i];
            EXPECT_EQ(ReadPacingClock(&clock, r.live, r.heard, r.wall), r.expected)
                << "reading " << i;
        }
    }
}

// A device that takes no more: the heard position stands still while the clock is read
// every frame; after two seconds the wall clock goes on from there, and the music takes it
// up again once it moves. A long gap between two reads (a stopped process) counts only
// its first 100 ms.
TEST(PacingClock, AHeardPositionStandingStillTwoSecondsHandsOverToTheWallClock) {
    PacingClock clock;
    int64_t wall = 1000000, last = 0;
    EXPECT_EQ(ReadPacingClock(&clock, true, 400000, wall), 400000);
    wall += 5000000;  // a stopped process: counts 100 ms
    EXPECT_EQ(ReadPacingClock(&clock, true, 400000, wall), 400000);
    int reads = 0;
    for (; reads < 200; ++reads) {
        wall += 16000;
        last = ReadPacingClock(&clock, true, 400000, wall);
        if (last > 400000) break;
    }
    // 100 ms, then 16 ms a read: 2 s are reached at the 119th read, whose 16 ms go on the wall.
    EXPECT_EQ(reads, 118);
    EXPECT_EQ(last, 400000 + 16000);
    wall += 16000;
    EXPECT_EQ(ReadPacingClock(&clock, true, 400000, wall), 400000 + 32000);
    // The music moves again: taken up from the value reached.
    wall += 16000;
    EXPECT_EQ(ReadPacingClock(&clock, true, 401000, wall), 432000);
    wall += 16000;
    EXPECT_EQ(ReadPacingClock(&clock, true, 417000, wall), 448000);
}

// The page standing still (hidden, or held behind its start screen): its wall clock and its
// music both hold, however many reads that lasts, and the clock holds with them; nothing
// is handed to the wall clock, and both go on together from there.
TEST(PacingClock, AWallClockStandingStillWithTheMusicHoldsItForAsLongAsItLasts) {
    PacingClock clock;
    EXPECT_EQ(ReadPacingClock(&clock, true, 250000, 4000000), 250000);
    for (int read = 0; read < 1000; ++read)
        ASSERT_EQ(ReadPacingClock(&clock, true, 266000, 4016000), 266000) << "read " << read;
    EXPECT_EQ(ReadPacingClock(&clock, true, 282000, 4032000), 282000);
    EXPECT_TRUE(clock.onMusic);
}

// Over the null backend's virtual wall clock, the way the demo fills its backend.
class MusicClockTable : public testing::Test {
  protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        NullBackendReset();
        NullBackendAdvanceClock(3000000);
        Table = PlatformBackend{NullScreen(), NullHost(), MusicClock(NullPacedClock(), 0)};
        SetPlatformBackend(&Table);
    }
    void TearDown() override {
        ShutDownSound();
        SetPlatformBackend(NullBackend());
    }
    PlatformBackend Table{};
};

TEST_F(MusicClockTable, WithoutSoundTheWallClockPacesAndTheFirstPresentStartsTheTimeline) {
    EXPECT_EQ(Table.clock.ClockMicros(), 3000000);
    NullBackendAdvanceClock(16667);
    EXPECT_EQ(Table.clock.ClockMicros(), 3016667);
    Table.clock.WaitUntil(3100000);
    EXPECT_EQ(NullBackendClockMicros(), 3100000);
    EXPECT_EQ(Table.clock.ClockMicros(), 3100000);
    int64_t start = -1, heard = -1;
    ASSERT_NE(Table.clock.TimelineStart, nullptr);
    EXPECT_EQ(Table.clock.TimelineStart(&start), 0);
    EXPECT_EQ(MusicTimeOfPresent(3200000, &heard), 0);
}

// With a live output (SDL's dummy driver plays in real time): the clock is the music's, slot
// 0 lies on the first module's start, and when the music stops at the end the wall clock
// goes on from the value reached, exactly as far as the wall clock moves.
TEST_F(MusicClockTable, TheMusicPacesWhilePlayingAndTheWallClockGoesOnFromItAfter) {
    ASSERT_NE(InitSound(44100, 4, 0), 0);
    StartFirstModule();
    int64_t first = -1, start = -1, heard = -1;
    ASSERT_NE(FirstModuleStartMicros(&first), 0);
    const int64_t before = Table.clock.ClockMicros();
    ASSERT_NE(HeardMusicMicros(&heard), 0);
    EXPECT_GE(heard, before);  // the clock reads the music's position, not the wall's 3 s
    EXPECT_LT(before, 3000000);
    // Slot 0 is handed to the screen a refresh before the module's first frame is heard.
    ASSERT_NE(Table.clock.TimelineStart(&start), 0);
    EXPECT_EQ(start, first - PresentLatencyMicros);
    ASSERT_NE(MusicTimeOfPresent(start + 16667, &heard), 0);
    EXPECT_EQ(heard, first + 16667);
    int64_t last = Table.clock.ClockMicros();
    for (int i = 0; i < 20; ++i) {
        SDL_Delay(2);
        const int64_t now = Table.clock.ClockMicros();
        EXPECT_GE(now, last);
        last = now;
    }
    StopMusic();
    EXPECT_EQ(HeardMusicMicros(&heard), 0);
    const int64_t stopped = Table.clock.ClockMicros();
    EXPECT_GE(stopped, last);
    NullBackendAdvanceClock(5000);
    EXPECT_EQ(Table.clock.ClockMicros(), stopped + 5000);
    EXPECT_EQ(MusicTimeOfPresent(stopped, &heard), 0);
}

// A wall clock whose waits end up to a slack before the time asked (the page's: the screen
// refresh nearest it): the music clock's waits end as near, and ask it for no more.
int64_t SlackWaits = 0;
int64_t EightMsSlack() { return 8000; }
void CountedWaitUntil(int64_t micros) {
    ++SlackWaits;
    NullBackendWaitUntil(micros - EightMsSlack());
}

TEST_F(MusicClockTable, AWaitEndsWithinTheWallClocksSlack) {
    Table.clock = MusicClock(
        BackendClock{NullBackendClockMicros, CountedWaitUntil, EightMsSlack, nullptr}, 0);
    ASSERT_NE(Table.clock.WaitSlackMicros, nullptr);
    EXPECT_EQ(Table.clock.WaitSlackMicros(), 8000);
    SlackWaits = 0;
    const int64_t now = Table.clock.ClockMicros();
    Table.clock.WaitUntil(now + 50000);
    EXPECT_EQ(SlackWaits, 1);
    EXPECT_EQ(Table.clock.ClockMicros(), now + 50000 - 8000);
    Table.clock.WaitUntil(now + 50000);  // within the slack already: no wait
    EXPECT_EQ(SlackWaits, 1);
}

// --audio-offset: the clock reads that much less (or more) than the music heard, so slot 0,
// still at the first module's start on its readings, comes that much later (or earlier)
// against the music; the music's time of a present leaves it out, so a module put on a
// present still lands where the video has it. A change of the offset moves the clock by it.
TEST_F(MusicClockTable, TheAudioOffsetMovesThePicturesNotTheMusic) {
    for (int offsetMs : {180, -150}) {
        SCOPED_TRACE(offsetMs);
        Table.clock = MusicClock(NullPacedClock(), offsetMs);
        ASSERT_NE(InitSound(44100, 4, 0), 0);
        StartFirstModule();
        int64_t first = -1, start = -1, heard = -1, heardAfter = -1;
        ASSERT_NE(FirstModuleStartMicros(&first), 0);
        ASSERT_NE(HeardMusicMicros(&heard), 0);
        const int64_t now = Table.clock.ClockMicros();
        ASSERT_NE(HeardMusicMicros(&heardAfter), 0);
        EXPECT_GE(now + offsetMs * 1000, heard);
        EXPECT_LE(now + offsetMs * 1000, heardAfter);
        ASSERT_NE(Table.clock.TimelineStart(&start), 0);
        EXPECT_EQ(start, first - PresentLatencyMicros);
        ASSERT_NE(MusicTimeOfPresent(start + 16667, &heard), 0);
        EXPECT_EQ(heard, first + 16667);
        // The page's start screen changes it: the clock moves by the change.
        SetMusicAudioOffset(offsetMs + 40);
        ASSERT_NE(HeardMusicMicros(&heard), 0);
        const int64_t moved = Table.clock.ClockMicros();
        ASSERT_NE(HeardMusicMicros(&heardAfter), 0);
        EXPECT_GE(moved + (offsetMs + 40) * 1000, heard);
        EXPECT_LE(moved + (offsetMs + 40) * 1000, heardAfter);
        StopMusic();
    }
}

}  // namespace
