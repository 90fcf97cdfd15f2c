// dots.h - the dot effects: the dot morph, the glyph raster and scroll path, the greetings
// scroller and the credits.
#pragma once

// A picture of dots turning in 3D and flowing into a sphere.
void DotMorphScene();
void ComputeDotTargets(int shape);
void MorphDots();
void PlotDots();   // the caller has StartPaint open on the back buffer

// Characters 32..90 of the system font into GlyphCells; the scroll path into PathPoints.
void RasteriseGlyphs();
void BuildScrollPath(int form);   // 1: the greetings ring, 0: the credits band

void GreetingsScene();
void CreditsScene();
