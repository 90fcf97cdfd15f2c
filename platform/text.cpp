// text.cpp - text as the scenes use it: lengths, 1-based substrings, character codes.
#include "platform/platform.h"

int StringLength(const std::string &text) { return int(text.size()); }

std::string Substring(const std::string &text, int start, int length) {
    if (start < 1) start = 1;
    if (length <= 0 || size_t(start) > text.size()) return std::string();
    return text.substr(size_t(start) - 1, size_t(length));
}

int CharCode(const std::string &text) { return text.empty() ? 0 : int(uint8_t(text[0])); }

std::string CharFromCode(int code) {
    if (code < 0 || code > 255) return std::string();
    return std::string(1, char(uint8_t(code)));
}
