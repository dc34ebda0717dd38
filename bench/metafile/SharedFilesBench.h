#pragma once
// Benchmarks over the shared real-world metafiles (SharedFilesBench.cpp),
// registered at start-up from the files found.

namespace SharedFilesBench {

// One benchmark per WMF or EMF file of the folder; none, with a line on
// stderr, when there is no such folder.
void Register();

} // namespace SharedFilesBench
