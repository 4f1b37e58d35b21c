#pragma once

// The geometry the embedded art is drawn to and the widgets draw it by. The art generator and the
// widgets both read it from here, so a knob frame and the code that places it cannot drift apart.

#include <cmath>

namespace pruma::art
{
inline constexpr double pi = 3.14159265358979323846;

// Knob, coal ring and collar images: the knob's radius as a fraction of the image width, and its
// centre as fractions of width and height. The ring registers with the hero knob through these.
inline constexpr float knobRadiusFraction = 0.3301f;
inline constexpr float knobCentreX = 0.5f;
inline constexpr float knobCentreY = 0.48524f;

// Button caps.
inline constexpr float capRadiusFraction = 0.4032258f;
inline constexpr float capCentreX = 0.5f;
inline constexpr float capCentreY = 0.52f;

struct Filmstrip
{
    const char* nameFormat; // printf format of the resource name, e.g. "knob_hero_%03d_png"
    const char* fileFormat; // printf format of the source file name
    int frames;
    int pixelSize; // square images
};

inline constexpr Filmstrip heroKnob { "knob_hero_%03d_png", "knob_hero_%03d.png", 91, 512 };
inline constexpr Filmstrip smallKnob { "knob_small_%03d_png", "knob_small_%03d.png", 61, 384 };
inline constexpr Filmstrip coalRing { "coal_%03d_png", "coal_%03d.png", 21, 512 };

inline constexpr int capPixelSize = 256;
inline constexpr int smallCollarPixelSize = 384;
inline constexpr int heroCollarPixelSize = 512;
inline constexpr int logoWidth = 394;
inline constexpr int logoHeight = 96;

// Pointer sweep: frame 0 of n points at -135 degrees, frame n at +135, the middle frame straight up.
// Angles are clockwise from 12 o'clock, as JUCE measures rotary angles.
inline constexpr double sweepStartRadians = -0.75 * pi;
inline constexpr double sweepRadians = 1.5 * pi;

[[nodiscard]] constexpr double frameAngleRadians (int frame, int lastFrame) noexcept
{
    return lastFrame > 0 ? sweepStartRadians + sweepRadians * frame / lastFrame : 0.0;
}

// Coal frames run from 0 (cold) to this (hottest).
inline constexpr int coalLastFrame = coalRing.frames - 1;
} // namespace pruma::art
