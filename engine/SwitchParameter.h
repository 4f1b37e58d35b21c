#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace pruma
{
/** A juce::AudioParameterBool whose value always lies in 0 .. 1.

    JUCE stores whatever a host hands to setValue and reports it back to the host as it came: -1, 2 or
    infinity for a switch. A value outside 0 .. 1 is limited to it; one that is not finite leaves the
    previous value in place. Allocation- and lock-free. */
class SwitchParameter : public juce::AudioParameterBool
{
public:
    SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultValue);

protected:
    void valueChanged (bool newValue) override;

private:
    std::atomic<float> lastValid; // normalised, 0 .. 1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchParameter)
};
} // namespace pruma
