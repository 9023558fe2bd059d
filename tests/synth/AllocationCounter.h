#pragma once

#include <cstddef>

/** Counts heap requests made on any thread while a Scope is open. The test
    executable that links AllocationCounter.cpp has its global operator new and
    delete and the C allocation functions replaced by counting versions. */
namespace allocationcounter
{

size_t count() noexcept;

class Scope
{
public:
    Scope() noexcept;
    ~Scope();

    /** Requests made since this scope opened. */
    size_t requests() const noexcept;

private:
    size_t start;
};

} // namespace allocationcounter
