/*
 * Checks how controller values and the user's own gestures share a parameter. Applied values must
 * come in begin, value and end order, and a value must give way when the user holds the parameter
 * or touched it after the message arrived. Messages wait in a queue until the tick, so the tests
 * place gestures or other actions between sending and ticking to make them stale. The last test
 * runs gestures on a second thread while the pump works.
 */
#include "MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using tarnel::midi::Mapping;
using tarnel::midi::MidiLearn;
using namespace tarnel::midi::test;

namespace
{
using Lines = std::vector<juce::String>;

// Uses four decimals like the trace, so that the lines compare equal as text.
juce::String valueLine (const char* id, float value) { return juce::String (id) + " " + juce::String (value, 4); }

TEST (Gestures, EveryAppliedValueSitsInItsOwnGesture)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    rig.map (follow ("drive", 20));
    ParameterTrace trace (*rig.processor);

    rig.send ({ juce::MidiMessage::controllerEvent (1, 20, 0), juce::MidiMessage::controllerEvent (1, 20, 127) });
    rig.tick();

    // The order is by message first and by mapping second: both parameters receive 0 before either
    // receives 127. Each value closes its gesture before the next one opens.
    EXPECT_EQ (trace.lines, (Lines { "begin mix", valueLine ("mix", 0.0f), "end mix",       //
                                     "begin drive", valueLine ("drive", 0.0f), "end drive", //
                                     "begin mix", valueLine ("mix", 1.0f), "end mix",       //
                                     "begin drive", valueLine ("drive", 1.0f), "end drive" }));
}

TEST (Gestures, AControllerNeverMovesAParameterTheUserHolds)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    rig.cc (1, 20, 127);
    rig.tick();
    ASSERT_EQ (rig.value ("mix"), 1.0f);

    // True begins a gesture and false ends it, as a user grabbing and releasing the control would.
    rig.userGesture ("mix", true);
    rig.cc (1, 20, 0);
    rig.tick();
    EXPECT_EQ (rig.value ("mix"), 1.0f) << "held";

    // Arrived while held, drained after the release: still the user's moment.
    rig.cc (1, 20, 10);
    rig.userGesture ("mix", false);
    // What counts is when the message arrived, not when it is drained. It came in during the hold,
    // so it is dropped even though nobody holds the parameter now.
    rig.tick();
    EXPECT_EQ (rig.value ("mix"), 1.0f) << "arrived before the release";

    rig.cc (1, 20, 0);
    rig.tick();
    EXPECT_EQ (rig.value ("mix"), 0.0f) << "after the release";
}

TEST (Gestures, AUserTouchAfterTheEventWinsAndOtherParametersStillMove)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    rig.map (follow ("drive", 20));
    ParameterTrace trace (*rig.processor);

    rig.cc (1, 20, 127);
    rig.userGesture ("mix", true);
    rig.userGesture ("mix", false);
    rig.tick();

    // The first two lines are the user's own gesture, with no mix value between or after them.
    // Dropping the message for mix must not drop it for drive, which shares the controller.
    EXPECT_EQ (trace.lines, (Lines { "begin mix", "end mix", "begin drive", valueLine ("drive", 1.0f), "end drive" }));
}

TEST (Gestures, AUserGestureRestartsAFourteenBitPair)
{
    Rig rig;
    Mapping m = follow ("mix", 1);
    m.highResolution = true;
    rig.map (m);

    rig.cc (1, 1, 100);
    rig.tick();
    // The gesture discards the coarse 100 that was waiting. Without that, the fine 5 would
    // complete the pair and move mix to (100 * 128 + 5) / 16383, about 0.78.
    rig.userGesture ("mix", true);
    rig.userGesture ("mix", false);
    rig.cc (1, 33, 5);
    rig.tick();
    EXPECT_EQ (rig.value ("mix"), 1.0f) << "the coarse half from before the gesture is gone";

    // The fine 5 came after the gesture and is still stored, so this coarse 0 completes the pair:
    // 0 * 128 + 5.
    rig.cc (1, 1, 0);
    rig.tick();
    EXPECT_NEAR (rig.value ("mix"), 5.0f / 16383.0f, 1.0e-6f);
}

