// engine_test_util.h - what the engine tests share: the exports, an offscreen screen and PNG dumps.
#pragma once

#include <cstdint>
#include <string>

#include "engine/qelto_exports.h"

#define ENGINE_TEST_DECLARE(group, ret, name, params) extern "C" ret name params;
QELTO_EXPORTS(ENGINE_TEST_DECLARE)
#undef ENGINE_TEST_DECLARE

// Starts the engine as the program does and opens an offscreen 640 x 480 screen.
void OpenTestScreen();
// Ends the engine (every object freed).
void CloseTestScreen();
// Fills the back buffer with one memory-form pixel value.
void FillBackBuffer(uint32_t pixel);
// The back buffer pixel (memory form, 0x00RRGGBB) at (x, y).
uint32_t BackPixel(int x, int y);
// Counts back buffer pixels that differ from the given value.
int CountNot(uint32_t pixel);
// Writes the back buffer as a PNG when ENGINE_TEST_PNG_DIR names a folder; the name
// gets ".png" added.
void DumpBackBuffer(const std::string &name);
