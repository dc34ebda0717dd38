#include "foundation/system/FreedMemory.h"

#include <malloc.h>

namespace FreedMemory {

void GiveBack() {
    // Every arena's free pages, not only those at the top of the heap.
    malloc_trim(0);
}

} // namespace FreedMemory
