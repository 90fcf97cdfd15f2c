// module_writers.cpp - writes a ModSong as a ProTracker "M.K." MOD or a FastTracker 2 XM.
#include "tools/modmaker/modmaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Three octaves of twelve semitones. A period falls as the pitch rises and halves every octave:
// 856, 428, 214. The largest, 856, fits the 12 bits a MOD cell has for it.
const int ProTrackerPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// EffectSpeed carries both speed and tempo: players read a parameter below 32 as ticks a row and
// one from 32 up as beats a minute. The score reader's ranges, 1..31 and 32..255, keep the two
// apart.
constexpr int EffectJump = 0xB, EffectVolume = 0xC, EffectSpeed = 0xF;

// Cuts long text and pads short text with zeros, so the field is exactly width bytes and
// everything after it keeps its fixed offset. Text that fills the field has no terminating zero.
void PutText(std::vector<uint8_t> &b, const std::string &text, size_t width) {
    for (size_t i = 0; i < width; i++) b.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}
// Low byte first, as XM stores numbers. Only the low 16 bits are kept.
void Put16Le(std::vector<uint8_t> &b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32Le(std::vector<uint8_t> &b, uint32_t v) {
    Put16Le(b, int(v & 0xFFFF));
    Put16Le(b, int(v >> 16));
}
// High byte first, as MOD stores sample lengths and loop points.
void Put16Be(std::vector<uint8_t> &b, int v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// The channel is counted from 1, as in the score's pattern lines, while the row is counted from 0.
std::string Where(const ModPattern &p, int ch, int row) {
    return "pattern " + p.Name + ", channel " + std::to_string(ch + 1) + ", row " +
           std::to_string(row);
}

// The patterns the order list uses, renumbered in order of first use, with the song's
// own effects added: speed and tempo on the first row, the jump back to the restart
// position on the last row of the last pattern.
bool PreparePatterns(const ModSong &song, bool tempoInPattern, bool jumpInPattern,
                     std::vector<ModPattern> &used, std::vector<int> &orders, std::string &Error) {
    // -1 marks a pattern the order list has not reached yet. Orders 2, 0, 2 give used = patterns 2
    // and 0, and orders = 0, 1, 0. Patterns that are never ordered do not reach the module.
    std::vector<int> newIndex(song.Patterns.size(), -1);
    used.clear();
    orders.clear();
    for (int p : song.Orders) {
        if (newIndex[p] < 0) {
            newIndex[p] = int(used.size());
            // This is a copy, so the effects placed below leave the caller's song unchanged.
            used.push_back(song.Patterns[p]);
        }
        orders.push_back(newIndex[p]);
    }
    // Puts the effect in the leftmost channel with room on that row. Speed, tempo and jump act on
    // the whole song, so the channel makes no difference to the sound.
    auto placeEffect = [&](ModPattern &pat, int row, int fx, int param) {
        for (int ch = 0; ch < int(pat.Channels.size()); ch++) {
            ModCell &c = pat.Channels[ch][row];
            bool columnFree =
                c.Effect < 0 && (!tempoInPattern || (c.Volume < 0 && c.Note != NoteKeyOff));
            if (columnFree) {  // a MOD keeps volume and key-off in its one effect column
                c.Effect = fx;
                c.Param = param;
                return true;
            }
        }
        Error = "pattern " + pat.Name + ", row " + std::to_string(row) + ": no free effect column";
        return false;
    };
    if (tempoInPattern) {
        // Both effects go on row 0. The first one fills its cell, so the second lands in another
        // channel: the opening row needs two channels with a free effect column.
        ModPattern &first = used[orders[0]];
        if (!placeEffect(first, 0, EffectSpeed, song.Speed)) return false;
        if (!placeEffect(first, 0, EffectSpeed, song.Tempo)) return false;
    }
    if (jumpInPattern) {
        int last = orders.back();
        // The jump is part of the pattern and fires each time the pattern plays. With orders 0, 1,
        // 0 it would already leave the song at the end of the first entry.
        for (size_t i = 0; i + 1 < orders.size(); i++)
            if (orders[i] == last) {
                Error = "pattern " + used[last].Name +
                        " ends the song and loops it, so it cannot appear earlier in the order";
                return false;
            }
        if (!placeEffect(used[last], PatternRows - 1, EffectJump, song.Restart)) return false;
    }
    return true;
}

}  // namespace

// Builds the file front to back: title, sample headers, order table, tag, patterns, sample data.
// On failure b may hold part of a module, so the caller must look at the result before using it.
bool WriteModFile(const ModSong &song, std::vector<uint8_t> &b, std::string &Error) {
    if (song.ChannelCount != 4 || song.Instruments.size() > 31) {
        Error = "a MOD has 4 channels and 31 samples at most";
        return false;
    }
    std::vector<ModPattern> pats;
    std::vector<int> orders;
    if (!PreparePatterns(song, true, true, pats, orders, Error)) return false;
    // Counted after renumbering, so patterns missing from the order list do not use up the limit.
    if (pats.size() > 64) {
        Error = "an M.K. MOD holds 64 patterns at most";
        return false;
    }
    b.clear();
    PutText(b, song.Title, 20);
    // The layout has a fixed 31 sample headers; slots without an instrument are written as empty
    // ones.
    for (int i = 0; i < 31; i++) {
        if (i < int(song.Instruments.size())) {
            const ModInstrument &ins = song.Instruments[i];
            PutText(b, ins.Name, 22);
            // A MOD counts sample lengths and loop points in two-byte words. Each sample value
            // takes one byte here, so 4000 values are written as 2000.
            Put16Be(b, int(ins.Sample.size() / 2));
            b.push_back(0);  // finetune
            b.push_back(uint8_t(ins.DefaultVolume));
            if (ins.LoopLength > 0) {
                Put16Be(b, ins.LoopStart / 2);
                Put16Be(b, ins.LoopLength / 2);
            } else {
                // A sample without a loop is marked by a loop of one word at the start, not by a
                // length of zero.
                Put16Be(b, 0);
                Put16Be(b, 1);
            }
        } else {
            PutText(b, "", 22);
            Put16Be(b, 0);
            b.push_back(0);
            b.push_back(0);
            Put16Be(b, 0);
            Put16Be(b, 1);
        }
    }
    b.push_back(uint8_t(orders.size()));
    b.push_back(127);  // restart byte as ProTracker writes it; the loop is the jump effect
    for (int i = 0; i < 128; i++) b.push_back(i < int(orders.size()) ? uint8_t(orders[i]) : 0);
    PutText(b, "M.K.", 4);
    // The file has no pattern count: players take it from the highest number in the order table.
    // That works because PreparePatterns numbers the patterns without gaps.
    for (const ModPattern &p : pats) {
        for (int row = 0; row < PatternRows; row++) {
            for (int ch = 0; ch < 4; ch++) {
                const ModCell &c = p.Channels[ch][row];
                int period = 0, sample = 0, fx = 0, param = 0;
                if (c.Note > 0 && c.Note < NoteKeyOff) {
                    const ModInstrument &ins = song.Instruments[c.Instrument - 1];
                    // Counts semitones from the instrument's root, which sits at ProTrackerIndex
                    // in the period table. With root 49, table index 12 and note 52, index is 15
                    // and the period 360.
                    int index = c.Note - ins.Root + ins.ProTrackerIndex;
                    if (index < 0 || index > 35) {
                        Error = Where(p, ch, row) + ": note out of the range of " + ins.Name;
                        return false;
                    }
                    period = ProTrackerPeriods[index];
                    sample = c.Instrument;
                }
                // A MOD has no key-off, so it becomes volume 0, which also overrides a volume
                // written in the same cell.
                int vol = c.Note == NoteKeyOff ? 0 : c.Volume;
                // Volume is itself an effect in a MOD, so a cell holding both is refused rather
                // than losing one of them.
                if (vol >= 0 && c.Effect >= 0) {
                    Error = Where(p, ch, row) + ": a volume and an effect in one MOD cell";
                    return false;
                }
                // The effect number has only four bits in the cell. Scores can name effects up to
                // Z (35), which would spill into the sample number.
                if (c.Effect > 15) {
                    Error = Where(p, ch, row) + ": a MOD has effects 0-F only";
                    return false;
                }
                if (vol >= 0)
                    fx = EffectVolume, param = vol;
                else if (c.Effect >= 0)
                    fx = c.Effect, param = c.Param;
                // The sample number is split: its high four bits go in the first byte, its low
                // four in the third. Sample 18 (0x12), period 360 (0x168) and volume 32 give the
                // bytes 11 68 2C 20 in hex.
                b.push_back(uint8_t((sample & 0xF0) | (period >> 8)));
                b.push_back(uint8_t(period & 0xFF));
                b.push_back(uint8_t(((sample & 0x0F) << 4) | fx));
                b.push_back(uint8_t(param));
            }
        }
    }
    // Signed 8-bit data, in the order of the headers, since no offsets are stored. Clamping keeps
    // loud values from wrapping round to the opposite sign.
    for (const ModInstrument &ins : song.Instruments)
        for (float v : ins.Sample)
            b.push_back(uint8_t(int8_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f))));
    return true;
}

