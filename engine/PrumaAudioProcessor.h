#pragma once

#include "engine/dsp/PeakHold.h"
#include "engine/dsp/SaturatorEngine.h"
#include "midilearn/MidiLearn.h"
#include "presets/PresetAdapter.h"
#include "presets/ShownPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The plug-in's processor: parameters, DSP, meters, saved state and the record of the shown preset.

    Threads: construction, destruction, the state functions and everything the editor calls run on the
    message thread (or whatever thread a host saves and restores state on); prepareToPlay and processBlock
    run on the audio thread, which shares only the raw parameter atomics and the meters with the others. */
class PrumaAudioProcessor : public juce::AudioProcessor
{
public:
    /** `midiBackend` is where MIDI-learn inputs come from; null means JUCE's MIDI inputs. */
    explicit PrumaAudioProcessor (std::unique_ptr<tarnel::midi::DeviceBackend> midiBackend = nullptr);
    ~PrumaAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    /** The host's bypass (a host-provided bypass switch, LV2's enable port): the input delayed by the
        reported latency, as with power off, so that bypassing never shifts the audio. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override; // through editorFactory
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The seven parameters, floats first, in host order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** True when drive, tone, mix and output still equal the values captured when a user preset was shown
        (exactly; NaN never matches). */
    [[nodiscard]] bool userPresetValuesUnchanged() const;

    /** Remembers drive, tone, mix and output as the values of the shown user preset. */
    void captureUserPresetValues();

    /** What the user-preset code needs of this processor: its parameters without "power", "incal" and
        "auto" (user presets leave bypass, calibration and loudness match alone), the product code and
        folder, and the shown-preset record. The adapter points into this processor, which must outlive
        it. Message thread. */
    [[nodiscard]] tarnel::presets::Adapter makeUserPresetAdapter();

    //==============================================================================
    tarnel::presets::ShownPreset shownPreset;

    /** Raised by one each time a state is accepted, after everything it restores is in place; the editor
        compares it with its own copy. Only equality is ever tested. */
    std::atomic<int> stateRestoreCount { 0 };

    juce::AudioProcessorValueTreeState parameters;

    /** The signal path; touched only by prepareToPlay and processBlock. */
    pruma::dsp::SaturatorEngine engine;

    /** Harmonic energy over dry energy of the last block; plain atomic load. */
    std::atomic<float> heat { 0.0f };

    /** Largest linear input and output peaks since the editor last took them; -1 means nothing new. */
    pruma::dsp::PeakHold inputPeakHold;
    pruma::dsp::PeakHold outputPeakHold;

    /** Last editor size in pixels, 0 for none. Atomic because a host may save state off the message thread. */
    std::atomic<int> editorWidth { 0 };
    std::atomic<int> editorHeight { 0 };

    /** Serialises save and restore (re-entrant), and is the MIDI-learn engine's lock. The audio thread
        never takes it. */
    juce::CriticalSection stateLock;

    /** Hardware controllers bound to the parameters; its mappings live in the parameter state. Shut down
        first in the destructor, so no MIDI input or pump tick reaches a half-destroyed processor. */
    tarnel::midi::MidiLearn midiLearn;

    std::atomic<float>* driveValue = nullptr;
    std::atomic<float>* toneValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* autoValue = nullptr;
    std::atomic<float>* powerValue = nullptr;
    std::atomic<float>* incalValue = nullptr;

    /** Drive, tone, mix and output as they were when the shown user preset was loaded, saved or restored. */
    std::array<std::atomic<float>, 4> userPresetValues {};

    /** Makes the editor that createEditor returns. The editor sits above the engine, so the engine cannot
        name it: app/ sets this right after construction in createPluginFilter, which every format goes
        through. Without it (a processor built alone, as in the engine's tests) createEditor returns JUCE's
        generic editor. Message thread. */
    juce::AudioProcessorEditor* (*editorFactory) (PrumaAudioProcessor&) = nullptr;

private:
    [[nodiscard]] std::array<float, 4> currentUserPresetValues() const;
    [[nodiscard]] pruma::dsp::SaturatorEngine::Parameters currentEngineParameters() const noexcept;
    void prepareChannels (juce::AudioBuffer<float>& buffer) const noexcept;
    void publishMeters (const juce::AudioBuffer<float>& buffer) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrumaAudioProcessor)
};
