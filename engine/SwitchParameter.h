#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace pruma
{
/** A juce::AudioParameterBool whose value is always exactly 0 or 1.

    JUCE stores whatever a host hands to setValue and reports it back to the host as it came: -1, 2,
    infinity or 0.597 for a switch. A stored value that is a number becomes what get() makes of it (0.5
    and above is on); one that is not finite leaves the previous value in place. JUCE's parameter state
    compares switches by their on/off meaning only, so a restore would otherwise leave an in-between value
    standing where the saved state says 0 or 1. Allocation- and lock-free: setValue may come from the
    audio thread. */
class SwitchParameter : public juce::AudioParameterBool
{
public:
    SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultValue);

protected:
    void valueChanged (bool newValue) override;

private:
    std::atomic<float> lastValid; // normalised, 0 or 1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchParameter)
};
} // namespace pruma
