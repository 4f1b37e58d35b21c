#pragma once

#include "editor/widgets/ScaledFrames.h"
#include "uikit/FeelSlider.h"

#include <optional>

namespace pruma::ui
{
/** The product's rotary knob: a FeelSlider that draws the filmstrip frame of its value, marks hover,
    keyboard focus and the disabled state, and makes sure a drag it began always ends once.
    Message thread only. */
class PrumaKnob : public plexa4::ui::FeelSlider
{
public:
    static constexpr int heroKind = 1;
    static constexpr int smallKind = 0;

    /** kind: heroKind (91 frames, Drive) or smallKind (61 frames, Tone, Mix, Output). */
    explicit PrumaKnob (int kind);

    [[nodiscard]] bool isDragActive() const noexcept { return dragActive; }

    /** Ends whatever gesture is in progress: a held wheel or arrow-key gesture, then a drag as a
        release at the last known position. Safe when the knob is deleted by the ending. */
    void cancelGesture();

    /** The frame shown for the current value: linear in the value (skew not applied), 0..last. */
    [[nodiscard]] int getFrame() const noexcept;

    /** Frame of `value` in [start, end] for a strip whose last frame is `lastFrame`; a range whose
        end is not above its start gives 0. Halves round away from zero. */
    [[nodiscard]] static int frameFor (double start, double end, double value, int lastFrame) noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    /** Frames drawn at this knob's size: the shown one and the one before. */
    [[nodiscard]] const ScaledFrames& getScaledFrames() const noexcept { return scaledFrames; }

private:
    ScaledFrames scaledFrames { 2 };
    const int kind;
    bool dragActive = false;
    bool rightPressHeld = false; // a right press went to the slider and its release has not come yet
    std::optional<juce::MouseEvent> lastMouseEvent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrumaKnob)
};
} // namespace pruma::ui
