/*
 * Paints the two rounded panel backgrounds and the fade for disabled controls. Both panels build
 * up from back to front: soft shapes outside the body, the gradient body, strips of light and
 * shade clipped to the body's path, and the rim last. The strips are plain rectangles, so without
 * the clip they would show square corners. Each panel function restores the caller's clip, but
 * leaves its own rim colour set on the context.
 */
#include "uikit/glass/Panels.h"

#include "uikit/glass/Colours.h"

#include <algorithm>

namespace plexa4::glass
{
namespace
{
// Both ends share one x, so the gradient runs straight down and the width of the area has no
// effect on it.
juce::ColourGradient vertical (const juce::Rectangle<float>& area, float fromY, juce::Colour from, float toY,
                               juce::Colour to)
{
    return { from, area.getCentreX(), fromY, to, area.getCentreX(), toY, false };
}

juce::Path roundedBody (const juce::Rectangle<float>& area, float radius)
{
    juce::Path body;
    body.addRoundedRectangle (area, radius);
    return body;
}
} // namespace

DisabledFade::DisabledFade (juce::Graphics& g, const juce::Component& component) : graphics (g)
{
    // Saved even when no layer follows, so the destructor can restore without a condition.
    graphics.saveState();
    if (! component.isEnabled())
    {
        graphics.beginTransparencyLayer (0.38f);
        layered = true;
    }
}

DisabledFade::~DisabledFade()
{
    // Follows what the constructor did, not the component's present state, which may have changed
    // while painting. The layer began after the save, so it must end before the restore.
    if (layered)
        graphics.endTransparencyLayer();
    graphics.restoreState();
}

void drawGlassPanel (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour base, juce::Colour top,
                     float cornerRadius, bool pressed)
{
    // A 20 pixel high area with a radius of 14 gets 10, which makes its ends half circles.
    const float r = std::min (area.getHeight() * 0.5f, cornerRadius);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (! pressed)
    {
        // The cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous
        // between that and the 0 to 1 float one.
        g.setColour (colours::black.withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle (area.translated (0.0f, 1.1f), r);
    }

    g.setColour (base.withAlpha ((juce::uint8) 0x38));
    // The halo reaches 1.8 past each side, hence 3.6 on width and height. The radius grows by the
    // same 1.8 to keep the curves concentric.
    g.fillRoundedRectangle ({ x - 1.8f, y - 1.8f, std::max (w + 3.6f, 0.0f), std::max (h + 3.6f, 0.0f) }, r + 1.8f);

    const auto body = roundedBody (area, r);
    g.setGradientFill (vertical (area, y, pressed ? top.darker (0.08f) : top.brighter (0.18f), area.getBottom(),
                                 pressed ? base.darker (0.25f) : base.darker (0.15f)));
    g.fillPath (body);

    g.saveState();
    g.reduceClipRegion (body);
    {
        // At a height of 40 the sheen is 22 deep with its middle stop 8.4 down, so it fades faster
        // at first. The strip ends where alpha reaches zero, which leaves no visible seam.
        const float s = std::max (h * 0.55f, 0.0f);
        auto sheen = vertical (area, y, colours::white.withAlpha (pressed ? 0.18f : 0.42f), y + s,
                               colours::white.withAlpha ((juce::uint8) 0));
        sheen.addColour (0.38, colours::white.withAlpha (pressed ? 0.10f : 0.22f));
        g.setGradientFill (sheen);
        g.fillRect (juce::Rectangle<float> (x, y, w, s));

        const float b = area.getBottom();
        const float gl = std::max (h * 0.24f, 0.0f);
        g.setGradientFill (vertical (area, b - gl, colours::white.withAlpha ((juce::uint8) 0), b,
                                     colours::white.withAlpha ((juce::uint8) 0x2e)));
        g.fillRect (juce::Rectangle<float> (x, b - gl, w, gl));

        // Drawn after the glint, which would otherwise lighten this dark bottom line.
        g.setColour (base.darker (0.55f).withAlpha ((juce::uint8) 0x73));
        g.fillRect (juce::Rectangle<float> (x, b - 1.4f, w, 1.4f));

        if (pressed)
        {
            // The inner shadow goes over the sheen to dim it. At a height of 40 it is 19.2 deep,
            // and its middle stop lies 8.6 down.
            const auto d = base.darker (0.62f);
            const float sh = std::max (h * 0.48f, 0.0f);
            auto inner = vertical (area, y, d.withAlpha ((juce::uint8) 0x6b), y + sh, d.withAlpha ((juce::uint8) 0));
            inner.addColour (0.45, d.withAlpha ((juce::uint8) 0x29));
            g.setGradientFill (inner);
            g.fillRect (juce::Rectangle<float> (x, y, w, sh));
        }
    }
    g.restoreState();

    // A stroke is centred on its outline: inset by 0.9 and 1.1 thick, its outer edge lies 0.35
    // inside the area.
    g.setColour (top.brighter (0.35f).withAlpha (pressed ? 0.30f : 0.60f));
    g.drawRoundedRectangle ({ x + 0.9f, y + 0.9f, std::max (w - 1.8f, 0.0f), std::max (h - 1.8f, 0.0f) }, r - 0.9f,
                            1.1f);
}

void drawDarkPanel (juce::Graphics& g, const juce::Rectangle<float>& area, float cornerRadius, bool highlighted,
                    bool pressed)
{
    const float r = std::min (area.getHeight() * 0.5f, cornerRadius);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto body = roundedBody (area, r);

    juce::Colour top, bottom;
    if (! pressed)
    {
        g.setColour (colours::black.withAlpha ((juce::uint8) 0x42));
        g.fillRoundedRectangle (area.translated (0.0f, 1.1f), r);
        g.setColour (colours::black.withAlpha ((juce::uint8) 0x1a));
        // This wider shadow starts 1.4 below the top and ends 2.6 below the bottom, so it spreads
        // sideways and down but never above the panel.
        g.fillRoundedRectangle ({ x - 0.6f, y + 1.4f, std::max (w + 1.2f, 0.0f), std::max (h + 1.2f, 0.0f) }, r + 0.6f);
        top = highlighted ? colours::raised.brighter (0.07f) : colours::raised;
        bottom = colours::surface.darker (0.10f);
    }
    else
    {
        // The top is now the darker end, as if the upper edge shaded a hollow. A pressed panel
        // ignores `highlighted`.
        top = colours::surface.darker (0.10f);
        bottom = colours::surface.darker (0.02f);
    }

    g.setGradientFill (vertical (area, y, top, area.getBottom(), bottom));
    g.fillPath (body);

    g.saveState();
    g.reduceClipRegion (body);
    if (pressed)
    {
        const float sh = std::max (h * 0.45f, 0.0f);
        auto inner = vertical (area, y, colours::black.withAlpha ((juce::uint8) 0x4c), y + sh,
                               colours::black.withAlpha ((juce::uint8) 0));
        inner.addColour (0.45, colours::black.withAlpha ((juce::uint8) 0x1f));
        g.setGradientFill (inner);
        g.fillRect (juce::Rectangle<float> (x, y, w, sh));
        g.setColour (colours::white.withAlpha ((juce::uint8) 0x0d));
        g.fillRect (juce::Rectangle<float> (x, area.getBottom() - 1.2f, w, 1.2f));
    }
    else
    {
        g.setColour (colours::white.withAlpha (highlighted ? 0.16f : 0.11f));
        // The line spans 0.8 to 1.8 below the top. The rim drawn later reaches down to 0.9, so
        // nearly all of the line stays visible beneath it.
        g.fillRect (juce::Rectangle<float> (x + 1.0f, y + 0.8f, std::max (w - 2.0f, 0.0f), 1.0f));
        const float sh = std::max (h * 0.38f, 0.0f);
        g.setGradientFill (vertical (area, y, colours::white.withAlpha (highlighted ? 0.07f : 0.05f), y + sh,
                                     colours::white.withAlpha ((juce::uint8) 0)));
        g.fillRect (juce::Rectangle<float> (x, y, w, sh));
    }
    g.restoreState();

    g.setColour (colours::edge.withAlpha ((juce::uint8) 0xf2));
    g.drawRoundedRectangle ({ x + 0.4f, y + 0.4f, std::max (w - 0.8f, 0.0f), std::max (h - 0.8f, 0.0f) }, r - 0.4f,
                            1.0f);
}
} // namespace plexa4::glass
