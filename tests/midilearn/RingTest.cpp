#include "MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tarnel::midi::Event;
using tarnel::midi::EventRing;
using namespace tarnel::midi::test;

namespace
{
TEST (EventRing, HoldsExactly1024AndKeepsOrderAcrossTheWrap)
{
    auto ring = std::make_unique<EventRing>();
    Event e;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 1024; ++i)
        {
            // Tokens differ between rounds, for example 20005 for the sixth event of the third
            // round, so an event left over from an earlier round cannot pass for a new one.
            e.token = round * 10000 + i;
            ASSERT_TRUE (ring->push (e)) << i;
        }
        e.token = -1;
        // The refused event carries -1, so the pops below would also show it if it had overwritten
        // a stored one.
        EXPECT_FALSE (ring->push (e)) << "the 1025th";
        EXPECT_EQ (ring->size(), 1024u);

        for (int i = 0; i < 1024; ++i)
        {
            ASSERT_TRUE (ring->pop (e));
            ASSERT_EQ (e.token, round * 10000 + i);
        }
        EXPECT_FALSE (ring->pop (e));
    }
}

TEST (EventRing, Of1025ControlChangesBetweenTicksTheFirst1024Apply)
{
    Rig rig;
    rig.map (follow ("mix", 20));
    ParameterTrace trace (*rig.processor);

    // Values run 0..127 over and over: the 1024th is 127, the 1025th would be 0.
    std::vector<juce::MidiMessage> burst;
    for (int i = 0; i < 1025; ++i)
        burst.push_back (juce::MidiMessage::controllerEvent (1, 20, i % 128));
    // Returns once the callback has had all 1025 messages. No tick runs meanwhile, so the ring
    // fills and the last one is refused.
    rig.send (burst);
    rig.tick();

    // An applied change records a begin, a value and an end, 3072 lines in all. Neighbouring
    // values in the burst always differ.
    EXPECT_EQ (trace.lines.size(), 3u * 1024u);
    EXPECT_EQ (rig.value ("mix"), 1.0f);

    rig.tick();
    EXPECT_EQ (trace.lines.size(), 3u * 1024u) << "nothing was left behind for the next tick";
}

// One producer (as the MIDI thread) and one consumer taking at most 1024 a tick (as the pump). Only
// events that went in carry a sequence number, so the consumer must see every one, once, in order.
TEST (EventRing, TenMillionSequencedEventsBetweenTwoThreads)
{
    constexpr int total = 10'000'000;
    auto ring = std::make_unique<EventRing>();
    std::atomic<bool> producing { true };
    // Set by the consumer when it gives up: a producer spinning on a ring nobody drains would hang the test.
    std::atomic<bool> stop { false };
    std::atomic<long long> dropped { 0 };

    std::thread producer (
        [&]
        {
            Event e;
            long long drops = 0;
            for (int sequence = 0; sequence < total && ! stop.load (std::memory_order_relaxed);)
            {
                e.token = sequence;
                e.stamp = static_cast<std::uint32_t> (sequence) * 7u;
                e.value = static_cast<std::uint8_t> (sequence & 0x7f);
                if (ring->push (e))
                    ++sequence;
                else
                    ++drops;
            }
            dropped = drops;
            producing = false;
        });

    int expected = 0;
    bool inOrder = true;
    Event e;
    while (inOrder && (producing.load() || ring->size() > 0))
    {
        for (int taken = 0; taken < 1024 && ring->pop (e); ++taken)
        {
            inOrder = e.token == expected && e.stamp == static_cast<std::uint32_t> (expected) * 7u
                      && e.value == (expected & 0x7f);
            if (! inOrder)
                break;
            ++expected;
        }
        std::this_thread::yield();
    }
    stop = true;
    producer.join();

    EXPECT_TRUE (inOrder) << "event " << e.token << " where " << expected << " was due";
    EXPECT_EQ (expected, total);
    RecordProperty ("fullRingDrops", std::to_string (dropped.load()));
}
} // namespace
