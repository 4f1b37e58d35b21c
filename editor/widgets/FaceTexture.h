#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pruma::ui
{
/** The panel's surface over `area` (logical pixels): `baseColour`, a soft top-to-bottom sheen, a fine
    horizontal grain of one line per whole row, and faint streaks and specks. Deterministic: the
    grain is hashed from the row number and the streaks come from fixed seeds, so the same area
    always paints the same pixels. `strength` scales the grain, streaks and specks (1 = the face).
    Message thread. */
void drawFaceTexture (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour baseColour, float strength);

/** One-pixel lit edges (top, left) and shaded edges (bottom, right) just inside `area`; `strength`
    scales their alphas, which are clamped to 0..1. Message thread. */
void drawFaceBevel (juce::Graphics& g, juce::Rectangle<float> area, float strength);

/** A cross-head screw of head radius `radius` (pixels) at `centre`, with its shadow and recess. The
    slot angle follows from `seed`, so each screw sits at a fixed angle of its own. Message thread. */
void drawScrewHead (juce::Graphics& g, juce::Point<float> centre, float radius, int seed);
} // namespace pruma::ui
