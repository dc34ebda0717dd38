// rvview FILE [--screenshot PNG]: shows an RTF, native ("rvf") or HTML
// document in the rich-text view; links report their tag on the console.
// With --screenshot the view is drawn into the picture and the tool ends.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/TRichView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: rvview FILE [--screenshot PNG]\n");
        return 2;
    }
    const QString fileName = args[1];
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rvview: cannot read %s\n", qPrintable(fileName));
        return 1;
    }
    const QByteArray data = file.readAll();

    TRichView view;
    view.resize(800, 600);
    view.setWindowTitle(QFileInfo(fileName).fileName());
    view.SetOptions(view.Options() | rvoShowCheckpoints);
    TRVDocument& doc = view.Document();
    const std::string bytes = data.toStdString();
    QString error;
    bool read = false;
    if (IsRVFData(bytes))
        read = LoadRVF(doc, bytes, &error);
    else if (data.startsWith("{\\rtf"))
        read = LoadRTF(doc, bytes) || !doc.IsEmpty();
    else
        read = ImportHtml(doc, QString::fromUtf8(data), QFileInfo(fileName).absolutePath());
    if (!read) {
        std::fprintf(stderr, "rvview: %s could not be read%s%s\n", qPrintable(fileName), error.isEmpty() ? "" : ": ",
                     qPrintable(error));
        return 1;
    }
    doc.Normalize();
    view.SetOnJump([](TRichView* sender, int jumpId) {
        std::printf("link %d: %s\n", jumpId, sender->JumpTag(jumpId).c_str());
        std::fflush(stdout);
    });
    view.Format();

    const int shot = int(args.indexOf(QStringLiteral("--screenshot")));
    if (shot > 0 && shot + 1 < args.size()) {
        view.show();
        app.processEvents();
        return view.grab().save(args[shot + 1]) ? 0 : 1;
    }
    view.show();
    return app.exec();
}
