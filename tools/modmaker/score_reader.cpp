// score_reader.cpp - reads the module maker's text scores into a ModSong.
//
// The notation, one statement per line, '#' starts a comment:
//   song "Title"            format mod|xm          channels N
//   speed N (ticks a row)   tempo N (beats a minute)   restart N (order position to loop to)
//   instrument NAME RECIPE key=value ...   (numbered 1, 2, ... in the order written)
//   drum ALIAS INSTRUMENT NOTE             (ALIAS then stands for that instrument and note)
//   track NAME [INSTRUMENT] ... end        (rows, see below; may span many lines)
//   pattern NAME ... end                   (lines "CHANNEL TRACK [options]", 1-based channel)
//   order NAME NAME ...                    (appends to the order list)
// Track rows, one token a row:
//   C4 F#2 Bb5     a note (played with the track's instrument)
//   k s h          a drum alias
//   .              an empty row; ".7" is seven empty rows
//   ~              key off (release)
//   modifiers after a note, alias or '.': vNN volume 0..64, @NAME another instrument,
//                  !XYY an effect (one character 0-9/A-Z) with a two-digit hex parameter
//   [ ... ]xN      the rows in brackets N times        &NAME  the rows of another track
//   |              ignored: a bar line for the reader
// A track shorter than 64 rows repeats to fill the pattern (its length must divide 64).
// Pattern options: +N / -N transpose, >N delay by N rows (wrapping round the pattern),
//   v=P% scale volumes, echo=D:V repeat each note D rows later at volume V where that row
//   is free, inst=NAME play every note with that instrument, hold repeat each note's
//   effect on the free rows after it (arpeggio chords), accent=P% play the notes between
//   the beats (rows not a multiple of 4) at P% of their volume.
#include "tools/modmaker/modmaker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Note uses the numbering of ParseNoteName and Instrument counts from 1, so both go straight into
// a cell.
struct DrumAlias {
    int Instrument;
    int Note;
};

// Names seen so far, mapped to positions in Song, which belongs to the caller. Names enter these
// maps as the score is read, so a statement can refer only to things written above it.
struct ReaderState {
    ModSong *Song;
    std::map<std::string, int> InstrumentByName;  // 1-based
    std::map<std::string, int> TrackByName;       // 0-based
    std::map<std::string, int> PatternByName;     // 0-based
    std::map<std::string, DrumAlias> Drums;
    std::string Error;
    int Line = 0;
};

// Returns false so that a caller can record the message and give up in one statement.
bool Fail(ReaderState &st, const std::string &what) {
    st.Error = "line " + std::to_string(st.Line) + ": " + what;
    return false;
}

