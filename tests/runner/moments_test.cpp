// moments_test.cpp - reading a moment of the run (--at): seconds, minutes and seconds, a
// step's name; the slot it lands on, held at the closing picture's start; the reason for
// anything else.
#include <gtest/gtest.h>

#include <string>

#include "runner/moments.h"
#include "runner/step_lengths.h"

namespace {

TEST(Moments, TimesAndStepNamesBecomeSlots) {
    const int64_t last = LastMomentSlot();
    struct Case {
        const char *text;
        int64_t slot;
    };
    const Case cases[] = {
        {"0", 0},
        {"0.1", 6},  // not 5: a tenth of a second is six whole slots
        {"1", 60},
        {"83.5", 5010},
        {"1:23", 4980},
        {"1:23.5", 5010},
        {"0:00.999", 59},
        {"3:58", 14280},
        {"3:58.2", last},
        {"10:00", last},  // past the closing picture's start: that start
        {"99999", last},
        {"logo", 0},
        {"curtain", StepStartSlot(StepCurtainScene)},
        {"sine-bars", StepStartSlot(StepSineBarScene)},
        {"closing", last},
    };
    for (const Case &c : cases) {
        int64_t slot = -1;
        std::string error;
        EXPECT_TRUE(ReadMoment(c.text, &slot, &error)) << c.text << ": " << error;
        EXPECT_EQ(slot, c.slot) << c.text;
    }
    // Every step a viewer can go to, at its first frame: the logo's at slot 0, the curtain's
    // after the logo and the particles, the closing picture's last.
    EXPECT_EQ(StepStartSlot(StepCurtainScene), 302 + 1066);
    EXPECT_EQ(last, RunSlots(StepStartFrame(StepClosingScene, 0), 0));
    EXPECT_LT(last, 14829);
    for (const MomentStep &moment : MomentSteps) {
        int64_t slot = -1;
        std::string error;
        ASSERT_TRUE(ReadMoment(moment.name, &slot, &error)) << moment.name;
        EXPECT_EQ(slot, StepStartSlot(moment.step)) << moment.name;
    }
}

TEST(Moments, AnythingElseIsRefusedWithTheWaysToWriteOne) {
    const char *cases[] = {"",      "-1",   "+5",  "1e3",  "1.",           ".5",      "1:5",
                           "1:60",  "1:5x", ":30", "1:",   "1.5:00",       "1:00:00", "Logo",
                           "wave ", "tile", "1,5", "0x10", "1234567890123"};
    for (const char *text : cases) {
        int64_t slot = 77;
        std::string error;
        EXPECT_FALSE(ReadMoment(text, &slot, &error)) << "'" << text << "'";
        EXPECT_EQ(slot, 77) << text;
        EXPECT_EQ(error, "not a moment: '" + std::string(text) +
                             "' (seconds, m:ss, or one of: " + MomentStepNames() + ")");
    }
    EXPECT_EQ(MomentStepNames().rfind("logo, particles, curtain, tiles, spinning, wave,", 0), 0u);
}

}  // namespace
