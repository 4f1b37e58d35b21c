/*
 * Checks that GestureCoalescer turns a run of nudges into one parameter gesture, which ends after
 * an idle time, on a flush, on a change of parameter or on destruction. Each test nudges a real
 * parameter and compares the begins, ends and value changes heard by a GestureCounter listener
 * with the value reached. The idle end comes from a timer, so the tests have to pump messages for
 * it to happen. Several tests also have a listener destroy or flush the coalescer from inside its
 * own call.
 */
#include "UikitTestSupport.h"
#include "uikit/GestureCoalescer.h"

#include <gtest/gtest.h>

using plexa4::test::GestureCounter;
using plexa4::test::pump;
using plexa4::ui::GestureCoalescer;
using plexa4::ui::SliderFeel;

namespace
{
// Steps in the parameter's own units: a nudge of 1 adds 0.5, or 0.1 when fine.
SliderFeel toneFeel()
{
    SliderFeel feel;
    feel.stepMode = 1;
    feel.step = 0.5;
    feel.fineStep = 0.1;
    return feel;
}

// The members depend on their order: the reference needs the processor, and the counter needs the
// reference. The counter is also destroyed before the parameter it is attached to.
struct CoalescerTest : ::testing::Test
{
    plexa4::test::TestProcessor processor;
    juce::RangedAudioParameter& tone = *processor.parameters.getParameter ("tone");
    GestureCounter counter { tone };

    float plainTone() const { return tone.convertFrom0to1 (tone.getValue()); }
};
} // namespace

TEST_F (CoalescerTest, BurstOfNudgesIsOneGestureEndingAfterIdle)
{
    GestureCoalescer coalescer;
    coalescer.setParameter (&tone);
    for (int i = 0; i < 5; ++i)
    {
        coalescer.nudge (1, toneFeel(), false);
        pump (50);
    }
    // The last nudge was followed by a 50 ms pump, so its time is worked back from now. If that
    // pump ran long, the estimate is late and the measured wait comes out short.
    const double lastNudge = juce::Time::getMillisecondCounterHiRes() - 50.0;
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 0);
    EXPECT_EQ (counter.changes, 5);
    EXPECT_NEAR (plainTone(), 2.5f, 1e-4f);

    // Polls in small steps with a limit of 2 seconds, so an end that never comes fails the test
    // instead of hanging it.
    for (int waited = 0; counter.ends == 0 && waited < 2000; waited += 5)
        pump (5);
    EXPECT_EQ (counter.ends, 1);
    const double endedAfter = counter.lastEndMs - lastNudge;
    EXPECT_GE (endedAfter, 395.0);
    EXPECT_LE (endedAfter, 1000.0); // 460 due; the rest is slack for a loaded CI machine

    // One fine step down, 2.5 - 0.1 = 2.4.
    coalescer.nudge (-1, toneFeel(), true);
    EXPECT_EQ (counter.begins, 2) << "a new burst opens a new gesture";
    EXPECT_NEAR (plainTone(), 2.4f, 1e-4f);
    coalescer.flush();
    EXPECT_EQ (counter.ends, 2);
    EXPECT_EQ (counter.nestedBegins + counter.unmatchedEnds, 0);
}

TEST_F (CoalescerTest, DestructionAndParameterChangeEndTheOpenGestureOnce)
{
    auto& mix = *processor.parameters.getParameter ("mix");
    GestureCounter mixCounter (mix);
    {
        GestureCoalescer coalescer;
        coalescer.setParameter (&tone);
        coalescer.nudge (2, toneFeel(), false);
        coalescer.setParameter (&mix);
        EXPECT_EQ (counter.ends, 1);
        coalescer.nudge (1, toneFeel(), false);
        EXPECT_EQ (mixCounter.begins, 1);
    }
    EXPECT_EQ (mixCounter.ends, 1);
    // Longer than the 460 ms idle time, so a timer left running would have fired by now.
    pump (500);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (mixCounter.ends, 1) << "the timer must not end it again";
}

