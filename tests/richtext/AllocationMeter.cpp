/*
 * Replaces the global operator new and delete with a pair over malloc and free that keeps a
 * running total of live bytes and its highest value. Start takes the present total as the base and
 * lowers the peak to it, and Peak gives the difference. The counters belong to the whole process,
 * so allocations by other threads count too.
 */
#include "AllocationMeter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<long long> GLive{0};
std::atomic<long long> GPeak{0};
std::atomic<long long> GBase{0};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // The usable size is counted, not the requested one, because Release must find the same figure
    // from the pointer alone.
    const long long bytes = (long long)malloc_usable_size(p);
    const long long live = GLive.fetch_add(bytes) + bytes;
    long long peak = GPeak.load();
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has stored one at least as high.
    while (live > peak && !GPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Release(void* p) noexcept {
    if (!p)
        return;
    GLive.fetch_sub((long long)malloc_usable_size(p));
    std::free(p);
}

} // namespace

namespace AllocationMeter {

void Start() {
    GBase = GLive.load();
    GPeak = GBase.load();
}

std::size_t Peak() { return std::size_t(GPeak.load() - GBase.load()); }

} // namespace AllocationMeter

// Every form of new and delete without an alignment, so that memory always
// comes and goes through the same pair.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
