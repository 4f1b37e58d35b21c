#include "editor/widgets/MenuDots.h"

#include "editor/widgets/ButtonMarks.h"
#include "editor/widgets/FaceColours.h"

namespace pruma::ui
{
MenuDots::MenuDots() : juce::Button ("options") {}

void MenuDots::setNoticeMark (bool shown)
{
    if (shown != noticeMark)
    {
        noticeMark = shown;
        repaint();
    }
}

void MenuDots::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = getWidth(), h = getHeight();
    // A press shows the faint outline even while focused, so the click reads as a click.
    if (down)
        drawControlOutline (g, w, h, 0.25f);
    else if (hasKeyboardFocus (false))
        drawControlOutline (g, w, h, 0.7f);

    g.setColour (colours::ink.withAlpha (! isEnabled() ? 0.3f : (highlighted ? 0.95f : 0.72f)));
    const auto r = 0.075f * static_cast<float> (h);
    for (int i = -1; i <= 1; ++i)
        g.fillEllipse (static_cast<float> (w) / 2.0f + static_cast<float> (i) * 3.4f * r - r,
                       static_cast<float> (h) / 2.0f - r, 2.0f * r, 2.0f * r);

    if (noticeMark)
    {
        g.setColour (colours::accent);
        // Up and to the right of the last dot, where a badge is looked for.
        const auto cx = static_cast<float> (w) / 2.0f + 5.0f * r, cy = static_cast<float> (h) / 2.0f - 2.4f * r;
        g.fillEllipse (cx - 0.9f * r, cy - 0.9f * r, 1.8f * r, 1.8f * r);
    }
}
} // namespace pruma::ui
