// instrument_synth.cpp - renders the instruments' samples from their recipes.
//
// Recipes (settings in seconds, Hz, cents or 0..1 levels; every one has a default):
//   kick   sine with a falling pitch, a click and an optional hat layer
//   snare  a short tone plus high-passed noise
//   hat    metallic squares and noise, high-passed (closed with a short decay, open long;
//          a crash with a long one, thump= puts a kick under it)
//   bass, lead, pad, pluck, chip   subtractive voices: band-limited saw / pulse
//          oscillators (detuned voices, sub octave), a resonant low-pass with its own
//          envelope, an amplitude envelope and a delayed vibrato; "chord" stacks intervals
//   fm     two-operator frequency modulation with a decaying index (bells, keys)
//   riser  noise through a rising band-pass, swelling (build-ups)
// A sustained sound (loop=1) is rendered until its envelopes have settled, then loops.
// Every frequency in the looped part is put on the grid rate / loop length, so the loop
// holds a whole number of cycles of each partial; a short crossfade hides the rest.
#include "tools/modmaker/modmaker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double AmigaClock = 3546895.0;  // PAL Paula clock: rate = clock / period
const int ProTrackerPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Deterministic noise: xorshift32, a fixed seed per instrument.
struct Noise {
    uint32_t State;
};

float NextNoise(Noise &n) {
    n.State ^= n.State << 13;
    n.State ^= n.State >> 17;
    n.State ^= n.State << 5;
    return float(n.State) / 2147483648.0f - 1.0f;
}

// Zavalishin's trapezoidal state-variable filter: low, band and high outputs.
struct Svf {
    double Ic1 = 0, Ic2 = 0, Low = 0, Band = 0, High = 0;
};

// One step: g is the warped cutoff, k the damping (1/Q); Ic1 and Ic2 are the two
// integrators' states.
void RunSvf(Svf &f, double in, double cutoff, double q, double rate) {
    cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
    double g = std::tan(Pi * cutoff / rate), k = 1.0 / std::max(q, 0.5);
    double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    double v3 = in - f.Ic2;
    double v1 = a1 * f.Ic1 + a2 * v3;
    double v2 = f.Ic2 + a2 * f.Ic1 + a3 * v3;
    f.Ic1 = 2 * v1 - f.Ic1;
    f.Ic2 = 2 * v2 - f.Ic2;
    f.Low = v2;
    f.Band = v1;
    f.High = in - k * v1 - v2;
}

// PolyBLEP: the band-limiting correction around a step at phase 0 (t in [0,1), dt = f/rate).
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Saw(double t, double dt) { return 2.0 * t - 1.0 - PolyBlep(t, dt); }

double Pulse(double t, double dt, double duty) {
    double y = t < duty ? 1.0 : -1.0;
    y += PolyBlep(t, dt);
    y -= PolyBlep(std::fmod(t + 1.0 - duty, 1.0), dt);
    return y;
}

// Settings of one instrument, with defaults.
typedef ModInstrument Settings;

// Settings that are times in seconds: kept between half a millisecond and eight seconds,
// so that no setting can ask for an empty or an enormous sample.
const char *const TimeSettings[] = {"len",   "looplen",   "attack",     "decay",  "fdecay",
                                    "sweep", "tonedecay", "noisedecay", "idecay", "vibdelay"};

double Num(const Settings &s, const char *key, double fallback) {
    auto it = s.Values.find(key);
    double v = it == s.Values.end() ? fallback : std::atof(it->second.c_str());
    if (!std::isfinite(v)) v = fallback;
    for (const char *t : TimeSettings)
        if (std::strcmp(t, key) == 0) return std::clamp(v, 0.0005, 8.0);
    return std::clamp(v, -1.0e5, 1.0e5);
}

