// art_files.h - the art maker's file bytes: little-endian fields and whole files written at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian 16- and 32-bit fields at a byte offset of a file being made.
void Put16(std::vector<uint8_t> &out, size_t at, uint32_t v);
void Put32(std::vector<uint8_t> &out, size_t at, uint32_t v);
// Writes the whole file; false, with a line on stderr, when it cannot be written.
bool SaveBytes(const std::string &path, const std::vector<uint8_t> &bytes);
