#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa4::glass
{
/** Fades whatever is painted in its scope to opacity 0.38 when `component` (or a parent) is
    disabled. Saves the graphics state on entry and restores it on exit. */
class DisabledFade
{
public:
    DisabledFade (juce::Graphics& g, const juce::Component& component);
    ~DisabledFade();

    DisabledFade (const DisabledFade&) = delete;
    DisabledFade& operator= (const DisabledFade&) = delete;

private:
    juce::Graphics& graphics;
    bool layered = false;
};

/** The accent panel: `base` below, `top` above, a sheen, a glint and a lit edge; sunk when pressed.
    The corner radius is capped at half the height. */
void drawGlassPanel (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour base, juce::Colour top,
                     float cornerRadius, bool pressed);

/** The neutral panel of raised/surface greys; a little brighter when highlighted, sunk when pressed. */
void drawDarkPanel (juce::Graphics& g, const juce::Rectangle<float>& area, float cornerRadius, bool highlighted,
                    bool pressed);
} // namespace plexa4::glass
