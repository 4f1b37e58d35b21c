// The mapping record's tree form, its persistence in the plug-in state and the per-machine default.
#include "midilearn/MidiLearn.h"

#include "midilearn/Pump.h"
#include "presets/files/XmlGate.h"
#include "uikit/settings/SharedSettings.h"

#include <cmath>
#include <limits>
#include <optional>

namespace tarnel::midi
{
namespace
{
// Made once, on first use: the pump compares these every 10 ms, and making an Identifier from text looks
// it up in JUCE's string pool under a lock. (Not at namespace scope: the pool may not exist yet then.)
struct Tags
{
    const juce::Identifier controller { "Controller" };
    const juce::Identifier mapping { "Mapping" };
    const juce::Identifier version { "version" };
    const juce::Identifier device { "device" };
    const juce::Identifier parameter { "parameter" };
    const juce::Identifier cc { "cc" };
    const juce::Identifier channel { "channel" };
    const juce::Identifier min { "min" };
    const juce::Identifier max { "max" };
    const juce::Identifier highResolution { "highResolution" };
    const juce::Identifier toggle { "toggle" };
};

const Tags& tags()
{
    static const Tags t;
    return t;
}

constexpr int treeVersion = 1;

// juce::var's toInt wraps silently ("4294967303" reads as 7) and overflows on long digit runs, so whole
// numbers are read wide, as juce::var would read them otherwise (leading whitespace, a sign, the digits
// up to the first other character, 0 when there are none), and saturated far outside any range we test.
juce::int64 readWholeNumber (const juce::var& value)
{
    constexpr juce::int64 saturated = juce::int64 { 1 } << 40;

    if (value.isInt() || value.isInt64() || value.isBool())
        return static_cast<juce::int64> (value);

    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);
        if (! std::isfinite (d) || std::abs (d) >= static_cast<double> (saturated))
            return saturated;
        return static_cast<juce::int64> (d);
    }

    const auto text = value.toString();
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';

    juce::int64 magnitude = 0;
    while (p.isDigit())
    {
        if (magnitude < saturated)
            magnitude = magnitude * 10 + (p.getAndAdvance() - '0');
        else
            ++p;
    }
    return negative ? -magnitude : magnitude;
}

// Out of range reads as -1, which every whole-number field treats as invalid.
int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback, int lowest, int highest)
{
    if (! tree.hasProperty (name))
        return fallback;
    const auto wide = readWholeNumber (tree.getProperty (name));
    return wide >= lowest && wide <= highest ? static_cast<int> (wide) : -1;
}

// A range end that does not fit 0..1 reads as NaN before it is narrowed, so that no double outside
// float's range is ever converted.
float readUnit (const juce::ValueTree& tree, const juce::Identifier& name, float fallback)
{
    if (! tree.hasProperty (name))
        return fallback;
    const auto wide = static_cast<double> (tree.getProperty (name));
    return std::isfinite (wide) && wide >= 0.0 && wide <= 1.0 ? static_cast<float> (wide)
                                                              : std::numeric_limits<float>::quiet_NaN();
}

bool readBool (const juce::ValueTree& tree, const juce::Identifier& name)
{
    return tree.hasProperty (name) && static_cast<bool> (tree.getProperty (name));
}

Mapping readMapping (const juce::ValueTree& child)
{
    Mapping m;
    m.parameter = child.getProperty (tags().parameter).toString();
    m.cc = readInt (child, tags().cc, -1, 0, 127);
    m.channel = readInt (child, tags().channel, 0, 0, 16);
    m.min = readUnit (child, tags().min, 0.0f);
    m.max = readUnit (child, tags().max, 1.0f);
    m.highResolution = readBool (child, tags().highResolution);
    m.toggle = readBool (child, tags().toggle);
    return m;
}

// The default is outside input: any product of the maker, or a hand, may have written it.
std::unique_ptr<juce::XmlElement> parseDefaultText (const juce::String& text)
{
    tarnel::files::XmlLimits limits;
    limits.maxBytes = 1 << 20;
    limits.maxDepth = 4;
    const auto utf8 = text.toStdString();
    if (tarnel::files::checkOutsideXml (utf8, limits) != tarnel::files::XmlVerdict::ok)
        return nullptr;
    return juce::parseXML (text);
}
} // namespace

