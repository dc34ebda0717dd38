// A second program for the please-wait window's test: makes the shared
// window under two application objects, one after the other. Exit code 0
// when each went with its application object, 1 or 2 for the one that
// outlived it.

#include "foundation/ui/uWait.h"

#include <QApplication>
#include <QPointer>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    for (int run = 1; run <= 2; ++run) {
        QPointer<TfrmWait> form;
        {
            QApplication app(argc, argv);
            form = SharedWaitForm();
            if (!form)
                return 3;
        }
        if (form) {
            delete form.data(); // no leak report on top of the failure
            return run;
        }
    }
    return 0;
}