// Whole-string integer parse; false when the text is not exactly an integer.
bool ParseInt(const std::string &text, int &value) {
    // strtol would read empty text as 0 and leave nothing unread, so it has to be refused here.
    if (text.empty()) return false;
    char *end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Unread characters, as in "12x", make the parse fail. The bound keeps the value within int
    // before the conversion. A leading sign is accepted, which the transpose options rely on.
    if (*end != 0 || v < -1000000 || v > 1000000) return false;
    value = int(v);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Goes on past the hex digits, so G is 16 and Z is 35. Only capitals count, unlike the parameter
// digits.
int EffectNumber(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// Applies the modifiers (vNN, @NAME, !XYY) in text to cell.
bool ParseModifiers(ReaderState &st, const std::string &text, ModCell &cell) {
    // Modifiers may come in any order, and a repeated one replaces the earlier. "v32!A04" sets
    // volume 32, effect 10 and parameter 4.
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == 'v') {
            size_t j = i + 1;
            while (j < text.size() && isdigit((unsigned char)text[j])) j++;
            int v = 0;
            // A 'v' with no digits after it hands ParseInt an empty string and fails here.
            if (!ParseInt(text.substr(i + 1, j - i - 1), v) || v < 0 || v > 64)
                return Fail(st, "volume must be v0..v64 in \"" + text + "\"");
            cell.Volume = v;
            i = j;
        } else if (c == '!') {
            // The mark and its three characters must all be there before they are read by index.
            if (i + 4 > text.size())
                return Fail(st, "an effect needs three characters: \"" + text + "\"");
            int fx = EffectNumber(text[i + 1]);
            int h = HexDigit(text[i + 2]), l = HexDigit(text[i + 3]);
            if (fx < 0 || h < 0 || l < 0) return Fail(st, "bad effect in \"" + text + "\"");
            cell.Effect = fx;
            cell.Param = h * 16 + l;
            i += 4;
        } else if (c == '@') {
            // The name runs to the next 'v' or '!', so other modifiers can follow without a
            // separator: "@bassv20" is instrument bass at volume 20.
            size_t j = i + 1;
            while (j < text.size() && text[j] != 'v' && text[j] != '!') j++;
            std::string name = text.substr(i + 1, j - i - 1);
            auto it = st.InstrumentByName.find(name);
            if (it == st.InstrumentByName.end())
                return Fail(st, "unknown instrument \"" + name + "\"");
            cell.Instrument = it->second;
            i = j;
        } else {
            return Fail(st, "cannot read \"" + text + "\"");
        }
    }
    return true;
}

// The track being read: a stack of row lists for the [ ... ]xN groups.
struct TrackBuilder {
    // Index is the track's place in the song. DefaultInstrument 0 means the track names none.
    // Groups[0] holds the track's own rows, and each open bracket adds a list on top.
    int Index = -1;
    int DefaultInstrument = 0;
    std::vector<std::vector<ModCell>> Groups;
};

