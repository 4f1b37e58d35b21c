/*
 * Checks how the processor describes itself to the preset code and what saving and loading through
 * that description do. makeStore turns the adapter into a store, makePresetData collects the
 * values, save writes them and fills an Entry, and loadPreset applies that Entry to the adapter's
 * processor. Drive, tone, mix and output travel with a preset, while power, incal and auto keep
 * their current values. Tests that write presets each use a folder under the sandbox home, and
 * their labels must differ, since the folder is wiped first.
 */
#include "engine/PrumaAudioProcessor.h"

#include "support/TestSupport.h"

#include "presets/PresetAdapter.h"
#include "presets/PresetText.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace tarnel::presets;

void setPlain (PrumaAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::array<float, 7> allValues (PrumaAudioProcessor& p)
{
    std::array<float, 7> v {};
    std::size_t i = 0;
    // The order matters to the callers: 0 to 3 are the values a preset holds, 4 to 6 the ones it
    // leaves out. All are in the 0 to 1 form.
    for (const auto* id : { "drive", "tone", "mix", "output", "incal", "auto", "power" })
        v[i++] = p.parameters.getParameter (id)->getValue();
    return v;
}

/** A preset folder of its own, so tests do not see each other's presets. */
Adapter adapterInFolder (PrumaAudioProcessor& p, const juce::String& label)
{
    auto adapter = p.makeUserPresetAdapter();
    const auto folder = pruma::test::sandboxHome().getChildFile ("adapter-tests").getChildFile (label);
    // Presets left by an earlier run would otherwise still be in the store.
    folder.deleteRecursively();
    adapter.folders = { folder.getFullPathName().toStdString() };
    return adapter;
}

TEST (UserPresetAdapter, DescribesThisProductAndItsShownPreset)
{
    PrumaAudioProcessor p;
    const auto adapter = p.makeUserPresetAdapter();
    EXPECT_EQ (adapter.processor, &p);
    EXPECT_EQ (adapter.productCode, "Prm1");
    EXPECT_EQ (adapter.folderName, "Pruma Saturator");
    EXPECT_EQ (adapter.excludedParameterIds, (std::vector<std::string> { "power", "incal", "auto" }));
    EXPECT_EQ (adapter.shownPreset, &p.shownPreset);
    // With no folders given, the store falls back to the product's default folder, checked at the
    // end of this test.
    EXPECT_TRUE (adapter.folders.empty());
    EXPECT_FALSE (adapter.beforeLoad || adapter.afterLoad || adapter.skipOnLoad || adapter.writeExtras
                  || adapter.readExtras);

    std::vector<std::string> ids;
    for (auto* parameter : collectPresetParameters (adapter))
        ids.push_back (parameter->paramID.toStdString());
    EXPECT_EQ (ids, (std::vector<std::string> { "drive", "tone", "mix", "output" }));

    const auto expected = pruma::test::sandboxHome().getChildFile (".local/share/Tarnel Audio/Presets/Pruma Saturator");
    EXPECT_EQ (makeStore (adapter).getFolders(),
               (std::vector<std::string> { expected.getFullPathName().toStdString() }));
}

// Bypass, input calibration and loudness match belong to the session, not to the sound a preset keeps.
TEST (UserPresetAdapter, SavedAndLoadedPresetsCarryTheFourSoundValuesExactly)
{
    PrumaAudioProcessor p;
    const auto adapter = adapterInFolder (p, "round-trip");
    const auto store = makeStore (adapter);

    struct Sound
    {
        float drive, tone, mix, output;
    };
    for (const auto& sound : { Sound { 38.1f, -0.01f, 64.3f, 11.99f }, Sound { 0.0f, -6.0f, 0.0f, -12.0f },
                               Sound { 100.0f, 6.0f, 100.0f, 12.0f }, Sound { 77.7f, 3.33f, 0.1f, -0.07f } })
    {
        setPlain (p, "drive", sound.drive);
        setPlain (p, "tone", sound.tone);
        setPlain (p, "mix", sound.mix);
        setPlain (p, "output", sound.output);
        // Read back from the parameters instead of taken from sound, so rounding to the step has
        // already happened and the loaded values can be compared exactly.
        const auto saved = allValues (p);
        Entry entry;
        ASSERT_TRUE (store.save (makePresetData (adapter, "Sound"), true, &entry).isOk());

        PresetData onDisk;
        ASSERT_TRUE (store.load (entry.path, onDisk).isOk());
        ASSERT_EQ (onDisk.params.size(), 4u);

        for (const auto* id : { "drive", "tone", "mix", "output", "incal", "auto", "power" })
        {
            auto* parameter = p.parameters.getParameter (id);
            // Asks for a value at least 0.4 away from the current one, so a load that changes
            // nothing is noticed: 0.381 goes to 0.9 and 0.777 to 0.1.
            parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.1f : 0.9f);
        }
        // Taken after the move, so the three excluded values must stay where the move put them,
        // not return to those at the time of saving.
        const auto session = allValues (p);

        juce::String name;
        ASSERT_TRUE (loadPreset (adapter, entry, name).isOk());
        const auto loaded = allValues (p);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ (loaded[i], saved[i]) << "value " << i << " of drive " << sound.drive;
        for (std::size_t i = 4; i < 7; ++i)
            EXPECT_EQ (loaded[i], session[i]) << "value " << i;
    }
}

