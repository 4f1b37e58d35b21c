/*
 * Sets up, measures and draws a button that is only a word. Measuring and drawing both take the
 * text from getShownText and the font from getTheme, so the preferred width fits what is painted.
 * A change of displayText or theme therefore calls for a new layout as well as a repaint.
 */
#include "midilearn/sheet/ControllerWord.h"

#include "uikit/FeelSlider.h"

namespace tarnel::midi
{
ControllerWord::ControllerWord (const juce::String& wordText, const juce::String& tooltip) : juce::Button (wordText)
{
    setWord (wordText, tooltip);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Sets name, button text, tooltip and accessible text together so they cannot drift apart.
// displayText is left alone and, if set, is still what is drawn.
void ControllerWord::setWord (const juce::String& wordText, const juce::String& tooltip)
{
    setName (wordText);
    setButtonText (wordText);
    setTooltip (tooltip);
    plexa4::ui::setAccessibleText (*this, wordText, tooltip);
}

ControllerWord::~ControllerWord() = default;

int ControllerWord::getPreferredWidth() const
{
    const auto& t = getTheme();
    // A text 30.2 wide at scale 1.5 gives 31 + 3 = 34.
    return juce::roundToInt (std::ceil (t.getTextWidth (SheetTheme::Role::word, getShownText())))
           + juce::roundToInt (2.0f * t.scale);
}

void ControllerWord::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& t = getTheme();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (false);
    const auto emphasised = on || highlighted || down || focused;
    auto colour = emphasised ? t.textStrong : (secondary ? t.textMuted : t.textNormal);
    const auto enabled = isEnabled();
    if (! enabled)
        colour = colour.withAlpha (static_cast<juce::uint8> (
            juce::jmin (255, juce::roundToInt (static_cast<float> (colour.getAlpha()) * 0.35f))));

    const auto shown = getShownText();
    t.drawText (g, shown, getLocalBounds(), SheetTheme::Role::word, colour, justification);

    if (! enabled || ! (on || focused))
        return;
    const auto w =
        juce::jmin (getWidth(), juce::roundToInt (std::ceil (t.getTextWidth (SheetTheme::Role::word, shown))));
    const auto thickness = juce::jmax (1, juce::roundToInt (t.scale * t.underlineThickness));
    int x = 0;
    // The underline must start where the text does, so it follows the justification.
    if (justification.testFlags (juce::Justification::right))
        x = getWidth() - w;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = getWidth() / 2 - w / 2;
    // The line lies 11 units below the middle but is held inside the component: at scale 1 a
    // height of 32 gives 27, while a height of 18 with a one-pixel line gives 17 instead of 20.
    const auto y = juce::jmin (getHeight() / 2 + juce::roundToInt (t.scale * 11.0f), getHeight() - thickness);
    g.setColour (on ? t.accentBar : t.textMuted);
    g.fillRect (x, y, w, thickness);
    // An on word's mark alone would not change as the focus arrives: the focus line sits just above it.
    if (on && focused)
    {
        g.setColour (t.textMuted);
        // At least one pixel stays free between the two lines so they read as separate marks.
        g.fillRect (x, juce::jmax (0, y - thickness - juce::jmax (1, juce::roundToInt (t.scale))), w, thickness);
    }
}
} // namespace tarnel::midi
