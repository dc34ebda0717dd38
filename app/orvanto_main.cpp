// Entry of the main program. The reading window arrives with the shell; until
// then the program tells what it can do.

#include "foundation/TextUtils.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("Orvanto %s\n", ORVANTO_VERSION);
    std::printf("The reading window is not built yet. This build has the text and encoding layer.\n");
    return 0;
}
