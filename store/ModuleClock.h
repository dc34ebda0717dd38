#pragma once
// The date and time that the module store reads where the present moment
// matters: the half of the day of a devotional reading and the creation
// date of a new reading plan. The system clock unless a test sets another.

#include "foundation/base/ovDateTime.h"

#include <functional>

// The present local date and time.
TDateTime ModuleClockNow();

// Replaces the clock; an empty function restores the system's. Returns the
// previous one.
using TModuleClock = std::function<TDateTime()>;
TModuleClock SetModuleClock(TModuleClock clock);