TEST (Gestures, AHeldToggleStillFollowsTheButton)
{
    Rig rig;
    Mapping m = follow ("power", 64);
    m.toggle = true;
    rig.map (m);

    rig.userGesture ("power", true);
    rig.cc (1, 64, 127); // pressed while the user holds the switch: latched, not applied
    rig.tick();
    rig.userGesture ("power", false);
    EXPECT_EQ (rig.value ("power"), 1.0f);

    // Had the press during the hold not been latched, this message would look like a new press and
    // flip the switch.
    rig.cc (1, 64, 127); // still down: a repeat
    rig.tick();
    EXPECT_EQ (rig.value ("power"), 1.0f);

    // Release and press arrive in one tick and must be handled in order. Keeping only the last
    // value would hide the release, and the switch would not flip.
    rig.cc (1, 64, 0);
    rig.cc (1, 64, 127);
    rig.tick();
    EXPECT_EQ (rig.value ("power"), 0.0f);
}

//==============================================================================
struct StaleCase
{
    // One action that must make waiting messages stale. It runs after they are queued and before
    // the tick that drains them.
    const char* name;
    std::function<void (Rig&)> between;
    friend void PrintTo (const StaleCase& c, std::ostream* os) { *os << c.name; }
};

class QueuedBefore : public ::testing::TestWithParam<StaleCase>
{
};

TEST_P (QueuedBefore, IsNeverApplied)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    ParameterTrace trace (*rig.processor);

    rig.send ({ juce::MidiMessage::controllerEvent (1, 20, 0), juce::MidiMessage::controllerEvent (1, 20, 64) });
    GetParam().between (rig);
    rig.tick();

    // Value lines start with the parameter's id, while gesture lines start with begin or end, so
    // this finds any value written to mix.
    for (const auto& line : trace.lines)
        EXPECT_FALSE (line.startsWith ("mix")) << line;
}

// Each action changes what waiting input would refer to, or ends it. Opening dev-1 again counts
// although it is the same device, and so does a mapping added for a different parameter and
// controller. The restore puts back an equal copy of the state, which must have the same effect.
INSTANTIATE_TEST_SUITE_P (
    Cases, QueuedBefore,
    ::testing::Values (StaleCase { "beginLearn", [] (Rig& r) { r.learn().beginLearn ("drive"); } },
                       StaleCase { "cancelLearn", [] (Rig& r) { r.learn().cancelLearn(); } },
                       StaleCase { "reopenDevice", [] (Rig& r) { r.learn().openDevice ("dev-1"); } },
                       StaleCase { "anotherMapping", [] (Rig& r) { r.map (follow ("drive", 21)); } },
                       StaleCase { "stateRestore", [] (Rig& r)
                                   {
                                       // The replacement and the note form one step under the
                                       // engine's lock.
                                       const juce::ScopedLock hold (r.learn().getLock());
                                       r.processor->parameters.replaceState (r.processor->parameters.copyState());
                                       r.learn().noteStateRestored();
                                   } }));

TEST (Gestures, ALearnIsNotCompletedByInputFromBeforeIt)
{
    Rig rig;
    rig.cc (1, 30, 1); // nothing armed: not even queued
    rig.learn().beginLearn ("drive");
    rig.tick();
    EXPECT_EQ (rig.learn().learningParameterId, "drive");
    EXPECT_TRUE (rig.learn().getMappings().empty());
}

//==============================================================================
// User gestures from another thread (a host's automation thread) while the pump applies values. Under
// ThreadSanitizer this shows the gesture bookkeeping needs no lock.
TEST (Gestures, UserGesturesFromAnotherThreadWhileValuesApply)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    rig.map (follow ("drive", 21));

    // Atomic because the main thread sets it while the host thread reads it.
    std::atomic<bool> stop { false };
    std::thread host (
        [&]
        {
            auto& mix = rig.parameter ("mix");
            while (! stop.load())
            {
                mix.beginChangeGesture();
                mix.setValueNotifyingHost (0.5f);
                mix.endChangeGesture();
            }
        });

    // The values run from 0 to 127 and start again. The last round sends 299 % 128 = 43, about
    // 0.339, which is what drive must hold in the end.
    for (int i = 0; i < 300; ++i)
    {
        rig.send ({ juce::MidiMessage::controllerEvent (1, 20, i % 128),
                    juce::MidiMessage::controllerEvent (1, 21, i % 128) });
        rig.tick();
    }
    stop = true;
    // The thread uses the rig by reference, so it has to end before the rig is destroyed.
    host.join();

    // Sending the expected value through the parameter's own range gives it the same rounding, so
    // an exact comparison works. Nothing is asked of mix, whose final value depends on how the
    // threads interleave.
    EXPECT_EQ (rig.value ("drive"),
               rig.parameter ("drive").convertTo0to1 (rig.parameter ("drive").convertFrom0to1 (299 % 128 / 127.0f)))
        << "the parameter nobody held follows the controller";
}
} // namespace
