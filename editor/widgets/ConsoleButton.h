#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::ui
{
/** A flat text button of the preset stepper ("<", the preset name, ">"). Message thread only. */
class ConsoleButton : public juce::Button
{
public:
    /** Named and labelled with `label`. */
    explicit ConsoleButton (const juce::String& label);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleButton)
};
} // namespace pruma::ui
