// art_colour.cpp - the art maker's colours: mixing, the colour wheel, ramps and bytes.
#include "tools/artmaker/art_colour.h"

#include <cmath>

// Does the arithmetic on float colours that painting needs, from components of 0..255 at the start
// (MakeRgb) to bytes at the end (ToByte). In between, colours are mixed, scaled, added, multiplied
// or looked up in a ramp. None of those steps clamps a colour, so light added past 1 is kept until
// ToByte cuts it off.
Rgb MakeRgb(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f}; }

Rgb MixRgb(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb ScaleRgb(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb AddRgb(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb MultiplyRgb(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

Rgb HsvRgb(float hue, float saturation, float value) {
    float h = (hue - std::floor(hue)) * 6.0f;
    // A tiny negative hue can round to a full turn, giving h = 6; the remainder brings it back to
    // sector 0, which is red.
    int sector = static_cast<int>(h) % 6;
    float f = h - std::floor(h);
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - saturation * f);
    float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
        case 0: return {value, t, p};
        case 1: return {q, value, p};
        case 2: return {p, value, t};
        case 3: return {p, q, value};
        case 4: return {t, p, value};
        default: return {value, p, q};
    }
}

Rgb RampColour(const std::vector<RampStop> &stops, float at) {
    if (stops.empty()) return {0, 0, 0};
    if (at <= stops.front().at) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); i++) {
        if (at <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            // Two stops at the same position would divide by zero; the later stop's colour is
            // taken instead, which makes a hard step.
            float t = span > 0 ? (at - stops[i - 1].at) / span : 1.0f;
            return MixRgb(stops[i - 1].colour, stops[i].colour, t);
        }
    }
    return stops.back().colour;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float SmoothStep(float edge0, float edge1, float v) {
    float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

std::vector<RampStop> ChromeRamp() {
    return {{0.0f, MakeRgb(235, 245, 255)}, {0.25f, MakeRgb(120, 170, 235)},
            {0.49f, MakeRgb(40, 70, 150)},  {0.51f, MakeRgb(70, 40, 30)},
            {0.7f, MakeRgb(200, 130, 70)},  {1.0f, MakeRgb(255, 235, 190)}};
}

std::vector<RampStop> GoldRamp() {
    return {{0.0f, MakeRgb(255, 250, 200)},
            {0.35f, MakeRgb(250, 200, 70)},
            {0.6f, MakeRgb(200, 110, 20)},
            {0.8f, MakeRgb(240, 170, 50)},
            {1.0f, MakeRgb(140, 60, 10)}};
}

uint8_t ToByte(float channel) {
    float v = Clamp01(channel) * 255.0f;
    return static_cast<uint8_t>(std::lround(v));
}
