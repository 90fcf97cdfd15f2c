// wave_surface.cpp - the textured surface rippling and turning over.
#include "scenes3d/scenes3d.h"

int RunWaveSurface() { return 0; }
