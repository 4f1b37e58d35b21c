#include "editor/widgets/ConsoleButton.h"

#include "editor/widgets/FaceColours.h"
#include "uikit/glass/Fonts.h"

namespace pruma::ui
{
ConsoleButton::ConsoleButton (const juce::String& label) : juce::Button (label) { setButtonText (label); }

void ConsoleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));

    g.setColour (juce::Colour (down ? 0xff080a0du : (highlighted ? 0xff25282cu : 0xff17191du)));
    g.fillRoundedRectangle (r, 3.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (colours::ink);
        g.drawRoundedRectangle (r, 3.0f, 1.5f);
    }
    else
    {
        g.setColour (juce::Colour (0xff46484bu));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
    }

    g.setColour (colours::ink.withAlpha (isEnabled() ? 0.95f : 0.4f));
    g.setFont (plexa4::glass::makeFont (std::max (0.4f * h, 11.0f), false));
    // reduced() floors the width and height at 0 itself.
    g.drawText (getButtonText(), r.reduced (7.0f, 1.0f), juce::Justification::centred, true);
}
} // namespace pruma::ui
