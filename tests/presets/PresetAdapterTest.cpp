/*
 * Runs the preset adapter against a real JUCE processor and real preset files, from capturing
 * values to loading them back. The fixture writes a file with the library's own text writer,
 * passes its name and path to loadPreset as an Entry, then looks at the parameters, the
 * ShownPreset record and the returned Status. The adapter points at the fixture's processor and
 * record, and tests change its hooks before they load. Refused loads are expected to stop before
 * the first hook or parameter change.
 */
#include "PresetTestProcessor.h"
#include "PresetTestSupport.h"

#include "presets/PresetAdapter.h"
#include "presets/PresetFolders.h"
#include "presets/PresetText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using namespace tarnel::presets;
using tarnel::test::PresetProcessor;
using tarnel::test::writeBytes;

/** Counts what a host would see: value changes and gesture begins and ends. */
struct HostView : juce::AudioProcessorListener
{
    // Registers itself with the processor and unregisters in the destructor, so it has to be
    // destroyed before the processor. Changes made before it is constructed are not counted.
    explicit HostView (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostView() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    // Begins and ends share one counter, because the tests only ask whether it stayed at zero.
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    juce::AudioProcessor& processor;
    int changes = 0, gestures = 0;
};

// Uses the real writer, so the text is one the reader accepts for that product. EXPECT is used
// because ASSERT cannot return from a function that has a result.
std::string presetText (const std::string& name, std::vector<ParamValue> params, const std::string& product = "Tst1")
{
    std::string text;
    EXPECT_TRUE (writePresetText ({ product, name, std::move (params), {} }, text).isOk()) << name;
    return text;
}

class Adapting : public ::testing::Test
{
protected:
    std::filesystem::path folder = tarnel::test::freshFolder ("adapter");
    PresetProcessor processor;
    ShownPreset shown;
    // Must stay below folder, processor and shown: members are initialised in declaration order,
    // and makeAdapter takes the addresses of two of them and the path of the third.
    Adapter adapter = makeAdapter();

    Adapter makeAdapter()
    {
        Adapter a;
        a.processor = &processor;
        a.productCode = "Tst1";
        a.folderName = "Test Product";
        a.excludedParameterIds = { "kept" };
        a.shownPreset = &shown;
        a.folders = { folder.string() };
        return a;
    }

    // Writes the file under the name as given, without presetFileStem, so callers must pass names
    // that are already good file names. Writing the same name again replaces the file, but an
    // Entry returned earlier still points at it.
    Entry write (const std::string& name, std::vector<ParamValue> params, const std::string& product = "Tst1")
    {
        const auto path = folder / (name + ".tnpreset");
        writeBytes (path, presetText (name, std::move (params), product));
        return { name, path.string() };
    }

    // Covers the whole processor, excluded and bypass parameters included, so comparing two of
    // these also catches a change to a parameter that presets do not hold.
    std::vector<float> values() const
    {
        std::vector<float> v;
        for (auto* p : processor.getParameters())
            v.push_back (p->getValue());
        return v;
    }

