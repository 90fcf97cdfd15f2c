// sine_bar_scene.cpp - three colour bars waving under the framing picture.
#include "scenes2d/scenes2d.h"

void SineBarScene() {}
