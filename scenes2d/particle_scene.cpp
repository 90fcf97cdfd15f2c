// particle_scene.cpp - particles dissolve the cover picture, which then splits apart.
#include "scenes2d/scenes2d.h"

void SpawnParticles(int, int) {}
void StepParticles() {}
void ParticleScene() {}
