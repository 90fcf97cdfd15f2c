// slots.h - every slot the scenes use: sprites, quads, images, fonts and engine objects,
// each with the scene that owns it and how long it lives.
//
// Slots are program-wide: a slot one scene leaves filled is still filled in the next.
// Each kind has its own numbering (sprite 43 and quad 43 are different things), and so
// does each kind of engine object. A scene takes its slots when it starts and releases
// them when it ends, unless its line below says otherwise; the shutdown releases every
// slot that is left, and unloading the engine frees every engine object.
//
// The record list of the particles is ParticleListSlot in state/program_state.h, beside
// the list itself.
#pragma once

#include <initializer_list>

#include "platform/display/platform.h"

// ---------------------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------------------

inline constexpr int LogoSprite = 1;      // logo scene
inline constexpr int BandSprite = 2;      // particle scene; never released
inline constexpr int CurtainSprite = 3;   // curtain scene
inline constexpr int CoverSprite = 4;     // particle scene: the darkened cover
inline constexpr int GlowSprite = 5;      // particle scene (GlowQuad keeps its pixels)
inline constexpr int SpeckSprite = 6;     // particle scene (SpeckQuad keeps its pixels)
inline constexpr int CoverTopSprite = 9;  // particle scene: the cover's two halves
inline constexpr int CoverBottomSprite = 10;
inline constexpr int FirstTileStripSprite = 11;  // tile scroller: strips 11..14
inline constexpr int TileStripCount = 4;
inline constexpr int SpinOverlaySprite = 16;  // spinning object: set-up to free
inline constexpr int FrameSprite = 17;        // ring scene to the end of the sine bars
inline constexpr int DotLogoSprite = 36;      // dot-morph scene
inline constexpr int BarASprite = 37;         // sine-bar scene: bars A, B, C in a row
inline constexpr int BarBSprite = 38;
inline constexpr int BarCSprite = 39;
inline constexpr int OpaqueRingsSprite = 40;        // ring scene: the rings, drawn opaque
inline constexpr int KeyedRingsSprite = 41;         // ring scene: their copy, drawn keyed
inline constexpr int FontStripSprite = 42;          // credits: 37 letter cells
inline constexpr int NameBufferSprite = 43;         // credits; never released
inline constexpr int CreditsBackgroundSprite = 44;  // credits
inline constexpr int CreditsPortraitSprite = 45;    // credits
inline constexpr int TitleDotSprite = 47;           // credits; never released
inline constexpr int GreetDotSprite = 48;           // greetings; never released
inline constexpr int GreetPictureSprite = 49;       // greetings
inline constexpr int ClosingSprite = 50;            // closing scene
inline constexpr int FirstSliceSprite = 51;         // spinning object: set-up to free; the
inline constexpr int SliceSpriteCount = 48;         //   squares pass 4 remembers, 51..98

// ---------------------------------------------------------------------------------------
// Textured quads
// ---------------------------------------------------------------------------------------

inline constexpr int GlowQuad = 7;       // particle scene; never released
inline constexpr int SpeckQuad = 8;      // particle scene; never released
inline constexpr int NameQuad = 43;      // credits, made anew every frame
inline constexpr int TitleDotQuad = 47;  // credits
inline constexpr int GreetDotQuad = 48;  // greetings

// ---------------------------------------------------------------------------------------
// Images (pictures to paint from)
// ---------------------------------------------------------------------------------------

inline constexpr int CubeFaceImage = 18;   // spinning object: set-up to free
inline constexpr int SurfaceImage = 19;    // wave surface
inline constexpr int DotSourceImage = 35;  // dot-morph scene

// ---------------------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------------------

inline constexpr int GlyphFont = 46;  // glyph raster (both times); never released

// ---------------------------------------------------------------------------------------
// Engine objects: meshes, textures, materials, entities, cameras and lights
// ---------------------------------------------------------------------------------------

