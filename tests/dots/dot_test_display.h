// dot_test_display.h - the null display the dot tests run on, and a hook on presented frames.
#pragma once

// Null backend with a fresh frame count, keys up, display open at 640 x 480. The hook,
// when given, runs after every presented frame with the number of frames presented so
// far (1 for the first): it sees the state that the scene's previous pass left.
void OpenTestDisplay(void (*onPresented)(int framesPresented) = nullptr);
