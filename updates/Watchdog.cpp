/*
 * Waits for one deadline on a separate thread, which stop ends early through a flag under the
 * mutex; the flag is never cleared.
 */
#include "updates/Watchdog.h"

#include <chrono>

namespace tarnel::detail
{
Watchdog::~Watchdog() { stop(); }

void Watchdog::start (int timeoutMs, std::function<void()> onTimeout)
{
    thread = std::thread (
        [this, timeoutMs, callback = std::move (onTimeout)]
        {
            using Clock = std::chrono::steady_clock;
            const auto start = Clock::now();
            const auto room = Clock::time_point::max() - start;
            const auto wanted =
                std::chrono::duration_cast<Clock::duration> (std::chrono::milliseconds (timeoutMs > 0 ? timeoutMs : 0));
            // Comparing against the remaining room keeps start + wanted from overflowing the
            // clock.
            const auto deadline = wanted < room ? start + wanted : Clock::time_point::max();

            bool timedOut = false;
            {
                std::unique_lock<std::mutex> guard (mutex);
                timedOut = ! wake.wait_until (guard, deadline, [this] { return stopped; });
            }

            // The lock is released by now, so the callback can itself call stop.
            if (timedOut && callback)
                callback();
        });
}

void Watchdog::stop()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        stopped = true;
    }

    wake.notify_one();

    // A thread cannot join itself, so a stop from the callback skips this.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}
} // namespace tarnel::detail