// Every setting a score may give an instrument; anything else is a mistake in the score.
const char *const KnownSettings[] = {
    "attack",   "chord",    "click",   "cr",         "cutoff", "cutoff2",  "decay",   "detune",
    "drive",    "duty",     "f1",      "f2",         "fdecay", "feedback", "fifth",   "gain",
    "hat",      "hp",       "idecay",  "index",      "index2", "len",      "loop",    "looplen",
    "metal",    "mr",       "noise",   "noisedecay", "octave", "pt",       "pwm",     "q",
    "rate",     "reso",     "sub",     "sustain",    "sweep",  "thump",    "tone",    "tonedecay",
    "vibdelay", "vibdepth", "vibrate", "voices",     "wave",   "env",      "fadeout", "pan",
    "root",     "vol"};

bool IsKnownSetting(const std::string &key) {
    for (const char *k : KnownSettings)
        if (key == k) return true;
    return false;
}

std::string Str(const Settings &s, const char *key, const char *fallback) {
    auto it = s.Values.find(key);
    return it == s.Values.end() ? std::string(fallback) : it->second;
}

// The loop grid: a loop of L frames holds whole cycles of every partial placed on it.
struct LoopGrid {
    double Rate = 0;
    int Length = 0;  // 0 = not looped
};

// The grid frequency nearest to f (f itself when there is no loop).
double SnapToGrid(const LoopGrid &g, double f) {
    if (g.Length == 0) return f;
    double step = g.Rate / g.Length;
    return std::max(1.0, std::round(f / step)) * step;
}

LoopGrid ChooseLoop(double rate, double f0, double seconds, bool even) {
    LoopGrid g;
    g.Rate = rate;
    int cycles = std::max(1, int(std::lround(seconds * f0)));
    double bestErr = 1e9;
    for (int c = std::max(1, cycles - 3); c <= cycles + 3; c++) {
        int len = int(std::lround(c * rate / f0));
        if (even && (len & 1)) len++;
        if (len < 2) continue;
        double err = std::fabs(c * rate / len - f0) / f0;
        if (err < bestErr) bestErr = err, g.Length = len;
    }
    return g;
}

// Blends the frames before loopStart into the loop's end so that the wrap is seamless,
// then cuts the sample at the loop's end.
void CloseLoop(std::vector<float> &x, int loopStart, int loopLen) {
    int fade = std::min({loopLen / 4, loopStart, 512});
    for (int i = 0; i < fade; i++) {
        double t = (i + 0.5) / fade;
        int p = loopStart + loopLen - fade + i;
        x[p] = float(x[p] * (1.0 - t) + x[loopStart - fade + i] * t);
    }
    x.resize(loopStart + loopLen);
}

// Exponential approach from a to b with time constant tau, at time t.
double Glide(double a, double b, double tau, double t) {
    return tau <= 0 ? b : b + (a - b) * std::exp(-t / tau);
}

// ---- percussion ----------------------------------------------------------------------

void RenderKick(const Settings &s, double rate, Noise &rng, std::vector<float> &out) {
    double f1 = Num(s, "f1", 170), f2 = Num(s, "f2", 48), sweep = Num(s, "sweep", 0.035);
    double decay = Num(s, "decay", 0.32), click = Num(s, "click", 0.35),
           drive = Num(s, "drive", 1.8);
    double hat = Num(s, "hat", 0), len = Num(s, "len", 0.5);
    int n = int(len * rate);
    double phase = 0;
    Svf hp;
    out.resize(n);
    for (int i = 0; i < n; i++) {
        double t = i / rate;
        double f = Glide(f1, f2, sweep, t);
        phase += f / rate;
        double amp = std::min(1.0, t / 0.001) * std::exp(-t / decay);
        double y = std::sin(2 * Pi * phase) * amp;
        double nz = NextNoise(rng);
        RunSvf(hp, nz, 6000, 0.7, rate);
        y += click * nz * std::exp(-t / 0.004);
        y = std::tanh(drive * y) / std::tanh(drive);
        y += hat * hp.High * std::exp(-t / 0.045);
        out[i] = float(y);
    }
}

