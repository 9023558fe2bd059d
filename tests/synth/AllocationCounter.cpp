#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points, which the replacements below forward to.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
std::atomic<int> openScopes { 0 };
std::atomic<size_t> requestCount { 0 };

inline void noteRequest() noexcept
{
    if (openScopes.load (std::memory_order_relaxed) > 0)
        requestCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocateOrThrow (size_t size, size_t alignment)
{
    noteRequest();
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

Scope::Scope() noexcept : start (requestCount.load())
{
    openScopes.fetch_add (1);
}

Scope::~Scope() { openScopes.fetch_sub (1); }

size_t Scope::requests() const noexcept { return count() - start; }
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
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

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
