// test_timeline.cpp - the 60 Hz timeline, presents paced on it over the null backend's fake
// clock (slow presents, a long stall, sleeps), and key events kept between reads.
#include <SDL.h>

#include <vector>

#include "platform/base/timeline.h"
#include "platform/hosts/sdl_host.h"
#include "tests/platform/platform_fixture.h"

namespace {

TEST(Timeline, SlotsOfAFrameFollowItsSleep) {
    const int64_t cases[][2] = {{-5, 1}, {0, 1},  {15, 1}, {16, 1}, {17, 2},
                                {33, 2}, {34, 3}, {50, 3}, {51, 4}, {1000, 60}};
    for (const auto &c : cases) EXPECT_EQ(SlotsOfFrame(c[0]), c[1]) << c[0] << " ms";
    Timeline line;
    EXPECT_EQ(TimelineNextSlot(line), 0);
    EXPECT_EQ(TimelineFrame(&line), 0);
    TimelineSleep(&line, 15);
    EXPECT_EQ(TimelineFrame(&line), 1);
    TimelineSleep(&line, 25);
    TimelineSleep(&line, 25);  // sleeps of one frame add up: 50 ms
    EXPECT_EQ(TimelineFrame(&line), 4);
    EXPECT_EQ(line.frames, 3);
    EXPECT_EQ(SlotMicros(1), 16667);
    EXPECT_EQ(SlotMicros(60), 1000000);
    EXPECT_EQ(SlotMicros(14371 + 229 * 2), 247150000);
    // Early: wait; within its own slot: at once; once the slot has passed: dropped.
    EXPECT_EQ(ChooseFrame(999, 1000), FrameWaitThenPresent);
    EXPECT_EQ(ChooseFrame(1000, 1000), FramePresentNow);
    EXPECT_EQ(ChooseFrame(1000 + 16666, 1000), FramePresentNow);
    EXPECT_EQ(ChooseFrame(1000 + 16667, 1000), FrameDrop);
}

// A run on a paced null backend: each frame draws for drawMs, sleeps sleepMs before its
// present (when nonzero), and each present costs presentMs of the fake clock; before frame
// stallAt the clock jumps by stallMs (a long stretch without presents).
struct PacedCase {
    const char *what;
    int frames;
    double drawMs, presentMs;
    int sleepMs;
    int stallAt, stallMs;
    int64_t presented, dropped;
};

int CurrentFrame = 0;
std::vector<int> FlipFrames;     // frame number of each present
std::vector<int64_t> FlipTimes;  // fake clock when it began

void RecordingFlip() {
    FlipFrames.push_back(CurrentFrame);
    FlipTimes.push_back(NullBackendClockMicros());
    NullBackend()->screen.Flip();
}

TEST_F(PlatformTest, PresentsArePacedOnTheTimeline) {
    const PacedCase cases[] = {
        {"quick presents", 600, 2, 3, 0, -1, 0, 600, 0},
        // 24 ms a present: 10 s of timeline hold 10,000 / 24 = 417 presents; the rest drop.
        {"slow presents, 24 ms", 600, 0, 24, 0, -1, 0, 417, 183},
        // A shown frame costs 18 ms, a dropped one 4: 18 p + 4 (600 - p) = 10,000 gives 543.
        {"busy machine, 14 ms present and 4 ms drawing", 600, 4, 14, 0, -1, 0, 544, 56},
        // 1,988 ms behind after the stall; a dropped frame costs 2 ms of its 16.7, so 135
        // frames bring the run back within a slot.
        {"a 2 s stall", 600, 2, 3, 0, 300, 2000, 465, 135},
        {"15 ms sleeps fit in their slot", 300, 1, 3, 15, -1, 0, 300, 0},
        {"50 ms sleeps take three slots", 300, 1, 3, 50, -1, 0, 300, 0},
        // Behind the timeline, the sleeps are left out until the run has caught up: each
        // dropped frame wins 49 of its 50 ms.
        {"50 ms sleeps after a 1 s stall", 300, 1, 3, 50, 10, 1000, 280, 20},
    };
    for (const PacedCase &c : cases) {
        PlatformBackend paced{NullScreen(), NullHost(), NullPacedClock()};
        paced.screen.Flip = RecordingFlip;
        SetPlatformBackend(&paced);
        NullBackendReset();
        NullBackendSetPresentCost(int64_t(c.presentMs * 1000));
        CloseDisplay();
        ASSERT_NE(OpenDisplay(ScreenWidth, ScreenHeight, 32, "test"), 0);
        FlipFrames.clear();
        FlipTimes.clear();
        Timeline line;  // the same timeline, kept beside the run
        std::vector<int64_t> slotOf;
        for (int frame = 0; frame < c.frames; ++frame) {
            if (frame == c.stallAt) NullBackendAdvanceClock(int64_t(c.stallMs) * 1000);
            NullBackendAdvanceClock(int64_t(c.drawMs * 1000));
            if (c.sleepMs > 0) {
                SleepMs(c.sleepMs);
                TimelineSleep(&line, c.sleepMs);
            }
            CurrentFrame = frame;
            slotOf.push_back(TimelineFrame(&line));
            PresentFrame();
        }
        const PresentStats stats = CurrentPresentStats();
        EXPECT_EQ(stats.framesRun, c.frames) << c.what;
        EXPECT_EQ(stats.presented, c.presented) << c.what;
        EXPECT_EQ(stats.dropped, c.dropped) << c.what;
        EXPECT_EQ(int64_t(FlipFrames.size()), stats.presented) << c.what;
        EXPECT_EQ(NullBackendFramesPresented(), stats.presented) << c.what;
        EXPECT_EQ(stats.presentMedian, int64_t(c.presentMs * 1000)) << c.what;
        // Never ahead, never late past its own slot, so never more than one present a slot.
        ASSERT_FALSE(FlipTimes.empty());
        const int64_t start = FlipTimes[0] - SlotMicros(slotOf[FlipFrames[0]]);
        for (size_t i = 0; i < FlipFrames.size(); ++i) {
            const int64_t due = start + SlotMicros(slotOf[FlipFrames[i]]);
            EXPECT_GE(FlipTimes[i], due) << c.what << ", frame " << FlipFrames[i];
            EXPECT_LT(FlipTimes[i], due + SlotMicros(1)) << c.what << ", frame " << FlipFrames[i];
        }
        // The run ends on the timeline: the last frame within its slot.
        EXPECT_GE(stats.endDrift, 0) << c.what;
        EXPECT_LT(stats.endDrift, SlotMicros(1)) << c.what;
    }
    SetPlatformBackend(NullBackend());
}

// Where the backend puts slot 0 (TimelineStart), whether it says so, and what it answered.
int64_t GivenStart = 0;
int GivenStartKnown = 0;
int StartAsked = 0;

// Slot 0 where the backend puts it (the demo: its first module's start on the music's
// clock), not where the first present happens to come: a start still ahead is waited for,
// one already past drops the frames whose slots it has passed; without an answer the
// first present starts the timeline. The next present's due time follows the timeline.
TEST_F(PlatformTest, TheTimelineStartsWhereTheBackendPutsIt) {
    struct Case {
        const char *what;
        int known;
        int64_t startFromFirst;  // the start given, from the clock at the first present
        int64_t firstShown;      // the first frame presented
        int64_t firstShownAt;    // when, from the clock at the first present
    };
    constexpr int64_t First = 5000000;  // the clock at the first present
    const Case cases[] = {
        {"a start 40 ms ahead is waited for", 1, 40000, 0, 40000},
        {"a start now", 1, 0, 0, 0},
        // 100 ms behind, 2 ms a frame: frames 0 to 5 are a slot late or more and dropped;
        // frame 6 comes 12 ms into its slot and is shown at once.
        {"a start 100 ms past drops what it has passed", 1, -100000, 6, 6 * 2000},
        {"no start given: the first present starts it", 0, 123456, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlatformBackend paced{NullScreen(), NullHost(), NullPacedClock()};
        paced.screen.Flip = RecordingFlip;
        paced.clock.TimelineStart = [](int64_t *micros) {
            ++StartAsked;
            if (GivenStartKnown) *micros = GivenStart;
            return GivenStartKnown;
        };
        SetPlatformBackend(&paced);
        NullBackendReset();
        NullBackendSetPresentCost(1000);
        CloseDisplay();
        ASSERT_NE(OpenDisplay(ScreenWidth, ScreenHeight, 32, "test"), 0);
        int64_t due = -1;
        EXPECT_EQ(NextPresentDue(&due), 0);  // not started yet
        NullBackendAdvanceClock(First);
        GivenStart = First + c.startFromFirst;
        GivenStartKnown = c.known;
        StartAsked = 0;
        FlipFrames.clear();
        FlipTimes.clear();
        const int64_t start = c.known ? GivenStart : First;
        for (int frame = 0; frame < 120; ++frame) {
            if (frame > 0) NullBackendAdvanceClock(2000);
            CurrentFrame = frame;
            PresentFrame();
            ASSERT_NE(NextPresentDue(&due), 0);
            EXPECT_EQ(due, start + SlotMicros(frame + 1)) << "frame " << frame;
        }
        EXPECT_EQ(StartAsked, 1);
        ASSERT_FALSE(FlipFrames.empty());
        EXPECT_EQ(FlipFrames[0], c.firstShown);
        EXPECT_EQ(FlipTimes[0], First + c.firstShownAt);
        for (size_t i = 0; i < FlipFrames.size(); ++i) {
            const int64_t slotDue = start + SlotMicros(FlipFrames[i]);
            EXPECT_GE(FlipTimes[i], slotDue) << "frame " << FlipFrames[i];
            EXPECT_LT(FlipTimes[i], slotDue + SlotMicros(1)) << "frame " << FlipFrames[i];
        }
        EXPECT_EQ(CurrentPresentStats().dropped, c.firstShown);
    }
    SetPlatformBackend(NullBackend());
}

TEST_F(PlatformTest, ATapBetweenTwoReadsIsSeen) {
    NullBackendSetKey(KeyEscape, 1);
    NullBackendSetKey(KeyEscape, 0);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);  // down in this read
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 1);  // up in the next
    // Held, let go and pressed again between two reads: up in one read, down in the next.
    NullBackendSetKey(KeyEscape, 1);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);
    NullBackendSetKey(KeyEscape, 0);
    NullBackendSetKey(KeyEscape, 1);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 1);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);
    // Many taps between two reads: one tap is seen and the key ends up.
    for (int i = 0; i < 20; ++i) {
        NullBackendSetKey(57, 1);
        NullBackendSetKey(57, 0);
    }
    NullBackendSetKey(KeyEscape, 0);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(57), 0);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(57), 1);
    ReadKeyboard();
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(57), 0);
    EXPECT_EQ(KeyReleased(KeyEscape), 1);
}