// The spinning object's: made in its set-up and freed by FreeSpinningObject, but for the
// lights of passes 1 and 2 and the texture.
inline constexpr int CubeMesh = 15;
inline constexpr int CubeMaterial = 20;
inline constexpr int CubeEntity = 21;
inline constexpr int CubeCamera = 22;
inline constexpr int RedLight = 23;     // pass 2 only
inline constexpr int BlueLight = 24;    // pass 2 only
inline constexpr int GreenLight = 25;   // pass 2 only
inline constexpr int SideLight = 26;    // made in pass 1; lives as long as the engine
inline constexpr int BottomLight = 27;  // made in pass 1; lives as long as the engine
inline constexpr int CubeTexture = 28;  // lives as long as the engine

// The wave surface's: made and freed by the scene, but for the texture.
inline constexpr int SurfaceMesh = 29;
inline constexpr int SurfaceTexture = 30;  // lives as long as the engine
inline constexpr int SurfaceLight = 31;
inline constexpr int SurfaceMaterial = 32;
inline constexpr int SurfaceEntity = 33;
inline constexpr int SurfaceCamera = 34;

// ---------------------------------------------------------------------------------------
// No slot is taken twice within its kind
// ---------------------------------------------------------------------------------------

struct SlotRun {
    int first;
    int count;
};

// True when the runs lie inside 0..SlotCount-1 and no two share a slot.
constexpr bool SlotsApart(std::initializer_list<SlotRun> runs) {
    bool taken[SlotCount] = {};
    for (const SlotRun &run : runs) {
        for (int slot = run.first; slot < run.first + run.count; ++slot) {
            if (slot < 0 || slot >= SlotCount || taken[slot]) return false;
            taken[slot] = true;
        }
    }
    return true;
}

static_assert(SlotsApart({{LogoSprite, 1},
                          {BandSprite, 1},
                          {CurtainSprite, 1},
                          {CoverSprite, 1},
                          {GlowSprite, 1},
                          {SpeckSprite, 1},
                          {CoverTopSprite, 1},
                          {CoverBottomSprite, 1},
                          {FirstTileStripSprite, TileStripCount},
                          {SpinOverlaySprite, 1},
                          {FrameSprite, 1},
                          {DotLogoSprite, 1},
                          {BarASprite, 1},
                          {BarBSprite, 1},
                          {BarCSprite, 1},
                          {OpaqueRingsSprite, 1},
                          {KeyedRingsSprite, 1},
                          {FontStripSprite, 1},
                          {NameBufferSprite, 1},
                          {CreditsBackgroundSprite, 1},
                          {CreditsPortraitSprite, 1},
                          {TitleDotSprite, 1},
                          {GreetDotSprite, 1},
                          {GreetPictureSprite, 1},
                          {ClosingSprite, 1},
                          {FirstSliceSprite, SliceSpriteCount}}),
              "two sprites share a slot");
static_assert(BarBSprite == BarASprite + 1 && BarCSprite == BarASprite + 2,
              "the colour bars are grabbed into three slots in a row");
static_assert(
    SlotsApart(
        {{GlowQuad, 1}, {SpeckQuad, 1}, {NameQuad, 1}, {TitleDotQuad, 1}, {GreetDotQuad, 1}}),
    "two quads share a slot");
static_assert(SlotsApart({{CubeFaceImage, 1}, {SurfaceImage, 1}, {DotSourceImage, 1}}),
              "two images share a slot");
static_assert(SlotsApart({{CubeMesh, 1}, {SurfaceMesh, 1}}) &&
                  SlotsApart({{CubeTexture, 1}, {SurfaceTexture, 1}}) &&
                  SlotsApart({{CubeMaterial, 1}, {SurfaceMaterial, 1}}) &&
                  SlotsApart({{CubeEntity, 1}, {SurfaceEntity, 1}}) &&
                  SlotsApart({{CubeCamera, 1}, {SurfaceCamera, 1}}) &&
                  SlotsApart({{RedLight, 1},
                              {BlueLight, 1},
                              {GreenLight, 1},
                              {SideLight, 1},
                              {BottomLight, 1},
                              {SurfaceLight, 1}}),
              "two engine objects of one kind share a number");
