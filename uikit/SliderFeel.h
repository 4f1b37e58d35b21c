#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa4::ui
{
/** How a control's value responds to drags, the wheel and the keyboard. Plain record. */
struct SliderFeel
{
    /** 0: linear steps over the normalised range; 1: steps of `step` from `stepOrigin`;
        2: logarithmic, each step a ratio `step` (> 1) around `stepOrigin` (1 when not > 0). */
    int stepMode = 0;
    double step = 0.05;
    double fineStep = 0.01; // used instead of `step` while the fine modifier is held
    double stepOrigin = 0.0;
    double fineDragFactor = 0.1; // drag distances are scaled by it while fine
    double snapInterval = 0.0;   // drags snap to multiples of it within snapTolerance; 0 = off
    double snapTolerance = 0.15;
    double detentValue = 0.0;     // holds drags within detentTolerance (only while snapping is on)
    double detentTolerance = 0.0; // 0 = no detent
    bool doubleClickResets = true;
    double defaultValue = 0.0;
};

/** Modifier masks (juce::ModifierKeys flags) for fine drags and for the reset click. */
struct FeelModifiers
{
    int fine = juce::ModifierKeys::shiftModifier;
    int resetClick = juce::ModifierKeys::ctrlModifier;

    /** Any bit of the fine mask is held. */
    [[nodiscard]] bool isFine (const juce::ModifierKeys& mods) const noexcept
    {
        return (mods.getRawFlags() & fine) != 0;
    }
    /** Exactly the reset-click modifier, ignoring mouse buttons. */
    [[nodiscard]] bool isResetClick (const juce::ModifierKeys& mods) const noexcept
    {
        return mods.withoutMouseButtons().getRawFlags() == resetClick;
    }
};

/** Pro Tools reserves shift-drags and ctrl-clicks, so it gets ctrl for fine and alt for reset. */
[[nodiscard]] FeelModifiers feelModifiersFor (juce::PluginHostType::HostType host) noexcept;

/** The modifiers of the host this process runs in; worked out once. Any thread. */
[[nodiscard]] const FeelModifiers& getFeelModifiers();

/** From position `position` (in steps) one step in `direction`: a whole step when already on a
    step (within 0.001), else to the next step boundary in that direction. */
[[nodiscard]] double nextStepIndex (double position, int direction) noexcept;

/** `value` moved one step in `direction` by the feel's mode, clamped to the range [a, b] (either order). */
[[nodiscard]] double stepValue (double value, int direction, const SliderFeel& feel, bool fine, double rangeA,
                                double rangeB) noexcept;

/** Turns wheel events into whole steps, keeping the part of smooth (trackpad) deltas that did not
    make a step yet. Message thread. */
struct WheelStepper
{
    /** A bound on the steps of one event: an absurd delta must not become an absurd loop. */
    static constexpr int maxStepsPerEvent = 1000;

    float remainder = 0.0f;
    juce::int64 lastEventMs = 0;

    /** Signed whole steps for this event at time `nowMs`; 0 for no movement. */
    [[nodiscard]] int next (const juce::MouseWheelDetails& wheel, juce::int64 nowMs) noexcept;
};
} // namespace plexa4::ui