    // For tests that only need the status; the loaded name is dropped.
    Status load (const Entry& entry)
    {
        juce::String name;
        return loadPreset (adapter, entry, name);
    }
};

TEST_F (Adapting, PresetsHoldOnlyNamedParametersThatAreNeitherExcludedNorTheBypass)
{
    std::vector<std::string> ids;
    for (auto* p : collectPresetParameters (adapter))
        ids.push_back (p->paramID.toStdString());
    // The order counts too: the capture test below finds fine at index 1 and toggle at index 3.
    EXPECT_EQ (ids, (std::vector<std::string> { "gain", "fine", "steps", "toggle" }));

    adapter.processor = nullptr;
    EXPECT_TRUE (collectPresetParameters (adapter).empty());
}

TEST_F (Adapting, CaptureTakesNormalisedValuesAndTheExtrasHook)
{
    processor.fine->setValueNotifyingHost (0.381f);
    processor.toggle->setValueNotifyingHost (1.0f);
    adapter.writeExtras = [] (PresetData& p) { p.extras.push_back ({ "look", "dark" }); };

    const auto preset = makePresetData (adapter, "  Untrimmed ");
    EXPECT_EQ (preset.product, "Tst1");
    // Capture keeps the surrounding spaces, so trimming a name is left to whoever validates it.
    EXPECT_EQ (preset.name, "  Untrimmed ");
    ASSERT_EQ (preset.params.size(), 4u);
    EXPECT_EQ (preset.params[1].id, "fine");
    // Compared with what the parameter reports rather than with 0.381, which it may have rounded
    // to a step.
    EXPECT_EQ (preset.params[1].value, processor.fine->getValue());
    EXPECT_EQ (preset.params[3].value, 1.0f);
    ASSERT_EQ (preset.extras.size(), 1u);
    EXPECT_EQ (preset.extras[0].value, "dark");

    EXPECT_EQ (makeStore (adapter).getFolders(), adapter.folders);
    adapter.folders.clear();
    // With no folders of its own, the adapter falls back to the candidates derived from
    // folderName.
    EXPECT_EQ (makeStore (adapter).getFolders(), presetFolderCandidates ("Test Product"));
}

// Every value a parameter can report must come back exactly: a preset saved and loaded again is the
// same sound, and the editor compares the values exactly to decide whether the preset is still shown.
TEST_F (Adapting, EveryLegalValueOfASteppedParameterLoadsBackExactly)
{
    for (int step = 0; step <= 1000; ++step)
    {
        // Walks from 0 to 100 in tenths. The parameter's reported value is what gets saved, so
        // float error in the multiplication does not matter.
        processor.fine->setValueNotifyingHost (processor.fine->convertTo0to1 (static_cast<float> (step) * 0.1f));
        const auto saved = processor.fine->getValue();
        const auto entry = write ("Step", { { "fine", saved } });
        // Moves the parameter away first, or a load that set nothing would pass.
        processor.fine->setValueNotifyingHost (0.5f);
        ASSERT_TRUE (load (entry).isOk());
        EXPECT_EQ (processor.fine->getValue(), saved) << "step " << step;
    }
}

// A range whose snapping is not idempotent: it rounds down to whole tenths and maps back to just
// below them. Each value it reports then snaps to the step beneath, unless a neighbouring float is set.
TEST_F (Adapting, AValueTheSnappingWouldMoveIsSetThroughTheNeighbourThatKeepsIt)
{
    // The functions are, in order, from normalised, to normalised and snap. Setting 0.4 gives 4.0,
    // which is reported as the float just below 0.4. Fed back, that becomes slightly less than 4
    // and is floored to 3; setting its upper neighbour, 0.4, gives 4.0 again and reports the saved
    // value.
    const juce::NormalisableRange<float> ladder (
        0.0f, 10.0f, [] (float, float, float v) { return v * 10.0f; },
        [] (float, float, float x) { return std::nextafter (x / 10.0f, 0.0f); },
        [] (float, float, float x) { return std::floor (x); });
    auto* floorStep = new juce::AudioParameterFloat (juce::ParameterID ("ladder", 1), "Ladder", ladder, 0.0f);
    // The processor takes ownership of the parameter, so the raw pointer must not be deleted here.
    processor.addParameter (floorStep);
    juce::RangedAudioParameter& parameter = *floorStep;

    parameter.setValueNotifyingHost (0.4f);
    ASSERT_EQ (floorStep->get(), 4.0f);
    const auto saved = parameter.getValue();
    // Proves that the plain route would lose the value; without this the test could pass with no
    // neighbour search at all.
    ASSERT_NE (snapToLegalNormalised (parameter, saved), saved) << "the fixture no longer needs a neighbour";

    parameter.setValueNotifyingHost (0.0f);
    ASSERT_TRUE (load (write ("Ladder", { { "ladder", saved } })).isOk());
    EXPECT_EQ (parameter.getValue(), saved);
    EXPECT_EQ (floorStep->get(), 4.0f);

    // Nothing within four floats keeps this one: it is set as stored and the parameter snaps it.
    ASSERT_TRUE (load (write ("Ladder", { { "ladder", 0.55f } })).isOk());
    // 0.55 maps to 5.5, which the floor takes to 5. The value reported for 5 is far more than four
    // floats away from 0.55.
    EXPECT_EQ (floorStep->get(), 5.0f);
}

TEST_F (Adapting, StoredValuesAreClampedSnappedOrDefaulted)
{
    struct Case
    {
        const char* label;
        std::vector<ParamValue> stored;
        const char* id;
        float expected;
    };
    const std::vector<Case> cases {
        { "above the range", { { "gain", 1.5f } }, "gain", 1.0f },
        { "below the range", { { "gain", -0.25f } }, "gain", 0.0f },
        { "missing: default", {}, "gain", 0.25f },
        { "between steps: the parameter snaps it", { { "steps", 0.33f } }, "steps", 0.3f },
        { "first of two spellings wins", { { "gain", 0.1f }, { "Gain", 0.9f } }, "gain", 0.1f },
    };

    for (const auto& c : cases)
    {
        // 0.6 differs from each expected value in the table, so a load that leaves the parameter
        // alone fails its case.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (0.6f);
        ASSERT_TRUE (load (write ("Case", c.stored)).isOk()) << c.label;
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[0]);
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId->paramID == c.id)
                parameter = withId;
        // A tolerance is enough here: the table's literals, such as 0.3, need not be the exact
        // floats that the range conversion gives.
        EXPECT_NEAR (parameter->getValue(), c.expected, 1.0e-6f) << c.label;
    }
}

