#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::ui
{
/** The options button: three dots in ink, outlined while pressed or focused, with a small accent
    mark at the top right while a notice waits in its menu. Message thread only. */
class MenuDots : public juce::Button
{
public:
    MenuDots();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    void setNoticeMark (bool shown);
    [[nodiscard]] bool hasNoticeMark() const noexcept { return noticeMark; }

private:
    bool noticeMark = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuDots)
};
} // namespace pruma::ui
