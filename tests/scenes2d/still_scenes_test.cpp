// still_scenes_test.cpp - frame counts, sleeps, pictures and Escape of the logo, curtain and closing scenes.
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "scene_fixture.h"
#include "scenes2d/scenes2d.h"

using namespace scenetest;

TEST_F(SceneTest, LogoShowsThePictureFor302Frames) {
    PictureColours logo = ReadPicture(PictureLogo);
    ASSERT_EQ(logo.width, 640);
    int mismatches = 0;
    OnPresented = [&](int, const PixelSurface *frame) {
        for (int y = 0; y < 480; y += 53)
            for (int x = 0; x < 640; x += 37)
                mismatches += FrameColour(frame, x, y) != logo.At(x, y);
    };
    LogoScene();
    EXPECT_EQ(NullBackendFramesPresented(), 302);
    EXPECT_EQ(PresentCount, 302);
    EXPECT_TRUE(Sleeps.empty());
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(SpriteWidthOf(LogoSprite), 0) << "the logo sprite is released";
}

namespace {

#if !defined(_WIN32)
// Runs the scene in a child with Escape down for the snapshot after frame `down` and up
// for the one after `up`; yields how many frames it presented before the program ended
// with code 0, or -1 when it ended otherwise or the scene returned.
int PresentsBeforeTheEnd(void (*scene)(), int down, int up) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        close(fds[0]);
        SetEndProgramHandler(nullptr);  // here the end is expected
        OnPresented = [&](int index, const PixelSurface *) {
            ScriptEscape(index, down, up);
            int count = index + 1;
            if (write(fds[1], &count, sizeof count) != sizeof count) _exit(4);
        };
        scene();
        _exit(3);  // the scene returned: Escape was not acted on
    }
    close(fds[1]);
    int count = 0, last = 0;
    while (read(fds[0], &count, sizeof count) == sizeof count) last = count;
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return last;
}
#endif

}  // namespace

// Escape released ends the program (exit code 0) after the frame whose keyboard test sees
// the release. A release made while the curtain is revealed, which reads no keys, is seen
// by the first two tests after it (down, then up): 1 black frame, 480 reveal frames, 2 more.
// Run in a child so that this process lives on.
TEST_F(SceneTest, EscapeReleasedEndsTheProgram) {
#if defined(_WIN32)
    GTEST_SKIP() << "runs the scene in a forked child, and Windows has no fork; the headless "
                    "runner's Escape tests (runner_tests) show the same end as a whole process";
#else
    const struct {
        const char *scene;
        void (*run)();
        int down, up, presents;
    } cases[] = {
        {"logo", LogoScene, 10, 12, 13},
        {"curtain, inside the reveal", CurtainScene, 100, 120, 483},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PresentsBeforeTheEnd(c.run, c.down, c.up), c.presents) << c.scene;
#endif
}

TEST_F(SceneTest, CurtainRevealsRowByRowThenHolds) {
    PictureColours curtain = ReadPicture(PictureCurtain);
    ASSERT_EQ(curtain.height, 480);
    // Frame k (1..480) shows the top k rows of the picture over black.
    int revealErrors = 0;
    OnPresented = [&](int index, const PixelSurface *frame) {
        int rows = index <= 480 ? index : 480;
        if (index % 47 != 0 && index != 480 && index != 781) return;
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 29) {
                uint32_t want = y < rows ? curtain.At(x, y) : 0u;
                revealErrors += FrameColour(frame, x, y) != want;
            }
        if (rows >= 1 && rows < 480)  // the newest row and the first black one
            for (int x = 0; x < 640; x += 3) {
                revealErrors += FrameColour(frame, x, rows - 1) != curtain.At(x, rows - 1);
                revealErrors += FrameColour(frame, x, rows) != 0u;
            }
    };
    CurtainScene();
    EXPECT_EQ(PresentCount, 782);
    EXPECT_EQ(NullBackendFramesPresented(), 782);
    EXPECT_EQ(Sleeps, std::vector<int>(229, 50));
    EXPECT_EQ(NullBackendClockMs(), 229u * 50u);
    EXPECT_EQ(revealErrors, 0);
    EXPECT_EQ(SpriteWidthOf(CurtainSprite), 0);
}

TEST_F(SceneTest, ClosingSlidesDownAfterTheEscapeReleaseAndReturns) {
    PictureColours closing = ReadPicture(PictureClosing);
    ASSERT_EQ(closing.height, 480);
    int errors = 0;
    OnPresented = [&](int index, const PixelSurface *frame) {
        ScriptEscape(index, 5, 7);  // the test after frame 7 sees the release
        for (int x = 0; x < 640; x += 5) {
            if (index <= 7) errors += FrameColour(frame, x, 0) != closing.At(x, 0);
            if (index == 8) {  // first scroll frame: the picture at y = 1
                errors += FrameColour(frame, x, 0) != 0u;
                errors += FrameColour(frame, x, 1) != closing.At(x, 0);
                errors += FrameColour(frame, x, 479) != closing.At(x, 478);
            }
            if (index == 247 || index == 248) {  // last scroll frame, shown once more
                errors += FrameColour(frame, x, 478) != 0u;
                errors += FrameColour(frame, x, 479) != closing.At(x, 0);
            }
        }
    };
    ClosingScene();  // returns: Escape here never ends the program
    EXPECT_EQ(PresentCount, 8 + 240 + 1);
    EXPECT_TRUE(Sleeps.empty());
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(SpriteWidthOf(ClosingSprite), 0);
}

// A held key does nothing until it is released.
TEST_F(SceneTest, ClosingWaitsWhileEscapeIsHeld) {
    OnPresented = [&](int index, const PixelSurface *) { ScriptEscape(index, 3, 400); };
    ClosingScene();
    EXPECT_EQ(PresentCount, 401 + 240 + 1);
}
