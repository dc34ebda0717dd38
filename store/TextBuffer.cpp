#include "store/TextBuffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

constexpr size_t HugePage = size_t(2) << 20;
// Below this a mapping of its own gains less than the rounding costs.
constexpr size_t MapFrom = size_t(1) << 20;
// Below this the populate call gains nothing.
constexpr size_t PopulateFrom = 256 * 1024;

size_t RoundUp(size_t n, size_t unit) {
    return (n + unit - 1) / unit * unit;
}

} // namespace

void TTextBufferFree::operator()(char* p) const {
    if (!p)
        return;
    if (Mapped)
        munmap(p, Mapped);
    else
        delete[] p;
}

TTextBuffer MakeTextBuffer(size_t size) {
    if (size < MapFrom) {
        TTextBuffer buffer(new char[size == 0 ? 1 : size]);
        if (size >= PopulateFrom) {
            const uintptr_t begin = RoundUp(uintptr_t(buffer.get()), 4096);
            const uintptr_t end = (uintptr_t(buffer.get()) + size) / 4096 * 4096;
            if (end > begin)
                madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
        }
        return buffer;
    }
    const size_t length = RoundUp(size, HugePage);
    // One huge page more, so that an aligned stretch of the length fits.
    void* const mapped = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = uintptr_t(mapped);
    const uintptr_t begin = RoundUp(start, HugePage);
    if (begin > start)
        munmap(mapped, begin - start);
    if (const size_t tail = start + length + HugePage - (begin + length))
        munmap(reinterpret_cast<void*>(begin + length), tail);
    auto* const p = reinterpret_cast<char*>(begin);
    // Both are hints: a system without huge pages or without the populate
    // call leaves the pages to their faults.
    madvise(p, length, MADV_HUGEPAGE);
    madvise(p, length, MADV_POPULATE_WRITE);
    return TTextBuffer(p, TTextBufferFree{length});
}
