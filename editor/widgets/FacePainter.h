#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pruma::ui
{
/** Everything on the editor face that does not move: textured panel, bevel, screws, title, logo,
    tick rings, switch labels, the readout's panel, the small knobs' collars and the maker line.
    Painted into `g` in logical pixels for a face of `width` x `height` (720 x 440 units scaled by
    width / 720). The result depends only on the size and the device scale of `g`, so the editor can
    render it once into a cache. Message thread. */
void paintFace (juce::Graphics& g, int width, int height);

/** A face label centred on (x, y) in face units, at `size` face units high scaled by `s` but never
    under 9.5 pixels, so it stays legible on the smallest face; `kerning` is the extra kerning factor. */
void drawFaceLabel (juce::Graphics& g, float s, const juce::String& text, float x, float y, float size, float kerning);

/** The tick ring of a knob of radius `radius` at `centre` (pixels): `count` ticks evenly from -135 to
    +135 degrees, the first, middle and last ones longer and brighter. `scale` is the face scale, which
    sets the line thickness (never under 1 pixel). Fewer than 2 ticks draw nothing. */
void drawTickMarks (juce::Graphics& g, juce::Point<float> centre, float radius, float scale, int count);
} // namespace pruma::ui
