/*
 * Interposes the heap and lock functions: each replacement first bumps a shared atomic counter if
 * at least one Scope is open, on whichever thread the call arrives, then forwards to the C
 * library. A Scope copies both totals when it opens and reports the growth since then, so the
 * totals are never reset and scopes may nest.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points, which the replacements below forward to.
extern "C"
{
// Heap calls forward here directly, with no dlsym lookup, since dlsym may allocate and would
// re-enter the replacement being resolved.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// A count and not a flag, so closing an inner or parallel Scope leaves counting on for the others.
std::atomic<int> openScopes { 0 };
std::atomic<size_t> requestCount { 0 };
std::atomic<size_t> lockWaits { 0 };

inline void noteRequest() noexcept
{
    // Relaxed order is enough because the counters are plain tallies and publish no other data.
    if (openScopes.load (std::memory_order_relaxed) > 0)
        requestCount.fetch_add (1, std::memory_order_relaxed);
}

inline void noteLock() noexcept
{
    if (openScopes.load (std::memory_order_relaxed) > 0)
        lockWaits.fetch_add (1, std::memory_order_relaxed);
}

// The C library's own function of that name, found once.
template <typename Fn>
Fn original (Fn& cached, const char* name) noexcept
{
    // RTLD_NEXT searches past this object; an ordinary lookup of the name could find the
    // replacement itself and recurse without end.
    if (cached == nullptr)
        cached = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    return cached;
}

void* allocateOrThrow (size_t size, size_t alignment)
{
    noteRequest();
    // Plain new passes alignment 0 and so takes the malloc branch, while an over-aligned type, say
    // 64, takes memalign. A size of 0 becomes 1 because operator new must return a non-null
    // pointer. Calling glibc's entry points and not malloc above keeps one new at one request.
    void* p = alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size == 0 ? 1 : size)
                                                     : __libc_malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace allocationcounter
{
size_t count() noexcept { return requestCount.load(); }
size_t lockCount() noexcept { return lockWaits.load(); }

// Both totals are read before this scope is added to openScopes. If the request total stands at 10
// here and reaches 13 later, requests() gives 3.
Scope::Scope() noexcept : start (requestCount.load()), locksAtStart (lockWaits.load())
{
    openScopes.fetch_add (1);
}

Scope::~Scope() { openScopes.fetch_sub (1); }

size_t Scope::requests() const noexcept { return count() - start; }
size_t Scope::locks() const noexcept { return lockCount() - locksAtStart; }
} // namespace allocationcounter

extern "C"
{
void* malloc (size_t size)
{
    noteRequest();
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    noteRequest();
    return __libc_calloc (n, size);
}

void* realloc (void* p, size_t size)
{
    noteRequest();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    if (p != nullptr)
        noteRequest(); // freeing on the audio thread is as bad as allocating
    __libc_free (p);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteRequest();
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteRequest();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    noteRequest();
    void* p = __libc_memalign (alignment, size);
    // Failure is reported through the return value, and *out is left unwritten.
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

// Lock waits: counted, then handed to the C library.
#define COUNTED_LOCK(name, Arg)                                  \
    int name (Arg lock)                                          \
    {                                                            \
        static int (*next) (Arg) = nullptr;                      \
        noteLock();                                              \
        return original (next, #name) (lock);                    \
    }

extern "C"
{
// Each expansion has its own cached pointer, looked up under the function's name. Counting comes
// before the call, so an uncontended lock and a failed trylock count too.
COUNTED_LOCK (pthread_mutex_lock, pthread_mutex_t*)
COUNTED_LOCK (pthread_mutex_trylock, pthread_mutex_t*)
COUNTED_LOCK (pthread_rwlock_rdlock, pthread_rwlock_t*)
COUNTED_LOCK (pthread_rwlock_wrlock, pthread_rwlock_t*)
COUNTED_LOCK (pthread_spin_lock, pthread_spinlock_t*)
COUNTED_LOCK (sem_wait, sem_t*)
}

#undef COUNTED_LOCK

void* operator new (size_t size) { return allocateOrThrow (size, 0); }
void* operator new[] (size_t size) { return allocateOrThrow (size, 0); }
void* operator new (size_t size, std::align_val_t a) { return allocateOrThrow (size, (size_t) a); }
void* operator new[] (size_t size, std::align_val_t a) { return allocateOrThrow (size, (size_t) a); }

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteRequest();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteRequest();
    return __libc_malloc (size == 0 ? 1 : size);
}

// Every form of delete ends in the free above, which counts a non-null pointer once. Size and
// alignment can be dropped because glibc's free also takes memalign blocks.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { free (p); }