TEST_F (CoalescerTest, OwnerDestroyedByTheHostInsideBeginStillEndsOnce)
{
    auto coalescer = std::make_unique<GestureCoalescer>();
    coalescer->setParameter (&tone);

    // Deletes the coalescer from the begin callback, while its nudge is still running further up
    // the call stack.
    struct Destroyer : juce::AudioProcessorParameter::Listener
    {
        std::unique_ptr<GestureCoalescer>* owner = nullptr;
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (starting)
                owner->reset();
        }
    } destroyer;
    destroyer.owner = &coalescer;
    tone.addListener (&destroyer);

    coalescer->nudge (1, toneFeel(), false);
    tone.removeListener (&destroyer);

    EXPECT_EQ (coalescer, nullptr);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.unmatchedEnds, 0);
    pump (100);
    EXPECT_EQ (counter.ends, 1);
}

TEST_F (CoalescerTest, HugeStepCountsStopAtTheRangeEnd)
{
    GestureCoalescer coalescer;
    coalescer.setParameter (&tone);
    // Tried at both extremes of int, where multiplying or negating the count without care would
    // overflow.
    coalescer.nudge (std::numeric_limits<int>::max(), toneFeel(), true);
    EXPECT_FLOAT_EQ (plainTone(), 12.0f);

    SliderFeel linear; // mode 0 on the normalised scale, 20 steps over the range
    coalescer.nudge (std::numeric_limits<int>::min(), linear, false);
    EXPECT_FLOAT_EQ (plainTone(), -12.0f);
    // The range is 24 wide, so a twentieth is 1.2 and -12 + 1.2 = -10.8.
    coalescer.nudge (1, linear, false);
    EXPECT_NEAR (plainTone(), -10.8f, 1e-4f);
    EXPECT_EQ (counter.begins, 1);
}

TEST_F (CoalescerTest, HostFlushingFromInsideItsOwnCallbackStillClosesTheGesture)
{
    // A host may end the burst from inside beginChangeGesture or setValueNotifyingHost (say, because the
    // user clicked elsewhere); the end waits for the call to return and must then happen.
    struct FlushingHost : juce::AudioProcessorParameter::Listener
    {
        GestureCoalescer* coalescer = nullptr;
        bool inBegin = false, armed = true;
        void parameterValueChanged (int, float) override
        {
            // The exchange disarms the host on first use, so it flushes once and no more.
            if (! inBegin && std::exchange (armed, false))
                coalescer->flush();
        }
        void parameterGestureChanged (int, bool starting) override
        {
            if (inBegin && starting && std::exchange (armed, false))
                coalescer->flush();
        }
    };

    for (const bool inBegin : { false, true })
    {
        SCOPED_TRACE (inBegin ? "flush inside the gesture's begin" : "flush inside the value change");
        // Puts the value back to 0 for each pass, before the counter and host are attached, so
        // that this change is neither counted nor answered.
        tone.setValueNotifyingHost (tone.convertTo0to1 (0.0f));
        GestureCounter burst (tone);
        GestureCoalescer coalescer;
        coalescer.setParameter (&tone);
        FlushingHost host;
        host.coalescer = &coalescer;
        host.inBegin = inBegin;
        tone.addListener (&host);
        coalescer.nudge (1, toneFeel(), false);
        tone.removeListener (&host);

        EXPECT_EQ (burst.begins, 1);
        EXPECT_EQ (burst.ends, 1) << "the deferred end ran once the call returned";
        EXPECT_FALSE (burst.open);
        // Ended before the value was sent, the nudge stops there; ended after it, the value stands.
        EXPECT_NEAR (plainTone(), inBegin ? 0.0f : 0.5f, 1e-4f);

        coalescer.nudge (1, toneFeel(), false);
        EXPECT_EQ (burst.begins, 2) << "the next nudge opens a new gesture";
        for (int waited = 0; burst.ends < 2 && waited < 2000; waited += 5)
            pump (5);
        EXPECT_EQ (burst.ends, 2) << "and the idle timer ends it";
        EXPECT_EQ (burst.nestedBegins + burst.unmatchedEnds, 0);
    }
}
