// credits_scene.cpp - three credits: dot titles and a breathing line of names.
#include "dots/dots.h"

void CreditsScene() {}
