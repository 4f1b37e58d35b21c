/*
 * Adapts JUCE's MIDI inputs to the DeviceBackend interface, wrapping each opened device in an
 * owner that forwards start and stop.
 */
#include "midilearn/DeviceBackend.h"

namespace tarnel::midi
{
namespace
{
class JuceInput final : public DeviceBackend::Input
{
public:
    explicit JuceInput (std::unique_ptr<juce::MidiInput> openedInput) : input (std::move (openedInput)) {}
    // Stops the input before the member is destroyed, so an owner may drop it without calling stop
    // first.
    ~JuceInput() override { input->stop(); }

    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceBackend final : public DeviceBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return juce::MidiInput::getAvailableDevices(); }

    std::unique_ptr<Input> openDevice (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        auto input = juce::MidiInput::openDevice (identifier, &callback);
        // Null is passed on unwrapped because JuceInput dereferences its pointer without checking.
        if (input == nullptr)
            return nullptr;
        return std::make_unique<JuceInput> (std::move (input));
    }
};
} // namespace

std::unique_ptr<DeviceBackend> makeJuceBackend() { return std::make_unique<JuceBackend>(); }
} // namespace tarnel::midi
