#pragma once

namespace tarnel::detail
{
/** Lowers the calling thread (only that thread) to the lowest normal scheduling priority:
    THREAD_PRIORITY_LOWEST on Windows, nice 19 for the thread on Linux, the lowest SCHED_OTHER
    priority elsewhere. True when the system accepted it. */
bool lowerCurrentThreadPriority() noexcept;
} // namespace tarnel::detail
