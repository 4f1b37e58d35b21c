#pragma once

namespace pruma::test
{
/** Counts heap allocations (operator new, malloc, calloc, realloc) and mutex locks (pthread_mutex_lock and
    trylock, which JUCE's CriticalSection and std::mutex end in) made by the constructing thread while the
    object lives. A binary that links RealtimeCheck.cpp replaces those functions for the whole process;
    other threads and unarmed code pass straight through. */
class RealtimeCheck
{
public:
    RealtimeCheck() noexcept;
    ~RealtimeCheck();
    RealtimeCheck (const RealtimeCheck&) = delete;
    RealtimeCheck& operator= (const RealtimeCheck&) = delete;

    [[nodiscard]] int allocations() const noexcept;
    [[nodiscard]] int locks() const noexcept;

    /** False in sanitizer builds, where only allocations can be counted. */
    [[nodiscard]] static bool countsLocks() noexcept;
};
} // namespace pruma::test
