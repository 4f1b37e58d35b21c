/*
 * Checks where mappings are kept and when they are replaced, refused or inherited. An instance
 * holds them in a Controller child of its parameter state, while a default shared by all instances
 * is XML text in the shared settings. Saving copies the first into the second, and a new instance
 * takes the default at most once, before its first learn or pump tick, unless it already has a
 * state of its own. Tests that write the tree or apply the default directly hold the engine's lock
 * while doing so.
 */
#include "MidiLearnTestSupport.h"

#include "uikit/settings/SharedSettings.h"

#include <gtest/gtest.h>

using tarnel::midi::Mapping;
using tarnel::midi::MidiLearn;
using namespace tarnel::midi::test;

namespace
{
// The middle part is the key a TestProcessor gets by default; the two must stay the same, or the
// tests would watch an entry the engine does not use.
const char* const defaultKey = "controller.Test.default";

// The settings entry outlives a single test, so it is reset on both sides: before, against
// leftovers of an aborted run, and after, so that no other test inherits a default.
class Persistence : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (plexa4::ui::SharedSettings().setValue (defaultKey, juce::String())); }
    void TearDown() override { ASSERT_TRUE (plexa4::ui::SharedSettings().setValue (defaultKey, juce::String())); }

    // The instance gets its own fake devices with nothing plugged in, so what it holds can come
    // only from the default or from the test.
    static std::unique_ptr<TestProcessor> newInstance()
    {
        return std::make_unique<TestProcessor> (makeFakeBackend (std::make_shared<FakeDevices>()));
    }

    // Counts by type because a lookup by name returns just the first match and would hide a
    // duplicate.
    static int controllerChildren (TestProcessor& p)
    {
        int count = 0;
        for (const auto& child : p.parameters.state)
            count += child.hasType ("Controller") ? 1 : 0;
        return count;
    }

    // What a pump tick or a learn does first in a new instance.
    static void applyDefault (TestProcessor& p)
    {
        // The lock must be taken by the caller, as with storeTree in the tests below.
        const juce::ScopedLock hold (p.midiLearn.getLock());
        p.midiLearn.applyDefaultOnce();
    }
};

class HostDisplay final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Parameter moves are ignored, so the count shows only how often the host was told that
        // other state had changed.
        nonParameterChanges += details.nonParameterStateChanged ? 1 : 0;
    }
    int nonParameterChanges = 0;
};

TEST_F (Persistence, SetMappingReplacesPerParameterKeepsTheDeviceAndTellsTheHost)
{
    Rig rig;
    HostDisplay host;
    rig.processor->addListener (&host);

    rig.map (follow ("mix", 10));
    rig.map (follow ("drive", 11));
    // A second mapping for the same parameter takes the place of the first and moves to the end of
    // the list, hence drive before mix below.
    rig.map (follow ("mix", 12, 5));
    // The listener is destroyed before the rig, so it must be detached while both exist.
    rig.processor->removeListener (&host);

    EXPECT_EQ (rig.learn().getMappings(), (std::vector<Mapping> { follow ("drive", 11), follow ("mix", 12, 5) }));
    EXPECT_EQ (rig.learn().getChosenDevice(), "dev-1");
    // One notice for each of the three calls, the replacing one included.
    EXPECT_EQ (host.nonParameterChanges, 3);
    EXPECT_EQ (controllerChildren (*rig.processor), 1);
}

TEST_F (Persistence, RefusedMappingsChangeNothing)
{
    Rig rig;
    rig.map (follow ("mix", 10));
    // A ValueTree is a handle to a shared node and == compares the nodes, so the check at the end
    // fails if the child was replaced, even by one with equal contents.
    const auto before = rig.processor->parameters.state.getChildWithName ("Controller");

    auto toggleDrive = follow ("drive", 11);
    toggleDrive.toggle = true;
    // Four separate reasons: not automatable, unknown, a reserved controller number, and a toggle
    // on a parameter that is not a switch.
    for (const auto& refused : { follow ("hidden", 11), follow ("gone", 11), follow ("drive", 96), toggleDrive })
        EXPECT_FALSE (rig.learn().setMapping (refused)) << refused.parameter;

    EXPECT_EQ (rig.processor->parameters.state.getChildWithName ("Controller"), before);
}

