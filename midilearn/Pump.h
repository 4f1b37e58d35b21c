#pragma once

#include "midilearn/MidiLearn.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

namespace tarnel::midi
{
/** The engine's 10 ms timer on the message thread. It outlives the engine when shutdown hands it over
    (for deletion on the message thread, or by itself at the end of the tick that shutdown was called
    from), so a tick checks its own members, never the engine's, before going on. */
class MidiLearn::Pump final : public juce::Timer
{
public:
    explicit Pump (MidiLearn& engine) : owner (&engine), engineLock (engine.lock) {}
    ~Pump() override { stopTimer(); }

    void timerCallback() override { tick(); }

    /** One tick: the whole of it under `mutex`, nothing once `owner` is cleared. A tick started from
        inside a tick on the same thread does nothing. */
    void tick()
    {
        if (isTickRunningOnThisThread())
            return;

        std::unique_lock<std::mutex> hold (mutex);
        if (owner == nullptr)
            return;

        auto* const outer = running;
        running = this;
        tickThread.store (juce::Thread::getCurrentThreadId());
        owner->runTick (*this);
        tickThread.store (nullptr);
        running = outer;

        const bool retire = abandoned;
        hold.unlock();
        if (retire)
            delete this; // juce::Timer allows this from its own callback
    }

    [[nodiscard]] bool isTickRunningOnThisThread() const noexcept
    {
        return tickThread.load() == juce::Thread::getCurrentThreadId();
    }

    /** The engine was shut down by something the tick running on this thread called: the engine, its
        lock and its parameters may be gone. */
    [[nodiscard]] static bool abandonedOnThisThread() noexcept { return running != nullptr && running->abandoned; }

    // JUCE 7.0.5 has no juce::MidiDeviceListConnection, so a watching pump polls the list instead.
    bool watching = false;
    bool devicesChanged = false;
    int ticksSincePoll = 0;

    std::mutex mutex;
    /** Null after shutdown. Under `mutex`. */
    MidiLearn* owner = nullptr;
    /** Set by a shutdown from inside this pump's tick. */
    bool abandoned = false;

    /** Holds the engine lock in a tick, or in something a tick calls that calls out while holding it.
        When the engine is shut down underneath, shutdown lets go of every such hold on behalf of its
        owners, and they never touch the lock (which may be gone) again. */
    class TickLock
    {
    public:
        enum class Mode
        {
            tryOnly,
            wait
        };

        TickLock (juce::CriticalSection& l, Mode mode) : lock (l)
        {
            if (mode == Mode::tryOnly)
                locked = lock.tryEnter();
            else
            {
                lock.enter();
                locked = true;
            }
            counted = locked && running != nullptr && &running->engineLock == &lock;
            if (counted)
                ++running->heldLocks;
        }

        ~TickLock() { release(); }

        void release()
        {
            if (! locked)
                return;
            locked = false;
            if (counted && abandonedOnThisThread())
                return;
            if (counted)
                --running->heldLocks;
            lock.exit();
        }

        [[nodiscard]] bool isLocked() const noexcept { return locked; }

        TickLock (const TickLock&) = delete;
        TickLock& operator= (const TickLock&) = delete;

    private:
        juce::CriticalSection& lock;
        bool locked = false;
        bool counted = false; // a hold of the running tick's own engine lock
    };

    /** Shutdown from inside this pump's tick: the holds of the frames below it. */
    void releaseHeldLocks()
    {
        for (; heldLocks > 0; --heldLocks)
            engineLock.exit();
    }

private:
    juce::CriticalSection& engineLock;
    int heldLocks = 0;

    std::atomic<juce::Thread::ThreadID> tickThread { nullptr };
    static inline thread_local Pump* running = nullptr;
};
} // namespace tarnel::midi
