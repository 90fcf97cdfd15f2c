// tile_scroller_scene.cpp - rows of tiles sliding sideways.
#include "scenes2d/scenes2d.h"

void TileScrollerScene() {}
