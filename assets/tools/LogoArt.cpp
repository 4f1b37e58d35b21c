#include "assets/PrumaArtGeometry.h"
#include "assets/tools/Painters.h"

namespace pruma::art
{
juce::Image paintLogo()
{
    // Drawn at twice the size with JUCE's own renderer, then halved like the rest of the art.
    constexpr float k = 2.0f;
    const auto ink = juce::Colour (0xffe8e4da);
    const auto accent = juce::Colour (0xffff1e2d);
    juce::Image big (juce::Image::ARGB, logoWidth * 2, logoHeight * 2, true, juce::SoftwareImageType());
    {
        juce::Graphics g (big);
        g.addTransform (juce::AffineTransform::scale (k));

        // The mark: an accent ring holding a heavy T whose stem stops short, like a cut in metal.
        const juce::Point<float> c (48.0f, 48.0f);
        g.setColour (accent);
        g.drawEllipse (juce::Rectangle<float> (76.0f, 76.0f).withCentre (c), 8.0f);
        g.setColour (ink);
        g.fillRoundedRectangle ({ c.x - 21.0f, c.y - 20.0f, 42.0f, 10.0f }, 1.5f);
        g.fillRoundedRectangle ({ c.x - 5.5f, c.y - 14.0f, 11.0f, 36.0f }, 1.5f);
        g.setColour (accent);
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre ({ c.x, c.y + 29.0f }));

        juce::Font font ("DejaVu Sans", 58.0f, juce::Font::bold);
        font.setExtraKerningFactor (0.12f);
        const juce::String word ("TARNEL");
        const juce::Rectangle<float> box (106.0f, 14.0f, 286.0f, 68.0f);
        const auto natural = font.getStringWidthFloat (word);
        if (natural > box.getWidth())
            font.setHorizontalScale (box.getWidth() / natural);
        g.setFont (font);
        g.setColour (ink);
        g.drawText (word, box, juce::Justification::centredLeft, false);

        // A hairline in tick grey under the word ties the lettering to the panel's markings.
        g.setColour (juce::Colour (0xff8e8a82));
        g.fillRect (juce::Rectangle<float> (108.0f, 80.0f, 280.0f, 3.0f));
    }
    return halveImage (big);
}
} // namespace pruma::art
