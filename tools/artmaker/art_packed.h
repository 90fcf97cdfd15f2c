// art_packed.h - the carried pictures packed for the web page: the BMP file's headers as they
// are and its rows as a PNG image, which assets/packed_pictures.cpp unpacks into the very
// same bytes. PNG's row filters make the page's download a third smaller than the BMP
// images compressed.
//
// The packed form: "VPK1", the header length (4 bytes, little-endian), the header (every
// byte before the rows), then the PNG: 8-bit pictures as grey, 24-bit ones as three
// channels (the bytes in the BMP's own order), any other as grey rows of the row bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The packed form of a whole BMP file image; false (with the reason) if it is no BMP of one
// uncompressed block of rows, or if a row's padding is not zero.
bool PackBmp(const std::vector<uint8_t> &bmp, std::vector<uint8_t> *packed, std::string *reason);

// Reads the BMP file at bmpPath and writes its packed form to packedPath; false, with a
// line on stderr, when it cannot.
bool WritePackedPicture(const std::string &bmpPath, const std::string &packedPath);
