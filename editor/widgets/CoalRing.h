#pragma once

#include "editor/widgets/ScaledFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::ui
{
/** The ring behind the hero knob that glows with the added harmonics. The editor's animation writes
    `heat` and `level` and repaints; the ring only draws the frame. Message thread only. */
class CoalRing : public juce::Component
{
public:
    CoalRing() = default;

    float heat = 0.0f; // smoothed heat, 0..1
    int level = 0;     // frame to show, 0 (cold) to 20 (hottest)

    /** Frame of a level: level / 20 x 20 rounded half away from zero and clamped to 0..20. */
    [[nodiscard]] static int frameForLevel (int level) noexcept;

    void paint (juce::Graphics&) override;

    /** Ring frames drawn at this ring's size: a few levels, since a playing signal moves between neighbours. */
    [[nodiscard]] const ScaledFrames& getScaledFrames() const noexcept { return scaledFrames; }

private:
    ScaledFrames scaledFrames { 4 };
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoalRing)
};
} // namespace pruma::ui
