#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace pruma::ui
{
/** The "TIPS" key-cap switch (designed 58 x 28) that turns the hover tips on and off. It keeps its
    cap at no more than twice the pixel size it needs, rebuilt when that size changes (a resize or a
    display with another scale). Message thread only. */
class TipsKey : public juce::Button
{
public:
    TipsKey();
    ~TipsKey() override;

    struct KeyCap
    {
        juce::Image image;
        int pixelSize = 0;
    };

    /** Slot 0: the up cap (on, not pressed); slot 1: the down cap. */
    [[nodiscard]] const KeyCap& getKeyCap (int slot) const noexcept
    {
        return keyCaps[static_cast<std::size_t> (slot & 1)];
    }
    /** How often a cap was rebuilt: lets tests see that repaints at one size reuse it. */
    [[nodiscard]] int getCapBuildCount() const noexcept { return capBuilds; }

    /** Pixel size the cap must have at height h and display scale: 9 units x scale / cap radius
        fraction, rounded to the nearest (halves to even), at least 8. */
    [[nodiscard]] static int neededCapPixels (int height, float displayScale) noexcept;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    std::array<KeyCap, 2> keyCaps;
    int capBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipsKey)
};
} // namespace pruma::ui