TEST_F (Persistence, StoredMappingsThatAreNoLongerUsableAreDroppedByTheNextSet)
{
    Rig rig;
    {
        const juce::ScopedLock hold (rig.learn().getLock());
        // Stored directly, because setMapping would refuse two of these three.
        rig.learn().storeTree (MidiLearn::makeTree ({ follow ("gone", 1), follow ("mix", 2), follow ("hidden", 3) }),
                               true);
    }
    EXPECT_EQ (rig.learn().getMappings(), (std::vector<Mapping> { follow ("mix", 2) }));

    rig.map (follow ("drive", 4));
    // Reads the tree itself without knowing the parameters, so it shows that the unusable entries
    // are really gone and not just filtered out as in getMappings.
    EXPECT_EQ (MidiLearn::readMappings (rig.processor->parameters.state.getChildWithName ("Controller")),
               (std::vector<Mapping> { follow ("mix", 2), follow ("drive", 4) }));
}

TEST_F (Persistence, EveryControllerChildIsReplaced)
{
    // A damaged or hand-edited state with two: only the first is ever read, so leaving the second (or
    // the first) behind would hide the engine's own writes.
    Rig rig;
    // Choosing the device has already stored a Controller child without mappings, and that one
    // stays first. This is why neither mix nor drive is carried over into the result of the next
    // map call.
    auto& state = rig.processor->parameters.state;
    state.appendChild (MidiLearn::makeTree ({ follow ("mix", 1) }), nullptr);
    state.appendChild (MidiLearn::makeTree ({ follow ("drive", 2) }), nullptr);

    rig.map (follow ("steps", 3));
    EXPECT_EQ (controllerChildren (*rig.processor), 1);
    EXPECT_EQ (rig.learn().getMappings(), (std::vector<Mapping> { follow ("steps", 3) }));

    // A second write must build on the first, which works only if the engine reads back the child
    // it wrote.
    rig.map (follow ("drive", 4));
    EXPECT_EQ (rig.learn().getMappings(), (std::vector<Mapping> { follow ("steps", 3), follow ("drive", 4) }));
}

//==============================================================================
TEST_F (Persistence, SavedDefaultIsXmlTextThatANewInstanceTakesWithoutTheDevice)
{
    Rig rig;
    // This mapping and the toggle differ from the plain one in channel, range and flags, so a
    // field lost in the text would show up in the comparison below.
    Mapping fine = follow ("mix", 1, 2);
    fine.highResolution = true;
    fine.min = 0.25f;
    Mapping toggle = follow ("power", 64);
    toggle.toggle = true;
    rig.map (follow ("drive", 7));
    rig.map (fine);
    rig.map (toggle);

    ASSERT_FALSE (rig.learn().hasSavedDefault());
    ASSERT_TRUE (rig.learn().saveDefault());
    EXPECT_TRUE (rig.learn().hasSavedDefault());

    const auto text = plexa4::ui::SharedSettings().getString (defaultKey, {});
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // The rig has dev-1 chosen, so the device would appear here if the tree were saved as it
    // stands.
    EXPECT_FALSE (text.contains ("device")) << text;

    auto next = newInstance();
    applyDefault (*next);
    EXPECT_EQ (next->midiLearn.getMappings(), (std::vector<Mapping> { follow ("drive", 7), fine, toggle }));
    EXPECT_EQ (next->midiLearn.getChosenDevice(), "");

    ASSERT_TRUE (rig.learn().clearDefault());
    EXPECT_FALSE (rig.learn().hasSavedDefault());
    auto afterClear = newInstance();
    applyDefault (*afterClear);
    // No child at all, which is stricter than an empty list of mappings.
    EXPECT_EQ (controllerChildren (*afterClear), 0);
}