//==============================================================================
juce::ValueTree MidiLearn::makeTree (const std::vector<Mapping>& mappings)
{
    juce::ValueTree tree (tags().controller);
    tree.setProperty (tags().version, treeVersion, nullptr);

    for (const auto& m : mappings)
    {
        juce::ValueTree child (tags().mapping);
        child.setProperty (tags().parameter, m.parameter, nullptr);
        child.setProperty (tags().cc, m.cc, nullptr);
        child.setProperty (tags().channel, m.channel, nullptr);
        child.setProperty (tags().min, static_cast<double> (m.min), nullptr);
        child.setProperty (tags().max, static_cast<double> (m.max), nullptr);
        child.setProperty (tags().highResolution, m.highResolution, nullptr);
        child.setProperty (tags().toggle, m.toggle, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

bool MidiLearn::isControllerTree (const juce::ValueTree& tree)
{
    return tree.isValid() && tree.hasType (tags().controller)
           && readInt (tree, tags().version, 0, 0, std::numeric_limits<int>::max()) == treeVersion;
}

std::vector<Mapping> MidiLearn::readMappings (const juce::ValueTree& tree)
{
    std::vector<Mapping> mappings;
    if (! isControllerTree (tree))
        return mappings;

    for (const auto& child : tree)
    {
        if (! child.hasType (tags().mapping) || mappings.size() >= static_cast<size_t> (maxMappings))
            continue;

        auto m = readMapping (child);
        if (! m.isValid())
            continue;

        const auto taken = std::any_of (mappings.begin(), mappings.end(),
                                        [&m] (const Mapping& earlier) { return earlier.parameter == m.parameter; });
        if (! taken)
            mappings.push_back (std::move (m));
    }
    return mappings;
}

juce::String MidiLearn::getDeviceId (const juce::ValueTree& tree)
{
    return isControllerTree (tree) ? tree.getProperty (tags().device).toString() : juce::String();
}

//==============================================================================
bool MidiLearn::isUsable (const Mapping& mapping) const
{
    if (! mapping.isValid())
        return false;

    const auto* parameter = state.getParameter (mapping.parameter);
    return parameter != nullptr && parameter->isAutomatable() && (! mapping.toggle || parameter->isBoolean());
}

juce::ValueTree MidiLearn::controllerChild() const { return state.state.getChildWithName (tags().controller); }

std::vector<Mapping> MidiLearn::getMappings() const
{
    const juce::ScopedLock hold (lock);

    auto mappings = readMappings (controllerChild());
    mappings.erase (
        std::remove_if (mappings.begin(), mappings.end(), [this] (const Mapping& m) { return ! isUsable (m); }),
        mappings.end());
    return mappings;
}

bool MidiLearn::setMapping (const Mapping& mapping)
{
    // Not a ScopedLock: storing calls the host, which may destroy the processor inside a pump tick.
    Pump::TickLock hold (lock, Pump::TickLock::Mode::wait);

    if (! isUsable (mapping))
        return false;

    attachGestures();

    auto mappings = getMappings();
    mappings.erase (std::remove_if (mappings.begin(), mappings.end(),
                                    [&mapping] (const Mapping& m) { return m.parameter == mapping.parameter; }),
                    mappings.end());
    if (mappings.size() >= static_cast<size_t> (maxMappings))
        return false;

    mappings.push_back (mapping);
    const auto restoresBefore = restoreCounter;
    auto tree = makeTree (mappings);
    storeTree (tree, true);
    if (Pump::abandonedOnThisThread())
        return false;
    syncBindings();

    // Something called from the store (a host, a tree listener) may have replaced the state meanwhile.
    return restoreCounter == restoresBefore && cachedTree == tree;
}

void MidiLearn::storeTree (juce::ValueTree tree, bool keepDevice)
{
    const auto current = controllerChild();
    if (keepDevice && isControllerTree (current) && current.hasProperty (tags().device))
        tree.setProperty (tags().device, current.getProperty (tags().device), nullptr);

    // Every one: a damaged or hand-edited state may hold several, and only the first is ever read.
    for (auto i = state.state.getNumChildren(); --i >= 0;)
        if (state.state.getChild (i).hasType (tags().controller))
            state.state.removeChild (i, nullptr);

    state.state.appendChild (tree, nullptr);
    defaultHandled = true;

    state.processor.updateHostDisplay (
        juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

juce::String MidiLearn::getChosenDevice() const
{
    const juce::ScopedLock hold (lock);
    return getDeviceId (controllerChild());
}

bool MidiLearn::tryGetChosenDevice (juce::String& out) const
{
    const juce::ScopedTryLock hold (lock);
    if (! hold.isLocked())
        return false;
    out = getDeviceId (controllerChild());
    return true;
}

juce::String MidiLearn::getDefaultKey() const { return "controller." + key + ".default"; }

bool MidiLearn::hasSavedDefault() const
{
    return plexa4::ui::SharedSettings().getString (getDefaultKey(), {}).isNotEmpty();
}

bool MidiLearn::saveDefault()
{
    const auto xml = makeTree (getMappings()).createXml();
    if (xml == nullptr)
        return false;
    return plexa4::ui::SharedSettings().setValue (getDefaultKey(), xml->toString());
}

bool MidiLearn::clearDefault() { return plexa4::ui::SharedSettings().setValue (getDefaultKey(), juce::String()); }

void MidiLearn::applyDefaultOnce()
{
    if (defaultHandled)
        return;
    defaultHandled = true;

    if (controllerChild().isValid())
        return;

    plexa4::ui::SharedSettings settings;
    (void) settings.reload(); // a failed reload still leaves what the file held when first read
    const auto xml = parseDefaultText (settings.getString (getDefaultKey(), {}));
    if (xml == nullptr)
        return;

    auto mappings = readMappings (juce::ValueTree::fromXml (*xml));
    mappings.erase (
        std::remove_if (mappings.begin(), mappings.end(), [this] (const Mapping& m) { return ! isUsable (m); }),
        mappings.end());
    if (! mappings.empty())
        storeTree (makeTree (mappings), false);
}
} // namespace tarnel::midi
