#pragma once

#include "engine/dsp/PeakHold.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::ui
{
/** "--" at -95.0 dB and below, else the level in dB with one decimal ("-12.3", "0.0", "6.5"). */
[[nodiscard]] juce::String formatTenthsDb (int tenths);

/** Takes a peak hold from the audio thread, leaving -1 ("taken, nothing new since").
    A taken value that is not >= 0 (-1: nothing new) returns false and leaves
    levelDb as it was; 0 gives -100 dB; a positive peak gives 20 log10 of it, at least -100, and
    an infinite peak the readout's ceiling. Message thread, lock-free. */
[[nodiscard]] bool readPeakDb (dsp::PeakHold& peakHold, float& levelDb) noexcept;

/** The level's shown tenths of a dB: clamped to -100..+12 dB first, then rounded half away from
    zero; NaN shows as silence. */
[[nodiscard]] int tenthsForLevel (float levelDb) noexcept;

/** A switch parameter's state from its raw value; a missing parameter (null) counts as its
    default, so a broken layout shows the default instead of crashing. */
[[nodiscard]] bool switchIsOn (const std::atomic<float>* rawValue, bool defaultOn) noexcept;

/** The one-line "IN ... OUT ... dBFS ... AUTO ON" readout; the editor's animation writes the
    members. Message thread only. */
class SignalReadout : public juce::Component
{
public:
    static constexpr float ceilingDb = 12.0f;
    static constexpr float floorDb = -100.0f;

    SignalReadout() = default;

    float inDb = floorDb;
    float outDb = floorDb;
    int inTenths = -1000;
    int outTenths = -1000;
    bool powerOn = true;
    bool autoOn = true;

    /** Stores what to show and repaints the texts that changed, only when something shown changed;
        true when it did. */
    bool show (int newInTenths, int newOutTenths, bool newPowerOn, bool newAutoOn);

    /** Where the IN, OUT and mode texts are laid out, in the readout's own coordinates. */
    [[nodiscard]] juce::Rectangle<float> getInputBox() const;
    [[nodiscard]] juce::Rectangle<float> getOutputBox() const;
    [[nodiscard]] juce::Rectangle<float> getModeBox() const;

    [[nodiscard]] juce::String getInputText() const;
    [[nodiscard]] juce::String getOutputText() const;
    [[nodiscard]] juce::String getModeText() const;
    /** OUT turns to the accent from 0.0 dBFS up. */
    [[nodiscard]] juce::Colour getOutputColour() const;
    [[nodiscard]] juce::Colour getModeColour() const;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalReadout)
};
} // namespace pruma::ui