bool ReadTrackToken(ReaderState &st, TrackBuilder &tb, const std::string &tok) {
    // Rows always go to the innermost open group. Opening or closing a group changes the vector
    // this refers into, so those branches go through tb.Groups instead and return at once.
    std::vector<ModCell> &rows = tb.Groups.back();
    if (tok == "|") return true;
    if (tok == "[") {
        tb.Groups.emplace_back();
        return true;
    }
    if (tok[0] == ']') {
        // The bottom list is the track itself and cannot be closed.
        if (tb.Groups.size() < 2) return Fail(st, "']' without '['");
        int times = 1;
        if (tok.size() > 1 &&
            (tok[1] != 'x' || !ParseInt(tok.substr(2), times) || times < 1 || times > 64))
            return Fail(st, "a group ends with ']' or ']xN' (N 1..64), not \"" + tok + "\"");
        // Copied out first, because the pop destroys the list.
        std::vector<ModCell> group = tb.Groups.back();
        tb.Groups.pop_back();
        // Checked before the rows are repeated, so nested groups cannot multiply without limit. A
        // single row in "]x64" inside another "]x64" would make 4096 rows; the second close is
        // refused, as the limit is four patterns' worth.
        if ((group.size() * times + tb.Groups.back().size()) > size_t(PatternRows) * 4)
            return Fail(st, "a repeated group makes the track far longer than a pattern");
        for (int i = 0; i < times; i++)
            tb.Groups.back().insert(tb.Groups.back().end(), group.begin(), group.end());
        return true;
    }
    if (tok[0] == '&') {
        auto it = st.TrackByName.find(tok.substr(1));
        // A track's name is registered when it opens, so a track naming itself would be found, but
        // its rows are not stored until "end". The index test turns that into an error.
        if (it == st.TrackByName.end() || it->second == tb.Index)
            return Fail(st, "unknown track \"" + tok.substr(1) + "\"");
        const ModTrack &other = st.Song->Tracks[it->second];
        // The rows are copied with the instruments they already have; this track's default
        // instrument does not touch them.
        rows.insert(rows.end(), other.Rows.begin(), other.Rows.end());
        return true;
    }
    ModCell cell;
    if (tok[0] == '.') {
        int count = 1;
        // A digit after the dot means a row count, and then no modifiers can follow. ".v20" is
        // instead a single row that only changes the volume.
        if (tok.size() > 1 && isdigit((unsigned char)tok[1])) {
            if (!ParseInt(tok.substr(1), count) || count < 1 || count > 64)
                return Fail(st, "empty rows are '.' or '.N' (N 1..64), not \"" + tok + "\"");
            rows.insert(rows.end(), count, cell);
            return true;
        }
        if (!ParseModifiers(st, tok.substr(1), cell)) return false;
        rows.push_back(cell);
        return true;
    }
    if (tok[0] == '~') {
        cell.Note = NoteKeyOff;
        if (!ParseModifiers(st, tok.substr(1), cell)) return false;
        rows.push_back(cell);
        return true;
    }
    // A note name: letter, optional sharp or flat, octave digit.
    size_t head = 0;
    // head ends as the length of the note name, or 0 when no octave digit follows, in which case
    // the token is tried as a drum alias. "F#2v30" gives 3, leaving "v30" for the modifiers.
    if (tok[0] >= 'A' && tok[0] <= 'G') {
        head = 1;
        if (head < tok.size() && (tok[head] == '#' || tok[head] == 'b')) head++;
        if (head < tok.size() && isdigit((unsigned char)tok[head]))
            head++;
        else
            head = 0;
    }
    if (head > 0) {
        cell.Note = ParseNoteName(tok.substr(0, head));
        if (cell.Note == 0) return Fail(st, "bad note \"" + tok + "\"");
        // The default goes in before the modifiers so that '@' can replace it. The test for a
        // missing instrument has to wait until after them.
        cell.Instrument = tb.DefaultInstrument;
        if (!ParseModifiers(st, tok.substr(head), cell)) return false;
        if (cell.Instrument == 0) return Fail(st, "note \"" + tok + "\" has no instrument");
        rows.push_back(cell);
        return true;
    }
    // A drum alias: the longest alias the token starts with, followed by modifiers.
    std::string best;
    // An alias counts only if the token ends there or a modifier follows. With aliases h and hh,
    // "hhv20" matches hh alone. Where two fit, as k and kv do for the token "kv", the longer wins.
    for (const auto &[alias, drum] : st.Drums) {
        if (tok.compare(0, alias.size(), alias) == 0 && alias.size() > best.size() &&
            (tok.size() == alias.size() || tok[alias.size()] == 'v' || tok[alias.size()] == '!' ||
             tok[alias.size()] == '@'))
            best = alias;
    }
    if (best.empty()) return Fail(st, "cannot read \"" + tok + "\"");
    cell.Note = st.Drums[best].Note;
    cell.Instrument = st.Drums[best].Instrument;
    // Runs after the alias has set note and instrument, so a modifier on the token can override
    // the alias's instrument.
    if (!ParseModifiers(st, tok.substr(best.size()), cell)) return false;
    rows.push_back(cell);
    return true;
}

// A volume or an effect alone makes a row taken, so hold and echo do not overwrite it.
bool IsFree(const ModCell &c) { return c.Note == 0 && c.Volume < 0 && c.Effect < 0; }

