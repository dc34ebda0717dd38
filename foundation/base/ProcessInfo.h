#pragma once
// What every layer may ask of the running process: its own file, and the
// clock and the sleep behind every wait and time-out. Both are replaceable,
// so tests move the clock and count sleeps instead of waiting.

#include <QString>
#include <cstdint>
#include <functional>

// The running program's file, links resolved; empty when it cannot be told.
QString RunningExecutable();

// Milliseconds since the system started, in 32 bits (wrapping).
uint32_t GetTickCount();
void Sleep(int milliseconds);
// Replaceable sources of both (tests); an empty function restores the
// system's. Each returns the previous one.
using TTickCountSource = std::function<uint32_t()>;
TTickCountSource SetTickCountSource(TTickCountSource source);
using TSleepFunction = std::function<void(int milliseconds)>;
TSleepFunction SetSleepFunction(TSleepFunction sleep);
