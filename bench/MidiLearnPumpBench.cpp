#include "midilearn/MidiLearn.h"
#include "support/SilentProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

// The MIDI-learn pump runs every 10 ms on the message thread for as long as the plug-in lives, so its
// idle tick must cost next to nothing. A tick is a try-lock, one tree comparison and an empty ring
// check; compare idleTick with the 10 ms between ticks, and tickWith16Changes with idleTick.
namespace
{
// No MIDI inputs; keeps the callback the engine hands over so that input can be made up.
class QuietBackend final : public tarnel::midi::DeviceBackend
{
public:
    class QuietInput final : public Input
    {
    public:
        void start() override {}
        void stop() override {}
    };

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override
    {
        return { juce::MidiDeviceInfo ("Bench", "bench") };
    }

    std::unique_ptr<Input> openDevice (const juce::String&, juce::MidiInputCallback& c) override
    {
        callback = &c;
        return std::make_unique<QuietInput>();
    }

    juce::MidiInputCallback* callback = nullptr;
};

class BenchProcessor final : public pruma::test::SilentProcessor
{
public:
    BenchProcessor()
        : parameters (
            *this, nullptr, "PARAMETERS",
            { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("drive", 1), "Drive",
                                                           juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 20.0f),
              std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("mix", 1), "Mix",
                                                           juce::NormalisableRange<float> (0.0f, 100.0f), 100.0f) })
    {
    }

    const juce::String getName() const override { return "Bench"; }

    juce::AudioProcessorValueTreeState parameters;
    juce::CriticalSection stateLock;
};

struct Rig
{
    Rig()
    {
        auto b = std::make_unique<QuietBackend>();
        backend = b.get();
        learn = std::make_unique<tarnel::midi::MidiLearn> (processor.parameters, processor.stateLock, "Bench",
                                                           std::move (b));
        learn->attachGestures();
        learn->noteStateRestored(); // as a restored instance: the settings file stays out of the timing

        tarnel::midi::Mapping drive;
        drive.parameter = "drive";
        drive.cc = 20;
        tarnel::midi::Mapping mix = drive;
        mix.parameter = "mix";
        mix.cc = 1;
        mix.highResolution = true;
        learn->setMapping (drive);
        learn->setMapping (mix);
        {
            const juce::ScopedLock hold (learn->getLock());
            auto tree = tarnel::midi::MidiLearn::makeTree (learn->getMappings());
            tree.setProperty ("device", "bench", nullptr);
            learn->storeTree (tree, false);
        }
        learn->openDevice ("bench");
        learn->pumpOnce();
    }

    BenchProcessor processor;
    QuietBackend* backend = nullptr;
    std::unique_ptr<tarnel::midi::MidiLearn> learn;
};

void idleTick (benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
        rig.learn->pumpOnce();
}
BENCHMARK (idleTick);

// A fast encoder: eight 7-bit values and four 14-bit pairs between two ticks, through the device callback.
void tickWith16Changes (benchmark::State& state)
{
    Rig rig;
    std::vector<juce::MidiMessage> messages;
    for (int i = 0; i < 8; ++i)
        messages.push_back (juce::MidiMessage::controllerEvent (1, 20, 10 * i));
    for (int i = 0; i < 4; ++i)
    {
        messages.push_back (juce::MidiMessage::controllerEvent (1, 1, 20 * i));
        messages.push_back (juce::MidiMessage::controllerEvent (1, 33, i));
    }

    for (auto _ : state)
    {
        for (const auto& m : messages)
            rig.backend->callback->handleIncomingMidiMessage (nullptr, m);
        rig.learn->pumpOnce();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (messages.size()));
}
BENCHMARK (tickWith16Changes);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the pump belongs to the message thread
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
