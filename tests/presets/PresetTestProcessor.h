#pragma once

#include "support/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnel::test
{
/** Parameters of every kind a preset meets: continuous, finely stepped, coarsely stepped, a switch,
    one excluded by the adapter, one whose id is no preset token, and the host's bypass. */
class PresetProcessor : public pruma::test::SilentProcessor
{
public:
    PresetProcessor()
    {
        addParameter (gain =
                          new juce::AudioParameterFloat (juce::ParameterID ("gain", 1), "Gain", continuous(), 0.25f));
        addParameter (fine =
                          new juce::AudioParameterFloat (juce::ParameterID ("fine", 1), "Fine",
                                                         juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 20.0f));
        addParameter (steps = new juce::AudioParameterFloat (juce::ParameterID ("steps", 1), "Steps",
                                                             juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), 5.0f));
        addParameter (toggle = new juce::AudioParameterBool (juce::ParameterID ("toggle", 1), "Toggle", false));
        addParameter (kept = new juce::AudioParameterFloat (juce::ParameterID ("kept", 1), "Kept", continuous(), 0.5f));
        addParameter (badId =
                          new juce::AudioParameterFloat (juce::ParameterID ("bad id", 1), "Bad", continuous(), 0.5f));
        addParameter (bypass = new juce::AudioParameterBool (juce::ParameterID ("bypass", 1), "Bypass", false));
    }

    static juce::NormalisableRange<float> continuous() { return { 0.0f, 1.0f }; }

    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }

    const juce::String getName() const override { return "Presets"; }

    // As the base type, whose getValue is public.
    juce::RangedAudioParameter *gain, *fine, *steps, *kept, *badId, *toggle, *bypass;
};
} // namespace tarnel::test
