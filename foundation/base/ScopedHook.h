#pragma once
// Sets a process-wide hook (a service, a handler, a registrar) while it
// lives and puts the previous one back however the scope is left. Every such
// hook has a setter that takes the new value and returns the previous one:
//
//     TScopedHook services(SetStartupServices, &fake);

#include <type_traits>
#include <utility>

template <typename T>
class TScopedHook {
public:
    using TSetter = T (*)(T);

    TScopedHook(TSetter setter, std::type_identity_t<T> value)
        : FSetter(setter), FPrevious(setter(std::move(value))) {}
    ~TScopedHook() { FSetter(std::move(FPrevious)); }
    TScopedHook(const TScopedHook&) = delete;
    TScopedHook& operator=(const TScopedHook&) = delete;

private:
    TSetter FSetter;
    T FPrevious;
};
