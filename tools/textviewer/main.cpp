// textviewer FILE [--screenshot PNG]: shows an HTML, RTF or plain-text file
// in the program's text viewer window, as module descriptions and the
// new-version notes are shown. With --screenshot the window is drawn into
// the picture and the tool ends.

#include "markup/ui/uHtmlViewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: textviewer FILE [--screenshot PNG]\n");
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "textviewer: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    TfrmHtmlViewer viewer;
    viewer.setWindowTitle(QFileInfo(args[1]).fileName());
    viewer.lblVerInfo->show();
    viewer.lblVer->setText(QStringLiteral(ORVANTO_VERSION));
    viewer.lblVer->adjustSize();
    viewer.lblVer->move(viewer.lblVerInfo->x() + viewer.lblVerInfo->width() + 10, viewer.lblVer->y());
    viewer.lblVer->show();
    viewer.ShowText(file.readAll().toStdString());

    const int shot = int(args.indexOf(QStringLiteral("--screenshot")));
    if (shot > 0 && shot + 1 < args.size()) {
        viewer.show();
        app.processEvents();
        return viewer.grab().save(args[shot + 1]) ? 0 : 1;
    }
    viewer.show();
    return app.exec();
}
