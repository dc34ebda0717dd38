#pragma once
// The modifier keys held down at this moment, which change what some store
// operations do (which of two Bibles a verse opens in, an immediate save of
// the settings). The GUI application answers; without one no key is down.
// Tests replace the source.

#include <Qt>

#include <functional>

Qt::KeyboardModifiers QueryModifierKeys();

// Replaces the source (an empty function restores the application's) and
// returns the previous one.
using TModifierKeysSource = std::function<Qt::KeyboardModifiers()>;
TModifierKeysSource SetModifierKeysSource(TModifierKeysSource source);
