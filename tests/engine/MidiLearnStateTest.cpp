/*
 * Checks that MIDI mappings and the chosen device travel with a processor's saved state, and that
 * a restored instance does not pick up the default mappings kept in the shared settings. Each test
 * saves one processor's state into a blob, restores it into another and reads midiLearn there. The
 * shared settings outlive a test, so the fixture resets the default's key before and after each
 * one.
 */
#include "engine/PrumaAudioProcessor.h"
#include "support/StateBlob.h"

#include "uikit/settings/SharedSettings.h"

#include <gtest/gtest.h>

using tarnel::midi::Mapping;
using tarnel::midi::MidiLearn;

using pruma::test::restoreState;
using pruma::test::saveState;

namespace
{
const char* const defaultKey = "controller.Pruma.default";

Mapping mapping (const char* parameter, int cc, int channel = 0)
{
    Mapping m;
    m.parameter = parameter;
    m.cc = cc;
    m.channel = channel;
    return m;
}

// The lock is held from reading the mappings to storing the tree, so no change in between is lost.
// The tree is built from the current mappings, so choosing a device keeps them.
void chooseDevice (PrumaAudioProcessor& p, const juce::String& identifier)
{
    const juce::ScopedLock hold (p.midiLearn.getLock());
    auto tree = MidiLearn::makeTree (p.midiLearn.getMappings());
    tree.setProperty ("device", identifier, nullptr);
    p.midiLearn.storeTree (tree, false);
}

class MidiLearnState : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (plexa4::ui::SharedSettings().setValue (defaultKey, juce::String())); }
    void TearDown() override { ASSERT_TRUE (plexa4::ui::SharedSettings().setValue (defaultKey, juce::String())); }

    // ASSERT_TRUE returns from this helper only: when the setting can't be written, the test is
    // marked as failed but runs on.
    static void saveDefault (const std::vector<Mapping>& mappings)
    {
        ASSERT_TRUE (
            plexa4::ui::SharedSettings().setValue (defaultKey, MidiLearn::makeTree (mappings).createXml()->toString()));
    }
};

TEST_F (MidiLearnState, RoundTripKeepsMappingsAndTheChosenDevice)
{
    PrumaAudioProcessor source;
    Mapping toggle = mapping ("power", 64, 2);
    toggle.toggle = true;
    ASSERT_TRUE (source.midiLearn.setMapping (mapping ("drive", 7)));
    ASSERT_TRUE (source.midiLearn.setMapping (toggle));
    chooseDevice (source, "hw:some-controller");
    const auto blob = saveState (source);

    PrumaAudioProcessor target;
    // A learn under way gives the restore something to end; the check for that comes after one
    // pump.
    target.midiLearn.beginLearn ("mix");
    restoreState (target, blob);
    EXPECT_EQ (target.midiLearn.getMappings(), (std::vector<Mapping> { mapping ("drive", 7), toggle }));
    EXPECT_EQ (target.midiLearn.getChosenDevice(), "hw:some-controller");

    target.midiLearn.pumpOnce();
    EXPECT_TRUE (target.midiLearn.learningParameterId.isEmpty()) << "a restore ends a learn";
}

TEST_F (MidiLearnState, AStateWithoutControllerLoadsAsBeforeAndTakesNoDefault)
{
    saveDefault ({ mapping ("mix", 21) });

    PrumaAudioProcessor plain; // never learned anything: its state has no "Controller" child
    const auto blob = saveState (plain);
    ASSERT_FALSE (juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()))
                      ->toString()
                      .contains ("Controller"));

    PrumaAudioProcessor restored;
    restoreState (restored, blob);
    restored.midiLearn.beginLearn ("drive"); // would take the default in a fresh instance
    restored.midiLearn.pumpOnce();
    EXPECT_TRUE (restored.midiLearn.getMappings().empty()) << "a restored instance never takes the default";

    PrumaAudioProcessor mapped;
    ASSERT_TRUE (mapped.midiLearn.setMapping (mapping ("drive", 3)));
    restoreState (mapped, blob);
    EXPECT_TRUE (mapped.midiLearn.getMappings().empty()) << "the restored state had none";

    // The control: the default was there to be taken all along, so the empty lists above are not
    // for want of one.
    PrumaAudioProcessor fresh;
    fresh.midiLearn.beginLearn ("drive");
    EXPECT_EQ (fresh.midiLearn.getMappings(), (std::vector<Mapping> { mapping ("mix", 21) }));
}
} // namespace
