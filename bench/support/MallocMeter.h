#pragma once
// The bytes malloc hands out, counted at their highest: every allocation of
// the benchmark program (Qt's, the standard library's, SQLite's) is seen,
// by the size it really holds.

namespace MallocMeter {

// From now on, the peak is measured over what is held now.
void Start();
// The most held at once since Start, beyond what was held then.
long long Peak();
// What is held now beyond what was held at Start (negative: less).
long long Live();

} // namespace MallocMeter
