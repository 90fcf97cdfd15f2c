// art_bmp.cpp - the art maker's BMP files: 24 and 32 bits, and 8 bits with a median-cut palette.
#include "tools/artmaker/art_bmp.h"
#include "tools/artmaker/art_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// The two headers of an uncompressed BMP: 14-byte file header, 40-byte information header.
static std::vector<uint8_t> BmpHeaders(int width, int height, int bits, size_t dataOffset,
                                       size_t stride) {
    size_t imageSize = stride * static_cast<size_t>(height);
    // The buffer covers the whole file and starts zeroed, so reserved fields, row padding and
    // palette entries that a caller leaves unwritten stay 0.
    std::vector<uint8_t> out(dataOffset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, static_cast<uint32_t>(dataOffset));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom to top, which is why both writers count
    // rows from height - 1 - y.
    Put32(out, 22, static_cast<uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<uint32_t>(bits));
    Put32(out, 30, 0);  // no compression
    Put32(out, 34, static_cast<uint32_t>(imageSize));
    Put32(out, 38, 2835);  // 72 dots per inch
    Put32(out, 42, 2835);
    // An 8-bit file declares all 256 entries even when fewer are filled, so its pixels start at 54
    // + 256 * 4 = 1078, the offset WriteBmp8 passes.
    Put32(out, 46, bits == 8 ? 256 : 0);
    return out;
}

// Writes 3 or 4 bytes per pixel in blue, green, red order straight after the 54 header bytes, with
// no palette.
static bool WriteDeep(const std::string &path, const Canvas &canvas, int bytesPerPixel) {
    // BMP rows end on a 4-byte boundary: 5 pixels of 3 bytes take 15 bytes, and (15 + 3) / 4 * 4
    // gives 16.
    size_t stride = (static_cast<size_t>(canvas.width) * bytesPerPixel + 3) / 4 * 4;
    std::vector<uint8_t> out =
        BmpHeaders(canvas.width, canvas.height, bytesPerPixel * 8, 54, stride);
    for (int y = 0; y < canvas.height; y++) {
        // Bottom row first.
        size_t row = 54 + stride * static_cast<size_t>(canvas.height - 1 - y);
        for (int x = 0; x < canvas.width; x++) {
            Rgb c = PixelAt(canvas, x, y);
            size_t at = row + static_cast<size_t>(x) * bytesPerPixel;
            out[at] = ToByte(c.b);
            out[at + 1] = ToByte(c.g);
            out[at + 2] = ToByte(c.r);
            if (bytesPerPixel == 4) out[at + 3] = 0;
        }
    }
    return SaveBytes(path, out);
}

bool WriteBmp24(const std::string &path, const Canvas &canvas) {
    return WriteDeep(path, canvas, 3);
}
bool WriteBmp32(const std::string &path, const Canvas &canvas) {
    return WriteDeep(path, canvas, 4);
}

// Median cut: boxes of colours are split at the median of their widest channel until
// there are enough boxes; each box's mean becomes a palette entry.
struct ColourBox {
    // Duplicates are kept, so a colour that fills many pixels weighs more in the median, the mean
    // and the split score.
    std::vector<uint32_t> colours;  // 0xRRGGBB, one per pixel
};

// Returns 0, 1 or 2 for red, green or blue and puts that channel's spread in range; on a tie the
// earlier channel wins. An empty box leaves range at -1.
static int WidestChannel(const ColourBox &box, int &range) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (uint32_t c : box.colours)
        for (int k = 0; k < 3; k++) {
            int v = (c >> (16 - 8 * k)) & 255;
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    int best = 0;
    range = -1;
    for (int k = 0; k < 3; k++)
        if (hi[k] - lo[k] > range) {
            range = hi[k] - lo[k];
            best = k;
        }
    return best;
}

