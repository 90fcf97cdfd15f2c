// picture_list.h - the one list of the carried pictures, in storage order: slot, name, size, bits.
//
// The picture names (pictures.h), the carried table (carried_pictures.cpp), the art maker's
// painters and the assembler file that carries the pictures all follow from it.
//
// Included more than once, so it has no include guard: define
// VELK_PICTURE(slot, Name, width, height, bits), include this file, and every line below
// expands once, in storage order; the file undefines VELK_PICTURE at its end.
//   slot    the picture's number in the catalogue; the art maker writes picture-NN.bmp
//   Name    Picture<Name> = slot (pictures.h), VelkPicture<Name> its bytes in the
//           program, Paint<Name> the art maker's painter
//   width, height, bits   the BMP file image: size in pixels, 8, 24 or 32 bits a pixel

VELK_PICTURE(1, Logo, 640, 480, 24)          // opening logo
VELK_PICTURE(2, Band, 640, 205, 24)          // band under the dissolve, no black pixel
VELK_PICTURE(4, Cover, 640, 480, 24)         // one flat colour (168, 177, 187)
VELK_PICTURE(3, Curtain, 640, 480, 24)       // revealed row by row
VELK_PICTURE(11, TilesA, 1056, 32, 8)        // 33 tiles, background pure black
VELK_PICTURE(12, TilesB, 1056, 32, 8)        // background (4, 2, 4)
VELK_PICTURE(13, TilesC, 1056, 32, 8)        // background (4, 2, 4)
VELK_PICTURE(14, TilesD, 1056, 32, 8)        // background (4, 2, 4)
VELK_PICTURE(16, SpinOverlay, 640, 480, 24)  // about half black: where the cube shows
VELK_PICTURE(17, Frame, 640, 480, 24)        // about two thirds black, solid top 70 rows
VELK_PICTURE(18, CubeFace, 85, 85, 24)       // painted on the cube's top face
VELK_PICTURE(19, WaveSurface, 256, 256, 24)  // the wave surface's texture
VELK_PICTURE(35, DotSource, 51, 59, 8)       // one dot per pixel, stored upside down
VELK_PICTURE(36, DotLogo, 158, 101, 8)       // logo strip under the dot morph
VELK_PICTURE(42, FontStrip, 1777, 48, 24)    // 37 letter cells of 48 x 48
VELK_PICTURE(44, CreditsBackground, 640, 480, 24)
VELK_PICTURE(45, CreditsPortrait, 148, 360, 24)
VELK_PICTURE(47, TitleDot, 16, 16, 32)  // disc, every fourth byte 0
VELK_PICTURE(48, GreetDot, 8, 8, 24)    // small white dot with a grey rim
VELK_PICTURE(49, GreetPicture, 160, 120, 24)
VELK_PICTURE(50, Closing, 640, 480, 24)

#undef VELK_PICTURE
