#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pruma::ui
{
/** The maker's logo (394 x 96), decoded once into a software image and kept until the process ends;
    null only if the embedded PNG does not decode. Message thread. */
[[nodiscard]] const juce::Image& getLogoImage();

/** The logo's levels: level 0 is the logo, each further level the previous one halved, down to the
    first level under 4 pixels high and at most 8 levels (6 for the logo: 96, 48, 24, 12, 6, 3 high).
    Built on first use, kept until the process ends. Empty when the logo is null. Message thread. */
[[nodiscard]] const std::vector<juce::Image>& getLogoMips();

/** The level the software renderer draws for a logo `deviceHeight` device pixels high: the smallest
    level that is at least that high (a hair of tolerance), so it is never minified by more than half. */
[[nodiscard]] int getLogoLevelFor (float deviceHeight);

/** `src` halved: a software ARGB image of ((width + 1) / 2) x ((height + 1) / 2) in which each pixel is
    the rounded mean of a 2 x 2 block, per premultiplied channel; pixels beyond the edge count as
    transparent black. A null image gives a null image. */
[[nodiscard]] juce::Image halveImage (const juce::Image& src);

/** The logo fitted into `area` (logical pixels) keeping its aspect, placed by the juce::Justification
    bits in `justificationFlags` (left and top when none). In software it draws from the level that
    matches the device size; the drawn rectangle is the fitted one at every level. Message thread. */
void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, int justificationFlags);
} // namespace pruma::ui
