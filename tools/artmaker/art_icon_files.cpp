// art_icon_files.cpp - the art maker's icon files: a canvas with coverage shrunk to a size and written as an RGBA PNG.
#include "tools/artmaker/art_icon_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/png/png_writer.h"

bool WritePngRgba(const std::string &path, const Canvas &canvas, const Mask &alpha) {
    if (alpha.width != canvas.width || alpha.height != canvas.height) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++) {
            uint8_t *out = &rgba[(static_cast<size_t>(y) * canvas.width + x) * 4];
            Rgb c = PixelAt(canvas, x, y);
            out[0] = ToByte(c.r);
            out[1] = ToByte(c.g);
            out[2] = ToByte(c.b);
            out[3] = ToByte(ValueAt(alpha, x, y));
        }
    bool ok = WritePngFile(path, rgba.data(), canvas.width, canvas.height, 4);
    if (!ok) std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
    return ok;
}

// How much of source cell i (of width 1) lies inside [from, to).
static float Overlap(int i, float from, float to) {
    return std::max(0.0f, std::min(to, i + 1.0f) - std::max(from, static_cast<float>(i)));
}

void ShrinkWithAlpha(const Canvas &canvas, const Mask &alpha, int size, Canvas *out, Mask *outAlpha) {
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
