// font_face.cpp - font faces opened from their files: FreeType's own file access, or on
// Windows the file read through its wide name and the face made over its bytes.
#include "platform/fonts/font_face.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>

#include "platform/base/text.h"

namespace {

// The whole file, read through its wide name.
bool ReadFontFile(const std::wstring &path, std::vector<unsigned char> *bytes) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok =
        GetFileSizeEx(handle, &size) && size.QuadPart > 0 && size.QuadPart < (int64_t(1) << 28);
    if (ok) {
        bytes->resize(size_t(size.QuadPart));
        DWORD read = 0;
        ok = ReadFile(handle, bytes->data(), DWORD(bytes->size()), &read, nullptr) &&
             read == bytes->size();
    }
    CloseHandle(handle);
    return ok;
}

}  // namespace

bool OpenFontFile(FT_Library library, const std::wstring &path, int index, FT_Face *face,
                  std::vector<unsigned char> *bytes) {
    if (!library || !bytes || !ReadFontFile(path, bytes)) return false;
    return FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), index, face) == 0;
}

bool OpenFontFile(FT_Library library, const std::string &path, int index, FT_Face *face,
                  std::vector<unsigned char> *bytes) {
    return OpenFontFile(library, WideFromUtf8(path), index, face, bytes);
}

#else

bool OpenFontFile(FT_Library library, const std::string &path, int index, FT_Face *face,
                  std::vector<unsigned char> *) {
    if (!library) return false;
    return FT_New_Face(library, path.c_str(), index, face) == 0;
}

#endif
