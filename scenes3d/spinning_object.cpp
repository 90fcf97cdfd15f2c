// spinning_object.cpp - the tumbling cube, grabbed and shown under the overlay.
#include "scenes3d/scenes3d.h"

int SetUpSpinningObject() { return 0; }
int RunSpinningObject(int) { return 0; }
int FreeSpinningObject() { return 0; }
