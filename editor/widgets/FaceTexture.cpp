/*
 * Draws the panel's surface, edges and screws from plain fills, gradients and seeded random
 * numbers, with no image involved. The texture builds up in thin translucent layers over the base
 * colour. Its grain comes from two hashed noise octaves that depend on the row alone, whereas
 * streaks and specks take consecutive values from one local generator, so adding or removing a
 * draw changes whatever follows it. No state survives a call, which is what makes repeated paints
 * agree.
 */
#include "editor/widgets/FaceTexture.h"

#include <cmath>
#include <cstdint>

namespace pruma::ui
{
namespace
{
// Value noise over whole rows: a hashed value per cell of `period` rows, eased between cells.
struct GrainOctave
{
    // In rows; must not be zero, since rowNoise divides by it.
    int period;
    std::uint64_t base;
};

constexpr GrainOctave fineGrain { 3, std::uint64_t { 0x0D8B5DAE7D87B0B2u } };
constexpr GrainOctave coarseGrain { 17, std::uint64_t { 0x0D8B5DAF945A1EFBu } };

double cellValue (const GrainOctave& octave, std::int64_t cell) noexcept
{
    // Unsigned arithmetic on purpose: the hash relies on wrapping.
    auto hv = octave.base + static_cast<std::uint64_t> (cell) * std::uint64_t { 374761393u };
    hv = (hv ^ (hv >> 13)) * std::uint64_t { 0xFFFFFFFFFFF19F61u };
    // Takes 16 bits of the hash and maps them to -1..1: 0 gives -1, 65535 gives 1.
    return static_cast<double> ((hv >> 8) & 0xFFFFu) / 65535.0 * 2.0 - 1.0;
}

double rowNoise (const GrainOctave& octave, int row) noexcept
{
    const auto t = static_cast<double> (row) / static_cast<double> (octave.period);
    // Floor, not a cast, so that negative rows keep f in 0..1: row -1 with period 3 gives t =
    // -0.33, cell -1 and f = 0.67.
    const auto cell = std::floor (t);
    const auto f = t - cell;
    const auto k = static_cast<std::int64_t> (cell);
    const auto v0 = cellValue (octave, k);
    // The easing has zero slope at both ends, so cells join without a kink. For row 4 and period
    // 3, f is 0.33 and the value has moved 0.26 of the way from v0 to the next cell.
    return v0 + (3.0 - 2.0 * f) * f * f * (cellValue (octave, k + 1) - v0);
}

juce::Colour whiteWithAlpha (float alpha) { return juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }
juce::Colour blackWithAlpha (float alpha) { return juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }
} // namespace

void drawFaceTexture (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour baseColour, float strength)
{
    const auto x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (baseColour);
    g.fillRect (area);

    juce::ColourGradient sheen (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x0a)), x0, y0,
                                juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x0f)), x0, y0 + h, false);
    sheen.addColour (0.35, juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x02)));
    g.setGradientFill (sheen);
    g.fillRect (area);

    const auto firstRow = static_cast<int> (y0), endRow = static_cast<int> (y0 + h);
    for (int m = firstRow; m < endRow; ++m)
    {
        const auto u = 0.6 * rowNoise (fineGrain, m) + 0.4 * rowNoise (coarseGrain, m);
        // The weights add up to 1, so u stays in -1..1 and alpha at most 0.013 at strength 1;
        // there, rows with u closer to 0 than about 0.115 are skipped.
        const auto alpha = static_cast<float> (strength * 0.013 * std::abs (u));
        if (alpha < 0.0015f)
            continue; // too faint to change a pixel; skipping keeps the face cheap to rebuild
        g.setColour (u > 0.0 ? whiteWithAlpha (alpha) : blackWithAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (x0, static_cast<float> (m), w, 1.0f));
    }

    // Streaks, then specks, from one generator: the order of the draws is part of the look.
    juce::Random random (0x570CE5EE);
    for (int i = 0; i < 40; ++i)
    {
        // Each draw is its own statement because C++ leaves the evaluation order of function
        // arguments open.
        const auto y = random.nextFloat() * h + y0;
        const auto x = random.nextFloat() * w * 0.25f + x0;
        const auto length = (random.nextFloat() * 0.5f + 0.5f) * w;
        const auto alpha = (random.nextFloat() * 0.01f + 0.008f) * strength;
        g.setColour (whiteWithAlpha (alpha));
        // Starts lie in the left quarter and lengths run from half to the full width, so the end
        // is cut at the right edge: from 0.2 w, a length of 0.9 w becomes 0.8 w.
        g.fillRect (juce::Rectangle<float> (x, y, std::min (x0 + w - x, length), 1.0f));
    }

    for (int i = 0; i < 18; ++i)
    {
        const auto x = random.nextFloat() * w + x0;
        const auto y = random.nextFloat() * h + y0;
        const auto r = (random.nextFloat() * 0.13f + 0.05f) * w;
        const auto colour = random.nextBool() ? juce::Colours::white : juce::Colours::black;
        const auto alpha = random.nextFloat() * 0.008f;
        g.setGradientFill (
            juce::ColourGradient (colour.withAlpha (alpha), x, y, juce::Colours::transparentBlack, x + r, y + r, true));
        g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    }
}

