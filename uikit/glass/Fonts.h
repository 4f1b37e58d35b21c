#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plexa4::glass
{
/** The kit's only font source: the default sans-serif face at `height` (pixels), style "Bold" or
    "Regular". On Debian the face is DejaVu Sans (fonts-dejavu-core), installed with the product so
    the look is the same on every machine. Message thread (as all font use in JUCE paint code). */
[[nodiscard]] juce::Font makeFont (float height, bool bold);

/** makeFont with an extra kerning factor (a fraction of the height added between glyphs). */
[[nodiscard]] juce::Font makeFontWithKerning (float height, float kerning, bool bold);
} // namespace plexa4::glass
