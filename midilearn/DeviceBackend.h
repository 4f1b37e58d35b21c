#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace tarnel::midi
{
/** Where MIDI inputs come from: JUCE's juce::MidiInput by default (makeJuceBackend), a stand-in in
    tests. Listing and opening run on the message thread. */
class DeviceBackend
{
public:
    /** An open input. Calls its callback on its own thread, only between start and stop. */
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void start() = 0;
        /** Returns once no callback runs any more. */
        virtual void stop() = 0;
    };

    virtual ~DeviceBackend() = default;

    /** The inputs present now; empty when the system has none (or no MIDI support at all). */
    [[nodiscard]] virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;

    /** Null when the input is absent or cannot be opened. The callback must outlive the input. */
    [[nodiscard]] virtual std::unique_ptr<Input> openDevice (const juce::String& identifier,
                                                             juce::MidiInputCallback& callback) = 0;
};

/** juce::MidiInput's devices. On Linux JUCE 7.0.5 reads them through the ALSA sequencer only. */
[[nodiscard]] std::unique_ptr<DeviceBackend> makeJuceBackend();
} // namespace tarnel::midi
