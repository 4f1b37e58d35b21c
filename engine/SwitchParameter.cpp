#include "engine/SwitchParameter.h"

#include <cmath>

namespace pruma
{
SwitchParameter::SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                  bool defaultValue)
    : juce::AudioParameterBool (parameterId, parameterName, defaultValue), lastValid (defaultValue ? 1.0f : 0.0f)
{
}

void SwitchParameter::valueChanged (bool)
{
    // JUCE's getValue and setValue are private to it; through the public interface they are the same calls.
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
    const float stored = parameter.getValue();

    if (stored == 0.0f || stored == 1.0f)
    {
        lastValid.store (stored);
        return;
    }

    // Storing the repaired value runs this again, now with 0 or 1; setValue tells no one. An in-between
    // value is on from one half, as get() reads it.
    parameter.setValue (std::isfinite (stored) ? (stored >= 0.5f ? 1.0f : 0.0f) : lastValid.load());
}
} // namespace pruma
