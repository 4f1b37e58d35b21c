#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::ui
{
enum class ButtonCap
{
    up,
    lit,
    down
};

/** The decoded cap image (through JUCE's image cache). */
[[nodiscard]] juce::Image getButtonCap (ButtonCap cap);

/** The round AUTO and POWER switches. AUTO lights when on; POWER stands up when on and sits down when
    off. Clicking toggles. Message thread only. */
class PrumaButton : public juce::ToggleButton
{
public:
    explicit PrumaButton (bool lightsWhenOn);

    /** The cap a button shows: pressed is always down; otherwise lit, up or down by the state. */
    [[nodiscard]] static ButtonCap capFor (bool lightsWhenOn, bool on, bool down) noexcept;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    const bool lightsWhenOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrumaButton)
};
} // namespace pruma::ui