void RenderSnare(const Settings &s, double rate, Noise &rng, std::vector<float> &out) {
    double tone = Num(s, "tone", 190), toneDecay = Num(s, "tonedecay", 0.05);
    double noiseDecay = Num(s, "noisedecay", 0.14), noiseLevel = Num(s, "noise", 0.9);
    double hpCut = Num(s, "hp", 1200), len = Num(s, "len", 0.4);
    int n = int(len * rate);
    double p1 = 0, p2 = 0;
    Svf hp, bp;
    out.resize(n);
    for (int i = 0; i < n; i++) {
        double t = i / rate;
        double f = tone * (1.0 + 0.5 * std::exp(-t / 0.01));
        p1 += f / rate;
        p2 += f * 1.48 / rate;
        double body =
            (std::sin(2 * Pi * p1) + 0.5 * std::sin(2 * Pi * p2)) * std::exp(-t / toneDecay);
        double nz = NextNoise(rng);
        RunSvf(hp, nz, hpCut, 0.7, rate);
        RunSvf(bp, nz, 3500, 1.0, rate);
        double noise = (0.7 * hp.High + 0.5 * bp.Band) * std::exp(-t / noiseDecay);
        double y = 0.7 * body + noiseLevel * noise;
        out[i] = float(std::tanh(1.5 * y));
    }
}

void RenderHat(const Settings &s, double rate, Noise &rng, std::vector<float> &out) {
    // Six square waves at inharmonic ratios give the metallic ring; noise gives the air.
    static const double ratios[6] = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
    double base = Num(s, "metal", 330), decay = Num(s, "decay", 0.05), len = Num(s, "len", 0.25);
    double noiseLevel = Num(s, "noise", 0.8), cut = Num(s, "hp", 7000), thump = Num(s, "thump", 0);
    int n = int(len * rate);
    double ph[6] = {0, 0.13, 0.37, 0.51, 0.77, 0.91};
    Svf hp1, hp2;
    out.resize(n);
    for (int i = 0; i < n; i++) {
        double t = i / rate;
        double metal = 0;
        for (int k = 0; k < 6; k++) {
            ph[k] += base * ratios[k] / rate;
            metal += Pulse(std::fmod(ph[k], 1.0), base * ratios[k] / rate, 0.5);
        }
        double x = metal / 6 * (1 - noiseLevel) + NextNoise(rng) * noiseLevel;
        RunSvf(hp1, x, cut, 0.8, rate);
        RunSvf(hp2, hp1.High, cut, 0.8, rate);
        double amp = std::min(1.0, t / 0.0005) * std::exp(-t / decay);
        double y = hp2.High * amp;
        // An optional kick under a crash, so a section's first beat keeps its weight.
        if (thump > 0)
            y += thump * std::sin(2 * Pi * (50.0 * t + 2.0 * (1.0 - std::exp(-t / 0.03)))) *
                 std::exp(-t / 0.18);
        out[i] = float(y);
    }
}

void RenderRiser(const Settings &s, double rate, Noise &rng, std::vector<float> &out) {
    double len = Num(s, "len", 3.8), f1 = Num(s, "f1", 300), f2 = Num(s, "f2", 6000),
           q = Num(s, "q", 2.5);
    int n = int(len * rate);
    Svf bp;
    out.resize(n);
    for (int i = 0; i < n; i++) {
        double u = double(i) / n;
        double f = f1 * std::pow(f2 / f1, u);
        RunSvf(bp, NextNoise(rng), std::min(f, rate * 0.42), q, rate);
        double amp = u * u * (u < 0.97 ? 1.0 : (1.0 - u) / 0.03);
        out[i] = float(bp.Band * amp);
    }
}

// ---- subtractive voice ----------------------------------------------------------------