void drawFaceBevel (juce::Graphics& g, juce::Rectangle<float> area, float strength)
{
    const auto x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (whiteWithAlpha (0.22f * strength));
    g.fillRect (juce::Rectangle<float> (x0, y0, w, 1.0f));
    g.setColour (whiteWithAlpha (0.1f * strength));
    g.fillRect (juce::Rectangle<float> (x0, y0, 1.0f, h));
    g.setColour (blackWithAlpha (0.55f * strength));
    g.fillRect (juce::Rectangle<float> (x0, y0 + h - 1.0f, w, 1.0f));
    g.setColour (blackWithAlpha (0.35f * strength));
    g.fillRect (juce::Rectangle<float> (x0 + w - 1.0f, y0, 1.0f, h));
}

void drawScrewHead (juce::Graphics& g, juce::Point<float> c, float r, int seed)
{
    // Widened with its sign and multiplied unsigned, so negative seeds and large products wrap in
    // a defined way.
    const auto mixedSeed = static_cast<std::uint64_t> (static_cast<std::int64_t> (seed)) * std::uint64_t { 2654435761u }
                           + std::uint64_t { 97u };
    juce::Random random (static_cast<juce::int64> (mixedSeed));
    const auto slotAngle = juce::MathConstants<float>::pi * random.nextFloat();
    const auto black = [] (int alpha) { return juce::Colours::black.withAlpha (static_cast<juce::uint8> (alpha)); };
    const auto white = [] (int alpha) { return juce::Colours::white.withAlpha (static_cast<juce::uint8> (alpha)); };
    const auto circle = [c] (float radius)
    { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c); };

    g.setColour (black (0x47));
    // Shifted down and right: the left edge is at -0.825 r and the width is 2.1 r, so the shadow's
    // centre lies 0.225 r right of the screw's.
    g.fillEllipse (c.x - r + 0.175f * r, c.y - r + 0.303f * r, 2.1f * r, 2.1f * r);

    g.setGradientFill (juce::ColourGradient (black (0x73), c.x, c.y, juce::Colours::transparentBlack, c.x + 1.5f * r,
                                             c.y + 1.5f * r, true));
    g.fillEllipse (c.x - 1.35f * r, c.y - 1.28f * r, 2.8f * r, 2.8f * r);

    g.setColour (black (0x8c));
    g.drawEllipse (circle (1.12f * r), 1.0f);
    g.setColour (black (0x59));
    g.drawEllipse (circle (1.02f * r), 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9bcc0), c.x - 0.45f * r, c.y - 0.5f * r,
                                             juce::Colour (0xff54585e), c.x + 0.8f * r, c.y + 0.9f * r, true));
    g.fillEllipse (circle (r));

    g.setColour (black (0xb8));
    for (const auto angle : { slotAngle, slotAngle + juce::MathConstants<float>::halfPi })
    {
        juce::Path slot;
        slot.addRoundedRectangle (-0.85f * r, -0.14f * r, 1.7f * r, 0.28f * r, 0.1f * r);
        // The slot is built around the origin, so it must be rotated before it is moved to c.
        g.fillPath (slot, juce::AffineTransform::rotation (angle).translated (c.x, c.y));
    }

    // The glints come last so that they also lie over the slots.
    g.setColour (white (0x59));
    g.fillEllipse (c.x - 0.52f * r, c.y - 0.64f * r, 0.45f * r, 0.24f * r);
    g.setColour (white (0x1f));
    g.fillEllipse (c.x - 0.7f * r, c.y - 0.75f * r, 0.9f * r, 0.55f * r);
}
} // namespace pruma::ui
