// text.h - text as the scenes use it (lengths, 1-based substrings, character codes), and on
// Windows UTF-8 text as the system's wide characters.
#pragma once

#include <string>

int StringLength(const std::string &text);
// 1-based; a start of 1 or less begins at the first character; empty past the end.
std::string Substring(const std::string &text, int start, int length);
// Code of the first character (0..255), 0 for an empty text.
int CharCode(const std::string &text);
std::string CharFromCode(int code);

#if defined(_WIN32)
// UTF-8 text (paths, face names) as Windows' wide characters; "" for text that is not UTF-8.
std::wstring WideFromUtf8(const std::string &text);
#endif