void RenderSubtractive(const Settings &s, const std::string &recipe, double rate, double f0,
                       bool mod, Noise &rng, std::vector<float> &out, int &loopStart,
                       int &loopLen) {
    // Recipe defaults, then the score's settings.
    bool isPad = recipe == "pad", isBass = recipe == "bass", isPluck = recipe == "pluck";
    bool isChip = recipe == "chip";
    std::string wave = Str(s, "wave", isChip ? "pulse" : (recipe == "lead" ? "pulse" : "saw"));
    int voices = std::clamp(int(Num(s, "voices", isPad ? 5 : (recipe == "lead" ? 2 : 1))), 1, 16);
    double detune = Num(s, "detune", isPad ? 14 : (recipe == "lead" ? 7 : 0));  // cents, spread
    double duty = Num(s, "duty", 0.5), sub = Num(s, "sub", isBass ? 0.5 : 0);
    double octave = Num(s, "octave", 0), fifth = Num(s, "fifth", 0), noise = Num(s, "noise", 0);
    double attack = Num(s, "attack", isPad ? 0.35 : 0.004);
    double decay = Num(s, "decay", isPluck ? 0.25 : (isPad ? 0.4 : 0.15));
    double sustain = Num(s, "sustain", isPluck ? 0.0 : (isPad ? 0.85 : 0.7));
    double cutoff = Num(s, "cutoff", isBass ? 3000 : (isPad ? 2200 : 5000));
    double cutoff2 = Num(s, "cutoff2", isBass ? 700 : (isPad ? 1800 : 2500));
    double fdecay = Num(s, "fdecay", isPluck ? 0.12 : 0.12),
           reso = Num(s, "reso", isBass ? 2.0 : 1.0);
    double drive = Num(s, "drive", isBass ? 1.6 : 1.0);
    double vibDepth = Num(s, "vibdepth", 0), vibRate = Num(s, "vibrate", 5.5),
           vibDelay = Num(s, "vibdelay", 0.25);
    double pwm = Num(s, "pwm", 0);  // pulse width sweep depth
    bool loop = Num(s, "loop", isPluck ? 0 : 1) != 0;
    double len = Num(s, "len", 0.8);
    std::vector<double> chord = {0};
    std::string chordText = Str(s, "chord", "");
    if (!chordText.empty()) {
        chord.clear();
        size_t p = 0;
        while (p <= chordText.size() && chord.size() < 8) {
            size_t q = chordText.find(',', p);
            if (q == std::string::npos) q = chordText.size();
            chord.push_back(std::atof(chordText.substr(p, q - p).c_str()));
            p = q + 1;
        }
    }

    // Settling time, then the loop.
    double settle =
        attack + 4.0 * std::max({decay, fdecay, 0.02}) + (vibDepth > 0 ? vibDelay + 0.3 : 0);
    LoopGrid grid;
    int total;
    if (loop) {
        double loopSeconds = Num(s, "looplen", isPad ? 1.0 : 0.25);
        grid = ChooseLoop(rate, f0, loopSeconds, mod);
        if (vibDepth > 0) {  // whole vibrato cycles in the loop
            double cycles = std::max(1.0, std::round(vibRate * grid.Length / rate));
            vibRate = cycles * rate / grid.Length;
        }
        loopStart = int(settle * rate) + 512;
        if (mod) loopStart &= ~1;
        loopLen = grid.Length;
        total = loopStart + loopLen;
    } else {
        loopStart = loopLen = 0;
        total = int(len * rate);
    }

    // Oscillator set: every chord note, every detuned voice, optional sub / octave / fifth.
    struct Osc {
        double Freq, Level, Phase;
        int Kind;  // 0 saw, 1 pulse, 2 sine
    };
    std::vector<Osc> osc;
    int kind = wave == "saw" ? 0 : (wave == "sine" ? 2 : 1);
    for (double iv : chord) {
        double fc = f0 * std::pow(2.0, iv / 12.0);
        for (int v = 0; v < voices; v++) {
            double spread = voices == 1 ? 0.0 : (2.0 * v / (voices - 1) - 1.0);
            double f = SnapToGrid(grid, fc * std::pow(2.0, spread * detune / 1200.0));
            osc.push_back({f, 1.0 / voices, (v * 0.618034) - std::floor(v * 0.618034), kind});
        }
        if (sub > 0) osc.push_back({SnapToGrid(grid, fc / 2), sub, 0.25, 2});
        if (octave > 0) osc.push_back({SnapToGrid(grid, fc * 2), octave, 0.5, kind});
        if (fifth > 0) osc.push_back({SnapToGrid(grid, fc * 1.5), fifth, 0.1, kind});
    }
    double levelSum = 0;
    for (const Osc &o : osc) levelSum += o.Level;

    Svf f1, f2;
    out.assign(total, 0.0f);
    for (int i = 0; i < total; i++) {
        double t = i / rate;
        double vib = 1.0;
        if (vibDepth > 0 && t > vibDelay) {
            double fadeIn = std::min(1.0, (t - vibDelay) / 0.3);
            vib = std::pow(
                2.0, vibDepth * fadeIn * std::sin(2 * Pi * vibRate * (t - vibDelay)) / 1200.0);
        }
        double d = std::clamp(duty + pwm * std::sin(2 * Pi * (loop ? rate / grid.Length : 1.0) * t),
                              0.05, 0.95);
        double y = 0;
        for (Osc &o : osc) {
            double dt = o.Freq * vib / rate;
            o.Phase += dt;
            o.Phase -= std::floor(o.Phase);
            if (o.Kind == 0)
                y += o.Level * Saw(o.Phase, dt);
            else if (o.Kind == 1)
                y += o.Level * Pulse(o.Phase, dt, d);
            else
                y += o.Level * std::sin(2 * Pi * o.Phase);
        }
        y /= levelSum;
        if (noise > 0) y += noise * NextNoise(rng) * std::exp(-t / 0.03);
        // Envelopes settle to their sustain values before the loop starts.
        double amp = t < attack ? t / attack : Glide(1.0, sustain, decay, t - attack);
        if (attack > 0.05 && t < attack) amp = std::sin(0.5 * Pi * t / attack);  // soft swell
        double fc = Glide(cutoff, cutoff2, fdecay, t);
        RunSvf(f1, y, fc, reso, rate);
        RunSvf(f2, f1.Low, fc * 1.4, 0.6, rate);  // a second, gentle pole pair: 24 dB/oct overall
        y = f2.Low;
        if (drive > 1.0) y = std::tanh(drive * y) / std::tanh(drive);
        out[i] = float(y * amp);
    }
    // The frames just before loopStart are already steady: they are blended into the end.
    if (loop) CloseLoop(out, loopStart, loopLen);
}

