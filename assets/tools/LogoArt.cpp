#include "assets/PrumaArtGeometry.h"
#include "assets/tools/Painters.h"

namespace pruma::art
{
namespace
{
// The word is drawn from outlines of our own, so the logo never depends on the fonts that happen
// to be installed where it is built. Coordinates are logo pixels: caps 37 high from y = 28 to the
// baseline at 65, stems 10 wide, bars 8 high. Solid parts run clockwise and counters the other
// way, so overlapping parts join under the non-zero winding rule.
constexpr float capTop = 28.0f, baseline = 65.0f, capHeight = baseline - capTop;
constexpr float stem = 10.0f, bar = 8.0f;

void addPolygon (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    auto it = points.begin();
    path.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        path.lineTo (*it);
    path.closeSubPath();
}

void addBox (juce::Path& path, float x, float y, float w, float h)
{
    addPolygon (path, { { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } });
}

juce::Path letterT (float x)
{
    juce::Path p;
    addBox (p, x, capTop, 34.0f, bar);
    addBox (p, x + 12.0f, capTop, stem, capHeight);
    return p;
}

juce::Path letterA (float x)
{
    juce::Path p;
    // Two legs from a flat apex, with the notch between them, then the crossbar low down.
    addPolygon (p, { { x + 13.0f, capTop },
                     { x + 26.0f, capTop },
                     { x + 38.0f, baseline },
                     { x + 26.5f, baseline },
                     { x + 19.5f, capTop + 11.5f },
                     { x + 12.5f, baseline },
                     { x + 0.0f, baseline } });
    addBox (p, x + 6.0f, 51.0f, 26.0f, bar);
    return p;
}

juce::Path letterR (float x)
{
    constexpr float k = 0.5523f; // cubic handle length of a quarter ellipse
    juce::Path p;
    addBox (p, x, capTop, stem, capHeight);

    // Bowl: from the stem round the right-hand side and back, 23 high.
    const float bowlBottom = capTop + 23.0f, r = 11.5f, mid = capTop + r, right = x + 29.5f, flat = right - r;
    p.startNewSubPath (x, capTop);
    p.lineTo (flat, capTop);
    p.cubicTo (flat + k * r, capTop, right, mid - k * r, right, mid);
    p.cubicTo (right, mid + k * r, flat + k * r, bowlBottom, flat, bowlBottom);
    p.lineTo (x, bowlBottom);
    p.closeSubPath();

    // Counter, anticlockwise so that it cuts the bowl.
    const float top = capTop + bar + 0.5f, bottom = bowlBottom - bar + 0.5f, cr = 0.5f * (bottom - top);
    const float cx = x + stem + 5.5f, cmid = top + cr, crx = 3.0f;
    p.startNewSubPath (x + stem, top);
    p.lineTo (x + stem, bottom);
    p.lineTo (cx, bottom);
    p.cubicTo (cx + k * crx, bottom, cx + crx, cmid + k * cr, cx + crx, cmid);
    p.cubicTo (cx + crx, cmid - k * cr, cx + k * crx, top, cx, top);
    p.closeSubPath();

    // Leg from under the bowl down to the baseline.
    addPolygon (p, { { x + 12.5f, bowlBottom - 4.0f },
                     { x + 24.5f, bowlBottom - 4.0f },
                     { x + 34.0f, baseline },
                     { x + 23.0f, baseline } });
    return p;
}

juce::Path letterN (float x)
{
    juce::Path p;
    addBox (p, x, capTop, stem, capHeight);
    addBox (p, x + 24.0f, capTop, stem, capHeight);
    addPolygon (p, { { x, capTop }, { x + 11.5f, capTop }, { x + 34.0f, baseline }, { x + 22.5f, baseline } });
    return p;
}

juce::Path letterE (float x)
{
    juce::Path p;
    addBox (p, x, capTop, stem, capHeight);
    addBox (p, x, capTop, 26.0f, bar);
    addBox (p, x, 42.0f, 25.0f, bar);
    addBox (p, x, baseline - bar, 26.0f, bar);
    return p;
}

juce::Path letterL (float x)
{
    juce::Path p;
    addBox (p, x, capTop, stem, capHeight);
    addBox (p, x, baseline - bar, 26.0f, bar);
    return p;
}

juce::Path wordmark()
{
    juce::Path word;
    for (const auto& letter :
         { letterT (106.0f), letterA (143.0f), letterR (193.0f), letterN (238.0f), letterE (287.0f), letterL (328.0f) })
        word.addPath (letter);
    return word;
}
} // namespace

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

        g.setColour (ink);
        g.fillPath (wordmark());

        // A hairline in tick grey under the word ties the lettering to the panel's markings.
        g.setColour (juce::Colour (0xff8e8a82));
        g.fillRect (juce::Rectangle<float> (108.0f, 80.0f, 280.0f, 3.0f));
    }
    return halveImage (big);
}
} // namespace pruma::art
