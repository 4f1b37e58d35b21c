#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace tarnel::updates
{
class Checker;
}

namespace tarnel::detail
{
/** The thread of one update attempt. Owned by the Checker, which keeps it until the next check
    or its own destruction; its destructor joins. The attempt reads this object (its name and its
    cancelled flag) until its thread ends, so it must not be destroyed before it is joined. */
class WorkerThread
{
public:
    explicit WorkerThread (juce::String threadName) : name (std::move (threadName)) {}

    /** Joins a running thread. */
    ~WorkerThread();

    /** Runs one attempt of checker on a new thread. False when this worker was started before.
        Throws std::system_error when no thread can be made. */
    bool start (updates::Checker& checker);

    /** Waits for the thread to end; does nothing when it is not running or already joined. */
    void join();

    [[nodiscard]] const juce::String& getName() const noexcept { return name; }

    /** Set once by Checker::cancel; read by the attempt without a lock. */
    std::atomic<bool> cancelled { false };

    WorkerThread (const WorkerThread&) = delete;
    WorkerThread& operator= (const WorkerThread&) = delete;

private:
    juce::String name;
    bool started = false;
    std::thread thread;
};
} // namespace tarnel::detail
