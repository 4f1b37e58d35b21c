#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace pruma
{
/** A juce::AudioParameterFloat that never holds a value that is not a number.

    Hosts hand normalised values to setValue from the audio thread (VST3 automation) or the message
    thread (VST3 edits, LV2, setValueNotifyingHost). JUCE limits values outside 0 .. 1 to the range, and
    infinities with them, but stores NaN as it comes, from where it would reach the raw value, the saved
    state and the signal path. A NaN leaves the previous value in place. Allocation- and lock-free. */
class FloatParameter : public juce::AudioParameterFloat
{
public:
    FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                    juce::NormalisableRange<float> valueRange, float defaultValue,
                    const juce::AudioParameterFloatAttributes& attributes);

protected:
    void valueChanged (float newValue) override;

private:
    std::atomic<float> lastNumber; // denormalised, always a number

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatParameter)
};
} // namespace pruma
