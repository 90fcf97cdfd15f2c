// still_scenes.cpp - the opening logo, the curtain reveal and the closing picture.
#include "scenes2d/scenes2d.h"

void LogoScene() {}
void CurtainScene() {}
void ClosingScene() {}
