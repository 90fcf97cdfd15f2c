// made_pictures.h - the web page's pictures: made in the page while the demo runs (platform/hosts/web_content.h), read here as BMP file images.
#pragma once

#include "assets/pictures.h"

// The BMP file image of the picture on slot, once the page has made it (waited for until
// then), read on the first call for the slot and kept until the program ends; {nullptr, 0}
// when it cannot be read.
CarriedBlock MadePictureBytes(int slot);