TEST_F (Persistence, DefaultWrittenByHandIsTakenOnceAndNeverBringsADevice)
{
    // As another product of the maker writes it: declaration, CR LF, and a device that must not travel.
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                              "<Controller version=\"1\" device=\"somewhere\">\r\n"
                              "  <Mapping parameter=\"mix\" cc=\"21\" channel=\"0\" min=\"0.0\" max=\"1.0\"\r\n"
                              "           highResolution=\"0\" toggle=\"0\"/>\r\n"
                              "  <Mapping parameter=\"hidden\" cc=\"22\"/>\r\n"
                              "</Controller>\r\n";
    ASSERT_TRUE (plexa4::ui::SharedSettings().setValue (defaultKey, text));

    auto p = newInstance();
    p->midiLearn.beginLearn ("drive"); // a learn applies the default first
    // The entry for the hidden parameter is left out without spoiling the usable one beside it.
    EXPECT_EQ (p->midiLearn.getMappings(), (std::vector<Mapping> { follow ("mix", 21) }));
    EXPECT_EQ (p->midiLearn.getChosenDevice(), "");

    // Once: clearing the instance's tree does not bring the default back.
    {
        const juce::ScopedLock hold (p->midiLearn.getLock());
        p->midiLearn.storeTree (MidiLearn::makeTree ({}), false);
        p->midiLearn.applyDefaultOnce();
    }
    EXPECT_TRUE (p->midiLearn.getMappings().empty());
}

TEST_F (Persistence, DefaultIsNotTakenByAnInstanceThatAlreadyHasATree)
{
    ASSERT_TRUE (plexa4::ui::SharedSettings().setValue (
        defaultKey, MidiLearn::makeTree ({ follow ("mix", 21) }).createXml()->toString()));

    auto stored = newInstance();
    {
        const juce::ScopedLock hold (stored->midiLearn.getLock());
        stored->midiLearn.storeTree (MidiLearn::makeTree ({ follow ("drive", 5) }), false);
    }
    applyDefault (*stored);
    EXPECT_EQ (stored->midiLearn.getMappings(), (std::vector<Mapping> { follow ("drive", 5) }));

    // An empty tree that came with the state (valid or not) counts as the instance's own.
    auto restored = newInstance();
    // Appended past the engine and without a version, so its mere presence is what blocks the
    // default.
    restored->parameters.state.appendChild (juce::ValueTree ("Controller"), nullptr);
    applyDefault (*restored);
    EXPECT_TRUE (restored->midiLearn.getMappings().empty());

    auto noted = newInstance();
    // A restored state without any Controller child also counts: the note alone keeps the default
    // out, and no empty child is made.
    noted->midiLearn.noteStateRestored();
    applyDefault (*noted);
    EXPECT_EQ (controllerChildren (*noted), 0);
}

TEST_F (Persistence, UnusableDefaultTextsStoreNothing)
{
    // Opens 2000 elements and closes none, so the text is both deeply nested and malformed.
    juce::String deep;
    for (int i = 0; i < 2000; ++i)
        deep += "<a>";
    // The number 4294967317 is 2^32 + 21; cut to 32 bits it would pass as controller 21. The text
    // with only a hidden mapping is well formed but leaves nothing usable, so nothing is stored
    // for it either.
    const juce::String texts[] = {
        "not xml at all",
        "<Controller version=\"2\"><Mapping parameter=\"mix\" cc=\"21\"/></Controller>",
        "<Controller version=\"1\"><Mapping parameter=\"hidden\" cc=\"21\"/></Controller>",
        "<Controller version=\"1\"><Mapping parameter=\"mix\" cc=\"4294967317\"/></Controller>",
        "<Controller version=\"1\"><Mapping parameter=\"mix\" cc=\"21\">" + deep + "</Mapping></Controller>",
        // Names no XML allows; the mapping itself would be usable.
        "<Controller version=\"1\" 1a=\"x\"><Mapping parameter=\"mix\" cc=\"21\"/></Controller>",
        "<Controller version=\"1\"><Mapping parameter=\"mix\" cc=\"21\" .b=\"1\"/></Controller>",
        "<Controller version=\"1\"><Mapping parameter=\"mix\" cc=\"21\"/><-x/></Controller>",
    };
    for (const auto& text : texts)
    {
        ASSERT_TRUE (plexa4::ui::SharedSettings().setValue (defaultKey, text));
        // A fresh instance for each text, since one that has already tried a default would not
        // look again.
        auto p = newInstance();
        applyDefault (*p);
        EXPECT_EQ (controllerChildren (*p), 0) << text.substring (0, 80);
    }
}
} // namespace
