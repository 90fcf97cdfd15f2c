// carried_data.cpp - the cube mesh block and the colour bar table.
#include "assets/pictures.h"

const uint8_t CubeMeshBlock[CubeMeshBlockSize] = {};
const uint32_t ColourBarTable[480] = {};
