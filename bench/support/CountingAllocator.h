#pragma once
// Counts heap allocations, so benchmarks can show that a path allocates nothing once
// warm. It replaces the global operator new: include it in exactly one source file of
// a benchmark program. (GCC pairs the inlined replacements wrongly and warns.)

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace bench_support {
inline std::atomic<long> allocations{0};
} // namespace bench_support

void* operator new(std::size_t n) {
    bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
