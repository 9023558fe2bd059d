/*
 * Defines the malloc family and the blocking pthread and semaphore calls for the whole test
 * program; each definition counts the call and forwards it to the real one. The counters belong to
 * a thread and rise only while a guard is active on it. A guard notes the totals when it is made
 * and reports the difference, which lets guards nest. In sanitizer builds the malloc half is
 * compiled out and only locks are counted.
 */
#include "AudioThreadGuard.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
# define TAROVIN_GUARD_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
# if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#  define TAROVIN_GUARD_COUNTS_ALLOCATIONS 0
# endif
#endif
#ifndef TAROVIN_GUARD_COUNTS_ALLOCATIONS
# define TAROVIN_GUARD_COUNTS_ALLOCATIONS 1
#endif

namespace
{
// Plain thread-locals of trivial type: touching them never allocates.
thread_local bool guardActive = false;
// Running totals that are never reset; a guard subtracts the value it saw at its start.
thread_local uint64_t allocationCount = 0;
thread_local uint64_t lockCount = 0;

inline void noteAllocation()
{
    if (guardActive)
        ++allocationCount;
}

inline void noteLock()
{
    if (guardActive)
        ++lockCount;
}

// RTLD_NEXT looks past this object in the search order, so the wrapper finds the library's
// function and not itself.
template <typename Fn>
Fn nextSymbol (const char* name)
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}
} // namespace

// The previous flag is saved before it is set, so an inner guard that ends leaves an outer one
// still counting.
AudioThreadGuard::AudioThreadGuard()
    : allocationsAtStart (allocationCount)
    , locksAtStart (lockCount)
    , wasActive (guardActive)
{
    guardActive = true;
}

AudioThreadGuard::~AudioThreadGuard() { guardActive = wasActive; }

// With two allocations before an inner guard and three inside it, the inner guard reports 3 and
// the outer 5. Ask on the thread that made the guard, because the total is thread-local.
uint64_t AudioThreadGuard::allocations() const { return allocationCount - allocationsAtStart; }
uint64_t AudioThreadGuard::locks() const { return lockCount - locksAtStart; }

// When this is false, allocations() stays at 0 whatever the code does, so a zero proves nothing.
bool AudioThreadGuard::allocationCountingAvailable() { return TAROVIN_GUARD_COUNTS_ALLOCATIONS != 0; }

//==============================================================================
// The malloc family, forwarded to glibc's own entry points.
#if TAROVIN_GUARD_COUNTS_ALLOCATIONS
extern "C"
{
    // Declared by hand and linked directly. Finding malloc through dlsym could recurse, as dlsym
    // may allocate.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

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

    void* realloc (void* ptr, size_t size)
    {
        noteAllocation();
        return __libc_realloc (ptr, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        // Counted before the checks, so a rejected request counts too.
        noteAllocation();
        // The alignment must be a power of two and at least pointer size: 24 fails because 24 & 23
        // is 16, while 32 & 31 is 0.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign (alignment, size);
        // The error is returned and *out keeps its old value.
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }

    void free (void* ptr)
    {
        // Freeing on the audio thread is as forbidden as allocating.
        if (ptr != nullptr)
            noteAllocation();
        __libc_free (ptr);
    }
}
#endif

//==============================================================================
// Lock entry points, forwarded to the next definition (libc).
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        // Looked up on the first call and kept for later ones.
        static auto real = nextSymbol<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        noteLock();
        return real (m);
    }

    // An attempt counts even when the mutex is busy and nothing gets locked.
    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        static auto real = nextSymbol<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        noteLock();
        return real (m);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t)
    {
        static auto real = nextSymbol<int (*) (pthread_mutex_t*, const struct timespec*)> ("pthread_mutex_timedlock");
        noteLock();
        return real (m, t);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        static auto real = nextSymbol<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        noteLock();
        return real (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        static auto real = nextSymbol<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        noteLock();
        return real (l);
    }

    int pthread_spin_lock (pthread_spinlock_t* l)
    {
        static auto real = nextSymbol<int (*) (pthread_spinlock_t*)> ("pthread_spin_lock");
        noteLock();
        return real (l);
    }

    int sem_wait (sem_t* s)
    {
        static auto real = nextSymbol<int (*) (sem_t*)> ("sem_wait");
        noteLock();
        return real (s);
    }

    // Waiting on a condition variable goes into the lock count as well.
    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        static auto real = nextSymbol<int (*) (pthread_cond_t*, pthread_mutex_t*)> ("pthread_cond_wait");
        noteLock();
        return real (c, m);
    }
}
