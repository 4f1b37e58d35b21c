#include "updates/WorkerThread.h"

#include "updates/Checker.h"

namespace tarnel::detail
{
WorkerThread::~WorkerThread() { join(); }

bool WorkerThread::start (updates::Checker& checker)
{
    if (started)
        return false;

    started = true;
    thread = std::thread (
        [this, &checker]
        {
#if JUCE_LINUX
            // Linux refuses a thread name longer than 15 bytes instead of cutting it.
            juce::Thread::setCurrentThreadName (name.substring (0, 15));
#else
            juce::Thread::setCurrentThreadName (name);
#endif
            checker.threadMain (*this);
        });
    return true;
}

void WorkerThread::join()
{
    if (thread.joinable())
        thread.join();
}
} // namespace tarnel::detail
