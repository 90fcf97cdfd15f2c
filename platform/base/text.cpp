// text.cpp - text as the scenes use it: lengths, 1-based substrings, character codes; and
// UTF-8 as wide characters for the Windows calls.
#include "platform/base/text.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#endif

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

#if defined(_WIN32)

std::wstring WideFromUtf8(const std::string &text) {
    int count = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(size_t(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), count);
    wide.resize(size_t(count - 1));
    return wide;
}

#endif
