#pragma once
// The font registrar of a GUI application (foundation/system/FontRegistry.h): font
// files become application fonts of Qt's font database, usable by every
// widget and document of the program until they are removed or the program
// ends.

class IFontRegistrar;

// The registrar; it registers nothing while there is no GUI application.
IFontRegistrar& ApplicationFontRegistrar();

// Makes it the program's font registrar (once the application object
// exists).
void InstallApplicationFontRegistrar();
