#include "FuzzWidgets.h"

#include "FuzzSupport.h"

#include <QApplication>

namespace Fuzz {

void InitWidgetApplication() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process, as the other application objects.
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    InitGuiApplication(); // quiet message boxes, the C locale
}

} // namespace Fuzz