// One "CHANNEL TRACK [options]" line of a pattern.
bool ReadPatternLine(ReaderState &st, ModPattern &pat, const std::vector<std::string> &words) {
    ModSong &song = *st.Song;
    int ch = 0;
    if (!ParseInt(words[0], ch) || ch < 1 || ch > song.ChannelCount)
        return Fail(st, "channel must be 1.." + std::to_string(song.ChannelCount) + ", not \"" +
                            words[0] + "\"");
    if (words.size() < 2) return Fail(st, "a pattern line names a track");
    auto it = st.TrackByName.find(words[1]);
    if (it == st.TrackByName.end()) return Fail(st, "unknown track \"" + words[1] + "\"");
    const ModTrack &track = song.Tracks[it->second];
    int len = int(track.Rows.size());
    // The length must divide the pattern so that the last repeat ends exactly on its last row: 16
    // rows fit four times, 48 do not fit. The zero test comes first because the remainder would
    // divide by it.
    if (len == 0 || len > PatternRows || PatternRows % len != 0)
        return Fail(st, "track \"" + track.Name + "\" has " + std::to_string(len) +
                            " rows; it needs 1, 2, 4, 8, 16, 32 or 64");
    // 0 is a valid percentage, so -1 marks the two percentages as not given. For echoDelay and
    // inst, 0 means the option is absent.
    int transpose = 0, delay = 0, volumePercent = -1, echoDelay = 0, echoVolume = 0, inst = 0;
    bool hold = false;
    int accentPercent = -1;
    // Options may be written in any order, but their effects are applied below in a fixed one:
    // transpose, instrument and volume, then delay, accent, hold and echo.
    for (size_t w = 2; w < words.size(); w++) {
        const std::string &o = words[w];
        bool ok = true;
        if (o[0] == '+' || o[0] == '-')
            ok = ParseInt(o, transpose) && transpose >= -48 && transpose <= 48;
        else if (o[0] == '>')
            ok = ParseInt(o.substr(1), delay) && delay >= 0 && delay < PatternRows;
        else if (o.rfind("v=", 0) == 0 && o.back() == '%')
            ok = ParseInt(o.substr(2, o.size() - 3), volumePercent) && volumePercent >= 0 &&
                 volumePercent <= 400;
        else if (o.rfind("echo=", 0) == 0) {
            // In "echo=3:20" the colon is at index 6, so the delay is the text from 5 up to it,
            // "3", and the volume is what follows, "20".
            size_t colon = o.find(':');
            ok = colon != std::string::npos && ParseInt(o.substr(5, colon - 5), echoDelay) &&
                 ParseInt(o.substr(colon + 1), echoVolume) && echoDelay >= 1 &&
                 echoDelay < PatternRows && echoVolume >= 0 && echoVolume <= 64;
        } else if (o.rfind("accent=", 0) == 0 && o.back() == '%') {
            // Drops the seven characters of "accent=" and the closing '%', so "accent=60%" leaves
            // "60". The percentage stops at 100, so the scaled volume needs no upper limit later.
            ok = ParseInt(o.substr(7, o.size() - 8), accentPercent) && accentPercent >= 0 &&
                 accentPercent <= 100;
        } else if (o == "hold") {
            hold = true;
        } else if (o.rfind("inst=", 0) == 0) {
            auto ii = st.InstrumentByName.find(o.substr(5));
            ok = ii != st.InstrumentByName.end();
            if (ok) inst = ii->second;
        } else
            ok = false;
        if (!ok) return Fail(st, "bad pattern option \"" + o + "\"");
    }
    // Starts as empty cells; the loop below then fills each row once, because the delay only
    // rotates the pattern.
    std::vector<ModCell> rows(PatternRows);
    for (int r = 0; r < PatternRows; r++) {
        ModCell c = track.Rows[r % len];
        if (c.Note > 0 && c.Note < NoteKeyOff) {
            // Key-offs and empty rows are kept out of this branch, since shifting their numbers
            // would turn them into something else.
            c.Note += transpose;
            if (c.Note < 1 || c.Note > 96) return Fail(st, "transpose takes a note out of range");
            // Replaces the instrument on every note, including one chosen with '@' in the track.
            if (inst) c.Instrument = inst;
        }
        if (volumePercent >= 0 && c.Note > 0 && c.Note < NoteKeyOff) {
            // A note with no volume of its own plays at its instrument's default, so that is what
            // gets scaled. Adding 50 rounds to the nearest: volume 45 at 50% is 2300 / 100 = 23.
            // Percentages above 100 can pass 64, hence the limit.
            int base = c.Volume >= 0 ? c.Volume : song.Instruments[c.Instrument - 1].DefaultVolume;
            c.Volume = std::min(64, (base * volumePercent + 50) / 100);
        } else if (volumePercent >= 0 && c.Volume >= 0) {
            // Volume changes on rows without a note are scaled too, so they keep their proportion
            // to the notes.
            c.Volume = std::min(64, (c.Volume * volumePercent + 50) / 100);
        }
        // Rows pushed past the end come back at the top: with a delay of 4, row 62 lands on row 2.
        rows[(r + delay) % PatternRows] = c;
    }
    if (accentPercent >= 0) {
        // Beats stand out: notes between the beats (rows not a multiple of 4) are softer.
        for (int r = 0; r < PatternRows; r++) {
            ModCell &c = rows[r];
            // Rows are counted after the delay, so the beats are the pattern's and not the
            // track's.
            if (r % 4 == 0 || c.Note == 0 || c.Note == NoteKeyOff) continue;
            // Takes the volume left by the v= option. A default of 64 with v=50% and accent=50%
            // goes to 32 and then 16.
            int base = c.Volume >= 0 ? c.Volume : song.Instruments[c.Instrument - 1].DefaultVolume;
            c.Volume = (base * accentPercent + 50) / 100;
        }
    }
    if (hold) {
        // The effect of a note (an arpeggio, a vibrato) goes on over the free rows after it.
        int fx = -1, param = 0;
        // A note with an effect starts the hold; a key-off or a note without one ends it. A row
        // that has only its own volume or effect is left alone, and the hold goes on after it.
        // Nothing carries over from the end of the pattern to its top.
        for (int r = 0; r < PatternRows; r++) {
            ModCell &c = rows[r];
            if (c.Note == NoteKeyOff || (c.Note > 0 && c.Effect < 0))
                fx = -1;
            else if (c.Note > 0)
                fx = c.Effect, param = c.Param;
            else if (IsFree(c) && fx >= 0)
                c.Effect = fx, c.Param = param;
        }
    }
    if (echoDelay > 0) {
        // Reads from a copy so that an echo does not echo again: with echo=3:20 a note on row 0
        // sounds once more on row 3, but not on row 6.
        std::vector<ModCell> src = rows;
        // Unlike the delay, an echo that would fall past the last row is dropped, not wrapped.
        for (int r = 0; r + echoDelay < PatternRows; r++) {
            const ModCell &c = src[r];
            if (c.Note == 0 || c.Note == NoteKeyOff) continue;
            ModCell &e = rows[r + echoDelay];
            // Hold has already run, so a row it filled with an effect no longer takes an echo.
            if (!IsFree(e)) continue;
            e.Note = c.Note;
            e.Instrument = c.Instrument;
            // The echo has its own fixed volume and does not copy the note's effect.
            e.Volume = echoVolume;
        }
    }
    // Replaces the whole channel, so of two lines for the same channel the later one stands.
    pat.Channels[ch - 1] = rows;
    return true;
}

