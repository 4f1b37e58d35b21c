#pragma once

#include "midilearn/DeviceBackend.h"
#include "midilearn/EventRing.h"
#include "midilearn/Mapping.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarnel::midi
{
/** The processor's MIDI-learn engine: opens the chosen MIDI input, queues its control changes in a
    lock-free ring, and every 10 ms on the message thread either completes a learn or moves the bound
    parameters, each value inside its own change gesture and never against the user's own gesture.

    Mappings live as a "Controller" child of the parameter state tree, so they travel with the plug-in
    state; new instances on a machine may start from a default kept in the shared UI settings.

    Threads and locks:
    - The device callback (MIDI input thread) reads two atomics and writes the ring; nothing else.
    - The engine lock is the processor's re-entrant state lock. It guards the "Controller" child, the
      bindings, the learn, the restore counters, defaultHandled and the tokens. The pump only tries it and
      skips a tick when a state save or restore holds it.
    - status, devices, the wanted and the open device: message thread only.
    - Stale input is discarded through an arming token: every change of bindings, device, learn or
      plug-in state hands out a new one, and only events carrying the current one are used. An even
      token stops the callback queuing at all. */
class MidiLearn
{
public:
    using Event = tarnel::midi::Event;

    /** The run-time form of one usable mapping, with its per-channel controller state. */
    struct Binding
    {
        Mapping mapping;
        juce::RangedAudioParameter* parameter = nullptr;
        /** Per channel (index channel - 1): last coarse (cc) and fine (cc + 32) values. */
        std::array<std::uint8_t, 16> coarse {};
        std::array<std::uint8_t, 16> fine {};
        /** Per channel: bit 1 a coarse value seen, bit 2 a fine one, since the last reset. */
        std::array<std::uint8_t, 16> received {};
        /** Per channel: 1 while a toggle button is held down. */
        std::array<std::uint8_t, 16> latch {};
        /** The user-gesture generation the per-channel values belong to. */
        std::uint32_t gestureGeneration = 0;
        /** A 14-bit value waiting for the end of the drain: the latest pair in a tick wins. */
        bool pending = false;
        float pendingValue = 0.0f;
        Event pendingEvent {};
    };

    /** Follows the user's change gestures on one parameter (from any thread), so that a controller never
        fights a hand on the same control. */
    class Gesture final : public juce::AudioProcessorParameter::Listener
    {
    public:
        Gesture (MidiLearn& owner, juce::RangedAudioParameter& parameter);
        ~Gesture() override;

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

        MidiLearn& owner;
        juce::RangedAudioParameter& parameter;
        /** The user holds the parameter now. */
        std::atomic<bool> held { false };
        /** The engine's gesture counter after the latest start or end of a user gesture. */
        std::atomic<std::uint32_t> generation { 0 };
        /** The thread applying a controller value right now; its own gesture calls are ignored. */
        std::atomic<juce::Thread::ThreadID> applyingThread { nullptr };

        JUCE_DECLARE_NON_COPYABLE (Gesture)
    };

    static constexpr int maxMappings = 512;
    static constexpr int pumpIntervalMs = 10;
    /** Ticks between device-list polls while devices are watched (about a second). Each poll with no
        MIDI support re-opens the ALSA sequencer, which prints a line. */
    static constexpr int devicePollTicks = 100;

    /** Status texts the engine writes. */
    static constexpr const char* nothingReceived = "Nothing received";
    static constexpr const char* listening = "Listening: move a controller";
    static constexpr const char* unsupportedController =
        "RPN/NRPN and channel-mode commands are not supported; send a CC";
    static constexpr const char* deviceUnavailable = "Device unavailable: choose a device or rescan";

    /** Builds the engine on the processor's parameter state and state lock; `key` names the per-machine
        default ("Pruma"). Without a backend it uses JUCE's MIDI inputs. The pump is made but not
        started. Message thread. */
    MidiLearn (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& lock, juce::String key,
               std::unique_ptr<DeviceBackend> backend = nullptr);
    /** shutdown, then the members. */
    ~MidiLearn();

    //==============================================================================
    // Trees and records: pure, any thread, no lock.

    /** A new "Controller" tree, version 1, one "Mapping" child per mapping in order; never a "device". */
    [[nodiscard]] static juce::ValueTree makeTree (const std::vector<Mapping>& mappings);
    /** Valid, of type "Controller", and its "version" (0 when absent) reads as the integer 1. */
    [[nodiscard]] static bool isControllerTree (const juce::ValueTree& tree);
    /** The valid mappings of a controller tree in order: at most 512, the first one per parameter.
        Properties may be text (a tree that went through XML); numbers out of range read as invalid,
        never wrapped into range. */
    [[nodiscard]] static std::vector<Mapping> readMappings (const juce::ValueTree& tree);
    /** The tree's "device" as text when it is a controller tree, else empty. */
    [[nodiscard]] static juce::String getDeviceId (const juce::ValueTree& tree);
    /** The even token that follows `lastToken`: +2 in 32-bit two's complement, skipping 0. */
    [[nodiscard]] static int nextToken (int lastToken) noexcept;

    //==============================================================================
    // Mappings and their persistence. Message thread (or the thread restoring a state).

    /** Valid, and the parameter exists, is automatable, and is boolean for a toggle. No lock. */
    [[nodiscard]] bool isUsable (const Mapping& mapping) const;
    /** The usable mappings of the state's "Controller" child. Enters the lock. */
    [[nodiscard]] std::vector<Mapping> getMappings() const;
    /** Replaces the mapping of the same parameter (or adds one, last), keeping the chosen device. False,
        with nothing changed, for an unusable mapping or a 513th one. Enters the lock. */
    bool setMapping (const Mapping& mapping);
    /** Replaces every "Controller" child of the state by `tree`, carrying the current "device" over when
        asked, and tells the host that non-parameter state changed. Lock held by the caller. */
    void storeTree (juce::ValueTree tree, bool keepDevice);
    /** The "device" of the state's "Controller" child. Enters the lock. */
    [[nodiscard]] juce::String getChosenDevice() const;
    /** As getChosenDevice, but never waits: false (out untouched) when the lock is held elsewhere. */
    [[nodiscard]] bool tryGetChosenDevice (juce::String& out) const;
    /** "controller." + key + ".default". */
    [[nodiscard]] juce::String getDefaultKey() const;
    /** The shared settings hold a non-empty default. Any thread; reads memory only. */
    [[nodiscard]] bool hasSavedDefault() const;
    /** Message thread: writes the XML text of the current mappings as the default. False when the
        settings refuse the write (locked past 150 ms, save failed, off the message thread). */
    [[nodiscard]] bool saveDefault();
    /** Message thread: writes an empty default. False as saveDefault. */
    [[nodiscard]] bool clearDefault();
    /** Takes the per-machine default once, and only into an instance that has no "Controller" child
        and was neither restored nor stored into. Lock held by the caller. */
    void applyDefaultOnce();

    //==============================================================================
    // Lifecycle, learn and devices. Message thread unless said otherwise.

    /** One listener per ranged parameter, made once; later calls do nothing. */
    void attachGestures();
    /** Starts the 10 ms pump when a message manager exists; without one nothing ever pumps. */
    void startPump();
    /** Runs one pump tick now, as the timer would. */
    void pumpOnce();
    /** Stops everything: disarms, closes the device, removes every parameter listener, and retires the
        pump. Any thread. Waits for a tick running on another thread; a tick that starts afterwards does
        nothing. Called from inside a tick (the processor destroyed by something a tick called), it does
        not wait, and the tick ends without touching the engine again. Safe to call twice. */
    void shutdown();
    /** A restored state replaced the parameter tree: no default any more, queued input stale, and the
        next tick rebuilds the bindings and ends a learn. Any thread; enters the lock. */
    void noteStateRestored();
    /** Learns the next controller moved for `parameterId`, replacing a learn in progress. Does nothing
        for a parameter that does not exist or is not automatable. Enters the lock. */
    void beginLearn (const juce::String& parameterId);
    /** Ends a learn. Enters the lock. */
    void cancelLearn();
    /** Lists the inputs again and opens, closes or reopens the chosen one as the list now says. */
    void refreshDevices();
    /** Closes the open input and opens `identifier` (empty: Off). Queued input becomes stale and every
        binding's controller state starts over. */
    void openDevice (const juce::String& identifier);
    void closeDevice();
    /** `identifier` is in the device list as last listed. */
    [[nodiscard]] bool isDeviceAvailable (const juce::String& identifier) const;
    [[nodiscard]] const juce::String& getOpenDeviceId() const noexcept { return openDeviceId; }

    //==============================================================================
    // Controller values. Lock held by the caller.

    /** Rebuilds the bindings when the "Controller" tree or the plug-in state changed, keeping the
        controller state of unchanged mappings unless the device changed or a state was restored. */
    void syncBindings();
    /** Sets one parameter from a controller inside its own change gesture, unless the user holds the
        parameter or touched it after the event arrived. False when the arming token changed (the caller
        stops: what is still queued is stale). */
    bool applyValue (juce::RangedAudioParameter& parameter, float normalisedValue, const Event& event);

    /** The parameter state the mappings live in; its "Controller" child is read under the lock. */
    [[nodiscard]] juce::AudioProcessorValueTreeState& getState() const noexcept { return state; }

    /** The engine lock (the processor's state lock). */
    [[nodiscard]] juce::CriticalSection& getLock() const noexcept { return lock; }
    /** The current arming token; odd while input is accepted. */
    [[nodiscard]] int getArmToken() const noexcept { return armToken.load (std::memory_order_acquire); }

    //==============================================================================
    /** 1: the engine opens a MIDI input itself. The device operations act only in this mode. */
    int inputMode = 1;
    /** Short status text for the controller sheet, which writes its own results here too. Message thread. */
    juce::String status { nothingReceived };
    /** Parameter being learned; empty when not learning. Lock. */
    juce::String learningParameterId;
    /** MIDI inputs as last listed. Message thread. */
    juce::Array<juce::MidiDeviceInfo> devices;
    /** Lock. */
    std::vector<Binding> bindings;

    MidiLearn (const MidiLearn&) = delete;
    MidiLearn& operator= (const MidiLearn&) = delete;

private:
    class DeviceInput final : public juce::MidiInputCallback
    {
    public:
        explicit DeviceInput (MidiLearn& e) : engine (e) {}
        /** MIDI input thread: wait-free, no allocation, no lock. */
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    private:
        MidiLearn& engine;
    };

    class Pump;

    void rearm (bool armed);
    void runTick (Pump& pump);
    void pollDevices (Pump& pump);
    void refreshDevicesFrom (const juce::Array<juce::MidiDeviceInfo>& listed);
    void watchDevices();
    [[nodiscard]] juce::ValueTree controllerChild() const;
    [[nodiscard]] Gesture* findGesture (const juce::RangedAudioParameter& parameter) const noexcept;
    /** False when the tick was abandoned: the engine may be gone and must not be touched. */
    bool drain();
    bool handleEvent (const Event& event);
    void applyPending();
    void clearControllerState();

    juce::AudioProcessorValueTreeState& state;
    juce::CriticalSection& lock;
    juce::String key;
    std::unique_ptr<DeviceBackend> backend;

    EventRing ring;
    std::atomic<int> armToken { 0 };
    std::atomic<std::uint32_t> gestureCounter { 0 };
    int lastToken = 0;
    std::uint64_t restoreCounter = 0;
    std::uint64_t seenRestore = 0;
    bool defaultHandled = false;
    juce::ValueTree cachedTree;
    std::vector<std::unique_ptr<Gesture>> gestures;

    juce::String wantedDevice;
    juce::String openDeviceId;
    DeviceInput deviceInput { *this };
    std::unique_ptr<DeviceBackend::Input> input;
    std::unique_ptr<Pump> pump;
};
} // namespace tarnel::midi
