// render.cpp - RenderWorld's work for one camera: transform, light, clip, project and rasterise.
#include "engine/qelto.h"

void FreeRenderScratch() {}

void RenderCamera(const EngineCamera &camera, QeltoSurface *target) {
    (void)camera;
    (void)target;
}