// Runs of white space give no empty words, which lets callers look at a word's first character
// without a test. A carriage return at the end of a line is dropped the same way.
std::vector<std::string> SplitWords(const std::string &line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

}  // namespace

// Returns 1 for C0 up to 96 for B7, and 0 for text that is not a note in that range.
int ParseNoteName(const std::string &text) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2 || text.size() > 3 || text[0] < 'A' || text[0] > 'G') return 0;
    // The octave starts at C, so A and B come last in it although they are first in the table.
    int semi = semis[text[0] - 'A'];
    size_t i = 1;
    if (text[i] == '#')
        semi++, i++;
    else if (text[i] == 'b')
        semi--, i++;
    // Exactly one digit must be left: "C#" has none and "C44" one too many.
    if (i + 1 != text.size() || !isdigit((unsigned char)text[i])) return 0;
    // A4 is 4 * 12 + 9 + 1 = 58. Flats and sharps may cross an octave: Cb4 is 48, the same as B3.
    // Cb0 would be 0, which already means failure.
    int note = (text[i] - '0') * 12 + semi + 1;
    return (note >= 1 && note <= 96) ? note : 0;
}

// Equal temperament around A4, note 58, at 440 Hz; twelve notes up doubles the result. C4, note
// 49, gives about 261.6 Hz. The argument may be fractional.
double NoteFrequency(double note) { return 440.0 * std::pow(2.0, (note - 58.0) / 12.0); }

