// platform_fixture.h - a fresh null-backend display for every platform test.
#pragma once

#include <gtest/gtest.h>

#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetPlatformBackend(NullBackend());
        NullBackendReset();
        ASSERT_NE(OpenDisplay(ScreenWidth, ScreenHeight, 32, "test"), 0);
        ClearBackBuffer(0);
    }
    void TearDown() override {
        StopPaint();
        ReleaseAllQuads();
        ReleaseAllSprites();
        ReleaseAllImages();
        ReleaseAllRecordLists();
    }
    // The back buffer's pixel in colour form.
    static uint32_t ScreenPixel(int x, int y) {
        StartPaint(BackBufferTarget());
        uint32_t colour = ReadPixel(x, y);
        StopPaint();
        return colour;
    }
    // A sprite filled with one colour.
    static void SolidSprite(int slot, int width, int height, uint32_t colour, int mode = 0) {
        ASSERT_NE(MakeSprite(slot, width, height, mode), 0);
        ASSERT_NE(StartPaint(SpriteTarget(slot)), 0);
        FillBox(0, 0, width, height, colour);
        StopPaint();
    }
};
