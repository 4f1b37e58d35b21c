/*
 * Connects the host to the saturator engine. Each block fills the missing channels, hands the
 * current parameter values to the engine, processes, and then publishes peaks and heat for
 * display. Saving and restoring run under stateLock, which midiLearn shares, while the block
 * methods do not take that lock and read the parameters through pointers the constructor looked
 * up. The saved state also carries the editor size and the shown preset, whose name is kept only
 * while the four preset values still equal their snapshot.
 */
#include "engine/PrumaAudioProcessor.h"

#include "engine/FloatParameter.h"
#include "engine/ParameterTable.h"
#include "engine/SwitchParameter.h"

#include "presets/files/XmlGate.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace
{
// Plain text, not juce::Identifier: an Identifier at namespace scope needs JUCE's string pool before
// static initialisation has made it.
namespace tags
{
// These names are part of the saved format: after renaming one, states saved earlier no longer
// yield that entry.
constexpr const char* root = "PRUMA";
constexpr const char* parameters = "PARAMETERS";
constexpr const char* stateVersion = "stateVersion";
constexpr const char* editorW = "editorW";
constexpr const char* editorH = "editorH";
constexpr const char* shownPreset = "tnrlShownPreset";
constexpr const char* shownUserPreset = "tnrlShownUserPreset";
constexpr const char* param = "PARAM";
// JUCE's parameter state stores each parameter as a child with these two properties, so they must
// match its spelling.
constexpr const char* value = "value";
constexpr const char* id = "id";
} // namespace tags

constexpr int currentStateVersion = 1;
// Starting points are numbered 0 to 11; a restored index outside that counts as none shown.
constexpr int lastStartingPointIndex = 11;

// JUCE's binary XML wrapping ("VC2!"). A real state is a few kilobytes and 4 to 5 levels deep.
constexpr juce::uint32 stateBlobMagic = 0x21324356;
constexpr size_t maxStateBytes = 1 << 20;
constexpr int maxStateDepth = 16;

// JUCE's parameter state binds every child that carries an "id", whatever its tag, and reads "nan"
// and "inf" out of XML; a damaged state must not carry them to the audio thread.
bool hasOnlyFiniteParameterValues (const juce::ValueTree& parameterState)
{
    for (const auto& child : parameterState)
        if (child.hasProperty (tags::id) && child.hasProperty (tags::value)
            && ! std::isfinite (static_cast<double> (child.getProperty (tags::value))))
            return false;

    return true;
}

// Read wide so that a huge number is out of range instead of wrapping into it; the gate has made
// sure it fits 64 bits.
std::optional<juce::int64> wideInt (const juce::ValueTree& tree, const char* id)
{
    if (! tree.hasProperty (id))
        return std::nullopt;
    // 4294967297 stays that number here, where a 32-bit read could wrap it to 1.
    return tree.getProperty (id).toString().getLargeIntValue();
}

// The blob's text, cut as juce::AudioProcessor::getXmlFromBinary cuts it, checked before any
// XML parser sees it. Hosts load project files from anywhere.
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    // The header is two little-endian 32-bit words, the magic and the text length. The null and
    // size tests come first because the magic is read straight from the data.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlobMagic)
        return nullptr;

    // A length of 2^31 or more turns negative in the cast and is refused with zero.
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return nullptr;

    const auto* begin = static_cast<const char*> (data) + 8;
    // Takes the shorter of the stated length and what is there: a 108-byte blob that claims 500
    // gives 100 characters.
    std::string_view text (begin, static_cast<size_t> (juce::jmin (sizeInBytes - 8, length)));
    // The writer ends the text with a zero byte; without one, find returns npos and the whole text
    // stays.
    text = text.substr (0, text.find ('\0'));

    tarnel::files::XmlLimits limits;
    limits.maxBytes = maxStateBytes;
    limits.maxDepth = maxStateDepth;
    if (tarnel::files::checkOutsideXml (text, limits) != tarnel::files::XmlVerdict::ok)
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
}

