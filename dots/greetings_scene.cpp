// greetings_scene.cpp - the greetings text as dots around a ring, with a bouncing picture.
#include "dots/dots.h"

void GreetingsScene() {}
