#include "bench/support/MallocMeter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <malloc.h>

// glibc's own allocator under its exported names: every malloc of the
// program (QByteArray's, std::string's through new, SQLite's, libarchive's)
// passes through here and is counted by the size it really holds.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<long long> GLive{0};
std::atomic<long long> GPeak{0};
std::atomic<long long> GBase{0};

void Added(void* p) {
    if (!p)
        return;
    const long long bytes = (long long)malloc_usable_size(p);
    const long long live = GLive.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = GPeak.load(std::memory_order_relaxed);
    while (live > peak && !GPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void Removed(void* p) {
    if (p)
        GLive.fetch_sub((long long)malloc_usable_size(p), std::memory_order_relaxed);
}

} // namespace

namespace MallocMeter {

void Start() {
    GBase = GLive.load();
    GPeak = GBase.load();
}

long long Peak() {
    return GPeak.load() - GBase.load();
}

long long Live() {
    return GLive.load() - GBase.load();
}

} // namespace MallocMeter

extern "C" {

void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    Added(p);
    return p;
}

void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    Added(p);
    return p;
}

void* realloc(void* old, size_t size) {
    // Counted as the old block freed and a new one taken (for a moment both
    // are held: the peak is what a copying realloc needs).
    const long long before = old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    if (!p)
        return p;
    if (old)
        GLive.fetch_sub(before, std::memory_order_relaxed);
    Added(p);
    return p;
}

void free(void* p) {
    Removed(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    Added(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    Added(p);
    *out = p;
    return 0;
}

void* valloc(size_t size) {
    return memalign(4096, size);
}

} // extern "C"
