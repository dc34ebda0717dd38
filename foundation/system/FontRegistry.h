#pragma once
// The registration of font files for the running program, as a replaceable
// service: the stores decide which font files the program uses (fonts found
// among the modules, fonts that modules carry) and register them here; the
// widget layer installs the registrar that makes them usable by the
// program's text when there is a GUI application. Without a registrar no
// font is registered.

#include <QString>

class IFontRegistrar {
public:
    virtual ~IFontRegistrar() = default;
    // Makes the fonts of the file usable; an id for RemoveFont, or -1 when
    // the file gives no font.
    virtual int AddFont(const QString& path) = 0;
    virtual void RemoveFont(int id) = 0;
};

// The installed registrar, or none.
IFontRegistrar* GetFontRegistrar();
// Installs the registrar (none: uninstalls) and returns the previous one.
IFontRegistrar* SetFontRegistrar(IFontRegistrar* registrar);
