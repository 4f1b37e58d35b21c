/*
 * Runs the engine against simulated MIDI inputs, so that tests reach its real callback from a
 * second thread. A message goes from Rig::send into the open Input's queue, the feeder thread
 * hands it to the engine's callback, and a later tick lets the engine apply it to the parameters,
 * where a ParameterTrace can record the result. FakeDevices is the state shared by the test and
 * the backend: its mutex guards the device list and the pointer to the open input, while an Input
 * has a mutex of its own for its queue and flags.
 */
#include "MidiLearnTestSupport.h"

#include <gtest/gtest.h>

namespace tarnel::midi::test
{
namespace
{
class FakeBackend final : public DeviceBackend
{
public:
    explicit FakeBackend (std::shared_ptr<FakeDevices> d) : devices (std::move (d)) {}

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override
    {
        // The hook may destroy the engine, and this backend with it.
        const auto keep = devices;
        // The exchange empties the hook before it runs, so it fires once even if it causes another
        // listing. It runs before list() takes the mutex, so a hook can plug or unplug devices
        // without deadlock.
        if (auto hook = std::exchange (keep->onList, nullptr))
            hook();
        return keep->list();
    }

    std::unique_ptr<Input> openDevice (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        // Held until the new Input is built, because its constructor writes the owner's `open`.
        // The mutex is not recursive, so that constructor must not lock it again.
        const std::lock_guard<std::mutex> hold (devices->mutex);
        const auto present = std::any_of (devices->present.begin(), devices->present.end(),
                                          [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
        if (! present)
            return nullptr;
        // Counts successful opens only; an identifier that is not plugged in has already returned
        // null.
        ++devices->opened;
        return std::make_unique<FakeDevices::Input> (*devices, callback);
    }

private:
    std::shared_ptr<FakeDevices> devices;
};
} // namespace

//==============================================================================
void FakeDevices::plug (const juce::String& identifier, const juce::String& name)
{
    const std::lock_guard<std::mutex> hold (mutex);
    // Duplicates are not checked: plugging one identifier twice lists it twice, and a single
    // unplug removes both.
    present.add (juce::MidiDeviceInfo (name.isEmpty() ? identifier : name, identifier));
}

void FakeDevices::unplug (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> hold (mutex);
    // Changes the list only. An input already open on this device stays open and can still
    // deliver.
    present.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
}

juce::Array<juce::MidiDeviceInfo> FakeDevices::list()
{
    const std::lock_guard<std::mutex> hold (mutex);
    ++listings;
    return present;
}

FakeDevices::Input* FakeDevices::openInput()
{
    const std::lock_guard<std::mutex> hold (mutex);
    return open;
}

std::unique_ptr<DeviceBackend> makeFakeBackend (std::shared_ptr<FakeDevices> devices)
{
    return std::make_unique<FakeBackend> (std::move (devices));
}

//==============================================================================
FakeDevices::Input::Input (FakeDevices& o, juce::MidiInputCallback& c) : owner (o), callback (c)
{
    owner.open = this; // under the owner's mutex (held by the backend)
    // Started in the body, once the mutex, condition and flags that feed() uses exist. The thread
    // then sleeps until start() is called and a message is queued.
    feeder = std::thread ([this] { feed(); });
}

FakeDevices::Input::~Input()
{
    {
        std::unique_lock<std::mutex> hold (mutex);
        // feed() tests `quit` before it looks at the queue, so messages still waiting are
        // discarded.
        quit = true;
        started = false;
        changed.notify_all();
        changed.wait (hold, [this] { return ! delivering; });
    }
    // Joined with the mutex released, because the feeder must take it again to see `quit` and
    // return.
    feeder.join();
    const std::lock_guard<std::mutex> hold (owner.mutex);
    // A newer input may have registered itself since; its pointer must survive the end of this
    // one.
    if (owner.open == this)
        owner.open = nullptr;
}

void FakeDevices::Input::start()
{
    const std::lock_guard<std::mutex> hold (mutex);
    started = true;
    changed.notify_all();
}

void FakeDevices::Input::stop()
{
    std::unique_lock<std::mutex> hold (mutex);
    started = false;
    // Once this returns, no callback is running and none begins before the next start(). Calling
    // it from inside the callback would wait forever, as `delivering` is cleared only after the
    // callback returns. Queued messages stay for the next start().
    changed.wait (hold, [this] { return ! delivering; });
}

bool FakeDevices::Input::isStarted()
{
    const std::lock_guard<std::mutex> hold (mutex);
    return started;
}

void FakeDevices::Input::send (const std::vector<juce::MidiMessage>& messages)
{
    std::unique_lock<std::mutex> hold (mutex);
    queue.insert (queue.end(), messages.begin(), messages.end());
    changed.notify_all();
    // An empty queue is not enough: the last message leaves it before its callback runs, so
    // `delivering` must be false too. On an input that is not started this returns at once and the
    // messages stay queued.
    changed.wait (hold, [this] { return ! started || (queue.empty() && ! delivering); });
}

void FakeDevices::Input::feed()
{
    std::unique_lock<std::mutex> hold (mutex);
    for (;;)
    {
        changed.wait (hold, [this] { return quit || (started && ! queue.empty()); });
        if (quit)
            return;

        const auto message = queue.front();
        queue.pop_front();
        delivering = true;
        // The callback runs without the mutex, so other threads can queue messages or call stop()
        // meanwhile. `delivering` stands in for the lock and tells them that a call is still in
        // progress.
        hold.unlock();
        callback.handleIncomingMidiMessage (nullptr, message);
        hold.lock();
        delivering = false;
        changed.notify_all();
    }
}

//==============================================================================
namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout testLayout (int extraParameters)
{
    using Float = juce::AudioParameterFloat;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<Float> (juce::ParameterID ("drive", 1), "Drive",
                                         juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 20.0f));
    layout.add (std::make_unique<Float> (juce::ParameterID ("mix", 1), "Mix",
                                         juce::NormalisableRange<float> (0.0f, 100.0f), 100.0f));
    // The interval of 1 over 0..4 gives five positions, which lie at 0, 0.25, 0.5, 0.75 and 1 when
    // normalised.
    layout.add (std::make_unique<Float> (juce::ParameterID ("steps", 1), "Steps",
                                         juce::NormalisableRange<float> (0.0f, 4.0f, 1.0f), 0.0f));
    layout.add (std::make_unique<Float> (juce::ParameterID ("hidden", 1), "Hidden",
                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
                                         juce::AudioParameterFloatAttributes().withAutomatable (false)));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID ("power", 1), "Power", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID ("auto", 1), "Auto", false));
    for (int i = 0; i < extraParameters; ++i)
        layout.add (std::make_unique<Float> (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i),
                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    return layout;
}
} // namespace

