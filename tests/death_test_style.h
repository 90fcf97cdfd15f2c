// death_test_style.h - how a death test starts its child: the test program started again
// from its beginning ("threadsafe"), or under an emulator, where the kernel cannot start
// it again, forked as it stands ("fast").
#pragma once

#include <gtest/gtest.h>

inline void ChooseDeathTestStyle() {
#if defined(VELK_EMULATOR)
    GTEST_FLAG_SET(death_test_style, "fast");
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
}
