// tiny_modules.cpp - the smallest valid MOD and XM modules, written byte by byte.
#include "tests/runner/tiny_modules.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put8(Bytes *b, int v) { b->push_back(static_cast<uint8_t>(v)); }
void Put16Le(Bytes *b, int v) {
    Put8(b, v & 0xFF);
    Put8(b, (v >> 8) & 0xFF);
}
void Put32Le(Bytes *b, int v) {
    Put16Le(b, v & 0xFFFF);
    Put16Le(b, (v >> 16) & 0xFFFF);
}
void Put16Be(Bytes *b, int v) {
    Put8(b, (v >> 8) & 0xFF);
    Put8(b, v & 0xFF);
}
void PutText(Bytes *b, const char *text, size_t size) {
    size_t i = 0;
    for (; text[i] != '\0' && i < size; ++i) Put8(b, text[i]);
    for (; i < size; ++i) Put8(b, 0);
}
void PutZeros(Bytes *b, size_t count) { b->insert(b->end(), count, 0); }

bool WriteFile(const std::string &path, const Bytes &bytes) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

constexpr int SquareLength = 32;  // bytes of the looped square wave

}  // namespace

bool WriteTinyMod(const std::string &path) {
    Bytes b;
    PutText(&b, "tiny", 20);
    // Sample 1: a looped square wave at full volume; samples 2..31 empty.
    PutText(&b, "square", 22);
    Put16Be(&b, SquareLength / 2);  // length in words
    Put8(&b, 0);                    // finetune
    Put8(&b, 64);                   // volume
    Put16Be(&b, 0);                 // loop start (words)
    Put16Be(&b, SquareLength / 2);  // loop length (words)
    for (int s = 2; s <= 31; ++s) {
        PutZeros(&b, 28);
        Put16Be(&b, 1);  // an empty sample's loop length is one word
    }
    Put8(&b, 1);  // song length: one order
    Put8(&b, 127);
    PutZeros(&b, 128);  // order table: pattern 0
    PutText(&b, "M.K.", 4);
    // Pattern 0: 64 rows of 4 channels, 4 bytes a cell. A note of sample 1 every 8 rows.
    const int periods[4] = {428, 339, 285, 214};  // C, E, G, C an octave up
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            if (row % 8 == 0 && channel == (row / 8) % 4) {
                int period = periods[(row / 8) % 4];
                Put8(&b, (1 & 0xF0) | (period >> 8));
                Put8(&b, period & 0xFF);
                Put8(&b, (1 & 0x0F) << 4);  // sample 1, no effect
                Put8(&b, 0);
            } else {
                PutZeros(&b, 4);
            }
        }
    }
    for (int i = 0; i < SquareLength; ++i) Put8(&b, i < SquareLength / 2 ? 64 : 0xC0);
    return WriteFile(path, b);
}

bool WriteTinyXm(const std::string &path) {
    constexpr int Channels = 8;
    Bytes b;
    PutText(&b, "Extended Module: ", 17);
    PutText(&b, "tiny", 20);
    Put8(&b, 0x1A);
    PutText(&b, "velk tests", 20);
    Put16Le(&b, 0x0104);
    Put32Le(&b, 276);  // header size, counted from this field
    Put16Le(&b, 1);    // song length
    Put16Le(&b, 0);    // restart position
    Put16Le(&b, Channels);
    Put16Le(&b, 1);     // patterns
    Put16Le(&b, 1);     // instruments
    Put16Le(&b, 1);     // linear frequency table
    Put16Le(&b, 6);     // speed
    Put16Le(&b, 125);   // tempo
    PutZeros(&b, 256);  // order table: pattern 0
    // Pattern 0, packed: a note of instrument 1 every 8 rows on a rotating channel.
    Bytes cells;
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < Channels; ++channel) {
            if (row % 8 == 0 && channel == row / 8) {
                Put8(&cells, 0x80 | 0x01 | 0x02);  // note and instrument follow
                Put8(&cells, 49 + (row / 8) % 3 * 4);
                Put8(&cells, 1);
            } else {
                Put8(&cells, 0x80);  // empty cell
            }
        }
    }
    Put32Le(&b, 9);   // pattern header size
    Put8(&b, 0);      // packing type
    Put16Le(&b, 64);  // rows
    Put16Le(&b, static_cast<int>(cells.size()));
    b.insert(b.end(), cells.begin(), cells.end());
    // Instrument 1 with one sample; its header is 263 bytes, the rest reserved.
    size_t start = b.size();
    Put32Le(&b, 263);
    PutText(&b, "square", 22);
    Put8(&b, 0);       // type
    Put16Le(&b, 1);    // samples
    Put32Le(&b, 40);   // sample header size
    PutZeros(&b, 96);  // every note plays sample 0
    PutZeros(&b, 96);  // volume and panning envelopes, unused
    PutZeros(&b, 2 + 6 + 2 + 4);
    Put16Le(&b, 0);  // fadeout
    b.resize(start + 263, 0);
    // The sample header and its delta-coded 8-bit data.
    Put32Le(&b, SquareLength);
    Put32Le(&b, 0);  // loop start
    Put32Le(&b, SquareLength);
    Put8(&b, 64);   // volume
    Put8(&b, 0);    // finetune
    Put8(&b, 1);    // forward loop, 8 bits
    Put8(&b, 128);  // panning
    Put8(&b, 0);    // relative note
    Put8(&b, 0);
    PutText(&b, "square", 22);
    int previous = 0;
    for (int i = 0; i < SquareLength; ++i) {
        int value = i < SquareLength / 2 ? 64 : -64;
        Put8(&b, (value - previous) & 0xFF);
        previous = value;
    }
    return WriteFile(path, b);
}

bool WriteNotAModule(const std::string &path) {
    Bytes b;
    PutText(&b, "this is plain text, not music\n", 30);
    return WriteFile(path, b);
}