int restoredEditorDimension (const juce::ValueTree& tree, const char* id)
{
    const auto value = wideInt (tree, id).value_or (0);
    // 0 means that no size is known. A missing entry, -5 and 3000000000 all end up as 0.
    return value > 0 && value <= std::numeric_limits<int>::max() ? static_cast<int> (value) : 0;
}
} // namespace

//==============================================================================
PrumaAudioProcessor::PrumaAudioProcessor (std::unique_ptr<tarnel::midi::DeviceBackend> midiBackend)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, tags::parameters, createParameterLayout()),
      midiLearn (parameters, stateLock, "Pruma", std::move (midiBackend))
{
    // The atomics belong to the parameters and live as long as they do, so the audio thread can
    // read them without looking up an id.
    driveValue = parameters.getRawParameterValue (pruma::ids::drive);
    toneValue = parameters.getRawParameterValue (pruma::ids::tone);
    mixValue = parameters.getRawParameterValue (pruma::ids::mix);
    outputValue = parameters.getRawParameterValue (pruma::ids::output);
    autoValue = parameters.getRawParameterValue (pruma::ids::autoGain);
    powerValue = parameters.getRawParameterValue (pruma::ids::power);
    incalValue = parameters.getRawParameterValue (pruma::ids::incal);

    for (auto& v : userPresetValues)
        v.store (0.0f);

    // User gestures are tracked from the start, so a controller never overrides a hand on a knob.
    midiLearn.attachGestures();
    midiLearn.startPump();
}

// In the destructor's body the parameters and the lock that midiLearn was given still exist, so it
// stops before they go.
PrumaAudioProcessor::~PrumaAudioProcessor() { midiLearn.shutdown(); }

juce::AudioProcessorValueTreeState::ParameterLayout PrumaAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : pruma::floatParameters)
    {
        const auto attributes = juce::AudioParameterFloatAttributes().withLabel (row.label);
        // A skew of 1 keeps the mapping linear: on a range of 0 to 10, a normalised 0.25 is 2.5.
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

    // The reported latency is the engine's dry delay, read after prepare so that it belongs to the
    // rate and block size just set.
    if (getLatencySamples() != engine.getDryDelay())
        setLatencySamples (engine.getDryDelay());
}

void PrumaAudioProcessor::releaseResources() {}

