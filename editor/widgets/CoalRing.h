#pragma once

#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/ScaledFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace pruma::ui
{
/** The ring behind the hero knob that glows with the added harmonics. The editor's animation writes
    `heat` and shows a level with showLevel; the ring only draws the frame. Message thread only. */
class CoalRing : public juce::Component
{
public:
    CoalRing() = default;

    float heat = 0.0f; // smoothed heat, 0..1
    int level = 0;     // frame to show, 0 (cold) to 20 (hottest)

    /** Frame of a level: level / 20 x 20 rounded half away from zero and clamped to 0..20. */
    [[nodiscard]] static int frameForLevel (int level) noexcept;

    /** Stores `newLevel` and repaints where the frame shown and the new one differ: their pixels, in
        bands around the ring's transparent middle. The whole ring when either frame is not drawn at the
        current size yet; nothing when the frame stays. */
    void showLevel (int newLevel);

    void paint (juce::Graphics&) override;

    /** Ring frames drawn at this ring's size: every level, since drums sweep the ring through all of them
        several times a second. At 258 x 258 device pixels (720 x 440 at scale 1) that is 5.6 MB. */
    [[nodiscard]] const ScaledFrames& getScaledFrames() const noexcept { return scaledFrames; }

    /** Where a frame has pixels, per band of rows, in device pixels of the held frames. */
    struct Band
    {
        int top = 0, bottom = 0;         // rows [top, bottom)
        int left = 0, right = 0;         // columns with pixels, [left, right); empty when left >= right
        int holeLeft = 0, holeRight = 0; // transparent columns around the middle, [holeLeft, holeRight)
    };
    static constexpr int bandCount = 8;
    using Coverage = std::array<Band, bandCount>;

    /** The bands of a frame image: each band's outer extent of non-transparent pixels and the
        transparent run through the middle column that all its rows share. */
    [[nodiscard]] static Coverage coverageOf (const juce::Image& frame);

private:
    static constexpr int frameCount = art::coalLastFrame + 1;

    ScaledFrames scaledFrames { frameCount };
    std::array<Coverage, frameCount> coverage {};
    std::array<bool, frameCount> coverageKnown {};
    float coverageScale = 0.0f;
    int coverageWidth = 0, coverageHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoalRing)
};
} // namespace pruma::ui
