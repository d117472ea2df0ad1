// Counts every allocation of the test program: replaces the global operator new and
// delete, so only one source file of a program includes it. Allocations is the number of
// allocations so far.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// Seeing these replace the library's own, GCC takes the frees of the delete it inlines
// for a mismatch with this new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

inline std::atomic<long> Allocations{0};

void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
