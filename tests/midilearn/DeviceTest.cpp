/*
 * Checks how the engine follows its chosen MIDI device when that device is missing, plugged in,
 * unplugged, switched off or changed by a restored state. The fake device list changes at once,
 * but the engine notices only when it polls on a tick or is told to rescan. The tests therefore
 * count ticks in units of the poll period and then look at the open input, the device id and the
 * status.
 */
#include "MidiLearnTestSupport.h"

#include <gtest/gtest.h>

using tarnel::midi::MidiLearn;
using namespace tarnel::midi::test;

namespace
{
// Must match the engine's status text exactly.
const char* const unavailable = "Device unavailable: choose a device or rescan";

void ticks (Rig& rig, int count)
{
    for (int i = 0; i < count; ++i)
        rig.tick();
}

TEST (Devices, AnAbsentDeviceOpensWhenPluggedInAndClosesWhenUnplugged)
{
    Rig rig;
    rig.learn().status = "earlier";
    rig.chooseDevice ("dev-2");
    EXPECT_EQ (rig.learn().status, unavailable);
    EXPECT_EQ (rig.learn().getOpenDeviceId(), "");
    EXPECT_EQ (rig.devices->openInput(), nullptr) << "the previous input was closed";

    rig.devices->plug ("dev-2");
    // A full poll period contains one listing wherever the count stood at the start, so the change
    // is sure to be seen.
    ticks (rig, MidiLearn::devicePollTicks);
    EXPECT_EQ (rig.learn().getOpenDeviceId(), "dev-2");
    EXPECT_EQ (rig.learn().status, "Nothing received");
    ASSERT_NE (rig.devices->openInput(), nullptr);
    EXPECT_TRUE (rig.devices->openInput()->isStarted());

    rig.devices->unplug ("dev-2");
    ticks (rig, MidiLearn::devicePollTicks);
    EXPECT_EQ (rig.learn().getOpenDeviceId(), "");
    EXPECT_EQ (rig.learn().status, unavailable);
    EXPECT_EQ (rig.devices->openInput(), nullptr);
}

TEST (Devices, RescanFindsADeviceAtOnce)
{
    Rig rig;
    // The device is chosen while absent, so the choice has to be remembered until the rescan finds
    // it. No tick runs here.
    rig.chooseDevice ("dev-2");
    rig.devices->plug ("dev-2");
    rig.learn().refreshDevices();
    EXPECT_EQ (rig.learn().getOpenDeviceId(), "dev-2");
    EXPECT_TRUE (rig.learn().isDeviceAvailable ("dev-2"));
    EXPECT_FALSE (rig.learn().isDeviceAvailable ("dev-3"));
}

TEST (Devices, OffClosesTheInput)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    ASSERT_NE (rig.devices->openInput(), nullptr);

    rig.learn().status = "earlier";
    // An empty id means off. That is a choice and not a fault, so the status keeps its earlier
    // text instead of reporting an unavailable device.
    rig.chooseDevice ("");
    EXPECT_EQ (rig.devices->openInput(), nullptr);
    EXPECT_EQ (rig.learn().getOpenDeviceId(), "");
    EXPECT_EQ (rig.learn().status, "earlier");

    ticks (rig, 3);
    EXPECT_EQ (rig.devices->openInput(), nullptr) << "the tick does not reopen what the tree says is off";
}

TEST (Devices, TheListIsPolledAboutOnceASecondOnly)
{
    // With no MIDI support each listing re-opens the sequencer and prints a line.
    Rig rig;
    // Taken after the rig is built, so listings made during setup do not count.
    const auto before = rig.devices->listings;
    ticks (rig, MidiLearn::devicePollTicks - 1);
    EXPECT_EQ (rig.devices->listings, before);
    ticks (rig, 1);
    EXPECT_EQ (rig.devices->listings, before + 1) << "an unchanged list is not listed again to refresh";
    // Two more periods add two listings, which makes three since the start.
    ticks (rig, 2 * MidiLearn::devicePollTicks);
    EXPECT_EQ (rig.devices->listings, before + 3);
}

TEST (Devices, ATickOpensADeviceChosenByARestoredState)
{
    Rig rig;
    rig.devices->plug ("dev-2");
    {
        // Held over both the replacement and the note, so other holders of the lock do not see the
        // new tree before the engine is told of it.
        const juce::ScopedLock hold (rig.learn().getLock());
        auto tree = MidiLearn::makeTree ({ follow ("mix", 20) });
        tree.setProperty ("device", "dev-2", nullptr);
        auto restored = rig.processor->parameters.copyState();
        // The old child is removed first; otherwise the state would hold two Controller trees and
        // a lookup by name would find the old one.
        restored.removeChild (restored.getChildWithName ("Controller"), nullptr);
        restored.appendChild (tree, nullptr);
        rig.processor->parameters.replaceState (restored);
        rig.learn().noteStateRestored();
    }
    // One tick is enough, well short of a poll period: a restored choice does not wait for the
    // next poll.
    rig.tick();
    EXPECT_EQ (rig.learn().getOpenDeviceId(), "dev-2");

    rig.tick(); // the events that follow reach the parameter
    rig.cc (1, 20, 127);
    rig.tick();
    EXPECT_EQ (rig.value ("mix"), 1.0f);
}

TEST (Devices, AnotherDeviceStartsControllerStateOver)
{
    Rig rig;
    rig.devices->plug ("dev-2");
    tarnel::midi::Mapping fine = follow ("mix", 1);
    fine.highResolution = true;
    rig.map (fine);

    rig.cc (1, 1, 100); // coarse half
    rig.tick();
    // Changing the device must drop the stored coarse half. If it were kept, the fine 3 would
    // complete a pair and set (100 * 128 + 3) / 16383, about 0.78.
    rig.chooseDevice ("dev-2");
    rig.cc (1, 33, 3); // a fine half alone on the new device
    rig.tick();
    EXPECT_EQ (rig.value ("mix"), 1.0f) << "unchanged: the coarse half came from the old device";
}

TEST (Devices, NoMidiSupportAtAllRunsCleanly)
{
    // JUCE's own inputs: on a machine without a sequencer the list is empty and nothing opens.
    TestProcessor processor (nullptr);
    auto& learn = processor.midiLearn;
    learn.refreshDevices();
    learn.beginLearn ("mix");
    for (int i = 0; i < 3; ++i)
        learn.pumpOnce();
    // Running the pump with no controller input must leave the learn waiting.
    EXPECT_EQ (learn.learningParameterId, "mix");

    // A machine with real inputs skips this part, as its list is not empty.
    if (learn.devices.isEmpty())
    {
        learn.openDevice ("no-such-device");
        EXPECT_EQ (learn.status, unavailable);
        EXPECT_EQ (learn.getOpenDeviceId(), "");
    }
}
} // namespace
