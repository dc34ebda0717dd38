/*
 * Decides from the environment and arguments, then tells Qt through its own variable, which Qt
 * reads while building the application object.
 */
#include "platform/docking/PlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstring>

bool PreferXcbPlatform(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    // Child processes inherit this value too.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    return true;
}
