/*
 * Sends control changes through a fake MIDI input and checks the parameter values, change gestures
 * and status texts the engine produces. A message travels from the input's feeder thread into the
 * engine's callback, and the tests then call tick on their own thread before they read a result,
 * so the order is map or learn, send, tick, read. Values are normalised to 0..1, whatever the
 * parameter's own range. The first group starts from finished mappings, while the Learn group lets
 * an incoming controller make the mapping. Every test builds its own Rig, because latches,
 * half-received pairs and a running learn would otherwise carry over.
 */
#include "MidiLearnTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using tarnel::midi::Mapping;
using tarnel::midi::MidiLearn;
using namespace tarnel::midi::test;

namespace
{
// The table below fills this by position, so the order channel, controller, value must stay.
// Channels count from 1, as controllerEvent expects.
struct Cc
{
    int channel, controller, value;
};

// Works on a copy and returns it, so calls can be nested around follow. A min above max is allowed
// and reverses the direction of the controller.
Mapping range (Mapping m, float min, float max)
{
    m.min = min;
    m.max = max;
    return m;
}

// The mapping names the coarse controller; its fine half arrives 32 numbers higher, so a mapping
// on 1 pairs with 33 and one on 2 with 34.
Mapping fourteenBit (Mapping m)
{
    m.highResolution = true;
    return m;
}

// One row of the table, filled by position. Splitting the messages into ticks matters: halves of a
// pair may arrive in the same tick or in different ones, and both must work.
struct ValueCase
{
    const char* name;
    Mapping mapping;
    /** Sent between two ticks, one list per tick. */
    std::vector<std::vector<Cc>> ticks;
    /** The mapped parameter's normalised value after the last tick; nullopt: never moved. */
    std::optional<float> expected;
    // The suite is instantiated without a name generator, so its cases are merely numbered; this
    // text is what tells a reader which row failed.
    friend void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class EventToValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P (EventToValue, SetsTheMappedParameter)
{
    const auto& c = GetParam();
    Rig rig;
    rig.map (c.mapping);
    // Points into the string held by the test parameter, which outlives the test body, so the
    // pointer stays valid throughout.
    const auto id = c.mapping.parameter.toRawUTF8();
    const auto before = rig.value (id);

    // Created after the mapping is bound, so the recorded lines can come only from the messages
    // sent below.
    ParameterTrace trace (*rig.processor);
    for (const auto& tick : c.ticks)
    {
        std::vector<juce::MidiMessage> messages;
        for (const auto& cc : tick)
            messages.push_back (juce::MidiMessage::controllerEvent (cc.channel, cc.controller, cc.value));
        // Returns once the whole list has reached the callback, so the tick that follows sees the
        // complete burst and not a part of it.
        rig.send (messages);
        rig.tick();
    }

    if (c.expected.has_value())
        EXPECT_NEAR (rig.value (id), *c.expected, 1.0e-6f);
    else
    {
        // An equal value alone would not show a parameter that was set again to what it already
        // had; the empty trace rules that out too. The text after << is evaluated only on failure,
        // so front() is not called on an empty list.
        EXPECT_EQ (rig.value (id), before);
        EXPECT_TRUE (trace.lines.empty()) << trace.lines.front();
    }
}

// The largest value a pair can carry: 127 * 128 + 127.
constexpr float full14 = 16383.0f;

// Plain rows scale value / 127 into min..max: 127 in 0.25..0.75 gives 0.75, and in 0.8..0.2 it
// gives 0.2. Pairs use (coarse * 128 + fine) / 16383, so 64 with 0 gives 8192 / 16383, just above
// one half. A stepped parameter snaps: 50 / 127 of the range 0..4 is about 1.57, which rounds to
// step 2, or 0.5 normalised. The switches round the same way, 80 / 127 up to 1 and 40 / 127 down
// to 0.
INSTANTIATE_TEST_SUITE_P (
    Cases, EventToValue,
    ::testing::Values (
        ValueCase { "sevenBitZero", follow ("mix", 20), { { { 1, 20, 0 } } }, 0.0f },
        ValueCase { "sevenBitFull", follow ("mix", 20), { { { 1, 20, 127 } } }, 1.0f },
        ValueCase { "sevenBitMiddle", follow ("mix", 20), { { { 1, 20, 64 } } }, 64.0f / 127.0f },
        ValueCase { "sevenBitWithinRange", range (follow ("mix", 20), 0.25f, 0.75f), { { { 1, 20, 127 } } }, 0.75f },
        ValueCase { "reversedAtZero", range (follow ("mix", 20), 0.8f, 0.2f), { { { 1, 20, 0 } } }, 0.8f },
        ValueCase { "reversedAtFull", range (follow ("mix", 20), 0.8f, 0.2f), { { { 1, 20, 127 } } }, 0.2f },
        ValueCase { "lastOfABurstWins",
                    follow ("mix", 20),
                    { { { 1, 20, 10 }, { 1, 20, 90 }, { 1, 20, 30 } } },
                    30.0f / 127.0f },
        ValueCase { "otherController", follow ("mix", 20), { { { 1, 21, 127 } } }, std::nullopt },
        ValueCase { "anyChannel16", follow ("mix", 20), { { { 16, 20, 127 } } }, 1.0f },
        ValueCase { "channelFilterOther", follow ("mix", 20, 3), { { { 4, 20, 127 } } }, std::nullopt },
        ValueCase { "channelFilterOwn", follow ("mix", 20, 3), { { { 3, 20, 127 } } }, 1.0f },
        ValueCase { "coarseAloneWaits", fourteenBit (follow ("mix", 1)), { { { 1, 1, 64 } } }, std::nullopt },
        ValueCase { "fineAloneWaits", fourteenBit (follow ("mix", 1)), { { { 1, 33, 64 } } }, std::nullopt },
        ValueCase { "coarseThenFine",
                    fourteenBit (follow ("mix", 1)),
                    { { { 1, 1, 64 } }, { { 1, 33, 0 } } },
                    (64.0f * 128.0f) / full14 },
        ValueCase { "laterFineAlone",
                    fourteenBit (follow ("mix", 1)),
                    { { { 1, 1, 64 }, { 1, 33, 0 } }, { { 1, 33, 127 } } },
                    (64.0f * 128.0f + 127.0f) / full14 },
        ValueCase { "pairsAreKeptPerChannel",
                    fourteenBit (follow ("mix", 1)),
                    { { { 1, 1, 127 }, { 2, 33, 127 } } },
                    std::nullopt },
        ValueCase { "fourteenBitFull", fourteenBit (follow ("mix", 1)), { { { 5, 1, 127 }, { 5, 33, 127 } } }, 1.0f },
        ValueCase { "fourteenBitReversed",
                    range (fourteenBit (follow ("mix", 1)), 1.0f, 0.0f),
                    { { { 5, 1, 127 }, { 5, 33, 127 } } },
                    0.0f },
        ValueCase { "reservedNeighboursOfAPair",
                    fourteenBit (follow ("mix", 0)),
                    { { { 1, 6, 127 }, { 1, 38, 127 }, { 1, 96, 1 }, { 1, 101, 1 }, { 1, 120, 0 }, { 1, 127, 0 } } },
                    std::nullopt },
        ValueCase { "steppedLandsOnAStep", follow ("steps", 20), { { { 1, 20, 50 } } }, 0.5f },
        ValueCase { "switchFollowsAsOnOff", follow ("auto", 20), { { { 1, 20, 80 } } }, 1.0f },
        ValueCase { "switchFollowsLow", follow ("power", 20), { { { 1, 20, 40 } } }, 0.0f }));

//==============================================================================
TEST (ControllerValues, TenPairsInOneTickSetTheParameterOnce)
{
    Rig rig;
    rig.map (fourteenBit (follow ("mix", 2)));
    ParameterTrace trace (*rig.processor);

    std::vector<juce::MidiMessage> pairs;
    for (int i = 0; i < 10; ++i)
    {
        // The coarse half runs from 0 to 90 and so stays within seven bits. The last pair is 90
        // and 9, or 11529 / 16383, about 0.7037.
        pairs.push_back (juce::MidiMessage::controllerEvent (1, 2, 10 * i));
        pairs.push_back (juce::MidiMessage::controllerEvent (1, 34, i));
    }
    rig.send (pairs);
    rig.tick();

    const auto last = static_cast<float> (90 * 128 + 9) / full14;
    // One begin, one value and one end prove that the nine earlier pairs left no trace. The trace
    // text has four decimals, so the check after it compares the value more finely.
    EXPECT_EQ (trace.lines, (std::vector<juce::String> { "begin mix", "mix " + juce::String (last, 4), "end mix" }));
    EXPECT_NEAR (rig.value ("mix"), last, 1.0e-6f);
}

// A press is a value of 64 or more that follows a lower one. The first 127 switches off, the next
// 127 and 100 are repeats of a held button, and 0 releases it. The second press switches on, 63
// counts as a release, and 64 is a press again.
TEST (ControllerValues, ToggleFlipsOncePerPress)
{
    Rig rig;
    Mapping m = follow ("power", 64);
    m.toggle = true;
    m.min = 0.3f; // unused by a toggle
    rig.map (m);
    // The expected column below is worked out from a switch that starts on.
    ASSERT_EQ (rig.value ("power"), 1.0f);

    struct Step
    {
        int value;
        float expected;
    };
    const Step steps[] = { { 127, 0.0f }, { 127, 0.0f }, { 100, 0.0f }, { 0, 0.0f },
                           { 127, 1.0f }, { 63, 1.0f },  { 64, 0.0f } };
    for (const auto& step : steps)
    {
        rig.cc (1, 64, step.value);
        rig.tick();
        EXPECT_EQ (rig.value ("power"), step.expected) << "after value " << step.value;
    }

    // The latch is per channel: a press on another channel flips it again.
    rig.cc (2, 64, 127);
    // Channel 1 is still held at 64 here, so a latch shared by the channels would take this press
    // for a repeat and leave the switch off.
    rig.tick();
    EXPECT_EQ (rig.value ("power"), 1.0f);
}

// A 14-bit half and a held toggle button are controller state: it belongs to the input it came from.
TEST (ControllerValues, StateOutlivesAnotherMappingsEditButNotAReopenedInput)
{
    // The action in between runs after the first half of the input has been taken and before the
    // second half is sent.
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> between;
        bool keepsState;
    };
    const Case cases[] = {
        { "another mapping edited", [] (Rig& rig) { rig.map (follow ("drive", 21)); }, true },
        // As a click on the input already chosen does.
        { "same input chosen again", [] (Rig& rig) { rig.chooseDevice ("dev-1"); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.map (fourteenBit (follow ("mix", 1)));
        Mapping button = follow ("power", 64);
        button.toggle = true;
        rig.map (button);
        // Bound beforehand so that the first case changes an existing mapping, from controller 20
        // to 21, and does not merely add one.
        rig.map (follow ("drive", 20));
        const auto mixBefore = rig.value ("mix");

        // A coarse half, and a button pressed and held.
        rig.send ({ juce::MidiMessage::controllerEvent (1, 1, 100), juce::MidiMessage::controllerEvent (1, 64, 127) });
        rig.tick();
        // Confirms the press was taken and the coarse half is waiting; without this the checks
        // after the action would prove nothing.
        ASSERT_EQ (rig.value ("power"), 0.0f);
        ASSERT_EQ (rig.value ("mix"), mixBefore);

        c.between (rig);
        // The fine half and the repeated 127 mean different things depending on what was kept.
        // With the state kept they give 12803 / 16383 and no switch; with it gone the half waits
        // and the 127 is a new press.
        rig.send ({ juce::MidiMessage::controllerEvent (1, 33, 3), juce::MidiMessage::controllerEvent (1, 64, 127) });
        rig.tick();

        if (c.keepsState)
        {
            EXPECT_NEAR (rig.value ("mix"), (100.0f * 128.0f + 3.0f) / full14, 1.0e-6f)
                << "the fine half completes the pair";
            EXPECT_EQ (rig.value ("power"), 0.0f) << "still held: a repeat does not switch";
        }
        else
        {
            EXPECT_EQ (rig.value ("mix"), mixBefore) << "a fine half alone waits for its coarse half";
            EXPECT_EQ (rig.value ("power"), 1.0f) << "a press on the reopened input switches";
        }
    }
}

TEST (ControllerValues, OnlyWholeControlChangesAreQueued)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    rig.map (follow ("drive", 64));
    ParameterTrace trace (*rig.processor);

    // Cut short, as a broken driver may deliver it (JUCE asserts on making one).
    const juce::uint8 shortBytes[] = { 0xb0, 20 };
    const auto shortControlChange = [&]
    {
        // Lives only inside the lambda, so the expected assertion is limited to building this one
        // message.
        const pruma::test::ScopedExpectedAssertions expected;
        return juce::MidiMessage (shortBytes, 2);
    }();
    // Several of these carry 20 as their first data byte, so an engine that ignored the status
    // byte would take them for controller 20.
    rig.send ({ juce::MidiMessage::noteOn (1, 20, static_cast<juce::uint8> (0)), juce::MidiMessage::noteOff (1, 20),
                juce::MidiMessage::aftertouchChange (1, 20, 0), juce::MidiMessage::pitchWheel (1, 20),
                juce::MidiMessage::programChange (1, 20), juce::MidiMessage::channelPressureChange (1, 20),
                shortControlChange, juce::MidiMessage::midiClock(), juce::MidiMessage::allNotesOff (1) });
    rig.tick();
    EXPECT_TRUE (trace.lines.empty()) << trace.lines.front();

    // Shows that the mapping was live all along, so the silence above came from the kind of
    // message and not from a dead input.
    rig.cc (1, 20, 0);
    rig.tick();
    EXPECT_EQ (rig.value ("mix"), 0.0f);
}

TEST (ControllerValues, StatusTellsWhatArrived)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    rig.cc (1, 20, 5);
    rig.tick();
    EXPECT_EQ (rig.learn().status, "Receiving: CC 20");
}

//==============================================================================
TEST (Learn, BindsTheMovedControllerOnItsChannel)
{
    Rig rig;
    rig.learn().beginLearn ("drive");
    EXPECT_EQ (rig.learn().status, "Listening: move a controller");
    EXPECT_EQ (rig.learn().learningParameterId, "drive");

    // The rest of the burst came under the old bindings and is dropped.
    rig.send ({ juce::MidiMessage::controllerEvent (3, 20, 127), juce::MidiMessage::controllerEvent (3, 20, 127) });
    rig.tick();
    EXPECT_EQ (rig.learn().getMappings(), (std::vector<Mapping> { follow ("drive", 20, 3) }));
    EXPECT_EQ (rig.learn().status, "Bound: CC 20, channel 3");
    EXPECT_TRUE (rig.learn().learningParameterId.isEmpty());
    // The value 127 that made the binding would have put the parameter at 1.0, so it must not also
    // be applied.
    EXPECT_NE (rig.value ("drive"), 1.0f);

    rig.cc (4, 20, 127);
    rig.tick();
    EXPECT_NE (rig.value ("drive"), 1.0f) << "a learned mapping listens to its own channel only";

    rig.cc (3, 20, 127);
    rig.tick();
    EXPECT_EQ (rig.value ("drive"), 1.0f);
}

TEST (Learn, ReservedControllersAreRefusedAndTheLearnGoesOn)
{
    Rig rig;
    rig.learn().beginLearn ("mix");
    // The learn is started once, before the loop. A refused controller leaves it armed, which is
    // why controller 7 can bind below without another beginLearn.
    for (const int reserved : { 100, 121, 6, 38 })
    {
        rig.cc (1, reserved, 1);
        rig.tick();
        EXPECT_EQ (rig.learn().status, "RPN/NRPN and channel-mode commands are not supported; send a CC") << reserved;
        EXPECT_EQ (rig.learn().learningParameterId, "mix");
    }
    EXPECT_TRUE (rig.learn().getMappings().empty());

    rig.cc (1, 7, 1);
    rig.tick();
    EXPECT_EQ (rig.learn().getMappings(), (std::vector<Mapping> { follow ("mix", 7, 1) }));
}

TEST (Learn, ParametersThatCannotBeLearnedStartNothing)
{
    Rig rig;
    // A marker text: if it survives, the refused learn did not touch the status. One id is not
    // automatable and the other does not exist.
    rig.learn().status = "earlier";
    for (const char* id : { "hidden", "gone" })
    {
        rig.learn().beginLearn (id);
        EXPECT_TRUE (rig.learn().learningParameterId.isEmpty()) << id;
        EXPECT_EQ (rig.learn().status, "earlier") << id;
    }
}

TEST (Learn, ARefusedBindingSaysNothingWasReceived)
{
    // With 512 mappings stored, a 513th is refused; the status must not keep listening.
    Rig rig (513);
    std::vector<Mapping> full;
    // The numbers 1 to 5 are shared by many parameters, which is allowed, and controller 9 stays
    // free for the attempts below.
    for (int i = 0; i < 512; ++i)
        full.push_back (follow (("p" + juce::String (i)).toRawUTF8(), 1 + i % 5));
    {
        // The engine's lock is held while the tree is stored. Writing it whole avoids 512 separate
        // bindings, and the tree must name the device itself or the input would no longer be the
        // chosen one.
        const juce::ScopedLock hold (rig.learn().getLock());
        auto tree = MidiLearn::makeTree (full);
        tree.setProperty ("device", "dev-1", nullptr);
        rig.learn().storeTree (tree, false);
    }
    // The parameter exists, since the extra ones run from p0 to p512, so the count is what refuses
    // it.
    EXPECT_FALSE (rig.learn().setMapping (follow ("p512", 9)));

    rig.learn().beginLearn ("p512");
    rig.cc (1, 9, 1);
    rig.tick();
    EXPECT_EQ (rig.learn().status, "Nothing received");
    EXPECT_TRUE (rig.learn().learningParameterId.isEmpty());
    EXPECT_EQ (rig.learn().getMappings().size(), 512u);
}

TEST (Learn, CancelAndRestoreEndIt)
{
    Rig rig;
    rig.learn().beginLearn ("drive");
    rig.learn().cancelLearn();
    EXPECT_TRUE (rig.learn().learningParameterId.isEmpty());
    EXPECT_EQ (rig.learn().status, "Nothing received");
    // The lowest bit of the token tells whether input is wanted at all; here there is neither a
    // learn nor a mapping.
    EXPECT_EQ (rig.learn().getArmToken() & 1, 0) << "nothing bound: input is not even queued";

    rig.learn().beginLearn ("drive");
    rig.learn().noteStateRestored();
    // Cancelling shows its effect at once, whereas the end after a restore is checked only once a
    // tick has run.
    rig.tick();
    EXPECT_TRUE (rig.learn().learningParameterId.isEmpty());
    EXPECT_EQ (rig.learn().status, "Nothing received");
}
} // namespace
