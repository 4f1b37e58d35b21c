#include "updates/WorkerThread.h"

#include "updates/Checker.h"

namespace tarnel::detail
{
WorkerThread::~WorkerThread()
{
    join();
}

bool WorkerThread::start (updates::Checker& checker)
{
    if (started)
        return false;

    started = true;
    thread = std::thread ([&checker, threadName = name]
    {
        juce::Thread::setCurrentThreadName (threadName);
        checker.threadMain();
    });
    return true;
}

void WorkerThread::join()
{
    if (thread.joinable())
        thread.join();
}
} // namespace tarnel::detail
