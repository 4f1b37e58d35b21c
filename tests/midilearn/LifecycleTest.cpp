/*
 * Checks that the pump starts, stops and is destroyed cleanly, even when shutdown or destruction
 * comes from another thread or from inside a running tick. The fake device list has a hook that
 * runs during the listing, and the tests count ticks up to just before a poll so that the next
 * tick calls it. Other tests use the real message loop, a second engine on the same parameters,
 * and a host listener that destroys the processor.
 */
#include "MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using tarnel::midi::MidiLearn;
using namespace tarnel::midi::test;

namespace
{
void ticks (Rig& rig, int count)
{
    for (int i = 0; i < count; ++i)
        rig.tick();
}

void dispatchPending()
{
    // The argument makes each call return when the queue is empty, so this does not block, and the
    // fixed count bounds the work.
    for (int i = 0; i < 20; ++i)
        juce::dispatchNextMessageOnSystemQueue (true);
}

TEST (Lifecycle, TheRealTimerPumpsThroughTheMessageLoop)
{
    Rig rig;
    rig.map (tarnel::midi::test::follow ("mix", 20));
    // No manual tick follows. The value can change only if the timer runs while messages are
    // dispatched, within five seconds.
    rig.learn().startPump();
    rig.cc (1, 20, 0);
    EXPECT_TRUE (dispatchUntil ([&] { return rig.value ("mix") == 0.0f; }, 5000));
}

TEST (Lifecycle, ShutdownFromAnotherThreadWaitsForTheTickThenNothingRuns)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    // Leaves the count one tick short of a poll, so the tick below lists the devices and calls the
    // hook.
    ticks (rig, MidiLearn::devicePollTicks - 1);

    std::atomic<bool> finished { false };
    std::thread closer;
    // Starts as true so that the check below holds only if the hook ran and found shutdown still
    // waiting.
    bool finishedDuringTick = true;
    rig.devices->onList = [&]
    {
        // Called from inside the 100th tick, which holds the pump.
        closer = std::thread (
            [&]
            {
                rig.learn().shutdown();
                finished = true;
            });
        // Gives shutdown time to return if it does not wait. Joining here would deadlock, since
        // shutdown waits for the tick that is running this hook.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        finishedDuringTick = finished.load();
    };
    rig.cc (1, 20, 0);
    rig.tick();
    closer.join();

    EXPECT_FALSE (finishedDuringTick) << "shutdown did not wait for the running tick";
    EXPECT_TRUE (finished.load());
    EXPECT_EQ (rig.value ("mix"), 0.0f) << "the tick that ran finished its work";

    ParameterTrace trace (*rig.processor);
    // nextToken skips zero, so this value stands apart from those it hands out.
    EXPECT_EQ (rig.learn().getArmToken(), 0);
    EXPECT_EQ (rig.devices->openInput(), nullptr);
    EXPECT_EQ (rig.learn().getOpenDeviceId(), "");
    // Both a late tick and a second shutdown must do nothing.
    rig.tick();
    rig.learn().shutdown();
    EXPECT_TRUE (trace.lines.empty());

    dispatchPending(); // the pump's deletion was posted to the message thread
}

TEST (Lifecycle, NoListenerIsLeftOnAnyParameter)
{
    TestProcessor processor (makeFakeBackend (std::make_shared<FakeDevices>()));
    // A second engine on the same parameters, so it can be destroyed while the parameters live on
    // and can still call their listeners.
    auto engine = std::make_unique<MidiLearn> (processor.parameters, processor.stateLock, "Other",
                                               makeFakeBackend (std::make_shared<FakeDevices>()));
    engine->attachGestures();
    engine->shutdown();
    EXPECT_TRUE (engine->setMapping (follow ("mix", 3))) << "the tree still takes mappings";
    engine.reset();

    // A listener left behind would now be called on freed memory (which the sanitizer build reports).
    for (auto* parameter : processor.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (0.25f);
        parameter->endChangeGesture();
    }
}

//==============================================================================
class DestroyOnHostCall final : public juce::AudioProcessorListener
{
public:
    explicit DestroyOnHostCall (std::unique_ptr<TestProcessor>& p) : processor (p) {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { processor.reset(); }
    // Refers to the rig's own pointer, so resetting it destroys the processor the test is using
    // and leaves the rig with null.
    std::unique_ptr<TestProcessor>& processor;
};

TEST (Lifecycle, AProcessorDestroyedByAHostCallInsideATickDoesNotDeadlock)
{
    // The learn completes inside the tick; storing it tells the host, which destroys the processor.
    Rig rig;
    DestroyOnHostCall host (rig.processor);
    rig.learn().beginLearn ("mix");
    // Added once the learn is running, so that nothing beginLearn does can set it off. The tick
    // has to do it.
    rig.processor->addListener (&host);
    rig.cc (1, 20, 127);
    rig.tick();
    EXPECT_EQ (rig.processor, nullptr);
}

TEST (Lifecycle, AProcessorDestroyedWhileTheTickListsDevicesDoesNotDeadlock)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    ticks (rig, MidiLearn::devicePollTicks - 1);
    // Taken beforehand because the hook empties rig.processor. The pointer dangles after pumpOnce
    // and must not be used again.
    auto* learn = &rig.learn();
    rig.devices->onList = [&rig] { rig.processor.reset(); };
    learn->pumpOnce();
    EXPECT_EQ (rig.processor, nullptr);
}
} // namespace
