#pragma once
// The face the current language asks for (DefaultFontName of
// foundation/lang/ovMessages.h) as the application's font, for menus and every
// control; without one the desktop's font stays. Called once the
// application object exists.

void ApplyLanguageFont();
