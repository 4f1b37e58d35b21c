#pragma once

#include "presets/PresetData.h"
#include "presets/PresetStatus.h"
#include "presets/PresetStore.h"
#include "presets/ShownPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnel::presets
{
/** Everything the preset code needs of a plug-in. The plug-in fills it; the preset menu keeps it for the
    editor's lifetime. Whoever builds one keeps the processor and the shown-preset record alive as long
    as it is used. Moved, never copied. An unset hook is simply not called. */
struct Adapter
{
    juce::AudioProcessor* processor = nullptr;
    std::string productCode;                       ///< written into and required of every preset
    std::string folderName;                        ///< the product's folder under the maker's preset folder
    std::vector<std::string> excludedParameterIds; ///< never stored, never applied
    std::function<void()> beforeLoad;              ///< before a preset's values are applied
    std::function<void()> afterLoad;               ///< after values and extras are applied
    std::function<bool (const std::string& parameterId)> skipOnLoad; ///< true leaves that parameter alone
    std::function<void (PresetData&)> writeExtras;                   ///< adds extras to a captured preset
    std::function<void (const PresetData&)> readExtras;              ///< reads extras of a preset being loaded
    ShownPreset* shownPreset = nullptr;                              ///< may be null
    std::vector<std::string> folders; ///< explicit preset folders (UTF-8); empty: the default ones

    Adapter() = default;
    Adapter (Adapter&&) = default;
    Adapter& operator= (Adapter&&) = default;
    Adapter (const Adapter&) = delete;
    Adapter& operator= (const Adapter&) = delete;
    ~Adapter() = default;
};

/** The parameters a preset holds, in the processor's order: those with an id that is a valid preset
    token, other than the bypass parameter and the excluded ids. */
[[nodiscard]] std::vector<juce::AudioProcessorParameterWithID*> collectPresetParameters (const Adapter& adapter);

/** The current settings as a preset record named `name` (not validated here; saving validates it).
    Message thread. */
[[nodiscard]] PresetData makePresetData (const Adapter& adapter, const juce::String& name);

/** A store for the adapter's product and folders. */
[[nodiscard]] PresetStore makeStore (const Adapter& adapter);

/** `v` clamped to 0..1 and put through the parameter's own range and snapping, as the parameter would
    store it. */
[[nodiscard]] float snapToLegalNormalised (juce::RangedAudioParameter& parameter, float v);

/** Loads a listed preset into the processor's parameters: each value clamped to 0..1 and, for a stepped
    parameter, nudged by up to four floats so that the parameter reports the stored value exactly; set with
    host notification and no gesture. Parameters the preset lacks get their default.

    The entry was listed earlier: when the file at its path now holds another preset, the load is refused
    (6) rather than showing one preset under another's name. Every refusal (the store's 4 to 9, 6, and 13
    off the message thread) changes nothing. On success the shown-preset record, when there is one, holds
    the preset's name, which `loadedName` also receives. */
[[nodiscard]] Status loadPreset (const Adapter& adapter, const Entry& entry, juce::String& loadedName);

/** Whether the file at the entry's path still holds the listed preset: a readable header of this
    product with exactly the listed name. */
[[nodiscard]] bool stillHoldsListedPreset (const PresetStore& store, const Entry& entry);
} // namespace tarnel::presets
