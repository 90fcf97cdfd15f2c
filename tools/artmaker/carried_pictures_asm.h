// carried_pictures_asm.h - the assembler file that links the painted pictures into the program.
#pragma once

#include <string>

// The file's name in the maker's folder; assets/CMakeLists.txt builds it into velk_assets.
inline constexpr const char *CarriedPicturesAsmName = "carried_pictures_data.S";

// The name of a picture's file in the maker's folder: picture-NN.bmp, NN its slot.
std::string PictureFileName(int slot);

// Writes DIR/carried_pictures_data.S: for every picture of assets/picture_list.h, in
// storage order, its file DIR/picture-NN.bmp by .incbin
// between the labels VelkPicture<Name> and VelkPicture<Name>End that carried_pictures.cpp
// reads. One file for ELF, Windows and WebAssembly. False (with a message) if it cannot be
// written.
bool WriteCarriedPicturesAsm(const std::string &dir);
