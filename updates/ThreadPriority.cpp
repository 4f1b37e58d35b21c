#include "updates/ThreadPriority.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include <windows.h>
#elif JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#else
 #include <pthread.h>
 #include <sched.h>
#endif

namespace tarnel::detail
{
bool lowerCurrentThreadPriority() noexcept
{
#if JUCE_WINDOWS
    return SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_LOWEST) != 0;
#elif JUCE_LINUX
    // On Linux the nice value belongs to the thread, addressed by its kernel thread id.
    const auto tid = static_cast<id_t> (::syscall (SYS_gettid));
    return ::setpriority (PRIO_PROCESS, tid, 19) == 0;
#else
    sched_param param {};
    param.sched_priority = sched_get_priority_min (SCHED_OTHER);
    return pthread_setschedparam (pthread_self(), SCHED_OTHER, &param) == 0;
#endif
}
} // namespace tarnel::detail
