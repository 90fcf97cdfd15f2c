// art_colour.h - the art maker's colours: float channels, mixing, the colour wheel, ramps and the bytes they end as.
//
// Colours are floats from 0 to 1 per channel while painting and become bytes only when a
// picture is written (ToByte).
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    float r, g, b;
};

// A colour from 0..255 components.
Rgb MakeRgb(int red, int green, int blue);
Rgb MixRgb(Rgb a, Rgb b, float t);
Rgb ScaleRgb(Rgb a, float s);
Rgb AddRgb(Rgb a, Rgb b);
Rgb MultiplyRgb(Rgb a, Rgb b);
// Hue 0..1 around the colour wheel, saturation and value 0..1.
Rgb HsvRgb(float hue, float saturation, float value);

// A colour ramp: stops sorted by position; positions outside the stops take the end colour.
struct RampStop {
    float at;
    Rgb colour;
};
Rgb RampColour(const std::vector<RampStop> &stops, float at);
// The classic chrome ramp: sky above the horizon, dark ground below it, bright rim.
std::vector<RampStop> ChromeRamp();
// A warm gold ramp.
std::vector<RampStop> GoldRamp();

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// A channel as a byte: clamped to 0..1, then rounded to the nearest of 0..255.
uint8_t ToByte(float channel);
