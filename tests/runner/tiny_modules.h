// tiny_modules.h - writes the smallest valid tracker modules the tests play: a 4-channel
// ProTracker MOD and an 8-channel FastTracker 2 XM, each one pattern of square-wave notes.
#pragma once

#include <string>

// Both yield false when the file cannot be written.
bool WriteTinyMod(const std::string &path);
bool WriteTinyXm(const std::string &path);
// A file that no module player reads.
bool WriteNotAModule(const std::string &path);