// With a fixed colour, palette entry 0 is kept for exactly that colour and the other 255 are cut
// from the remaining pixels; with null, all 256 come from the cut.
bool WriteBmp8(const std::string &path, const Canvas &canvas, const Rgb *fixed) {
    uint32_t fixedColour = 0;
    if (fixed != nullptr)
        fixedColour = (ToByte(fixed->r) << 16) | (ToByte(fixed->g) << 8) | ToByte(fixed->b);
    std::vector<uint32_t> pixels(canvas.pixels.size());
    ColourBox first;
    for (size_t i = 0; i < pixels.size(); i++) {
        Rgb c = canvas.pixels[i];
        pixels[i] = (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
        // Compared after rounding to bytes, so a match means the same stored colour. Matching
        // pixels stay out of the cut and cannot pull a mean towards the fixed colour.
        if (fixed == nullptr || pixels[i] != fixedColour) first.colours.push_back(pixels[i]);
    }
    int slots = fixed != nullptr ? 255 : 256;
    std::vector<ColourBox> boxes;
    if (!first.colours.empty()) boxes.push_back(std::move(first));
    while (static_cast<int>(boxes.size()) < slots) {
        // Split the box with the widest spread weighted by its size.
        int pick = -1;
        long bestScore = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            int range = 0;
            WidestChannel(boxes[i], range);
            // For example, a spread of 100 over 400 pixels scores 100 * 21 = 2100, while a spread
            // of 40 over 10,000 pixels scores 40 * 101 = 4040 and is split first.
            long score = static_cast<long>(range) *
                         static_cast<long>(std::sqrt(boxes[i].colours.size()) + 1);
            if (range > 0 && score > bestScore) {
                bestScore = score;
                pick = static_cast<int>(i);
            }
        }
        // No box has any spread left, so each holds a single colour and the palette is already
        // exact with fewer entries than slots.
        if (pick < 0) break;
        int range = 0;
        int channel = WidestChannel(boxes[pick], range);
        std::vector<uint32_t> &cs = boxes[pick].colours;
        int shift = 16 - 8 * channel;
        std::stable_sort(cs.begin(), cs.end(), [shift](uint32_t a, uint32_t b) {
            return ((a >> shift) & 255) < ((b >> shift) & 255);
        });
        size_t half = cs.size() / 2;
        // Keep equal channel values together so the cut is clean.
        while (half < cs.size() && half > 0 &&
               ((cs[half] >> shift) & 255) == ((cs[half - 1] >> shift) & 255))
            half++;
        // The run of equal values reached the end, so search downwards instead: for 1 1 5 5 5 5
        // the cut moves from 3 to 6, then restarts at 3 and settles at 2.
        if (half >= cs.size()) {
            half = cs.size() / 2;
            while (half > 0 && ((cs[half] >> shift) & 255) == ((cs[half - 1] >> shift) & 255))
                half--;
        }
        if (half == 0) break;
        ColourBox upper;
        upper.colours.assign(cs.begin() + static_cast<long>(half), cs.end());
        // Shrink the lower half only after its tail is copied, and before the push_back below,
        // which may reallocate boxes and leave cs dangling.
        cs.resize(half);
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    if (fixed != nullptr) palette.push_back(fixedColour);
    for (const ColourBox &box : boxes) {
        uint64_t sum[3] = {0, 0, 0};
        for (uint32_t c : box.colours)
            for (int k = 0; k < 3; k++) sum[k] += (c >> (16 - 8 * k)) & 255;
        // Never 0: the first box is added only if it has colours, and each cut leaves both sides
        // non-empty. Adding n / 2 rounds to nearest, so 10 and 11 average to 11.
        uint32_t n = static_cast<uint32_t>(box.colours.size());
        uint32_t mean = 0;
        for (int k = 0; k < 3; k++)
            mean |= static_cast<uint32_t>((sum[k] + n / 2) / n) << (16 - 8 * k);
        palette.push_back(mean);
    }
    size_t stride = (static_cast<size_t>(canvas.width) + 3) / 4 * 4;
    std::vector<uint8_t> out = BmpHeaders(canvas.width, canvas.height, 8, 1078, stride);
    for (size_t i = 0; i < palette.size(); i++) {
        out[54 + 4 * i] = static_cast<uint8_t>(palette[i]);            // blue
        out[54 + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);   // green
        out[54 + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 16);  // red
    }
    // Other colours skip entry 0 even when it is the nearest, so index 0 marks only pixels of the
    // fixed colour.
    size_t searchFrom = fixed != nullptr ? 1 : 0;
    for (int y = 0; y < canvas.height; y++) {
        size_t row = 1078 + stride * static_cast<size_t>(canvas.height - 1 - y);
        for (int x = 0; x < canvas.width; x++) {
            uint32_t c = pixels[static_cast<size_t>(y) * canvas.width + x];
            size_t best = 0;
            if (fixed == nullptr || c != fixedColour) {
                long bestD = -1;
                // Searches by squared distance rather than by box, since a colour can lie nearer
                // to another box's mean than to its own. The lowest index wins a tie.
                for (size_t i = searchFrom; i < palette.size(); i++) {
                    long d = 0;
                    for (int k = 0; k < 3; k++) {
                        long e = static_cast<long>((c >> (16 - 8 * k)) & 255) -
                                 static_cast<long>((palette[i] >> (16 - 8 * k)) & 255);
                        d += e * e;
                    }
                    if (bestD < 0 || d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
            }
            out[row + static_cast<size_t>(x)] = static_cast<uint8_t>(best);
        }
    }
    return SaveBytes(path, out);
}
