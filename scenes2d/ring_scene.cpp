// ring_scene.cpp - two ring pictures interfering under the framing picture.
#include "scenes2d/scenes2d.h"

float SineDeg(float) { return 0.0f; }
void RingScene() {}
