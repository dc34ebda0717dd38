/*
 * Adds font files to Qt's application fonts and removes them again, through one registrar object
 * that every caller shares and whose address is handed to the font registry.
 */
#include "foundation/ui/ApplicationFonts.h"

#include "foundation/system/FontRegistry.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

bool HaveGuiApplication() {
    // Also false for a null instance or a plain QCoreApplication, where the font database cannot
    // be used.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

class TApplicationFontRegistrar final : public IFontRegistrar {
public:
    int AddFont(const QString& path) override {
        return HaveGuiApplication() ? QFontDatabase::addApplicationFont(path) : -1;
    }
    void RemoveFont(int id) override {
        if (HaveGuiApplication())
            QFontDatabase::removeApplicationFont(id);
    }
};

} // namespace

IFontRegistrar& ApplicationFontRegistrar() {
    static TApplicationFontRegistrar registrar;
    return registrar;
}

void InstallApplicationFontRegistrar() {
    SetFontRegistrar(&ApplicationFontRegistrar());
}
