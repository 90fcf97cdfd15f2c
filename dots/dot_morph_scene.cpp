// dot_morph_scene.cpp - a picture of dots turning in 3D and flowing into a sphere.
#include "dots/dots.h"

void ComputeDotTargets(int) {}
void MorphDots() {}
void PlotDots() {}
void DotMorphScene() {}
