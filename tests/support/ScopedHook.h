#pragma once
// Installs a process-wide hook for one test: the hook's setter returns the
// previous value, which goes back when the guard goes out of scope.

#include <utility>

template <class TValue>
class TScopedHook {
public:
    using TSetter = TValue (*)(TValue);
    TScopedHook(TSetter setter, TValue value) : FSetter(setter), FPrevious(setter(std::move(value))) {}
    ~TScopedHook() { FSetter(std::move(FPrevious)); }
    TScopedHook(const TScopedHook&) = delete;
    TScopedHook& operator=(const TScopedHook&) = delete;

private:
    TSetter FSetter;
    TValue FPrevious;
};

// The value's type is the setter's, whatever the argument converts from.
template <class TValue, class TArg>
TScopedHook(TValue (*)(TValue), TArg) -> TScopedHook<TValue>;
