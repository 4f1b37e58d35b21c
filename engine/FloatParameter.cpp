#include "engine/FloatParameter.h"

#include <cmath>

namespace pruma
{
FloatParameter::FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                juce::NormalisableRange<float> valueRange, float defaultValue,
                                const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterId, parameterName, std::move (valueRange), defaultValue, attributes),
      lastNumber (get())
{
}

void FloatParameter::valueChanged (float newValue)
{
    if (! std::isnan (newValue))
    {
        lastNumber.store (newValue);
        return;
    }

    // JUCE's setValue has stored the NaN already and is private to it; setting the previous value through
    // the public interface runs it again, without telling anyone, as setValue never does.
    static_cast<juce::AudioProcessorParameter&> (*this).setValue (convertTo0to1 (lastNumber.load()));
}
} // namespace pruma
