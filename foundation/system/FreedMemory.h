#pragma once
// The memory the allocator keeps free after a large piece of work let go of
// what it held (the print preview's pages and their pictures): handed back
// to the system, so that the program's size follows what it holds again.

namespace FreedMemory {

void GiveBack();

} // namespace FreedMemory
