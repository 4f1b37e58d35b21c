// The engine's lifecycle, its pump, the device input and the learn state.
#include "midilearn/MidiLearn.h"

#include "midilearn/Pump.h"

namespace tarnel::midi
{
MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& s, juce::CriticalSection& l, juce::String k,
                      std::unique_ptr<DeviceBackend> b)
    : state (s), lock (l), key (std::move (k)), backend (b != nullptr ? std::move (b) : makeJuceBackend()),
      pump (std::make_unique<Pump> (*this))
{
}

MidiLearn::~MidiLearn() { shutdown(); }

int MidiLearn::nextToken (int last) noexcept
{
    if (last == -2)
        return 2;
    // Two's complement wrap; spelled unsigned because signed overflow is undefined.
    return static_cast<int> (static_cast<std::uint32_t> (last) + 2u);
}

void MidiLearn::rearm (bool armed)
{
    lastToken = nextToken (lastToken);
    const auto token = armed ? static_cast<int> (static_cast<std::uint32_t> (lastToken) + 1u) : lastToken;
    armToken.store (token, std::memory_order_release);
}

//==============================================================================
void MidiLearn::DeviceInput::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto token = engine.armToken.load (std::memory_order_acquire);
    if ((token & 1) == 0)
        return;

    // A short message would make JUCE read past the end of its data; running status never reaches us.
    if (message.getRawDataSize() < 3)
        return;

    const auto* data = message.getRawData();
    if ((data[0] & 0xf0) != 0xb0)
        return;

    Event event;
    event.token = token;
    event.channel = static_cast<std::uint8_t> ((data[0] & 0x0f) + 1);
    event.controller = static_cast<std::uint8_t> (data[1] & 0x7f);
    event.value = static_cast<std::uint8_t> (data[2] & 0x7f);
    event.stamp = engine.gestureCounter.load (std::memory_order_acquire);
    (void) engine.ring.push (event); // a full ring drops the message
}

//==============================================================================
void MidiLearn::startPump()
{
    if (pump != nullptr && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        pump->startTimer (pumpIntervalMs);
}

void MidiLearn::pumpOnce()
{
    if (pump != nullptr)
        pump->tick();
}

void MidiLearn::runTick (Pump& p)
{
    // Whatever a tick calls may shut the engine down (a host destroying the processor): after every
    // call out, an abandoned tick returns without touching the engine.
    if (inputMode == 1 && p.watching)
    {
        pollDevices (p);
        if (Pump::abandonedOnThisThread())
            return;
    }

    if (p.devicesChanged)
    {
        p.devicesChanged = false;
        refreshDevices();
        if (Pump::abandonedOnThisThread())
            return;
    }

    juce::String chosen;
    {
        Pump::TickLock hold (lock, Pump::TickLock::Mode::tryOnly);
        if (! hold.isLocked())
            return; // a state save or restore: the events wait in the ring

        applyDefaultOnce();
        if (Pump::abandonedOnThisThread())
            return;
        syncBindings();

        if (inputMode != 1 || getDeviceId (cachedTree) == wantedDevice)
            if (! drain())
                return;
        applyPending();
        if (Pump::abandonedOnThisThread())
            return;

        chosen = getDeviceId (controllerChild());
    }

    // A device chosen by another route than the sheet, such as a restored state.
    if (inputMode == 1 && chosen != wantedDevice)
        openDevice (chosen);
}

void MidiLearn::pollDevices (Pump& p)
{
    if (++p.ticksSincePoll < devicePollTicks)
        return;
    p.ticksSincePoll = 0;

    const auto listed = backend->getAvailableDevices();
    if (! Pump::abandonedOnThisThread() && listed != devices)
        p.devicesChanged = true;
}

void MidiLearn::shutdown()
{
    if (pump == nullptr)
        return;

    const bool insideTick = pump->isTickRunningOnThisThread();
    {
        // The tick on this thread already holds the mutex, and it is not re-entrant.
        std::unique_lock<std::mutex> hold (pump->mutex, std::defer_lock);
        if (! insideTick)
            hold.lock();

        pump->owner = nullptr;
        armToken.store (0, std::memory_order_release);
        closeDevice();
        gestures.clear();
        if (insideTick)
        {
            pump->abandoned = true;
            pump->releaseHeldLocks();
        }
    }

    auto* retired = pump.release();
    if (insideTick)
        return; // the tick deletes its pump as it unwinds

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr)
    {
        if (messageManager->isThisTheMessageThread())
        {
            delete retired;
            return;
        }
        if (juce::MessageManager::callAsync ([retired] { delete retired; }))
            return;
    }

    retired->stopTimer();
    // A timer belongs to the message thread: left undeleted rather than destroyed off it.
    if (messageManager == nullptr)
        delete retired;
}

void MidiLearn::noteStateRestored()
{
    const juce::ScopedLock hold (lock);
    defaultHandled = true;
    ++restoreCounter;
    rearm (false);
}

//==============================================================================
void MidiLearn::beginLearn (const juce::String& parameterId)
{
    const juce::ScopedLock hold (lock);
    applyDefaultOnce();
    syncBindings();

    const auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr || ! parameter->isAutomatable())
        return;

    learningParameterId = parameterId;
    status = listening;
    rearm (true);
}

void MidiLearn::cancelLearn()
{
    const juce::ScopedLock hold (lock);
    learningParameterId.clear();
    status = nothingReceived;
    rearm (! bindings.empty());
}

//==============================================================================
void MidiLearn::watchDevices()
{
    if (pump != nullptr)
        pump->watching = true;
}

void MidiLearn::refreshDevices()
{
    if (inputMode != 1)
        return;
    watchDevices();
    const auto listed = backend->getAvailableDevices();
    if (! Pump::abandonedOnThisThread())
        refreshDevicesFrom (listed);
}

void MidiLearn::refreshDevicesFrom (const juce::Array<juce::MidiDeviceInfo>& listed)
{
    devices = listed;
    const auto chosen = getChosenDevice();

    if (chosen != wantedDevice)
        openDevice (chosen);
    else if (input != nullptr && ! isDeviceAvailable (openDeviceId))
        openDevice (chosen); // closes the vanished input and reports it unavailable
    else if (input == nullptr && chosen.isNotEmpty() && isDeviceAvailable (chosen))
        openDevice (chosen); // it came back
}

void MidiLearn::openDevice (const juce::String& identifier)
{
    if (inputMode != 1)
        return;

    closeDevice();
    if (Pump::abandonedOnThisThread())
        return;
    {
        const juce::ScopedLock hold (lock);
        clearControllerState();
        rearm (! bindings.empty() || learningParameterId.isNotEmpty());
    }

    wantedDevice = identifier;
    if (identifier.isEmpty())
        return;

    watchDevices();
    auto listed = backend->getAvailableDevices();
    if (Pump::abandonedOnThisThread())
        return;
    devices = std::move (listed);

    auto opened = isDeviceAvailable (identifier) ? backend->openDevice (identifier, deviceInput) : nullptr;
    if (Pump::abandonedOnThisThread())
        return; // `opened` closes itself; the engine is gone
    input = std::move (opened);

    if (input != nullptr)
    {
        openDeviceId = identifier;
        input->start();
        status = nothingReceived;
    }
    else
    {
        status = deviceUnavailable;
    }
}

void MidiLearn::closeDevice()
{
    if (input != nullptr)
    {
        input->stop();
        input.reset();
    }
    openDeviceId.clear();
}

bool MidiLearn::isDeviceAvailable (const juce::String& identifier) const
{
    return std::any_of (devices.begin(), devices.end(),
                        [&identifier] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
}
} // namespace tarnel::midi
