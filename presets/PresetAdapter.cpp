/*
 * Carries a plugin's parameters into presets and back, as described by an Adapter. Saving and
 * loading both walk collectPresetParameters, so they agree on which parameters belong to a preset.
 * loadPreset checks file, name and thread before it changes anything, then runs beforeLoad, the
 * parameters, readExtras and afterLoad in that order. Parameter values are normalised from 0 to 1.
 */
#include "presets/PresetAdapter.h"

#include "presets/PresetFolders.h"
#include "presets/PresetText.h"
#include "presets/PresetTokens.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarnel::presets
{
namespace
{
constexpr int maxNeighbourSteps = 4;

std::optional<float> storedValue (const PresetData& preset, const std::string& id)
{
    // If an id occurs twice, the first entry counts.
    for (const auto& p : preset.params)
        if (p.id == id)
            return p.value;
    return std::nullopt;
}

/** A stored value that lies between the parameter's steps would come back as its neighbouring step.
    A float a few ulps away may snap onto the stored value itself; then the parameter keeps exactly what
    was saved, which the snapping would otherwise move. */
float valueToSet (juce::AudioProcessorParameterWithID& parameter, float value)
{
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter);
    // A value that snaps onto itself, or a parameter without a range, needs no search.
    if (ranged == nullptr || snapToLegalNormalised (*ranged, value) == value)
        return value;

    auto upper = value, lower = value;
    for (int step = 0; step < maxNeighbourSteps; ++step)
    {
        // Tries the nearest floats first, one up and one down per round. nextafter stops at 1 and
        // 0, so the candidates stay in range, and the exact comparison is intended because the
        // saved value must come back bit for bit.
        upper = std::nextafter (upper, 1.0f);
        lower = std::nextafter (lower, 0.0f);
        if (snapToLegalNormalised (*ranged, upper) == value)
            return upper;
        if (snapToLegalNormalised (*ranged, lower) == value)
            return lower;
    }
    // No neighbour lands on the value, so the parameter does its own snapping.
    return value;
}
} // namespace

std::vector<juce::AudioProcessorParameterWithID*> collectPresetParameters (const Adapter& adapter)
{
    std::vector<juce::AudioProcessorParameterWithID*> result;
    if (adapter.processor == nullptr)
        return result;

    const auto* bypass = adapter.processor->getBypassParameter();
    const auto& excluded = adapter.excludedParameterIds;
    for (auto* parameter : adapter.processor->getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        // Bypass is neither saved nor loaded; a processor without one returns null, which matches
        // no parameter here.
        if (withId == nullptr || parameter == bypass)
            continue;

        const auto id = withId->paramID.toStdString();
        // Applies to saving and loading alike: a parameter whose id is not a proper token is left
        // out of both.
        if (std::find (excluded.begin(), excluded.end(), id) != excluded.end() || ! isParameterIdToken (id))
            continue;

        result.push_back (withId);
    }
    return result;
}

PresetData makePresetData (const Adapter& adapter, const juce::String& name)
{
    PresetData preset;
    preset.product = adapter.productCode;
    preset.name = name.toStdString();
    for (auto* parameter : collectPresetParameters (adapter))
        preset.params.push_back ({ parameter->paramID.toStdString(), parameter->getValue() });

    // Called after the parameters are in, so the callback sees them.
    if (adapter.writeExtras)
        adapter.writeExtras (preset);
    return preset;
}

PresetStore makeStore (const Adapter& adapter)
{
    // Explicit folders win; otherwise the candidates are derived from folderName.
    return { adapter.productCode,
             adapter.folders.empty() ? presetFolderCandidates (adapter.folderName) : adapter.folders };
}

float snapToLegalNormalised (juce::RangedAudioParameter& parameter, float v)
{
    // Goes to the real value and back, which rounds to a step: with a range of 0 to 10 in steps of
    // 1, 0.34 becomes 3.4, then 3, then 0.3.
    return parameter.convertTo0to1 (parameter.convertFrom0to1 (v));
}

bool stillHoldsListedPreset (const PresetStore& store, const Entry& entry)
{
    std::filesystem::path path;
    std::string head, product, name;
    std::size_t position = 0;
    // Reads just the head of the file. The order matters, since each call fills what the next one
    // uses and the first failure ends the chain.
    return toPath (entry.path, path) && readFileHead (path, head)
           && readPresetHeader (head, position, product, name).isOk() && product == store.getProductCode()
           && name == entry.name;
}

Status loadPreset (const Adapter& adapter, const Entry& entry, juce::String& loadedName)
{
    const auto store = makeStore (adapter);
    PresetData preset;
    if (auto status = store.load (entry.path, preset); ! status.isOk())
        return status;

    // The menu lists entries when it opens; by the time one is chosen another program may have put a
    // different preset under that file name.
    if (preset.name != entry.name)
        return { StatusCode::notInPresetFolder, "That is not one of this plugin's presets." };

    // Checked before beforeLoad, so a call from another thread leaves the plugin and loadedName
    // unchanged.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return { StatusCode::wrongThread, "Presets must be loaded from the plugin window." };

    if (adapter.beforeLoad)
        adapter.beforeLoad();

    for (auto* parameter : collectPresetParameters (adapter))
    {
        const auto id = parameter->paramID.toStdString();
        // A skipped parameter keeps its current value; it is not set to its default.
        if (adapter.skipOnLoad && adapter.skipOnLoad (id))
            continue;

        // A parameter absent from the preset goes to its default, so the result does not depend on
        // what was loaded before. Stored values outside the range are clamped: 1.2 becomes 1.
        const auto value = juce::jlimit (0.0f, 1.0f, storedValue (preset, id).value_or (parameter->getDefaultValue()));
        parameter->setValueNotifyingHost (valueToSet (*parameter, value));
    }

    // Extras follow the parameters, so readExtras can rely on the new values having been set.
    if (adapter.readExtras)
        adapter.readExtras (preset);
    if (adapter.afterLoad)
        adapter.afterLoad();

    loadedName = juce::String::fromUTF8 (preset.name.data(), static_cast<int> (preset.name.size()));
    if (adapter.shownPreset != nullptr)
        adapter.shownPreset->setUserPreset (loadedName);
    return Status::success();
}
} // namespace tarnel::presets
