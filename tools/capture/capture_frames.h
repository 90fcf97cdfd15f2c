// capture_frames.h - the pictures the headless runner saves as files: chosen frames as PNG
// (--out, --frames), the carried pictures as BMP (--pictures).
#pragma once

#include <string>

#include "platform/display/platform.h"

// The frame presented as frame `number` (0 the first), as --out/frame-NNNNNN.png when
// --frames wants it; a file that cannot be written is reported on stderr and the run goes on.
void SaveWantedFrame(const PixelSurface *frame, long number);

// --pictures: every carried picture as folder/picture-NN.bmp, NN its slot. 0, or 1 after
// reporting a file that cannot be written.
int WritePictures(const std::string &folder);
