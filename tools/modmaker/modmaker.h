// modmaker.h - the module maker: score reader, instrument synthesis and the MOD / XM writers.
//
// A score (tools/modmaker/scores/*.txt) is read into a Song: instruments described by a
// recipe and its settings, tracks of rows, 64-row patterns that place tracks on channels,
// and an order list. SynthesiseInstruments renders every instrument's sample, and
// WriteModFile / WriteXmFile turn the whole song into the bytes of a module file.
// Every step reports a failure as false plus a one-line message; nothing throws.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Notes are numbered as in FastTracker 2: 1 = C-0, 49 = C-4 (middle C), 58 = A-4 (440 Hz).
constexpr int NoteKeyOff = 97;   // the key-off (note release) mark
constexpr int PatternRows = 64;  // every pattern of both formats has 64 rows

// One cell of a track or pattern. Empty parts are 0 (note, instrument) or -1.
struct ModCell {
    int Note = 0;        // 0 none, 1..96 a note, NoteKeyOff release
    int Instrument = 0;  // 1-based instrument number, 0 none
    int Volume = -1;     // 0..64, -1 none
    int Effect = -1;     // effect number (0..35: 0-9, A=10 ... Z=35), -1 none
    int Param = 0;       // effect parameter 0..255
};

// An instrument: how to make it, and what was made.
struct ModInstrument {
    std::string Name;
    std::string Recipe;                         // kick, snare, hat, bass, pad, lead, ...
    std::map<std::string, std::string> Values;  // the recipe's settings (key=value)
    int Root = 61;                              // the note the sample holds (default C-5)
    int DefaultVolume = 64;                     // 0..64
    // Filled by SynthesiseInstruments:
    std::vector<float> Sample;  // -1..1
    double SampleRate = 0;      // the rate at which Root sounds at its own pitch
    int LoopStart = 0;          // in sample frames
    int LoopLength = 0;         // 0 = no loop
    int RelativeNote = 0;       // XM: transpose of the sample
    int FineTune = 0;           // XM: -128..127, 1/128 semitone
    int ProTrackerIndex = 24;   // MOD: the period-table index (0 = C-1) that plays Root
};

struct ModTrack {
    std::string Name;
    std::vector<ModCell> Rows;
};

struct ModPattern {
    std::string Name;
    std::vector<std::vector<ModCell>> Channels;  // [channel][row], PatternRows rows each
};

struct ModSong {
    std::string Title;
    std::string Format;  // "mod" or "xm"
    int ChannelCount = 4;
    int Speed = 6;    // ticks per row
    int Tempo = 125;  // beats per minute
    int Restart = 0;  // order position the song loops back to
    std::vector<ModInstrument> Instruments;
    std::vector<ModTrack> Tracks;
    std::vector<ModPattern> Patterns;
    std::vector<int> Orders;  // pattern numbers
};

// Reads a score text. On failure returns false and sets Error to "line N: what".
bool ReadScoreText(const std::string &text, ModSong &song, std::string &Error);

// Reads a score file by path (the same, with the path in the message).
bool ReadScoreFile(const std::string &path, ModSong &song, std::string &Error);

// Renders every instrument's sample for the song's format.
bool SynthesiseInstruments(ModSong &song, std::string &Error);

// Module bytes for the song, ProTracker "M.K." or FastTracker 2 XM.
bool WriteModFile(const ModSong &song, std::vector<uint8_t> &bytes, std::string &Error);
bool WriteXmFile(const ModSong &song, std::vector<uint8_t> &bytes, std::string &Error);

// Reads, synthesises and writes one score into one module file.
bool MakeModule(const std::string &scorePath, const std::string &outPath, std::string &Error);

// Frequency in Hz of a note number (equal temperament, A-4 = 440 Hz).
double NoteFrequency(double note);

// Parses a note name such as "C4", "F#2", "Bb5" into a note number; 0 when it is not one.
int ParseNoteName(const std::string &text);