// The SDL host keeps its key events the same way: a tap pushed between two reads.
TEST_F(PlatformTest, TheSdlHostSeesATapBetweenTwoReads) {
    const PlatformBackend host{NullScreen(), SdlHost(), BackendClock{}};
    SetPlatformBackend(&host);
    SDL_Event event{};
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    PresentFrame();  // window messages are handled here; the key events stay kept
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 1);
    SetPlatformBackend(NullBackend());
}

// The window mode is the screen's: the SDL host hands Alt+Enter to the ToggleWindowMode of the
// backend in use, and CloseDisplay has the screen show the cursor again.
int WindowToggles = 0;
int CursorShows = 0;
TEST_F(PlatformTest, AltEnterAndTheCursorGoToTheScreenThroughTheTable) {
    PlatformBackend host{NullScreen(), SdlHost(), BackendClock{}};
    host.screen.ToggleWindowMode = [] { ++WindowToggles; };
    host.screen.ShowCursor = [] { ++CursorShows; };
    SetPlatformBackend(&host);
    WindowToggles = CursorShows = 0;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event.key.keysym.mod = KMOD_NONE;  // Enter alone toggles nothing
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    ReadKeyboard();
    EXPECT_EQ(WindowToggles, 1);
    CloseDisplay();
    EXPECT_EQ(CursorShows, 1);
    SetPlatformBackend(NullBackend());
}

}  // namespace
