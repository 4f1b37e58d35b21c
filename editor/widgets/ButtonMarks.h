#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pruma::ui
{
/** The focus (and press) outline the small controls share: a rounded rectangle inset 0.7 px,
    corner 3, line 1.3, in ink with the given alpha. */
void drawControlOutline (juce::Graphics& g, int width, int height, float alpha);
} // namespace pruma::ui
