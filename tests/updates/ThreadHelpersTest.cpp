/*
 * Checks that a watchdog calls back after its time-out unless it is stopped first, and that
 * lowering a thread's priority leaves other threads alone.
 */
#include "updates/ThreadPriority.h"
#include "updates/Watchdog.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
using tarnel::detail::Watchdog;
using namespace std::chrono_literals;

TEST (WatchdogTest, CallsBackOnceTheTimeOutHasPassed)
{
    std::promise<void> fired;
    // Declared after the promise, so it is destroyed first and its callback cannot reach a promise
    // that has gone.
    Watchdog watchdog;
    watchdog.start (20, [&] { fired.set_value(); });
    EXPECT_EQ (fired.get_future().wait_for (10s), std::future_status::ready);
}

TEST (WatchdogTest, StoppedInTimeNeverCallsBack)
{
    std::atomic<int> calls { 0 };
    {
        Watchdog watchdog;
        watchdog.start (60000, [&] { ++calls; });
        watchdog.stop();
        watchdog.stop(); // a second stop, and the destructor's, are harmless
    }
    EXPECT_EQ (calls.load(), 0);
}

TEST (WatchdogTest, StopWaitsForACallbackInProgress)
{
    std::atomic<bool> entered { false }, finished { false };
    Watchdog watchdog;
    watchdog.start (0,
                    [&]
                    {
                        entered = true;
                        std::this_thread::sleep_for (100ms);
                        finished = true;
                    });

    // Stopping before the callback has begun would merely cancel it. Once it has begun, its sleep
    // leaves time for a stop() that does not wait to return while finished is still false.
    while (! entered.load())
        std::this_thread::yield();

    watchdog.stop();
    EXPECT_TRUE (finished.load());
}

TEST (WatchdogTest, StopBeforeStartAndAHugeTimeOutAreSafe)
{
    Watchdog idle;
    idle.stop();

    std::atomic<int> calls { 0 };
    Watchdog far;
    // A deadline that wrapped round into the past would fire at once.
    far.start (std::numeric_limits<int>::max(), [&] { ++calls; });
    far.stop();
    EXPECT_EQ (calls.load(), 0);
}

TEST (ThreadPriorityTest, LowersOnlyTheCallingThread)
{
    // On Linux the nice value belongs to each thread, and PRIO_PROCESS accepts a thread id.
    const auto niceOf = [] (long tid) { return ::getpriority (PRIO_PROCESS, static_cast<id_t> (tid)); };
    const auto mainTid = ::syscall (SYS_gettid);
    const auto mainBefore = niceOf (mainTid);

    int workerNice = 0;
    std::thread worker (
        [&]
        {
            EXPECT_TRUE (tarnel::detail::lowerCurrentThreadPriority());
            workerNice = niceOf (::syscall (SYS_gettid));
        });
    // The join also makes the plain int workerNice readable here without a race.
    worker.join();

    EXPECT_EQ (workerNice, 19);
    EXPECT_EQ (niceOf (mainTid), mainBefore);
}
} // namespace