// Reads line by line. "track" and "pattern" open a block that takes every following line until a
// lone "end"; outside a block, the first word picks the statement. Song is reset first and may be
// half filled when the result is false.
bool ReadScoreText(const std::string &text, ModSong &song, std::string &Error) {
    song = ModSong();
    ReaderState st;
    st.Song = &song;
    std::istringstream in(text);
    std::string line;
    TrackBuilder tb;
    bool inTrack = false, inPattern = false;
    ModPattern pat;
    bool haveFormat = false;
    while (std::getline(in, line)) {
        st.Line++;
        size_t hash = line.find('#');
        // A '#' right after a note letter is a sharp, not a comment.
        while (hash != std::string::npos && hash > 0 && line[hash - 1] >= 'A' &&
               line[hash - 1] <= 'G')
            hash = line.find('#', hash + 1);
        // In "F#2 # lead" the first '#' is kept as a sharp and the line is cut at the second.
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words = SplitWords(line);
        if (words.empty()) continue;
        const std::string &key = words[0];
        if (inTrack) {
            if (key == "end" && words.size() == 1) {
                // Only the track's own list may be left; more means a bracket is still open.
                if (tb.Groups.size() != 1) {
                    Error = "line " + std::to_string(st.Line) + ": '[' without ']'";
                    return false;
                }
                song.Tracks[tb.Index].Rows = tb.Groups[0];
                inTrack = false;
                continue;
            }
            // Taken by value because the token is cut up below.
            for (std::string tok : words) {
                // Brackets may touch their neighbours: "[A1" and "A2]x4" are two tokens each.
                while (tok.size() > 1 && tok[0] == '[') {
                    if (!ReadTrackToken(st, tb, "[")) {
                        Error = st.Error;
                        return false;
                    }
                    tok.erase(0, 1);
                }
                // Splits "A2]x4" into "A2" and "]x4". A token that starts with ']' is left whole,
                // since ReadTrackToken handles a close by itself.
                size_t close = tok.find(']');
                std::string tail;
                if (close != std::string::npos && close > 0)
                    tail = tok.substr(close), tok.erase(close);
                if (!ReadTrackToken(st, tb, tok)) {
                    Error = st.Error;
                    return false;
                }
                while (!tail.empty()) {  // "]x2]x4": each close in turn
                    // The search starts at 1 to skip the piece's own bracket.
                    size_t next = tail.find(']', 1);
                    std::string piece = tail.substr(0, next);
                    tail = next == std::string::npos ? "" : tail.substr(next);
                    if (!ReadTrackToken(st, tb, piece)) {
                        Error = st.Error;
                        return false;
                    }
                }
            }
            // Plain rows, ".N" and "&NAME" add rows without a limit of their own, so the length is
            // checked after each line.
            if (tb.Groups[0].size() > size_t(PatternRows) * 4) {
                Fail(st,
                     "track \"" + song.Tracks[tb.Index].Name + "\" is far longer than a pattern");
                Error = st.Error;
                return false;
            }
            continue;
        }
        if (inPattern) {
            if (key == "end" && words.size() == 1) {
                // Registered only at "end", so the order list cannot name an unfinished pattern.
                // The size is taken before the push and so counts from 0; instruments take it
                // after the push and count from 1.
                st.PatternByName[pat.Name] = int(song.Patterns.size());
                song.Patterns.push_back(pat);
                inPattern = false;
                continue;
            }
            if (!ReadPatternLine(st, pat, words)) {
                Error = st.Error;
                return false;
            }
            continue;
        }
        bool ok = true;
        int n = 0;
        if (key == "song") {
            // Taken from the line rather than the words, so spaces inside the title survive. The
            // title runs from the first quote to the last.
            size_t q1 = line.find('"'), q2 = line.rfind('"');
            ok = q1 != std::string::npos && q2 > q1;
            if (ok) song.Title = line.substr(q1 + 1, q2 - q1 - 1);
            if (!ok) Fail(st, "song \"Title\"");
        } else if (key == "format") {
            // Also sets the channel count, to 4 or 8, so a "channels" line has to come after it to
            // have effect.
            ok = words.size() == 2 && (words[1] == "mod" || words[1] == "xm") &&
                 song.Instruments.empty();
            if (ok) {
                song.Format = words[1];
                haveFormat = true;
                song.ChannelCount = words[1] == "mod" ? 4 : 8;
            } else
                Fail(st, "format mod or format xm, before the instruments");
        } else if (key == "channels") {
            // Patterns are sized by the channel count when they open, so it may not change once
            // one is stored.
            ok = words.size() == 2 && ParseInt(words[1], n) && song.Patterns.empty() &&
                 (song.Format == "mod" ? n == 4 : (n >= 2 && n <= 32 && n % 2 == 0));
            if (ok)
                song.ChannelCount = n;
            else
                Fail(st, "channels: 4 for mod, an even 2..32 for xm, before the patterns");
        } else if (key == "speed") {
            ok = words.size() == 2 && ParseInt(words[1], n) && n >= 1 && n <= 31;
            if (ok)
                song.Speed = n;
            else
                Fail(st, "speed 1..31");
        } else if (key == "tempo") {
            ok = words.size() == 2 && ParseInt(words[1], n) && n >= 32 && n <= 255;
            if (ok)
                song.Tempo = n;
            else
                Fail(st, "tempo 32..255");
        } else if (key == "restart") {
            ok = words.size() == 2 && ParseInt(words[1], n) && n >= 0 && n < 128;
            if (ok)
                song.Restart = n;
            else
                Fail(st, "restart 0..127");
        } else if (key == "instrument") {
            // Names must be unique because tracks, drums and '@' find instruments by them.
            ok = words.size() >= 3 && haveFormat && !st.InstrumentByName.count(words[1]);
            if (!ok) Fail(st, "instrument NAME RECIPE key=value ... (after format, names unique)");
            ModInstrument ins;
            if (ok) {
                ins.Name = words[1];
                ins.Recipe = words[2];
            }
            // A repeated key keeps its last value. Keys are not checked against a list here: only
            // root and vol are read at this point, and the rest stay as text, such as env, fadeout
            // and pan for the XM writer.
            for (size_t w = 3; ok && w < words.size(); w++) {
                size_t eq = words[w].find('=');
                ok = eq != std::string::npos && eq > 0;
                if (!ok) {
                    Fail(st, "instrument settings are key=value, not \"" + words[w] + "\"");
                    break;
                }
                ins.Values[words[w].substr(0, eq)] = words[w].substr(eq + 1);
            }
            if (ok && ins.Values.count("root")) {
                ins.Root = ParseNoteName(ins.Values["root"]);
                ok = ins.Root > 0;
                if (!ok) Fail(st, "bad root note \"" + ins.Values["root"] + "\"");
            }
            if (ok && ins.Values.count("vol")) {
                ok = ParseInt(ins.Values["vol"], ins.DefaultVolume) && ins.DefaultVolume >= 0 &&
                     ins.DefaultVolume <= 64;
                if (!ok) Fail(st, "vol must be 0..64");
            }
            if (ok) {
                song.Instruments.push_back(ins);
                st.InstrumentByName[ins.Name] = int(song.Instruments.size());
            }
        } else if (key == "drum") {
            // The lower-case first letter keeps an alias from being taken for a note, which starts
            // with a capital, or for one of the row signs. Writing an alias again replaces it for
            // the rows that follow.
            ok = words.size() == 4 && st.InstrumentByName.count(words[2]) &&
                 ParseNoteName(words[3]) > 0 && !words[1].empty() &&
                 islower((unsigned char)words[1][0]);
            if (ok)
                st.Drums[words[1]] =
                    DrumAlias{st.InstrumentByName[words[2]], ParseNoteName(words[3])};
            else
                Fail(st, "drum ALIAS INSTRUMENT NOTE (alias in lower case, instrument defined)");
        } else if (key == "track") {
            ok = (words.size() == 2 || words.size() == 3) && !st.TrackByName.count(words[1]);
            if (ok) {
                // Clears what the previous track left and opens the bottom list that collects this
                // track's rows.
                tb = TrackBuilder();
                tb.Groups.emplace_back();
                if (words.size() == 3) {
                    auto it = st.InstrumentByName.find(words[2]);
                    ok = it != st.InstrumentByName.end();
                    if (ok) tb.DefaultInstrument = it->second;
                }
            }
            if (ok) {
                // The empty track takes its place now, so its index is known while the rows are
                // read; "end" fills it in.
                tb.Index = int(song.Tracks.size());
                song.Tracks.push_back(ModTrack{words[1], {}});
                st.TrackByName[words[1]] = tb.Index;
                inTrack = true;
            } else
                Fail(st, "track NAME [INSTRUMENT] (name unique, instrument defined)");
        } else if (key == "pattern") {
            ok = words.size() == 2 && !st.PatternByName.count(words[1]) && haveFormat;
            if (ok) {
                pat = ModPattern();
                pat.Name = words[1];
                // Every channel starts as a full set of empty rows, so a channel the score does
                // not mention stays silent and the writers can index any row.
                pat.Channels.assign(song.ChannelCount, std::vector<ModCell>(PatternRows));
                inPattern = true;
            } else
                Fail(st, "pattern NAME (unique, after format)");
        } else if (key == "order") {
            for (size_t w = 1; ok && w < words.size(); w++) {
                auto it = st.PatternByName.find(words[w]);
                ok = it != st.PatternByName.end();
                if (ok)
                    song.Orders.push_back(it->second);
                else
                    Fail(st, "unknown pattern \"" + words[w] + "\" in order");
            }
        } else {
            ok = false;
            Fail(st, "unknown statement \"" + key + "\"");
        }
        // Each branch that clears ok has called Fail, so the message with its line number is
        // waiting in st.Error.
        if (!ok) {
            Error = st.Error;
            return false;
        }
    }
    st.Line++;
    if (inTrack || inPattern) {
        Error = "end of score inside a track or pattern (missing \"end\")";
        return false;
    }
    if (!haveFormat) {
        Error = "the score has no format line";
        return false;
    }
    if (song.Orders.empty()) {
        Error = "the score has no order list";
        return false;
    }
    // Checked only now because "restart" may be written before the order list is complete. The
    // list is known not to be empty here, so restart 0 always passes.
    if (song.Restart >= int(song.Orders.size())) {
        Error = "restart lies past the order list";
        return false;
    }
    size_t maxIns = song.Format == "mod" ? 31 : 128;
    if (song.Instruments.empty() || song.Instruments.size() > maxIns) {
        Error = "a " + song.Format + " needs 1.." + std::to_string(maxIns) + " instruments";
        return false;
    }
    // These are the sizes of the fixed order tables the two writers fill.
    if (song.Orders.size() > (song.Format == "mod" ? 128u : 256u)) {
        Error = "the order list is too long";
        return false;
    }
    return true;
}

bool ReadScoreFile(const std::string &path, ModSong &song, std::string &Error) {
    // Opened as binary so the text reaches the parser unchanged on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Error = path + ": cannot open";
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    if (!ReadScoreText(buf.str(), song, Error)) {
        Error = path + ": " + Error;
        return false;
    }
    return true;
}
