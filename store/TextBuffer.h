#pragma once
// Memory for a whole Bible text read in one piece. Each page a process uses
// for the first time costs a fault, and on a virtual machine that keeps its
// own copy of the page tables the first touch from the program costs
// another, each about as much as reading the page's bytes; a 7 MB text
// takes about 1800 pages of 4 KB. A large buffer is therefore mapped on its
// own, aligned and rounded to 2 MB, asked for in huge pages where the system
// gives them for the asking, and populated in one call: a handful of faults
// instead of thousands. A small one comes from the heap as usual.

#include <cstddef>
#include <memory>

struct TTextBufferFree {
    // The length mapped; 0 for memory from the heap.
    size_t Mapped = 0;
    void operator()(char* p) const;
};

using TTextBuffer = std::unique_ptr<char[], TTextBufferFree>;

// Room for size bytes, not initialised; std::bad_alloc when none is left.
TTextBuffer MakeTextBuffer(size_t size);
