#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::ui
{
/** The options button: three dots in ink, outlined while pressed or focused. Message thread only. */
class MenuDots : public juce::Button
{
public:
    MenuDots();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuDots)
};
} // namespace pruma::ui
