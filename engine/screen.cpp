// screen.cpp - the engine's screen: start and end, the window or an offscreen buffer, the page flip.
//
// Window mode: a borderless desktop-fullscreen SDL window with the mouse cursor hidden (or,
// after PlaceScreen3D, a resizable window with the cursor shown); ToggleScreen3D switches
// between the two (the program's Alt+Enter), ShowCursor3D shows the cursor again. The
// screen alone makes and changes the window. FlipBuffers2 shows the
// back buffer scaled to fill the window with its aspect kept and black bars beside it, in
// one of two ways. With a GPU: an SDL renderer and a streaming texture (upload, linear
// scaling, present with vsync where the display has it). Without one (SDL's software
// renderer, or OpenGL on a software rasteriser such as Mesa's llvmpipe under Xvfb): the
// back buffer is scaled on the CPU straight into the window's own framebuffer and only
// the picture's rectangle is sent to the window system, which costs a fraction of drawing
// through the renderer. When frames are shown is the caller's: the program paces them on
// its 60 Hz timeline. Offscreen mode (UseOffscreen3D(1), the headless
// runner): no SDL at all, the back buffer lives in memory and FlipBuffers2 only counts.
//
// The window carries the program's icon: on Linux 64 x 64 pixels painted by the art maker
// during the build and carried in this library; on Windows the executable's own icon.
//
// FlipBuffers2 neither clears the back buffer nor polls events: the program's SDL host
// polls after each flip, and the engine's window events reach it through the one SDL
// library of the process.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "engine/qelto.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// The window icon's pixels: blue, green, red, alpha, row by row (engine/CMakeLists.txt).
extern "C" const uint8_t VelkWindowIcon[];
extern "C" const uint8_t VelkWindowIconEnd[];
#endif

