// screen.cpp - the engine's screen: start and end, the window or an offscreen buffer, the page flip.
//
// Window mode: a borderless desktop-fullscreen SDL window with the mouse cursor hidden (or,
// after PlaceScreen3D, a resizable window with the cursor shown), an SDL renderer and one
// streaming texture of the back buffer's size. FlipBuffers2 uploads the back buffer and
// presents it scaled to fill the window with its aspect kept and black bars beside it,
// with vsync where the display has it. When frames are shown is the caller's: the
// program paces them on its 60 Hz timeline. Offscreen mode (UseOffscreen3D(1), the headless
// runner): no SDL at all, the back buffer lives in memory and FlipBuffers2 only counts.
//
// FlipBuffers2 neither clears the back buffer nor polls events: the program's SDL host
// polls after each flip, and the engine's window events reach it through the one SDL
// library of the process.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "engine/qelto.h"

namespace {

bool Started = false;        // InitEngine3DFirst was called
bool Offscreen = false;      // UseOffscreen3D(1)
bool ScreenOpen = false;
bool VideoStarted = false;   // we started SDL's video subsystem
int ChosenDisplay = 0;       // PlaceScreen3D: the monitor the window opens on
bool Windowed = false;       // PlaceScreen3D: a resizable window instead of the whole display

// The window size of windowed mode.
constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 960;

SDL_Window *Window = nullptr;
SDL_Renderer *Renderer = nullptr;
SDL_Texture *ScreenTexture = nullptr;

uint32_t *BackPixels = nullptr;
QeltoSurface BackSurface = {nullptr, 0, 0, 0};

// The token GetDirectDraw7 hands out: the display service only tests it for null.
int DisplayToken = 0;

void DestroyWindow() {
    if (ScreenTexture != nullptr) SDL_DestroyTexture(ScreenTexture);
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
    if (Window != nullptr) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(Window);
    }
    ScreenTexture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    if (VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    VideoStarted = false;
}

bool CreateWindow(int width, int height, const char *title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Log("qelto: SDL video: %s", SDL_GetError());
        return false;
    }
    VideoStarted = true;
    int display = ChosenDisplay;
    if (display >= SDL_GetNumVideoDisplays()) {
        SDL_Log("qelto: there is no display %d; opening on display 0", display);
        display = 0;
    }
    if (Windowed) {
        // A resizable window on the chosen display; the picture keeps its aspect inside it.
        Window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(display), WindowWidth, WindowHeight,
                                  SDL_WINDOW_RESIZABLE);
    } else {
        // The window is opened at the display's own place and size: a bare X server without
        // a window manager never applies fullscreen-desktop by itself, and the picture would
        // then sit small in the middle of the screen.
        SDL_Rect place{SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                       width, height};
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) place = bounds;
        Window = SDL_CreateWindow(title != nullptr ? title : "", place.x, place.y, place.w, place.h,
                                  SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    }
    if (Window == nullptr) {
        SDL_Log("qelto: window: %s", SDL_GetError());
        DestroyWindow();
        return false;
    }
    Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (Renderer == nullptr) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (Renderer == nullptr) Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (Renderer == nullptr) {
        SDL_Log("qelto: renderer: %s", SDL_GetError());
        DestroyWindow();
        return false;
    }
    // RGB888 is 32-bit XRGB: memory order blue, green, red, unused, the back buffer's form.
    ScreenTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
    if (ScreenTexture == nullptr) {
        SDL_Log("qelto: screen texture: %s", SDL_GetError());
        DestroyWindow();
        return false;
    }
    SDL_SetTextureScaleMode(ScreenTexture, SDL_ScaleModeLinear);
    SDL_ShowCursor(Windowed ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderPresent(Renderer);
    return true;
}

}  // namespace

QeltoSurface *ScreenSurface() { return ScreenOpen ? &BackSurface : nullptr; }

QELTO_API int InitEngine3DFirst(void) {
    Started = true;
    ChooseSpans();
    return 1;
}

QELTO_API int InitEngine3D(void) { return Started ? 1 : 0; }

QELTO_API void *GetDirectDraw7(void) { return Started ? &DisplayToken : nullptr; }

QELTO_API int UseOffscreen3D(int on) {
    if (ScreenOpen) return 0;   // only before the screen opens
    Offscreen = on != 0;
    return 1;
}

QELTO_API int PlaceScreen3D(int display, int windowed) {
    if (ScreenOpen || display < 0) return 0;   // only before the screen opens
    ChosenDisplay = display;
    Windowed = windowed != 0;
    return 1;
}

QELTO_API int OpenScreen3D(int width, int height, int depth, const char *title, int flags,
                           void *window, int refresh) {
    (void)flags;
    (void)window;
    (void)refresh;
    if (!Started) return 0;
    if (width <= 0 || height <= 0 || width > MaxTextureSide || height > MaxTextureSide) return 0;
    if (depth != 32 && depth != 24 && depth != 0) return 0;
    if (ScreenOpen) CloseScreen3D();
    BackPixels = static_cast<uint32_t *>(std::calloc(static_cast<size_t>(width) * height, 4));
    if (BackPixels == nullptr) return 0;
    if (!Offscreen && !CreateWindow(width, height, title)) {
        std::free(BackPixels);
        BackPixels = nullptr;
        return 0;
    }
    BackSurface = {BackPixels, width, height, width};
    ScreenOpen = true;
    return 1;
}

QELTO_API QeltoSurface *GetBackBuffer2(void) { return ScreenSurface(); }

QELTO_API int FlipBuffers2(void) {
    if (!ScreenOpen) return 0;
    if (Offscreen) return 1;
    SDL_UpdateTexture(ScreenTexture, nullptr, BackPixels,
                      BackSurface.pitch * static_cast<int>(sizeof(uint32_t)));
    // The picture is scaled to fill the screen with its aspect kept; the bars beside it are
    // cleared to black here (a logical render size leaves them untouched on some renderers).
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(Renderer, &outputWidth, &outputHeight);
    SDL_Rect place{0, 0, outputWidth, outputHeight};
    if (int64_t{outputWidth} * BackSurface.height > int64_t{outputHeight} * BackSurface.width) {
        place.w = static_cast<int>(int64_t{outputHeight} * BackSurface.width / BackSurface.height);
        place.x = (outputWidth - place.w) / 2;
    } else {
        place.h = static_cast<int>(int64_t{outputWidth} * BackSurface.height / BackSurface.width);
        place.y = (outputHeight - place.h) / 2;
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, ScreenTexture, nullptr, &place);
    SDL_RenderPresent(Renderer);
    return 1;
}

QELTO_API int CloseScreen3D(void) {
    if (!ScreenOpen) return 0;
    DestroyWindow();
    ScreenOpen = false;
    BackSurface = {nullptr, 0, 0, 0};
    std::free(BackPixels);
    BackPixels = nullptr;
    return 1;
}

QELTO_API int EndEngine3D(void) {
    CloseScreen3D();
    FreeAllObjects();
    FreeRenderScratch();
    Started = false;
    Offscreen = false;
    ChosenDisplay = 0;
    Windowed = false;
    return 1;
}
