#include "WorkerThread.h"

#include "Checker.h"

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
    thread = std::thread ([this, &checker]
    {
        juce::Thread::setCurrentThreadName (name);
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
