#pragma once

#include <juce_core/juce_core.h>

namespace plexa4::ui::detail
{
/** An inter-process lock by name, on juce::InterProcessLock.

    JUCE 7.0.5's POSIX lock reports success when its lock file cannot be opened (it tests the file
    handle against 0, not -1), so two processes could both "hold" it. enter() first checks that the
    lock file opens and reports failure when it does not, as for a time-out.

    Any thread; the lock counts nested enters of this object. Closing any descriptor of the lock
    file drops every POSIX record lock this process holds on it, so the check runs only while this
    object holds nothing, and no other object of this process should lock the same name. */
class ProcessLock
{
public:
    explicit ProcessLock (const juce::String& lockName);

    /** False when the lock is not had within timeoutMs, or when its lock file cannot be opened. */
    [[nodiscard]] bool enter (int timeoutMs);
    void exit();

    /** Where JUCE keeps the lock file on this platform (empty where JUCE does not use one). */
    [[nodiscard]] juce::File getLockFile() const;
    [[nodiscard]] const juce::String& getName() const noexcept { return name; }

    class ScopedEnter
    {
    public:
        ScopedEnter (ProcessLock& l, int timeoutMs) : lock (l), locked (l.enter (timeoutMs)) {}
        ~ScopedEnter()
        {
            if (locked)
                lock.exit();
        }
        [[nodiscard]] bool isLocked() const noexcept { return locked; }

        ScopedEnter (const ScopedEnter&) = delete;
        ScopedEnter& operator= (const ScopedEnter&) = delete;

    private:
        ProcessLock& lock;
        const bool locked;
    };

private:
    [[nodiscard]] bool lockFileOpens() const;

    juce::String name;
    juce::InterProcessLock lock;
    juce::CriticalSection depthLock;
    int depth = 0;
};
} // namespace plexa4::ui::detail