TEST (UserPresetAdapter, ExcludedValuesInAFileAreNeverApplied)
{
    PrumaAudioProcessor p;
    const auto adapter = adapterInFolder (p, "excluded");
    const auto store = makeStore (adapter);
    setPlain (p, "incal", 3.0f);

    // Built by hand, because makePresetData leaves power, incal and auto out. The numbers are in
    // the 0 to 1 form: 0.5 is expected back as drive 50, while the zeros, if applied, would move
    // the other three away from 1, 3 and 1.
    Entry entry;
    ASSERT_TRUE (
        store
            .save (
                { "Prm1", "Sneaky", { { "drive", 0.5f }, { "power", 0.0f }, { "incal", 0.0f }, { "auto", 0.0f } }, {} },
                false, &entry)
            .isOk());
    juce::String name;
    ASSERT_TRUE (loadPreset (adapter, entry, name).isOk());
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("drive")->load(), 50.0f);
    EXPECT_EQ (p.parameters.getRawParameterValue ("power")->load(), 1.0f);
    EXPECT_EQ (p.parameters.getRawParameterValue ("auto")->load(), 1.0f);
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("incal")->load(), 3.0f);
}

// The editor takes the value snapshot when it hears of a load; the state then names the preset, and a
// restore brings the name back.
TEST (UserPresetAdapter, TheStateAfterALoadCarriesThePresetsName)
{
    PrumaAudioProcessor p;
    const auto adapter = adapterInFolder (p, "state");
    setPlain (p, "drive", 61.2f);
    Entry entry;
    ASSERT_TRUE (makeStore (adapter).save (makePresetData (adapter, "Night drive"), false, &entry).isOk());
    setPlain (p, "drive", 5.0f);

    juce::String name;
    ASSERT_TRUE (loadPreset (adapter, entry, name).isOk());
    EXPECT_EQ (p.shownPreset.read().userPreset, "Night drive");
    // No editor runs here, so the test takes the snapshot itself, after the load has set the
    // values.
    p.captureUserPresetValues();

    juce::MemoryBlock state;
    p.getStateInformation (state);
    // A new processor has neither the name nor the snapshot, so both must come out of the state
    // block.
    PrumaAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.shownPreset.read().userPreset, "Night drive");
    EXPECT_TRUE (restored.userPresetValuesUnchanged());
    EXPECT_FLOAT_EQ (restored.parameters.getRawParameterValue ("drive")->load(), 61.2f);
}
} // namespace
