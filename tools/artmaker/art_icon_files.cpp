// art_icon_files.cpp - the art maker's icon files: a canvas with coverage shrunk to a size and written as an RGBA PNG, a Windows icon file or raw pixels.
#include "tools/artmaker/art_icon_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/artmaker/art_files.h"
#include "tools/artmaker/art_palette.h"
#include "tools/png/png_writer.h"

// The pixels with their alpha as bytes in the order red, green, blue, alpha (rgba true) or
// blue, green, red, alpha, row by row from the top.
static std::vector<uint8_t> PixelBytes(const Canvas &canvas, const Mask &alpha, bool rgba) {
    std::vector<uint8_t> bytes(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++) {
            uint8_t *out = &bytes[(static_cast<size_t>(y) * canvas.width + x) * 4];
            Rgb c = PixelAt(canvas, x, y);
            out[0] = ToByte(rgba ? c.r : c.b);
            out[1] = ToByte(c.g);
            out[2] = ToByte(rgba ? c.b : c.r);
            out[3] = ToByte(ValueAt(alpha, x, y));
        }
    return bytes;
}

bool WritePngRgba(const std::string &path, const Canvas &canvas, const Mask &alpha) {
    if (alpha.width != canvas.width || alpha.height != canvas.height) return false;
    std::vector<uint8_t> rgba = PixelBytes(canvas, alpha, true);
    bool ok = WritePngFile(path, rgba.data(), canvas.width, canvas.height, 4);
    if (!ok) std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
    return ok;
}

// Rounds of refinement after the median cut: past sixteen the palette hardly moves.
constexpr int PaletteRounds = 16;

bool WritePngPalette(const std::string &path, const Canvas &canvas, const Mask &alpha) {
    if (alpha.width != canvas.width || alpha.height != canvas.height) return false;
    const std::vector<uint8_t> rgba = PixelBytes(canvas, alpha, true);
    // Colour words; every fully transparent pixel the same one, whatever colour it had.
    std::vector<uint32_t> pixels(rgba.size() / 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        const uint8_t *p = &rgba[i * 4];
        pixels[i] = p[3] == 0
                        ? 0
                        : static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                              static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    std::vector<uint32_t> palette = MedianCutPalette(pixels, 256);
    RefinePalette(pixels, PaletteRounds, &palette);
    std::vector<uint8_t> entries(palette.size() * 4);
    for (size_t i = 0; i < palette.size(); i++) {
        entries[i * 4] = static_cast<uint8_t>(palette[i] >> 16);
        entries[i * 4 + 1] = static_cast<uint8_t>(palette[i] >> 8);
        entries[i * 4 + 2] = static_cast<uint8_t>(palette[i]);
        entries[i * 4 + 3] = static_cast<uint8_t>(palette[i] >> 24);
    }
    std::vector<uint8_t> indices(pixels.size());
    for (size_t i = 0; i < pixels.size(); i++)
        indices[i] = static_cast<uint8_t>(NearestEntry(pixels[i], palette, 0));
    const bool ok = WritePngPaletteFile(path, indices.data(), canvas.width, canvas.height,
                                        entries.data(), static_cast<int>(palette.size()));
    if (!ok) std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
    return ok;
}

// How much of source cell i (of width 1) lies inside [from, to).
static float Overlap(int i, float from, float to) {
    return std::max(0.0f, std::min(to, i + 1.0f) - std::max(from, static_cast<float>(i)));
}

void ShrinkWithAlpha(const Canvas &canvas, const Mask &alpha, int size, Canvas *out,
                     Mask *outAlpha) {
    *out = MakeCanvas(size, size, {0, 0, 0});
    *outAlpha = MakeMask(size, size);
    const float step = static_cast<float>(canvas.width) / size;
    for (int oy = 0; oy < size; oy++)
        for (int ox = 0; ox < size; ox++) {
            const float x0 = ox * step, x1 = (ox + 1) * step, y0 = oy * step, y1 = (oy + 1) * step;
            float r = 0, g = 0, b = 0, a = 0;
            for (int y = static_cast<int>(y0); y < canvas.height && y < y1; y++)
                for (int x = static_cast<int>(x0); x < canvas.width && x < x1; x++) {
                    float w = Overlap(x, x0, x1) * Overlap(y, y0, y1) * ValueAt(alpha, x, y);
                    Rgb c = PixelAt(canvas, x, y);
                    r += c.r * w;
                    g += c.g * w;
                    b += c.b * w;
                    a += w;
                }
            if (a > 0) PixelAt(*out, ox, oy) = {r / a, g / a, b / a};
            ValueAt(*outAlpha, ox, oy) = Clamp01(a / (step * step));
        }
}

// One image of an icon file: a PNG file's bytes, or an information header, the 32-bit
// pixels bottom row first and the 1-bit mask (set where the pixel is fully transparent).
static std::vector<uint8_t> IconImage(const Canvas &canvas, const Mask &alpha) {
    const int side = canvas.width;
    std::vector<uint8_t> pixels = PixelBytes(canvas, alpha, side > 48);
    if (side > 48) {
        std::vector<uint8_t> png;
        EncodePng(pixels.data(), side, side, 4, &png);
        return png;
    }
    const size_t maskStride = (static_cast<size_t>(side) + 31) / 32 * 4;
    const size_t pixelBytes = static_cast<size_t>(side) * side * 4;
    std::vector<uint8_t> out(40 + pixelBytes + maskStride * side, 0);
    Put32(out, 0, 40);
    Put32(out, 4, static_cast<uint32_t>(side));
    Put32(out, 8, static_cast<uint32_t>(side * 2));  // the pixels and the mask
    Put16(out, 12, 1);
    Put16(out, 14, 32);
    Put32(out, 20, static_cast<uint32_t>(out.size() - 40));
    for (int y = 0; y < side; y++) {
        const size_t from = static_cast<size_t>(y) * side * 4;
        const size_t row = static_cast<size_t>(side - 1 - y);
        std::copy(pixels.begin() + from, pixels.begin() + from + static_cast<size_t>(side) * 4,
                  out.begin() + 40 + row * side * 4);
        for (int x = 0; x < side; x++) {
            if (pixels[from + static_cast<size_t>(x) * 4 + 3] == 0)
                out[40 + pixelBytes + row * maskStride + x / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

bool WriteIco(const std::string &path, const std::vector<Canvas> &pictures,
              const std::vector<Mask> &alphas) {
    const size_t count = pictures.size();
    if (count == 0 || alphas.size() != count) return false;
    std::vector<uint8_t> out(6 + 16 * count, 0);
    Put16(out, 2, 1);  // an icon
    Put16(out, 4, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; i++) {
        const int side = pictures[i].width;
        std::vector<uint8_t> image = IconImage(pictures[i], alphas[i]);
        if (image.empty() || side > 256) return false;
        const size_t entry = 6 + 16 * i;
        out[entry] = static_cast<uint8_t>(side == 256 ? 0 : side);  // 0 stands for 256
        out[entry + 1] = out[entry];
        Put16(out, entry + 4, 1);
        Put16(out, entry + 6, 32);
        Put32(out, entry + 8, static_cast<uint32_t>(image.size()));
        Put32(out, entry + 12, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), image.begin(), image.end());
    }
    return SaveBytes(path, out);
}

bool WriteRawBgra(const std::string &path, const Canvas &canvas, const Mask &alpha) {
    return SaveBytes(path, PixelBytes(canvas, alpha, false));
}