// Each load is atomic by itself, not the set as a whole: a change of several parameters during
// these loads may be complete only in the next block.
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

    // With mono in and stereo out the host's input fills channel 0 alone, so channel 1 gets a copy
    // before the engine runs.
    if (numInputs == 1 && numOutputs > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    // Starts at 2 at the lowest, because channel 1 holds either real input or the copy made above.
    for (auto channel = juce::jmax (numInputs, 2); channel < numOutputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

// Has to run after the engine, when the buffer holds the output. The input peak comes from the
// engine because the input has been overwritten by then. Heat is a plain store, so the latest
// block replaces the one before.
void PrumaAudioProcessor::publishMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    inputPeakHold.raise (engine.getInputPeak());
    heat.store (engine.getHeat());
    outputPeakHold.raise (buffer.getMagnitude (0, buffer.getNumSamples()));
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
juce::AudioProcessorEditor* PrumaAudioProcessor::createEditor()
{
    // Without a factory the host gets JUCE's generic parameter editor, which is why hasEditor can
    // answer true in either case.
    if (editorFactory != nullptr)
        return editorFactory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

bool PrumaAudioProcessor::hasEditor() const { return true; }
// Some hosts cope badly with zero programs, so one is reported although it does nothing.
int PrumaAudioProcessor::getNumPrograms() { return 1; }
int PrumaAudioProcessor::getCurrentProgram() { return 0; }
void PrumaAudioProcessor::setCurrentProgram (int) {}
const juce::String PrumaAudioProcessor::getProgramName (int) { return {}; }
void PrumaAudioProcessor::changeProgramName (int, const juce::String&) {}

// Stereo in with mono out is refused. Mono in with stereo out works because prepareChannels fills
// the second channel.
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
    // The order is fixed: the snapshot in userPresetValues is compared with it index by index.
    return { driveValue->load(), toneValue->load(), mixValue->load(), outputValue->load() };
}

bool PrumaAudioProcessor::userPresetValuesUnchanged() const
{
    const auto now = currentUserPresetValues();
    // The comparison is exact, as both sides come from the same parameters. A knob moved and
    // returned to precisely the same value counts as unchanged.
    for (size_t i = 0; i < now.size(); ++i)
        if (! (now[i] == userPresetValues[i].load())) // NaN compares unequal
            return false;

    return true;
}

tarnel::presets::Adapter PrumaAudioProcessor::makeUserPresetAdapter()
{
    tarnel::presets::Adapter adapter;
    // The adapter holds plain pointers to this processor and its shownPreset, so it must not
    // outlive the processor.
    adapter.processor = this;
    adapter.productCode = "Prm1";
    adapter.folderName = "Pruma Saturator";
    // Leaves drive, tone, mix and output, the same four that currentUserPresetValues returns. A
    // change to one list needs the same change to the other.
    adapter.excludedParameterIds = { pruma::ids::power, pruma::ids::incal, pruma::ids::autoGain };
    adapter.shownPreset = &shownPreset;
    return adapter;
}

// Sets the reference for userPresetValuesUnchanged. It has to run when a user preset becomes the
// shown one, or the next save compares against older values and drops the name.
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
    // The size is saved as a pair or not at all, so 800 by 0 writes neither entry.
    if (width > 0 && height > 0)
    {
        tree.setProperty (tags::editorW, width, nullptr);
        tree.setProperty (tags::editorH, height, nullptr);
    }

    // A local copy: clearing the name below affects what is saved, not what is shown. The starting
    // point's index is kept even after edits.
    auto shown = shownPreset.read();
    // A sound changed after the preset was shown no longer carries that preset's name.
    if (shown.userPreset.isNotEmpty() && ! userPresetValuesUnchanged())
        shown.userPreset.clear();

    if (shown.startingPoint >= 0)
        tree.setProperty (tags::shownPreset, shown.startingPoint, nullptr);

    if (shown.userPreset.isNotEmpty())
        tree.setProperty (tags::shownUserPreset, shown.userPreset, nullptr);

    // copyState returns a separate tree, which can be given a parent here without touching the
    // live one.
    tree.appendChild (parameters.copyState(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);
}

void PrumaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock hold (stateLock);

    const auto xml = parseStateBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (tags::root))
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    // A missing version is an empty optional, which differs from 1 and is refused like a wrong
    // number.
    if (! tree.isValid() || wideInt (tree, tags::stateVersion) != currentStateVersion)
        return;

    const auto parameterState = tree.getChildWithName (tags::parameters);
    // Tested before anything is stored, so one bad value rejects the state and leaves the current
    // sound, size and preset as they were.
    if (parameterState.isValid() && ! hasOnlyFiniteParameterValues (parameterState))
        return;

    // A state without a parameter child keeps the current sound but still restores the size and
    // the shown preset.
    if (parameterState.isValid())
    {
        // Copied because the child still belongs to the parsed tree, while the parameters need a
        // tree of their own.
        parameters.replaceState (parameterState.createCopy());
        midiLearn.noteStateRestored();
    }

    editorWidth.store (restoredEditorDimension (tree, tags::editorW));
    editorHeight.store (restoredEditorDimension (tree, tags::editorH));

    const auto wideIndex = wideInt (tree, tags::shownPreset).value_or (-1);
    const auto index = wideIndex >= 0 && wideIndex <= lastStartingPointIndex ? static_cast<int> (wideIndex) : -1;

    shownPreset.set (index, tree.getProperty (tags::shownUserPreset).toString());

    // The editor reads the snapshot as soon as it sees the new count, so the snapshot comes first.
    if (shownPreset.read().userPreset.isNotEmpty())
        captureUserPresetValues();

    // Reached only by an accepted state; the early returns leave the count as it was.
    ++stateRestoreCount;
}
