// display.cpp - the backend in use, opening and closing the display, the drawing buffer
// and presenting frames.
#include "platform/platform_internal.h"

static const PlatformBackend *ChosenBackend = nullptr;
static int DisplayOpen = 0;
static int RedirectSlot = -1;

void SetPlatformBackend(const PlatformBackend *backend) { ChosenBackend = backend; }

const PlatformBackend *CurrentPlatformBackend() { return Backend(); }

const PlatformBackend *Backend() { return ChosenBackend ? ChosenBackend : NullBackend(); }

PixelSurface *OpenBackBuffer()
{
    if (!DisplayOpen) return nullptr;
    const PlatformBackend *backend = Backend();
    if (!backend->BackBuffer) return nullptr;
    PixelSurface *surface = backend->BackBuffer();
    if (!surface || !surface->pixels || surface->width <= 0 || surface->height <= 0 ||
        surface->pitch < surface->width)
        return nullptr;
    return surface;
}

bool DrawingBuffer(PixelSurface *out)
{
    if (RedirectSlot >= 0) {
        // A redirect to a slot that has since been emptied draws nowhere.
        SpriteSlot *sprite = SpriteAt(RedirectSlot);
        if (!sprite) return false;
        MarkPixelsChanged(*sprite->buffer);   // the caller may draw into it
        *out = SurfaceOf(*sprite->buffer);
        return true;
    }
    PixelSurface *back = OpenBackBuffer();
    if (!back) return false;
    *out = *back;
    return true;
}

int OpenDisplay(int width, int height, int depth, const char *title)
{
    const PlatformBackend *backend = Backend();
    if (DisplayOpen) return 1;
    if (width <= 0 || height <= 0 || !backend->OpenScreen) return 0;
    if (!backend->OpenScreen(width, height, depth, title ? title : "")) return 0;
    DisplayOpen = 1;
    RedirectSlot = -1;
    if (!OpenBackBuffer()) {
        // A screen without a usable back buffer is no display.
        if (backend->CloseScreen) backend->CloseScreen();
        DisplayOpen = 0;
        return 0;
    }
    return 1;
}

void CloseDisplay()
{
    if (PaintOpenOnBackBuffer()) StopPaint();
    RedirectSlot = -1;
    if (DisplayOpen) {
        const PlatformBackend *backend = Backend();
        if (backend->CloseScreen) backend->CloseScreen();
        DisplayOpen = 0;
    }
    SdlHostShowCursor();
}

void RedirectDisplay(int slot)
{
    // Only a filled sprite slot can take the drawing; anything else restores the back buffer.
    RedirectSlot = SpriteAt(slot) ? slot : -1;
}

void PresentFrame()
{
    if (PaintOpenOnBackBuffer()) StopPaint();
    RedirectSlot = -1;
    const PlatformBackend *backend = Backend();
    if (DisplayOpen) {
        if (backend->Flip) backend->Flip();
        if (backend->Presented) backend->Presented(OpenBackBuffer());
    }
    if (backend->PumpMessages && backend->PumpMessages()) EndProgram();
}

// The sprite and quad tables are static arrays and need no setting up: starting the
// services cannot fail.
int StartSpriteService() { return 1; }
int StartQuadService() { return 1; }
