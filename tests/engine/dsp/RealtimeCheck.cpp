/*
 * Replaces the C allocation functions, operator new and delete and, outside sanitizer builds, the
 * pthread mutex entry points for the whole binary, so that a thread can count its own heap
 * allocations and locks. The constructor zeroes the thread's counters and arms it; while armed,
 * the allocating and locking replacements bump a counter before they forward to glibc, and the
 * destructor disarms. The flag and counters belong to the thread and not to the object, so a
 * second object on the same thread would zero the first one's counts and disarm it early.
 */
#include "RealtimeCheck.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <pthread.h>

// glibc's own entry points, so that the replacements below can forward without recursion.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
// Plain thread-locals of the executable: reading them allocates nothing and takes no lock.
thread_local bool armed = false;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;

// Runs inside malloc itself, so it must not allocate: that would call straight back into it.
void noteAllocation() noexcept
{
    if (armed)
        ++allocationCount;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The address and the thread sanitizer own malloc and operator new; they report every allocation to a hook
// instead. Their interceptors also leave glibc's versioned mutex entry points unusable from here, so locks go
// uncounted.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));

namespace
{
void onAllocation (const volatile void*, size_t) { noteAllocation(); }
void onRelease (const volatile void*) {}
// The variable exists for its initializer, which installs the hooks during static initialization.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
} // namespace
#else
extern "C" int prumaRealMutexLock (pthread_mutex_t*);
extern "C" int prumaRealMutexTrylock (pthread_mutex_t*);
// Binding to glibc's versioned symbol reaches the real lock; calling pthread_mutex_lock by name
// would land in the replacement below and recurse.
__asm__(".symver prumaRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver prumaRealMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        if (armed)
            ++lockCount;
        return prumaRealMutexLock (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        // An attempt counts even when the mutex is busy and the call fails.
        if (armed)
            ++lockCount;
        return prumaRealMutexTrylock (m);
    }
}

namespace
{
void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // This form of operator new must not return null, which malloc may do for zero bytes, so 0
    // asks for 1. Going to __libc_malloc and not to malloc keeps one new from counting twice.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    void* p = nullptr;
    // posix_memalign is not replaced here, so the count above is the only one for this request.
    if (::posix_memalign (&p, static_cast<std::size_t> (alignment), size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        // A call counts even if it shrinks the block or leaves it in place.
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
// The forms of new above take their memory from glibc's heap, aligned ones included, so the
// deletes can ignore size and alignment.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

#endif

namespace pruma::test
{
RealtimeCheck::RealtimeCheck() noexcept
{
    allocationCount = 0;
    lockCount = 0;
    armed = true;
}

RealtimeCheck::~RealtimeCheck() { armed = false; }
int RealtimeCheck::allocations() const noexcept { return allocationCount; }
int RealtimeCheck::locks() const noexcept { return lockCount; }

bool RealtimeCheck::countsLocks() noexcept
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}
} // namespace pruma::test