namespace {

bool Started = false;    // InitEngine3DFirst was called
bool Offscreen = false;  // UseOffscreen3D(1)
bool ScreenOpen = false;
bool VideoStarted = false;  // we started SDL's video subsystem
int ChosenDisplay = 0;      // PlaceScreen3D: the monitor the window opens on
bool Windowed = false;      // PlaceScreen3D: a resizable window instead of the whole display

// The window size of windowed mode (PlaceScreen3D, ToggleScreen3D).
constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 960;

SDL_Window *Window = nullptr;
SDL_Renderer *Renderer = nullptr;  // the GPU path: a renderer and a streaming texture
SDL_Texture *ScreenTexture = nullptr;
SDL_Surface *BackView = nullptr;        // the software path: the back buffer seen as an SDL surface
SDL_Surface *ClearedSurface = nullptr;  // the window surface whose bars were last cleared
int ClearedWidth = 0, ClearedHeight = 0;

uint32_t *BackPixels = nullptr;
QeltoSurface BackSurface = {nullptr, 0, 0, 0};

// The token GetDirectDraw7 hands out for the engine's display objects (non-null once the
// engine has started). The program never calls it (its display service draws on the back
// buffer in software), but binds it with the other exports all the same, so that a library
// lacking it is refused as one lacking any other export is: it stays for that.
int DisplayToken = 0;

void DestroyRenderer() {
    if (ScreenTexture != nullptr) SDL_DestroyTexture(ScreenTexture);
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
    ScreenTexture = nullptr;
    Renderer = nullptr;
}

void DestroyWindow() {
    DestroyRenderer();
    if (BackView != nullptr) SDL_FreeSurface(BackView);
    BackView = nullptr;
    ClearedSurface = nullptr;
    if (Window != nullptr) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(Window);
    }
    Window = nullptr;
    if (VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    VideoStarted = false;
}

// The GPU path: a renderer (with vsync where the display has it) and a streaming texture
// of the back buffer's size. False when either cannot be made.
bool MakeRenderer(int width, int height) {
    Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (Renderer == nullptr) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (Renderer == nullptr) Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (Renderer == nullptr) {
        SDL_Log("qelto: renderer: %s", SDL_GetError());
        return false;
    }
    // RGB888 is 32-bit XRGB: memory order blue, green, red, unused, the back buffer's form.
    ScreenTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
    if (ScreenTexture == nullptr) {
        SDL_Log("qelto: screen texture: %s", SDL_GetError());
        DestroyRenderer();
        return false;
    }
    SDL_SetTextureScaleMode(ScreenTexture, SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderPresent(Renderer);
    return true;
}

// True when the renderer draws on the CPU: SDL's software renderer, or OpenGL on a
// software rasteriser (Mesa's llvmpipe or softpipe, as under Xvfb or on a machine
// without a GPU driver).
bool SoftwareRasteriser(SDL_Renderer *renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (SDL_strcmp(info.name, "software") == 0) return true;
    if (SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's context is current: ask it which rasteriser it runs on.
    using GetString = const unsigned char *(*)(unsigned int);
    constexpr unsigned int GlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char *name = getString != nullptr ? getString(GlRenderer) : nullptr;
    if (name == nullptr) return false;
    const char *text = reinterpret_cast<const char *>(name);
    return SDL_strstr(text, "llvmpipe") != nullptr || SDL_strstr(text, "softpipe") != nullptr ||
           SDL_strstr(text, "Software Rasterizer") != nullptr;
}

// The software path: the window's own framebuffer (shared memory with the X server where
// it has it), not one drawn through a renderer. False when the window has none.
bool UseWindowSurface(int width, int height) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    BackView = SDL_CreateRGBSurfaceWithFormatFrom(BackPixels, width, height, 32, width * 4,
                                                  SDL_PIXELFORMAT_RGB888);
    SDL_Surface *surface = BackView != nullptr ? SDL_GetWindowSurface(Window) : nullptr;
    if (surface == nullptr) {
        SDL_Log("qelto: window surface: %s", SDL_GetError());
        if (BackView != nullptr) SDL_FreeSurface(BackView);
        BackView = nullptr;
        return false;
    }
    // The window's first whole put (it maps the window on X11) costs tens of milliseconds:
    // it is made here, black, so the first frame's present costs no more than any other.
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(Window);
    ClearedSurface = surface;
    ClearedWidth = surface->w;
    ClearedHeight = surface->h;
    return true;
}

// Gives the window the program's icon. On Windows it has it already: SDL makes its window
// class with the first icon of the program file, which the executables carry at 16, 32, 48
// and 256 px for the system to pick from by size. In the web page the window is a canvas,
// which has no icon.
void SetWindowIcon() {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    constexpr int Side = 64;
    if (VelkWindowIconEnd - VelkWindowIcon != Side * Side * 4) return;  // not the carried size
    // ARGB8888 is a 32-bit value 0xAARRGGBB: in memory blue, green, red, alpha.
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t *>(VelkWindowIcon), Side, Side, 32, Side * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(Window, icon);
    SDL_FreeSurface(icon);
#endif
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
        Window =
            SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(display), WindowWidth, WindowHeight,
                             SDL_WINDOW_RESIZABLE);
    } else {
        // The window is opened at the display's own place and size: a bare X server without
        // a window manager never applies fullscreen-desktop by itself, and the picture would
        // then sit small in the middle of the screen.
        SDL_Rect place{int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                       int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), width, height};
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
            place = bounds;
        Window = SDL_CreateWindow(title != nullptr ? title : "", place.x, place.y, place.w, place.h,
                                  SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    }
    if (Window == nullptr) {
        SDL_Log("qelto: window: %s", SDL_GetError());
        DestroyWindow();
        return false;
    }
    SetWindowIcon();
    if (!MakeRenderer(width, height) && !UseWindowSurface(width, height)) {
        DestroyWindow();
        return false;
    }
    if (Renderer != nullptr && SoftwareRasteriser(Renderer)) {
        // No GPU: drawing the scaled picture through the renderer costs far more than
        // scaling it on the CPU into the window's own framebuffer.
        DestroyRenderer();
        if (!UseWindowSurface(width, height) && !MakeRenderer(width, height)) {
            DestroyWindow();
            return false;
        }
    }
    SDL_ShowCursor(Windowed ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

// Alt+Enter: a full-screen window becomes a resizable one of the window size with the
// cursor shown, and back. The present follows the window's size every frame.
void ToggleWindow() {
    if (Window == nullptr) return;
    const int display =
        SDL_GetWindowDisplayIndex(Window) >= 0 ? SDL_GetWindowDisplayIndex(Window) : 0;
    if (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(Window, 0);
        SDL_SetWindowBordered(Window, SDL_TRUE);
        SDL_SetWindowResizable(Window, SDL_TRUE);
        SDL_SetWindowSize(Window, WindowWidth, WindowHeight);
        SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        // Placed over the whole display first: without a window manager, full screen is
        // not applied by itself.
        SDL_Rect bounds;
        SDL_SetWindowBordered(Window, SDL_FALSE);
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(Window, bounds.x, bounds.y);
            SDL_SetWindowSize(Window, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(SDL_DISABLE);
    }
}

// Where the picture goes in an output of that size: as large as fits with its aspect
// kept, centred, black bars beside it.
SDL_Rect PicturePlace(int outputWidth, int outputHeight) {
    SDL_Rect place{0, 0, outputWidth, outputHeight};
    if (int64_t{outputWidth} * BackSurface.height > int64_t{outputHeight} * BackSurface.width) {
        place.w = static_cast<int>(int64_t{outputHeight} * BackSurface.width / BackSurface.height);
        place.x = (outputWidth - place.w) / 2;
    } else {
        place.h = static_cast<int>(int64_t{outputWidth} * BackSurface.height / BackSurface.width);
        place.y = (outputHeight - place.h) / 2;
    }
    return place;
}

// The GPU path's present: upload, draw scaled with linear filtering, present.
void PresentThroughRenderer() {
    SDL_UpdateTexture(ScreenTexture, nullptr, BackPixels,
                      BackSurface.pitch * static_cast<int>(sizeof(uint32_t)));
    // The bars beside the picture are cleared to black here (a logical render size leaves
    // them untouched on some renderers).
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(Renderer, &outputWidth, &outputHeight);
    const SDL_Rect place = PicturePlace(outputWidth, outputHeight);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, ScreenTexture, nullptr, &place);
    SDL_RenderPresent(Renderer);
}

// The software path's present: the back buffer scaled (linear filtering, SDL's own
// stretcher) straight into the window's framebuffer, and only the picture's rectangle
// sent to the window system. The bars are cleared once for each new window surface (when
// the window opens, and after every change of the window's size).
bool PresentThroughWindowSurface() {
    SDL_Surface *surface = SDL_GetWindowSurface(Window);
    if (surface == nullptr) return false;
    const SDL_Rect place = PicturePlace(surface->w, surface->h);
    const bool newSurface =
        surface != ClearedSurface || surface->w != ClearedWidth || surface->h != ClearedHeight;
    if (newSurface) {
        SDL_FillRect(surface, nullptr, 0);
        ClearedSurface = surface;
        ClearedWidth = surface->w;
        ClearedHeight = surface->h;
    }
    if (place.w > 0 && place.h > 0) {
        // The stretcher needs both surfaces in one form; any other window form is converted.
        if (surface->format->format == BackView->format->format)
            SDL_SoftStretchLinear(BackView, nullptr, surface, const_cast<SDL_Rect *>(&place));
        else
            SDL_BlitScaled(BackView, nullptr, surface, const_cast<SDL_Rect *>(&place));
    }
    return (newSurface ? SDL_UpdateWindowSurface(Window)
                       : SDL_UpdateWindowSurfaceRects(Window, &place, 1)) == 0;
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
    if (ScreenOpen) return 0;  // only before the screen opens
    Offscreen = on != 0;
    return 1;
}

QELTO_API int PlaceScreen3D(int display, int windowed) {
    if (ScreenOpen || display < 0) return 0;  // only before the screen opens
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
    if (Renderer != nullptr) {
        PresentThroughRenderer();
        return 1;
    }
    return PresentThroughWindowSurface() ? 1 : 0;
}

QELTO_API int ToggleScreen3D(void) {
    if (!ScreenOpen || Offscreen || Window == nullptr) return 0;
    ToggleWindow();
    return 1;
}

QELTO_API int ShowCursor3D(void) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    SDL_ShowCursor(SDL_ENABLE);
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
