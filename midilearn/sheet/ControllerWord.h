#pragma once

#include "midilearn/sheet/SheetTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnel::midi
{
/** A clickable word (juce::Button brings the tooltip) of the controller sheet: flat text that brightens when hovered, pressed, focused or
    on, and underlines itself when on (accent bar) or focused (muted). Disabled, it draws at 35 % alpha
    and never underlines. Message thread. */
class ControllerWord : public juce::Button
{
public:
    /** Without a text, the word waits for `setWord`. */
    explicit ControllerWord (const juce::String& wordText = {}, const juce::String& tooltip = {});
    ~ControllerWord() override;

    /** The word's text, which is also its name and accessible title, and its tooltip, which is also its
        accessible description. */
    void setWord (const juce::String& wordText, const juce::String& tooltip);

    /** Text width in the word font, rounded up, plus 2 units. */
    [[nodiscard]] int getPreferredWidth() const;
    /** The theme in use: this word's, or the process-wide default. */
    [[nodiscard]] const SheetTheme& getTheme() const noexcept
    {
        return theme != nullptr ? *theme : SheetTheme::getDefault();
    }
    /** What the word draws and measures: displayText, else the button text. */
    [[nodiscard]] juce::String getShownText() const { return displayText.isNotEmpty() ? displayText : getButtonText(); }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Null: the default theme. The sheet points its words at its own theme. */
    const SheetTheme* theme = nullptr;
    juce::Justification justification { juce::Justification::centredLeft };
    /** Idle text in textMuted rather than textNormal. */
    bool secondary = false;
    /** When not empty, drawn and measured instead of the button text. */
    juce::String displayText;
};
} // namespace tarnel::midi
