#pragma once
// Counts heap allocations, so that benchmarks can show what allocates nothing once warm.
// Replaces the global operator new: include it in exactly one source of a benchmark
// program. (GCC pairs the inlined replacements wrongly and warns.)

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> gAllocations{0};
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