bool WriteXmFile(const ModSong &song, std::vector<uint8_t> &b, std::string &Error) {
    std::vector<ModPattern> pats;
    std::vector<int> orders;
    // The XM header has fields for speed, tempo and restart, so no effects are added and the
    // patterns are only renumbered.
    if (!PreparePatterns(song, false, false, pats, orders, Error)) return false;
    b.clear();
    PutText(b, "Extended Module: ", 17);
    PutText(b, song.Title, 20);
    b.push_back(0x1A);
    PutText(b, "velk modmaker", 20);
    Put16Le(b, 0x0104);
    Put32Le(b, 276);  // header size from here: 20 bytes of fields and the 256-entry order table
    Put16Le(b, int(orders.size()));
    Put16Le(b, song.Restart);
    Put16Le(b, song.ChannelCount);
    Put16Le(b, int(pats.size()));
    Put16Le(b, int(song.Instruments.size()));
    Put16Le(b, 1);  // linear frequency table
    Put16Le(b, song.Speed);
    Put16Le(b, song.Tempo);
    for (int i = 0; i < 256; i++) b.push_back(i < int(orders.size()) ? uint8_t(orders[i]) : 0);

    for (const ModPattern &p : pats) {
        // The rows are packed into their own buffer first, because the pattern header in front of
        // them gives their size in bytes.
        std::vector<uint8_t> data;
        for (int row = 0; row < PatternRows; row++) {
            for (int ch = 0; ch < song.ChannelCount; ch++) {
                const ModCell &c = p.Channels[ch][row];
                if (c.Note > 0 && c.Note < NoteKeyOff) {
                    const ModInstrument &ins = song.Instruments[c.Instrument - 1];
                    // RelativeNote shifts the written note to the one the player sounds, and that
                    // one must lie in 1..119. Note 96 with a shift of 24 gives 120 and is refused.
                    int played = c.Note + ins.RelativeNote;
                    if (played < 1 || played > 119) {
                        Error = Where(p, ch, row) + ": note out of the range of " + ins.Name;
                        return false;
                    }
                }
                // Packed cell: a flag byte says which of the five fields follow.
                uint8_t flags = 0x80;
                if (c.Note > 0) flags |= 1;
                // An instrument number goes out only with a real note, so one set on a key-off or
                // an empty row is dropped.
                if (c.Instrument > 0 && c.Note > 0 && c.Note < NoteKeyOff) flags |= 2;
                if (c.Volume >= 0) flags |= 4;
                // A missing field reads as zero, so effect 0 (arpeggio) sends only its parameter.
                // Note 49 on instrument 1 with effect 0 and parameter 0x47 packs to 93 31 01 47 in
                // hex.
                if (c.Effect > 0) flags |= 8;
                if (c.Effect >= 0 && c.Param > 0) flags |= 16;
                data.push_back(flags);
                if (flags & 1) data.push_back(uint8_t(c.Note));
                if (flags & 2) data.push_back(uint8_t(c.Instrument));
                // In the XM volume column, 0x10 to 0x50 set the volume to 0..64.
                if (flags & 4) data.push_back(uint8_t(0x10 + c.Volume));
                if (flags & 8) data.push_back(uint8_t(c.Effect));
                if (flags & 16) data.push_back(uint8_t(c.Param));
            }
        }
        // The length counts its own four bytes plus the packing type, row count and data size: 4 +
        // 1 + 2 + 2.
        Put32Le(b, 9);   // pattern header length
        b.push_back(0);  // packing type
        Put16Le(b, PatternRows);
        Put16Le(b, int(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }

    for (const ModInstrument &ins : song.Instruments) {
        // Remembered so the padding loop below can fill the instrument header up to the 263 bytes
        // it declares.
        size_t start = b.size();
        Put32Le(b, 263);
        PutText(b, ins.Name, 22);
        b.push_back(0);
        Put16Le(b, 1);                                // one sample
        Put32Le(b, 40);                               // sample header size
        for (int i = 0; i < 96; i++) b.push_back(0);  // every key plays sample 0
        // Volume envelope from env=attack,decay,sustain,release (ticks, level 0..64).
        int a = 0, d = 0, sLevel = 64, r = 6;
        // Without env the defaults hold: full level from the first tick, then six ticks down to
        // silence after key-off.
        auto it = ins.Values.find("env");
        if (it != ins.Values.end() &&
            std::sscanf(it->second.c_str(), "%d,%d,%d,%d", &a, &d, &sLevel, &r) != 4) {
            Error = "instrument " + ins.Name + ": env=attack,decay,sustain,release";
            return false;
        }
        // A release of at least one tick keeps the last point after the sustain point, and the
        // limit on the sum keeps tick positions within 16 bits.
        if (a < 0 || d < 0 || r < 1 || sLevel < 0 || sLevel > 64 || a + d + r > 60000) {
            Error = "instrument " + ins.Name + ": env values out of range";
            return false;
        }
        std::vector<std::pair<int, int>> pts;
        // Points with no duration are left out, so no two share a tick. For env=2,4,40,10 the list
        // is (0,0), (2,64), (6,40), (16,0), with the sustain at index 2; for 0,0,64,6 it is
        // (0,64), (6,0), with the sustain at 0.
        if (a > 0) pts.push_back({0, 0});
        pts.push_back({a, 64});
        if (d > 0) pts.push_back({a + d, sLevel});
        // The last point before the release: the player holds the level there until key-off.
        int sustainPoint = int(pts.size()) - 1;
        pts.push_back({a + d + r, 0});
        for (int i = 0; i < 12; i++) {
            Put16Le(b, i < int(pts.size()) ? pts[i].first : 0);
            Put16Le(b, i < int(pts.size()) ? pts[i].second : 0);
        }
        for (int i = 0; i < 12; i++) Put32Le(b, 0);  // panning envelope unused
        b.push_back(uint8_t(pts.size()));
        b.push_back(0);
        b.push_back(uint8_t(sustainPoint));
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
        b.push_back(1 | 2);  // volume envelope on, with a sustain point
        b.push_back(0);
        for (int i = 0; i < 4; i++) b.push_back(0);  // no auto-vibrato
        auto fo = ins.Values.find("fadeout");
        // Values stay as text until here. atoi turns text that is not a number into 0, which means
        // no fade.
        int fadeout = fo == ins.Values.end() ? 512 : std::atoi(fo->second.c_str());
        Put16Le(b, std::clamp(fadeout, 0, 4095));
        Put16Le(b, 0);
        while (b.size() - start < 263) b.push_back(0);
        // Sample header: lengths in bytes of 16-bit data.
        Put32Le(b, uint32_t(ins.Sample.size() * 2));
        // Loop points count sample values in the song but bytes in the file, and each value takes
        // two bytes.
        Put32Le(b, uint32_t(ins.LoopStart * 2));
        Put32Le(b, uint32_t(ins.LoopLength * 2));
        b.push_back(uint8_t(ins.DefaultVolume));
        b.push_back(uint8_t(int8_t(ins.FineTune)));
        // 0x10 marks 16-bit data; the low bit turns on a forward loop.
        b.push_back(uint8_t(0x10 | (ins.LoopLength > 0 ? 1 : 0)));
        auto pn = ins.Values.find("pan");
        b.push_back(uint8_t(
            std::clamp(pn == ins.Values.end() ? 128 : std::atoi(pn->second.c_str()), 0, 255)));
        b.push_back(uint8_t(int8_t(ins.RelativeNote)));
        b.push_back(0);
        PutText(b, ins.Name, 22);
        // Sample data: 16-bit, each value stored as the difference from the one before.
        int prev = 0;
        // Values 100, 300, 250 are stored as 100, 200, -50. A difference too big for 16 bits
        // wraps, and the player's 16-bit addition wraps it back to the right value.
        for (float v : ins.Sample) {
            int s = int(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            Put16Le(b, (s - prev) & 0xFFFF);
            prev = s;
        }
    }
    return true;
}

// The whole module is built in memory before the disk is touched, so a bad score leaves an
// existing output file as it was. The reader does not fill in sample data, so
// SynthesiseInstruments has to run before either writer.
bool MakeModule(const std::string &scorePath, const std::string &outPath, std::string &Error) {
    ModSong song;
    if (!ReadScoreFile(scorePath, song, Error)) return false;
    if (!SynthesiseInstruments(song, Error)) {
        // ReadScoreFile puts the path in its own messages; errors from the later steps get it
        // here.
        Error = scorePath + ": " + Error;
        return false;
    }
    std::vector<uint8_t> bytes;
    bool ok =
        song.Format == "mod" ? WriteModFile(song, bytes, Error) : WriteXmFile(song, bytes, Error);
    if (!ok) {
        Error = scorePath + ": " + Error;
        return false;
    }
    // Write beside the target and rename, so a half-written module never stands in its place.
    std::string temp = outPath + ".part";
    {
        // The enclosing block ends the stream's life, so the file is flushed and closed before it
        // is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            Error = temp + ": cannot write";
            return false;
        }
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            Error = temp + ": write failed";
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), outPath.c_str()) != 0) {
        Error = outPath + ": cannot replace";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
