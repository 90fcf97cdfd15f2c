// platform.h - the 2D display service, keyboard, text, record lists, random numbers and time.
//
// Every scene talks to the screen through these procedures only. Resources are named by
// small integer slots chosen by the scenes; sprites, images, quads, fonts and record lists
// each have their own numbering (0..SlotCount-1). Loading or making into a filled slot
// releases what it held first; drawing from an empty slot does nothing.
//
// Colours passed in and out are red + green * 256 + blue * 65536 (red in the low byte,
// top byte 0). Pixels in memory are blue, green, red, fourth byte; the conversion happens
// inside the display service and nowhere else.
//
// All pixel writes of the service live in platform/display/draw_*.cpp (see CONVENTIONS.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/record_lists.h"
#include "platform/base/slot_count.h"
#include "platform/base/text.h"

// ---------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------

inline constexpr int KeyEscape = 1;    // key codes are keyboard scan codes
inline constexpr int TextureMode = 4;  // sprite mode: a quad can be made from it
inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

// A CPU surface of 32-bit pixels (memory order blue, green, red, fourth byte).
// pitch is counted in pixels. The engine library's textures and back buffer have this form.
struct PixelSurface {
    uint32_t *pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
};

// ---------------------------------------------------------------------------------------
// Display and frame
// ---------------------------------------------------------------------------------------

// Opens the display through the backend's screen (640 x 480 x 32 in the demo) and titles
// the window; 0 on failure.
int OpenDisplay(int width, int height, int depth, const char *title);
// Closes the display; the mouse cursor is shown again. Part of the shutdown.
void CloseDisplay();
// Fills the current drawing buffer (the back buffer or the redirected sprite).
void ClearBackBuffer(uint32_t colour);
// Ends painting still open on the back buffer, makes the back buffer the drawing buffer
// again, shows it, and handles pending window messages (a close request ends the program
// through EndProgram). Does not clear the back buffer.
void PresentFrame();
// Blits and clears go into that sprite, clipped to its size; -1 restores the back buffer.
// While the slot is empty (from the start or since), they draw nothing.
void RedirectDisplay(int slot);
// 0: quads sample the nearest texel; any other value: bilinear. Start-up sets 1.
void SetQuadFiltering(int on);

// ---------------------------------------------------------------------------------------
// Going to a moment
// ---------------------------------------------------------------------------------------

// The run goes to a slot of the 60 Hz timeline (platform/base/timeline.h) before it shows
// anything: from the start, every frame runs as in a whole run but unseen, without its
// present, its waits, its sleeps or its key readings (the keys read as up), until the next
// frame would land on that slot or after it (a sleep that carries it there is the first
// thing a whole run's way: the slots it holds show the picture before it); from that frame
// on the run goes on as usual.
// What the unseen frames draw on the back buffer is held back and drawn only when it can
// be seen (platform/display/seek.cpp), so the back buffer at the moment is a whole run's.
// Set before the display opens; 0 or less: no seek.
void SeekToSlot(int64_t slot);
// 1 while frames run unseen.
int Seeking();
// The slot the run goes to while it seeks, else -1.
int64_t SeekTargetSlot();
// 1 while the run seeks and the frame under way lands more than keepSlots slots before the
// moment: what it draws only for the frames up to keepSlots before it to read (a scene's
// grabs of its own 3D pictures) need not be drawn.
int FrameUnseen(int keepSlots);
// Draws what was held back of the back buffer's drawing, for a caller that draws there
// past the display service (the engine's render). Nothing while the run does not seek.
void DrawHeldBack();
// Adds an observer called once the moment is reached, with the slot of the first frame to
// be shown (the runner's music goes there; the headless runner traces it and starts its
// video there). Observers (up to four) are called in the order added; one added again is
// kept once.
void AddSeekObserver(void (*observer)(int64_t slot));
// Called at the end of every PresentFrame of a frame not unseen (shown or dropped), outside
// the frame's timing: the music layer keeps its output there. nullptr for none.
void SetPresentObserver(void (*observer)());
// The slot the frame under way lands on when presented (its sleeps so far counted).
int64_t NextFrameSlot();

// Start-up steps of the services (nonzero on success): sprites and display objects,
// textured quads, keyboard.
int StartSpriteService();
int StartQuadService();
int StartKeyboardService();

// ---------------------------------------------------------------------------------------
// Sprites and images
// ---------------------------------------------------------------------------------------

// Makes a sprite (mode 0 plain, TextureMode for a texture sprite) or an image from a
// complete BMP file image in memory (8, 24 or 32 bits, uncompressed, bottom row first).
// A malformed picture leaves the slot empty and yields 0.
int LoadSpriteBmp(int slot, const uint8_t *bytes, size_t size, int mode);
int LoadImageBmp(int slot, const uint8_t *bytes, size_t size);

// A new black sprite; 0 when it cannot be made.
int MakeSprite(int slot, int width, int height, int mode = 0);
// A copy of the whole source sprite into target, ignoring the source's clip.
int DuplicateSprite(int source, int target);
// Copies the sprite's drawn part with its top-left corner at (x, y), cut at the buffer.
void BlitOpaque(int slot, int x, int y);
// The same, skipping pixels that are exactly black.
void BlitKeyed(int slot, int x, int y);
// The drawn part becomes that rectangle, cut to the sprite; all four -1 restore the whole.
void SetSpriteClip(int slot, int x, int y, int width, int height);
// Makes the slot a new sprite holding a copy of that rectangle of the drawing buffer.
int GrabScreenRect(int slot, int x, int y, int width, int height);
// Size of the sprite's drawn part; 0 for an empty slot.
int SpriteWidthOf(int slot);
int SpriteHeightOf(int slot);
void ReleaseSprite(int slot);
void ReleaseImage(int slot);