TEST_F (Adapting, LoadingLeavesExcludedUnknownAndBypassParametersAlone)
{
    processor.kept->setValueNotifyingHost (0.125f);
    processor.bypass->setValueNotifyingHost (1.0f);
    processor.badId->setValueNotifyingHost (0.75f);

    // The file gives kept and bypass values that differ from the ones just set, so applying either
    // would show. The id "gone" matches no parameter and must not make the load fail.
    const auto entry = write ("All", { { "gain", 0.5f }, { "kept", 0.9f }, { "bypass", 0.0f }, { "gone", 0.3f } });
    ASSERT_TRUE (load (entry).isOk());

    EXPECT_EQ (processor.gain->getValue(), 0.5f);
    EXPECT_EQ (processor.kept->getValue(), 0.125f);
    EXPECT_EQ (processor.bypass->getValue(), 1.0f);
    // badId is not in the file either, yet it must not be reset to its default as a missing preset
    // parameter would be.
    EXPECT_EQ (processor.badId->getValue(), 0.75f);
    EXPECT_EQ (shown.read().userPreset, "All");
}

TEST_F (Adapting, LoadNotifiesTheHostWithoutAGestureAndRunsTheHooksInOrder)
{
    std::vector<std::string> calls;
    // The gain written into each entry shows when the hook ran: 0.25 is the value before the load,
    // 1.0 the one from the file.
    adapter.beforeLoad = [&] { calls.push_back ("before gain=" + std::to_string (processor.gain->getValue())); };
    adapter.readExtras = [&] (const PresetData& p) { calls.push_back ("extras of " + p.name); };
    adapter.afterLoad = [&] { calls.push_back ("after gain=" + std::to_string (processor.gain->getValue())); };
    adapter.skipOnLoad = [] (const std::string& id) { return id == "steps"; };
    processor.steps->setValueNotifyingHost (0.9f);

    // Created after steps was set by hand, so that change is not in the count.
    HostView host (processor);
    juce::String loadedName;
    ASSERT_TRUE (loadPreset (adapter, write ("Hooks", { { "gain", 1.0f }, { "steps", 0.1f } }), loadedName).isOk());

    EXPECT_EQ (loadedName, "Hooks");
    // A skipped parameter keeps its current value: it gets neither the stored 0.1 nor its default.
    EXPECT_EQ (processor.steps->getValue(), 0.9f);
    EXPECT_EQ (host.changes, 3); // gain, fine (its default) and toggle; steps was skipped
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (calls, (std::vector<std::string> { "before gain=0.250000", "extras of Hooks", "after gain=1.000000" }));
}

TEST_F (Adapting, RefusedLoadsChangeNothing)
{
    const auto good = write ("Good", { { "gain", 1.0f } });
    auto damaged = write ("Damaged", { { "gain", 1.0f } });
    // One extra line feed after otherwise valid text is enough for the file to count as damaged.
    writeBytes (damaged.path, presetText ("Damaged", { { "gain", 1.0f } }) + "\n");
    const auto foreign = write ("Foreign", { { "gain", 1.0f } }, "Oth1");
    const auto missing = Entry { "Missing", (folder / "Missing.tnpreset").string() };
    // This test writes no file at that path, yet the expected code is 6 and not 5: the place is
    // judged before the file is looked for.
    const auto outside = Entry { "Good", (folder / ".." / "Good.tnpreset").string() };
    // Listed as "Old", but another program has since written a different preset under its file name.
    const auto replaced = Entry { "Old", write ("New", { { "gain", 1.0f } }).path };

    struct Case
    {
        const char* label;
        // A reference, so the entries above must outlive the table.
        const Entry& entry;
        int code;
        const char* message;
    };
    const std::vector<Case> cases {
        { "damaged", damaged, 8, "The preset file is damaged." },
        { "another product", foreign, 9, "This preset belongs to a different plugin." },
        { "missing", missing, 5, "The preset file is missing." },
        { "outside the folder", outside, 6, "That is not one of this plugin's presets." },
        { "replaced since listed", replaced, 6, "That is not one of this plugin's presets." },
    };

    shown.set (3, "Before");
    bool hookCalled = false;
    adapter.beforeLoad = [&] { hookCalled = true; };
    // Each file stores a gain of 1.0 while the processor still has its default of 0.25, so a
    // partly applied load would change this list.
    const auto before = values();
    for (const auto& c : cases)
    {
        const auto status = load (c.entry);
        EXPECT_EQ (status.code, c.code) << c.label;
        EXPECT_EQ (status.message, c.message) << c.label;
    }

    Status offThread;
    // The entry is a good one, so the thread is the sole reason to refuse it. Joining before the
    // checks below keeps the two threads from touching the processor at once.
    std::thread worker ([&] { offThread = load (good); });
    worker.join();
    EXPECT_EQ (offThread.code, 13);
    EXPECT_EQ (offThread.message, "Presets must be loaded from the plugin window.");

    EXPECT_EQ (values(), before);
    EXPECT_FALSE (hookCalled);
    EXPECT_EQ (shown.read().userPreset, "Before");
    // Both halves of the record must survive, the starting point as well as the name.
    EXPECT_EQ (shown.read().startingPoint, 3);
}

TEST_F (Adapting, WithoutAShownPresetRecordLoadingStillWorks)
{
    adapter.shownPreset = nullptr;
    juce::String name;
    ASSERT_TRUE (loadPreset (adapter, write ("Plain", { { "gain", 0.75f } }), name).isOk());
    EXPECT_EQ (processor.gain->getValue(), 0.75f);
    EXPECT_EQ (name, "Plain");
}
} // namespace
