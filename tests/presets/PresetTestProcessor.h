#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnel::test
{
/** Parameters of every kind a preset meets: continuous, finely stepped, coarsely stepped, a switch,
    one excluded by the adapter, one whose id is no preset token, and the host's bypass. */
class PresetProcessor : public juce::AudioProcessor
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
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // As the base type, whose getValue is public.
    juce::RangedAudioParameter *gain, *fine, *steps, *kept, *badId, *toggle, *bypass;
};
} // namespace tarnel::test
