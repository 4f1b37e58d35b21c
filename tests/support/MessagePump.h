#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own message-loop step (juce_events); its runDispatchLoopUntil needs modal loops, which the build turns off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace pruma::test
{
/** Runs the message loop for `ms` milliseconds, so timers and window events arrive as they would for a user. */
inline void pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Runs the message loop until `done` returns true or `ms` milliseconds pass; returns `done`'s last answer. */
template <typename Predicate>
bool pumpUntil (Predicate&& done, int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace pruma::test
