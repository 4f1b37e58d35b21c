#pragma once

#include "midilearn/MidiLearn.h"

#include "support/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own message-loop step (juce_events); its runDispatchLoopUntil needs modal loops, which the build turns off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tarnel::midi::test
{
/** MIDI inputs that a test plugs in and out. Each open input owns a feeder thread that calls the real
    callback, only between start and stop, as a device driver would. */
class FakeDevices
{
public:
    class Input;

    void plug (const juce::String& identifier, const juce::String& name = {});
    void unplug (const juce::String& identifier);
    [[nodiscard]] juce::Array<juce::MidiDeviceInfo> list();

    /** The input the engine has open now, or null. */
    [[nodiscard]] Input* openInput();
    /** Runs inside the next listing, on the listing thread (the message thread). */
    std::function<void()> onList;

    std::mutex mutex;
    juce::Array<juce::MidiDeviceInfo> present;
    Input* open = nullptr;
    int opened = 0;
    int listings = 0;
};

class FakeDevices::Input final : public DeviceBackend::Input
{
public:
    Input (FakeDevices& owner, juce::MidiInputCallback& callback);
    ~Input() override;

    void start() override;
    void stop() override;

    /** Hands the messages to the feeder; while started, returns once every one reached the callback. */
    void send (const std::vector<juce::MidiMessage>& messages);
    [[nodiscard]] bool isStarted();

private:
    void feed();

    FakeDevices& owner;
    juce::MidiInputCallback& callback;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<juce::MidiMessage> queue;
    bool started = false;
    bool delivering = false;
    bool quit = false;
    std::thread feeder;
};

/** A device backend over the fake devices. */
[[nodiscard]] std::unique_ptr<DeviceBackend> makeFakeBackend (std::shared_ptr<FakeDevices> devices);

/** A processor shaped like ours: parameters, a state lock and the engine as members, shut down first. */
class TestProcessor : public pruma::test::SilentProcessor
{
public:
    /** Parameters: "drive" 0..100 step 0.1, "mix" 0..100, "steps" 0..4 in whole steps, "hidden" (not
        automatable), "power" and "auto" (boolean), then `extraParameters` floats "p0", "p1"... */
    explicit TestProcessor (std::unique_ptr<DeviceBackend> backend, juce::String key = "Test", int extraParameters = 0);
    ~TestProcessor() override;

    juce::AudioProcessorValueTreeState parameters;
    juce::CriticalSection stateLock;
    MidiLearn midiLearn;
};

/** Records every change gesture and value of the parameters, in order, as "begin drive", "drive 0.5",
    "end drive". */
class ParameterTrace final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterTrace (juce::AudioProcessor& processor);
    ~ParameterTrace() override;

    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int index, bool starting) override;

    std::vector<juce::String> lines;

private:
    juce::AudioProcessor& processor;
};

/** An engine on a TestProcessor with fake devices, one input "dev-1" plugged in and chosen, gestures
    attached; the pump is driven by hand. */
class Rig
{
public:
    explicit Rig (int extraParameters = 0);
    ~Rig();

    /** Stores the tree with the device chosen, as the controller sheet does, and opens it. */
    void chooseDevice (const juce::String& identifier);
    /** Binds a mapping and checks the engine took it. */
    void map (const Mapping& mapping);
    /** Control changes through the open input's callback thread. */
    void send (const std::vector<juce::MidiMessage>& messages);
    void cc (int channel, int controller, int value)
    {
        send ({ juce::MidiMessage::controllerEvent (channel, controller, value) });
    }
    void tick() { learn().pumpOnce(); }

    [[nodiscard]] MidiLearn& learn() { return processor->midiLearn; }
    [[nodiscard]] juce::RangedAudioParameter& parameter (const char* id)
    {
        return *processor->parameters.getParameter (id);
    }
    [[nodiscard]] float value (const char* id) { return parameter (id).getValue(); }
    /** A user's gesture on the parameter, as a slider attachment makes it. */
    void userGesture (const char* id, bool starting);

    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    std::unique_ptr<TestProcessor> processor;
};

/** Follow mapping on any channel over the full range. */
[[nodiscard]] Mapping follow (const char* parameter, int cc, int channel = 0);

/** Runs the message loop until `done` or the time is up. */
bool dispatchUntil (const std::function<bool()>& done, int timeoutMs);
} // namespace tarnel::midi::test
