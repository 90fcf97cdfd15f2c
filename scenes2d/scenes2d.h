// scenes2d.h - the picture and sprite scenes.
#pragma once

// Still pictures: the opening logo, the curtain reveal, the closing picture and its slide.
void LogoScene();
void CurtainScene();
void ClosingScene();

// Particle dissolve of the cover picture over the band picture.
void ParticleScene();
void SpawnParticles(int px, int py);
void StepParticles();

// 15 rows of sliding 32 x 32 tiles.
void TileScrollerScene();

// Two interfering ring pictures under the framing picture; leaves sprite 17 loaded.
void RingScene();
float SineDeg(float degrees);

// Three waving colour bars under the framing picture; releases sprite 17.
void SineBarScene();
