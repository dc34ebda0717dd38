#pragma once
// The most memory held through operator new at one time while a piece of
// code runs. The test program replaces the global allocation functions to
// keep count (AllocationMeter.cpp); memory that Qt takes with malloc is not
// counted.

#include <cstddef>
#include <utility>

namespace AllocationMeter {

void Start();
// The peak since Start, above what was held at Start.
std::size_t Peak();

template <class Fn>
std::size_t PeakDuring(Fn&& fn) {
    Start();
    std::forward<Fn>(fn)();
    return Peak();
}

} // namespace AllocationMeter
