#pragma once

#include <cstddef>

/** Counts heap requests and lock waits made on any thread while a Scope is open.
    The test executable that links AllocationCounter.cpp has its global operator
    new and delete, the C allocation functions and the pthread mutex, rwlock,
    spin-lock and semaphore waits replaced by counting versions. Not for
    sanitizer builds: the sanitizers own malloc. */
namespace allocationcounter
{

size_t count() noexcept;
size_t lockCount() noexcept;

class Scope
{
public:
    Scope() noexcept;
    ~Scope();

    /** Heap requests made since this scope opened. */
    size_t requests() const noexcept;

    /** Lock and semaphore waits made since this scope opened. */
    size_t locks() const noexcept;

private:
    size_t start, locksAtStart;
};

} // namespace allocationcounter
