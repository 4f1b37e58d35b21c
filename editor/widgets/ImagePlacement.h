#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pruma::ui
{
/** Draws `image` scaled so that `referenceLength` image pixels become `radius` on screen, with the
    image point (pivotX x width, pivotY x height) on `centre`. Sets high resampling quality on `g`
    and leaves it set. A null image draws nothing. Message thread. */
void drawImageAt (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, float referenceLength,
                  float radius, float pivotX, float pivotY);

/** Half-away-from-zero rounding, which the frame and level mappings use (JUCE's roundToInt rounds
    halves to even, which would pick frame 22 for 22.5). */
[[nodiscard]] inline int roundHalfAway (float value) noexcept { return static_cast<int> (std::lround (value)); }
} // namespace pruma::ui
