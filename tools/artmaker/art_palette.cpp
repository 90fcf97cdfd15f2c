// art_palette.cpp - median cut and its refinement: a palette of up to 256 entries for a picture's colours.
#include "tools/artmaker/art_palette.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Where channel k (red, green, blue, alpha) lies in a colour word.
static int ChannelShift(int k) { return k < 3 ? 16 - 8 * k : 24; }
// The result is a signed int from 0 to 255, so the difference of two channels may go below zero
// without wrapping.
static int Channel(uint32_t colour, int k) {
    return static_cast<int>((colour >> ChannelShift(k)) & 255);
}

// The channel of the box's colours with the widest range (the first of equals), and that
// range.
static int WidestChannel(const std::vector<uint32_t> &box, int &range) {
    int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
    for (uint32_t c : box)
        for (int k = 0; k < 4; k++) {
            lo[k] = std::min(lo[k], Channel(c, k));
            hi[k] = std::max(hi[k], Channel(c, k));
        }
    int best = 0;
    // Starting below zero lets a box of one colour report range 0 with channel 0, which the caller
    // reads as not splittable.
    range = -1;
    for (int k = 0; k < 4; k++)
        if (hi[k] - lo[k] > range) {
            range = hi[k] - lo[k];
            best = k;
        }
    return best;
}

// The rounded mean of channel sums over n colours, as a colour word.
static uint32_t MeanColour(const uint64_t sum[4], uint64_t n) {
    uint32_t mean = 0;
    // Adding n / 2 before the division rounds to nearest: values 10 and 11 sum to 21, and (21 + 1)
    // / 2 gives 11. n must not be 0. A mean never exceeds 255, so it cannot spill into the next
    // channel.
    for (int k = 0; k < 4; k++)
        mean |= static_cast<uint32_t>((sum[k] + n / 2) / n) << ChannelShift(k);
    return mean;
}

// No colours give an empty palette; otherwise there is at least one entry, and fewer than slots
// when the boxes run out of different colours.
std::vector<uint32_t> MedianCutPalette(std::vector<uint32_t> colours, int slots) {
    std::vector<std::vector<uint32_t>> boxes;
    if (!colours.empty()) boxes.push_back(std::move(colours));
    while (static_cast<int>(boxes.size()) < slots) {
        int pick = -1;
        long bestScore = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            int range = 0;
            WidestChannel(boxes[i], range);
            // The square root damps the pixel count, so a large flat area does not take all the
            // splits: 100 pixels of range 20 score 20 * 11 = 220, 4 pixels of range 60 score 60 *
            // 3 = 180. Equal scores go to the older box.
            long score =
                static_cast<long>(range) * static_cast<long>(std::sqrt(boxes[i].size()) + 1);
            if (range > 0 && score > bestScore) {
                bestScore = score;
                pick = static_cast<int>(i);
            }
        }
        if (pick < 0) break;
        int range = 0;
        const int shift = ChannelShift(WidestChannel(boxes[pick], range));
        std::vector<uint32_t> &cs = boxes[pick];
        std::stable_sort(cs.begin(), cs.end(), [shift](uint32_t a, uint32_t b) {
            return ((a >> shift) & 255) < ((b >> shift) & 255);
        });
        size_t half = cs.size() / 2;
        // Keep equal channel values together so the cut is clean.
        while (half < cs.size() && half > 0 &&
               ((cs[half] >> shift) & 255) == ((cs[half - 1] >> shift) & 255))
            half++;
        // The walk up met no change of value, so look for one below the middle. With values 1, 2,
        // 2, 2 the cut starts at 2, runs up to 4, then comes back to 1, leaving {1} and {2, 2, 2}.
        if (half >= cs.size()) {
            half = cs.size() / 2;
            while (half > 0 && ((cs[half] >> shift) & 255) == ((cs[half - 1] >> shift) & 255))
                half--;
        }
        // An empty box must never be stored, since its mean would divide by zero.
        if (half == 0) break;
        std::vector<uint32_t> upper(cs.begin() + static_cast<long>(half), cs.end());
        cs.resize(half);
        // This may move the boxes in memory, so cs must not be used after it.
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    for (const std::vector<uint32_t> &box : boxes) {
        uint64_t sum[4] = {0, 0, 0, 0};
        for (uint32_t c : box)
            for (int k = 0; k < 4; k++) sum[k] += static_cast<uint64_t>(Channel(c, k));
        palette.push_back(MeanColour(sum, box.size()));
    }
    return palette;
}

// The index counts from the palette's start, not from from. Only a strictly smaller distance
// replaces the best, so the first of equals wins.
size_t NearestEntry(uint32_t colour, const std::vector<uint32_t> &palette, size_t from) {
    size_t best = 0;
    long bestD = -1;
    for (size_t i = from; i < palette.size(); i++) {
        long d = 0;
        for (int k = 0; k < 4; k++) {
            const long e = Channel(colour, k) - Channel(palette[i], k);
            d += e * e;
        }
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

void RefinePalette(const std::vector<uint32_t> &pixels, int rounds,
                   std::vector<uint32_t> *palette) {
    // Each colour once, with the number of its pixels.
    std::vector<uint32_t> sorted(pixels);
    // Sorting puts equal colours side by side, so each distinct colour needs only one palette
    // search a round, weighted by its count.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<uint32_t, uint64_t>> colours;
    for (uint32_t c : sorted) {
        if (colours.empty() || colours.back().first != c) colours.push_back({c, 0});
        colours.back().second++;
    }
    for (int round = 0; round < rounds; round++) {
        std::vector<uint64_t> sums(palette->size() * 5, 0);  // four channels and the count
        for (const auto &[colour, count] : colours) {
            uint64_t *sum = &sums[NearestEntry(colour, *palette, 0) * 5];
            for (int k = 0; k < 4; k++) sum[k] += static_cast<uint64_t>(Channel(colour, k)) * count;
            sum[4] += count;
        }
        // Entries move only after all the colours are summed, so a whole round measures against
        // the same palette. Three pixels of 10 and one of 20 move a channel to (50 + 2) / 4 = 13.
        for (size_t i = 0; i < palette->size(); i++)
            if (sums[i * 5 + 4] > 0) (*palette)[i] = MeanColour(&sums[i * 5], sums[i * 5 + 4]);
    }
}
