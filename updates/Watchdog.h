#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarnel::detail
{
/** Calls a function on a thread of its own once a time-out has passed, unless stopped before.
    Guards one blocking operation: start it before, stop it after. */
class Watchdog
{
public:
    Watchdog() = default;

    /** Stops (and joins) the watchdog. */
    ~Watchdog();

    /** Starts the watchdog thread: it calls onTimeout after timeoutMs milliseconds (at once for 0 or
        less) unless stop comes first. Call once. Throws std::system_error when no thread can be made. */
    void start (int timeoutMs, std::function<void()> onTimeout);

    /** Wakes and joins the watchdog thread. When it returns, onTimeout has either run to its end or
        will never run. Safe to call more than once, and before start. */
    void stop();

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread thread;
};
} // namespace tarnel::detail
