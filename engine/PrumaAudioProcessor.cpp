#include "PrumaAudioProcessor.h"

#include "FloatParameter.h"
#include "ParameterTable.h"
#include "SwitchParameter.h"

#include <cmath>

namespace
{
// Plain text, not juce::Identifier: an Identifier at namespace scope needs JUCE's string pool before
// static initialisation has made it.
namespace tags
{
constexpr const char* root = "PRUMA";
constexpr const char* parameters = "PARAMETERS";
constexpr const char* stateVersion = "stateVersion";
constexpr const char* editorW = "editorW";
constexpr const char* editorH = "editorH";
constexpr const char* shownPreset = "tnrlShownPreset";
constexpr const char* shownUserPreset = "tnrlShownUserPreset";
constexpr const char* param = "PARAM";
constexpr const char* value = "value";
} // namespace tags

constexpr int currentStateVersion = 1;
constexpr int lastStartingPointIndex = 11;

// JUCE reads "nan" and "inf" out of XML; a damaged state must not carry them to the audio thread.
bool hasOnlyFiniteParameterValues (const juce::ValueTree& parameterState)
{
    for (const auto& child : parameterState)
        if (child.hasType (tags::param) && child.hasProperty (tags::value)
            && ! std::isfinite (static_cast<double> (child.getProperty (tags::value))))
            return false;

    return true;
}

// Compare-exchange maximum: never lowers a hold, so a peak between two editor frames is never lost.
void raisePeakHold (std::atomic<float>& hold, float value) noexcept
{
    auto current = hold.load();
    while (value > current && ! hold.compare_exchange_weak (current, value))
    {
    }
}

int restoredEditorDimension (const juce::ValueTree& tree, const char* id)
{
    return juce::jmax (0, static_cast<int> (tree.getProperty (id, 0)));
}
} // namespace

//==============================================================================
PrumaAudioProcessor::PrumaAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, tags::parameters, createParameterLayout())
{
    driveValue = parameters.getRawParameterValue (pruma::ids::drive);
    toneValue = parameters.getRawParameterValue (pruma::ids::tone);
    mixValue = parameters.getRawParameterValue (pruma::ids::mix);
    outputValue = parameters.getRawParameterValue (pruma::ids::output);
    autoValue = parameters.getRawParameterValue (pruma::ids::autoGain);
    powerValue = parameters.getRawParameterValue (pruma::ids::power);
    incalValue = parameters.getRawParameterValue (pruma::ids::incal);

    for (auto& v : userPresetValues)
        v.store (0.0f);
}

PrumaAudioProcessor::~PrumaAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PrumaAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : pruma::floatParameters)
    {
        const auto attributes = juce::AudioParameterFloatAttributes().withLabel (row.label);
        const juce::NormalisableRange<float> range (row.start, row.end, row.interval, 1.0f, false);
        layout.add (std::make_unique<pruma::FloatParameter> (juce::ParameterID { row.id, pruma::ids::versionHint },
                                                             row.name, range, row.defaultValue, attributes));
    }

    for (const auto& row : pruma::switchParameters)
        layout.add (std::make_unique<pruma::SwitchParameter> (juce::ParameterID { row.id, pruma::ids::versionHint },
                                                              row.name, row.defaultValue));

    return layout;
}

//==============================================================================
const juce::String PrumaAudioProcessor::getName() const { return "Pruma Saturator"; }

void PrumaAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Targets first, so that the smoothers start on them instead of ramping up from silence.
    engine.setParameters (currentEngineParameters());
    engine.prepare (sampleRate, samplesPerBlock);

    if (getLatencySamples() != engine.getDryDelay())
        setLatencySamples (engine.getDryDelay());
}

void PrumaAudioProcessor::releaseResources() {}

pruma::dsp::SaturatorEngine::Parameters PrumaAudioProcessor::currentEngineParameters() const noexcept
{
    pruma::dsp::SaturatorEngine::Parameters p;
    p.drive = driveValue->load();
    p.tone = toneValue->load();
    p.mix = mixValue->load();
    p.output = outputValue->load();
    p.inputCal = incalValue->load();
    p.autoGain = autoValue->load() > 0.5f;
    p.power = powerValue->load() > 0.5f;
    return p;
}