// ---------------------------------------------------------------------------------------
// Textured quads
// ---------------------------------------------------------------------------------------

// Blend factors, as the numbers the scenes use.
enum QuadBlendFactor {
    BlendZero = 1,
    BlendOne = 2,
    BlendSourceColour = 3,
    BlendInverseSourceColour = 4,
    BlendSourceAlpha = 5,
    BlendInverseSourceAlpha = 6,
    BlendDestinationAlpha = 7,
    BlendInverseDestinationAlpha = 8,
    BlendDestinationColour = 9,
    BlendInverseDestinationColour = 10,
};

// Makes a quad over a texture sprite's surface (not a copy); 0 for other sprites.
int MakeQuad(int quad, int sprite);
void ReleaseQuad(int quad);
// The drawn size; the texture is stretched over it.
void ResizeQuad(int quad, int width, int height);
// Opens a batch: blend (5, 6), colour key on. 0 on failure.
int BeginQuads();
void EndQuads();
void SetQuadBlend(int source, int destination);
// Top-left corner at (x, y); alpha 0..255 is the source alpha; black texels are not drawn.
void DrawQuad(int quad, int x, int y, int alpha = 255);
void DrawQuadsAt(int quad, const int32_t *corners, int count,
                 int alpha = 255);  // count (x, y) pairs: as that many DrawQuad calls

// ---------------------------------------------------------------------------------------
// Painting: one target at a time
// ---------------------------------------------------------------------------------------

enum PaintTargetKind {
    PaintTargetBackBuffer,
    PaintTargetSprite,
    PaintTargetImage,
    PaintTargetSurface
};

struct PaintTarget {
    int kind;
    int slot;               // sprite or image slot
    PixelSurface *surface;  // an engine texture
};

PaintTarget BackBufferTarget();
PaintTarget SpriteTarget(int slot);
PaintTarget ImageTarget(int slot);
PaintTarget SurfaceTarget(PixelSurface *surface);

int StartPaint(PaintTarget target);  // 0 on failure
void StopPaint();
// Sets one pixel. Callers keep (x, y) inside the target; outside, nothing is written.
void PutPixel(int x, int y, uint32_t colour);
// The pixel's colour; 0xFFFFFFFF outside the target.
uint32_t ReadPixel(int x, int y);
// Radius 0 paints nothing, 1 the 2 x 2 square at (x, y); otherwise the disc inscribed in
// the box (x - r, y - r) .. (x + r - 1, y + r - 1).
void FillCircle(int x, int y, int radius, uint32_t colour);
void FillBox(int x, int y, int width, int height, uint32_t colour);
// The whole image at its own size, opaque.
void PaintPicture(int image, int x, int y);
// A system font, size in points at 96 dots per inch; 0 on failure. On Linux the face
// fontconfig picks for the name; on Windows the installed face of that name, else the
// DejaVu Sans file beside the program; in the web page always that file, in its data.
int LoadSystemFont(int slot, const char *face, int points);
void ReleaseFont(int slot);
void SetPaintFont(int font);
void SetPaintMode(int mode);  // 1: text on a transparent background
void SetPaintColour(uint32_t colour);
// Text with the top-left corner of its first character cell at (x, y).
void PaintText(int x, int y, const std::string &text);

// ---------------------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------------------

// Snapshot of all keys; when the keyboard cannot be read no snapshot is taken.
void ReadKeyboard();
// True exactly when the key is up in the latest snapshot and an earlier call saw it down
// since the last true answer.
int KeyReleased(int key);
// The keyboard test of a scene's pass: ReadKeyboard, then KeyReleased(KeyEscape). The
// scenes end the program on a release; the closing scene starts its slide instead.
int EscapeReleased();

// ---------------------------------------------------------------------------------------
// Random numbers
// ---------------------------------------------------------------------------------------

// A uniformly distributed integer from 0 to n inclusive. Seeded at first use from the
// backend's tick count unless SeedRandom was called.
int RandomUpTo(int n);
void SeedRandom(uint32_t seed);

// ---------------------------------------------------------------------------------------
// Time, messages, exit
// ---------------------------------------------------------------------------------------

// Sleeps through the backend's clock, on the display's timeline while it paces.
void SleepMs(int ms);
// A message box with an empty caption (and the same text on stderr).
void ShowMessageBox(const char *text, int flags);

// Shutdown and exit with code 0; does not return. Runs the handler that the runner set
// (the ordered shutdown); without one, releases every slot and exits.
[[noreturn]] void EndProgram();
void SetEndProgramHandler(void (*handler)());

// Shutdown steps, in the order the runner calls them.
void ReleaseAllQuads();
void ReleaseAllSprites();  // and closes the display
void ReleaseKeyboard();
void ReleaseAllImages();
void ReleaseAllFonts();
// and ReleaseAllRecordLists (platform/base/record_lists.h).