// ---- FM ----------------------------------------------------------------------------------

void RenderFm(const Settings &s, double rate, double f0, bool mod, std::vector<float> &out,
              int &loopStart, int &loopLen) {
    double cr = Num(s, "cr", 1), mr = Num(s, "mr", 2), index = Num(s, "index", 3),
           index2 = Num(s, "index2", 0.5);
    double idecay = Num(s, "idecay", 0.3), attack = Num(s, "attack", 0.002),
           decay = Num(s, "decay", 0.6);
    double sustain = Num(s, "sustain", 0.0), len = Num(s, "len", 1.5),
           feedback = Num(s, "feedback", 0);
    bool loop = Num(s, "loop", 0) != 0;
    LoopGrid grid;
    int total;
    if (loop) {
        grid = ChooseLoop(rate, f0, Num(s, "looplen", 0.3), mod);
        loopStart = int((attack + 4 * std::max(decay, idecay)) * rate) + 512;
        if (mod) loopStart &= ~1;
        loopLen = grid.Length;
        total = loopStart + loopLen;
    } else {
        loopStart = loopLen = 0;
        total = int(len * rate);
    }
    double fc = SnapToGrid(grid, f0 * cr), fm = SnapToGrid(grid, f0 * mr);
    double pc = 0, pm = 0, prev = 0;
    out.resize(total);
    for (int i = 0; i < total; i++) {
        double t = i / rate;
        pc += fc / rate;
        pm += fm / rate;
        pc -= std::floor(pc);
        pm -= std::floor(pm);
        double idx = Glide(index, index2, idecay, t);
        double m = std::sin(2 * Pi * pm + feedback * prev);
        prev = m;
        double y = std::sin(2 * Pi * pc + idx * m);
        double amp = t < attack ? t / attack : Glide(1.0, sustain, decay, t - attack);
        out[i] = float(y * amp);
    }
    if (loop) CloseLoop(out, loopStart, loopLen);
}

// Trims a one-shot sample's silent tail and fades its last milliseconds.
void TrimTail(std::vector<float> &x, double rate) {
    int n = int(x.size());
    while (n > 64 && std::fabs(x[n - 1]) < 0.0015f) n--;
    x.resize(n);
    int fade = std::min(n, int(0.004 * rate));
    for (int i = 0; i < fade; i++) x[n - fade + i] *= float(1.0 - (i + 1.0) / fade);
}

}  // namespace