void PrumaAudioProcessor::prepareChannels (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    if (numInputs == 1 && numOutputs > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    for (auto channel = juce::jmax (numInputs, 2); channel < numOutputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void PrumaAudioProcessor::publishMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    raisePeakHold (inputPeakHold, engine.getInputPeak());
    heat.store (engine.getHeat());
    raisePeakHold (outputPeakHold, buffer.getMagnitude (0, buffer.getNumSamples()));
}

void PrumaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    prepareChannels (buffer);
    engine.setParameters (currentEngineParameters());
    engine.process (buffer);
    publishMeters (buffer);
}

void PrumaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // JUCE's default passes the input straight through, which the host's latency compensation then
    // moves early by the latency this processor reports.
    juce::ScopedNoDenormals noDenormals;
    prepareChannels (buffer);
    engine.setParameters (currentEngineParameters());
    engine.processBypassed (buffer);
    publishMeters (buffer);
}

double PrumaAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool PrumaAudioProcessor::acceptsMidi() const { return false; }
bool PrumaAudioProcessor::producesMidi() const { return false; }
bool PrumaAudioProcessor::hasEditor() const { return true; }
int PrumaAudioProcessor::getNumPrograms() { return 1; }
int PrumaAudioProcessor::getCurrentProgram() { return 0; }
void PrumaAudioProcessor::setCurrentProgram (int) {}
const juce::String PrumaAudioProcessor::getProgramName (int) { return {}; }
void PrumaAudioProcessor::changeProgramName (int, const juce::String&) {}

bool PrumaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // A disabled bus is an empty set and matches none of these.
    return (in == mono && out == mono) || (in == stereo && out == stereo) || (in == mono && out == stereo);
}

//==============================================================================
std::array<float, 4> PrumaAudioProcessor::currentUserPresetValues() const
{
    return { driveValue->load(), toneValue->load(), mixValue->load(), outputValue->load() };
}

bool PrumaAudioProcessor::userPresetValuesUnchanged() const
{
    const auto now = currentUserPresetValues();
    for (size_t i = 0; i < now.size(); ++i)
        if (! (now[i] == userPresetValues[i].load()))   // NaN compares unequal
            return false;

    return true;
}

void PrumaAudioProcessor::captureUserPresetValues()
{
    const auto now = currentUserPresetValues();
    for (size_t i = 0; i < now.size(); ++i)
        userPresetValues[i].store (now[i]);
}

void PrumaAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const juce::ScopedLock hold (stateLock);

    juce::ValueTree tree (tags::root);
    tree.setProperty (tags::stateVersion, currentStateVersion, nullptr);

    const auto width = editorWidth.load();
    const auto height = editorHeight.load();
    if (width > 0 && height > 0)
    {
        tree.setProperty (tags::editorW, width, nullptr);
        tree.setProperty (tags::editorH, height, nullptr);
    }

    auto shown = shownPreset.read();
    // A sound changed after the preset was shown no longer carries that preset's name.
    if (shown.userPreset.isNotEmpty() && ! userPresetValuesUnchanged())
        shown.userPreset.clear();

    if (shown.startingPoint >= 0)
        tree.setProperty (tags::shownPreset, shown.startingPoint, nullptr);

    if (shown.userPreset.isNotEmpty())
        tree.setProperty (tags::shownUserPreset, shown.userPreset, nullptr);

    tree.appendChild (parameters.copyState(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);
}

void PrumaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock hold (stateLock);

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (tags::root))
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || static_cast<int> (tree.getProperty (tags::stateVersion)) != currentStateVersion)
        return;

    const auto parameterState = tree.getChildWithName (tags::parameters);
    if (parameterState.isValid() && ! hasOnlyFiniteParameterValues (parameterState))
        return;

    if (parameterState.isValid())
        parameters.replaceState (parameterState.createCopy());

    editorWidth.store (restoredEditorDimension (tree, tags::editorW));
    editorHeight.store (restoredEditorDimension (tree, tags::editorH));

    auto index = tree.hasProperty (tags::shownPreset) ? static_cast<int> (tree.getProperty (tags::shownPreset)) : -1;
    if (index < 0 || index > lastStartingPointIndex)
        index = -1;

    shownPreset.set (index, tree.getProperty (tags::shownUserPreset).toString());

    // The editor reads the snapshot as soon as it sees the new count, so the snapshot comes first.
    if (shownPreset.read().userPreset.isNotEmpty())
        captureUserPresetValues();

    ++stateRestoreCount;
}
