#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace pruma
{
/** One factory starting point: named settings of the four continuous controls. */
struct StartingPoint
{
    const char* name;
    float drive;  ///< percent
    float tone;   ///< dB of tilt
    float mix;    ///< percent wet
    float output; ///< dB
    const char* description;
};

inline constexpr int numStartingPoints = 12;

/** The twelve factory starting points, indexed 0 to 11. */
extern const std::array<StartingPoint, numStartingPoints> startingPoints;

/** Message thread. Sets drive, tone, mix and output to row `index` and switches auto and power on, each
    inside its own begin and end of a change gesture. An index outside 0 to 11 does nothing. Does not touch
    the shown preset: the editor decides what it shows. */
void applyStartingPoint (juce::AudioProcessorValueTreeState& state, int index);
} // namespace pruma
