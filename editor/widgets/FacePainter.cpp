/*
 * Paints the still parts of the face in units of a 720-wide layout, which one factor, taken from
 * the width alone, turns into pixels. Layers go down back to front: the texture fills the whole
 * area with an opaque colour, so it has to come first, then the bevel, screws, lettering, tick
 * rings and readout panel, with the knob collars near the end. The label and tick helpers take the
 * same factor and hold their own lower limits in pixels.
 */
#include "editor/widgets/FacePainter.h"

#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/EmbeddedImages.h"
#include "editor/widgets/FaceColours.h"
#include "editor/widgets/FaceTexture.h"
#include "editor/widgets/ImagePlacement.h"
#include "editor/widgets/Logo.h"
#include "uikit/glass/Fonts.h"

#include <cmath>

namespace pruma::ui
{
namespace
{
constexpr float faceWidthUnits = 720.0f;
constexpr float smallestLabelPx = 9.5f;
// Shared by the tick rings and the collars, so both follow when it changes.
constexpr float smallKnobRadiusUnits = 40.0f;
constexpr juce::Point<float> smallKnobCentres[] = { { 426.0f, 178.0f }, { 536.0f, 178.0f }, { 646.0f, 178.0f } };

// The cast picks JUCE's 0..255 overload; a plain int would be ambiguous between that and the float
// one.
juce::Colour withAlpha (juce::Colour colour, int alpha) { return colour.withAlpha (static_cast<juce::uint8> (alpha)); }
} // namespace

void drawFaceLabel (juce::Graphics& g, float s, const juce::String& text, float x, float y, float size, float kerning)
{
    // The floor applies after scaling: size 9.5 at s = 0.8 would give 7.6 pixels and is held at
    // 9.5, while the text box below keeps shrinking and text too long for it ends in an ellipsis.
    g.setFont (plexa4::glass::makeFontWithKerning (std::max (size * s, smallestLabelPx), kerning, false));
    g.setColour (withAlpha (colours::ink, 0xe0));
    g.drawText (text, juce::Rectangle<float> ((x - 90.0f) * s, (y - 9.0f) * s, 180.0f * s, 18.0f * s),
                juce::Justification::centred, true);
}

void drawTickMarks (juce::Graphics& g, juce::Point<float> centre, float radius, float scale, int count)
{
    if (count < 2)
        return;

    const auto thickness = std::max (1.1f * scale, 1.0f);
    const auto inner = 1.42f * radius;
    for (int i = 0; i < count; ++i)
    {
        const bool major = i == 0 || i == count / 2 || i == count - 1;
        const auto outer = (major ? 1.56f : 1.49f) * radius;
        // Dividing by count - 1 puts ticks on both ends, which is why fewer than 2 must return
        // early. With 21 ticks the step is 13.5 degrees, so tick 10 (count / 2) sits at 0; an even
        // count has no tick there.
        const auto degrees = static_cast<float> (i) * 270.0f / static_cast<float> (count - 1) - 135.0f;
        const auto angle = juce::degreesToRadians (degrees);
        // Zero degrees points up and angles grow clockwise, since y runs downwards on screen.
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        g.setColour (colours::tickGrey.withAlpha (major ? 0.85f : 0.55f));
        g.drawLine ({ centre + direction * inner, centre + direction * outer }, thickness);
    }
}

void paintFace (juce::Graphics& g, int width, int height)
{
    const auto s = static_cast<float> (width) / faceWidthUnits;
    const auto box = [s] (float x, float y, float w, float h)
    { return juce::Rectangle<float> (x * s, y * s, w * s, h * s); };
    const auto at = [s] (juce::Point<float> p) { return p * s; };
    const juce::Rectangle<float> whole (static_cast<float> (width), static_cast<float> (height));

    drawFaceTexture (g, whole, colours::panel, 1.0f);
    drawFaceBevel (g, whole, 1.15f);

    struct Screw
    {
        juce::Point<float> centre;
        int seed;
    };
    for (const auto& screw : { Screw { { 26.0f, 26.0f }, 11 }, Screw { { 694.0f, 26.0f }, 48 },
                               Screw { { 26.0f, 414.0f }, 85 }, Screw { { 694.0f, 414.0f }, 122 } })
        drawScrewHead (g, at (screw.centre), 7.0f * s, screw.seed);

    g.setFont (plexa4::glass::makeFontWithKerning (46.0f * s, 0.1f, true));
    g.setColour (withAlpha (colours::accent, 0xeb));
    g.drawText ("PRUMA", box (38.0f, 44.0f, 300.0f, 48.0f), juce::Justification::centredLeft, true);

    g.setFont (plexa4::glass::makeFontWithKerning (13.0f * s, 0.32f, false));
    g.setColour (withAlpha (colours::ink, 0xcc));
    g.drawText ("SATURATOR", box (40.0f, 96.0f, 240.0f, 16.0f), juce::Justification::left, true);

    drawLogo (g, box (524.0f, 24.0f, 150.0f, 30.0f),
              juce::Justification::right | juce::Justification::verticallyCentred);

    drawTickMarks (g, at ({ 205.0f, 250.0f }), 86.0f * s, s, 21);
    for (const auto centre : smallKnobCentres)
        drawTickMarks (g, at (centre), smallKnobRadiusUnits * s, s, 13);

    drawFaceLabel (g, s, "AUTO", 490.0f, 401.0f, 9.5f, 0.26f);
    drawFaceLabel (g, s, "POWER", 562.0f, 401.0f, 9.5f, 0.26f);

    const auto readoutPanel = box (378.0f, 257.0f, 315.0f, 88.0f);
    g.setColour (juce::Colour (0xff06080a));
    g.fillRoundedRectangle (readoutPanel, 3.0f * s);
    g.setColour (juce::Colour (0xff3b3d40));
    g.drawRoundedRectangle (readoutPanel, 3.0f * s, 1.0f); // a hairline at every size

    // On a whole pixel row, so the divider stays one crisp pixel at every size.
    const auto dividerLeft = 388.0f * s, dividerRight = 683.0f * s;
    // A zero width makes both ends 0, and then no line is drawn.
    if (dividerRight > dividerLeft)
    {
        g.setColour (juce::Colour (0xff17191c));
        g.drawHorizontalLine (static_cast<int> (std::nearbyint (316.0f * s)), dividerLeft, dividerRight);
    }

    // Placed exactly as the small knob frames are, so each knob sits in its collar.
    const auto& collar = getEmbeddedImage (EmbeddedImage::smallCollar);
    // The reference length is a share of the image's own width, so the collar comes out at 40
    // units whatever the PNG's pixel size.
    for (const auto centre : smallKnobCentres)
        drawImageAt (g, collar, at (centre), art::knobRadiusFraction * static_cast<float> (collar.getWidth()),
                     smallKnobRadiusUnits * s, art::knobCentreX, art::knobCentreY);

    g.setFont (plexa4::glass::makeFontWithKerning (9.5f * s, 0.3f, false));
    g.setColour (withAlpha (colours::tickGrey, 0xd9));
    g.drawText ("TARNEL AUDIO", box (488.0f, 408.0f, 188.0f, 14.0f), juce::Justification::centredRight, true);
}
} // namespace pruma::ui