bool SynthesiseInstruments(ModSong &song, std::string &Error) {
    bool mod = song.Format == "mod";
    for (size_t n = 0; n < song.Instruments.size(); n++) {
        ModInstrument &ins = song.Instruments[n];
        const Settings &s = ins;
        for (const auto &kv : ins.Values)
            if (!IsKnownSetting(kv.first)) {
                Error = "instrument " + ins.Name + ": unknown setting \"" + kv.first + "\"";
                return false;
            }
        // The rate at which the sample's root note sounds at its own pitch.
        if (mod) {
            int pt = int(Num(s, "pt", 24));
            if (pt < 0 || pt > 35) {
                Error = "instrument " + ins.Name + ": pt must be 0..35";
                return false;
            }
            ins.ProTrackerIndex = pt;
            ins.SampleRate = AmigaClock / ProTrackerPeriods[pt];
        } else {
            // FT2 linear table: note C-4 with relative note 0, fine 0 plays at 8363 Hz.
            double want = Num(s, "rate", 32000);
            if (want < 4000 || want > 96000) {
                Error = "instrument " + ins.Name + ": rate must be 4000..96000";
                return false;
            }
            double semis = 12.0 * std::log2(want / 8363.0) - (ins.Root - 49);
            int rel = int(std::floor(semis));
            // Players use the fine tune in steps of 8 (1/16 semitone), as FT2 did: keep to them.
            int fine = 8 * int(std::lround((semis - rel) * 16.0));
            if (fine >= 128) rel++, fine -= 128;
            if (rel < -96 || rel > 95) {
                Error = "instrument " + ins.Name + ": root and rate too far apart";
                return false;
            }
            ins.RelativeNote = rel;
            ins.FineTune = fine;
            ins.SampleRate = 8363.0 * std::pow(2.0, (ins.Root - 49 + rel + fine / 128.0) / 12.0);
        }
        double rate = ins.SampleRate, f0 = NoteFrequency(ins.Root);
        Noise rng{uint32_t(0x9E3779B9u * (n + 1)) | 1u};
        ins.LoopStart = ins.LoopLength = 0;
        const std::string &r = ins.Recipe;
        if (r == "kick")
            RenderKick(s, rate, rng, ins.Sample);
        else if (r == "snare")
            RenderSnare(s, rate, rng, ins.Sample);
        else if (r == "hat")
            RenderHat(s, rate, rng, ins.Sample);
        else if (r == "riser")
            RenderRiser(s, rate, rng, ins.Sample);
        else if (r == "bass" || r == "lead" || r == "pad" || r == "pluck" || r == "chip")
            RenderSubtractive(s, r, rate, f0, mod, rng, ins.Sample, ins.LoopStart, ins.LoopLength);
        else if (r == "fm")
            RenderFm(s, rate, f0, mod, ins.Sample, ins.LoopStart, ins.LoopLength);
        else {
            Error = "instrument " + ins.Name + ": unknown recipe \"" + r + "\"";
            return false;
        }
        if (ins.LoopLength == 0) TrimTail(ins.Sample, rate);
        // Normalise to the requested peak (full scale unless "gain" says otherwise).
        float peak = 0;
        for (float v : ins.Sample) {
            if (!std::isfinite(v)) {
                Error = "instrument " + ins.Name + ": its settings give no usable sound";
                return false;
            }
            peak = std::max(peak, std::fabs(v));
        }
        if (peak <= 0 || ins.Sample.empty()) {
            Error = "instrument " + ins.Name + ": renders silence";
            return false;
        }
        float gain = float(std::clamp(Num(s, "gain", 1.0), 0.01, 1.0) / peak);
        for (float &v : ins.Sample) v *= gain;
        if (mod) {
            if (ins.Sample.size() & 1) ins.Sample.push_back(0.0f);  // whole 16-bit words
            if (ins.Sample.size() > 131070) {
                Error = "instrument " + ins.Name + ": sample longer than a MOD allows (" +
                        std::to_string(ins.Sample.size()) + " frames)";
                return false;
            }
        }
    }
    return true;
}