TestProcessor::TestProcessor (std::unique_ptr<DeviceBackend> backend, juce::String key, int extraParameters)
    : parameters (*this, nullptr, "PARAMETERS", testLayout (extraParameters)),
      midiLearn (parameters, stateLock, std::move (key), std::move (backend))
{
    midiLearn.attachGestures();
}

// Runs while `parameters` and `stateLock`, which the engine was given at construction, still
// exist.
TestProcessor::~TestProcessor() { midiLearn.shutdown(); }

//==============================================================================
ParameterTrace::ParameterTrace (juce::AudioProcessor& p) : processor (p)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

ParameterTrace::~ParameterTrace()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void ParameterTrace::parameterValueChanged (int index, float value)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    // The value arrives normalised, not in the parameter's own units: "drive" set to 50 in its
    // 0..100 range is recorded as "drive 0.5000".
    lines.push_back (parameter->getParameterID() + " " + juce::String (value, 4));
}

void ParameterTrace::parameterGestureChanged (int index, bool starting)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    lines.push_back ((starting ? "begin " : "end ") + parameter->getParameterID());
}

//==============================================================================
Rig::Rig (int extraParameters)
{
    devices->plug ("dev-1", "Controller One");
    processor = std::make_unique<TestProcessor> (makeFakeBackend (devices), "Test", extraParameters);
    chooseDevice ("dev-1");
}

Rig::~Rig() { processor.reset(); }

void Rig::chooseDevice (const juce::String& identifier)
{
    auto& engine = learn();
    {
        // One hold covers reading the mappings, rebuilding the tree and storing it, so no change
        // made under this lock can fall in between and be lost. Building from the current mappings
        // keeps them when the device changes.
        const juce::ScopedLock hold (engine.getLock());
        auto tree = MidiLearn::makeTree (engine.getMappings());
        tree.setProperty ("device", identifier, nullptr);
        engine.storeTree (tree, false);
        engine.syncBindings();
    }
    engine.openDevice (identifier);
}

// A failed ASSERT leaves only this function; the calling test carries on after a refused mapping.
void Rig::map (const Mapping& mapping) { ASSERT_TRUE (learn().setMapping (mapping)) << mapping.parameter; }

void Rig::send (const std::vector<juce::MidiMessage>& messages)
{
    auto* input = devices->openInput();
    ASSERT_NE (input, nullptr) << "no input open";
    // The pointer is used after the FakeDevices mutex is released, so the engine must not close
    // the input during the send.
    input->send (messages);
}

void Rig::userGesture (const char* id, bool starting)
{
    if (starting)
        parameter (id).beginChangeGesture();
    else
        parameter (id).endChangeGesture();
}

Mapping follow (const char* parameter, int cc, int channel)
{
    Mapping m;
    m.parameter = parameter;
    m.cc = cc;
    m.channel = channel;
    return m;
}

bool dispatchUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // With true the call returns when no message is waiting, so the deadline is still checked
        // on an idle queue.
        juce::dispatchNextMessageOnSystemQueue (true);
        juce::Thread::sleep (1);
    }
    return true;
}
} // namespace tarnel::midi::test
