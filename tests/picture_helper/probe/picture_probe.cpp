// picture_probe FILE...: draws or decodes each file as the program does,
// through the picture helper it finds (in this process without one), and
// says what came of it, a line a file: "drawn WIDTHxHEIGHT by a helper",
// "drawn WIDTHxHEIGHT here" or "refused REASON" (the number of
// Metafile::TRefusal). The tests copy it out of the build tree to see where
// an installed program finds its helper, and what it does without one.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 2)
        return 2;
    // It shows no window: it waits for its pictures as a writer does.
    const PictureHelper::TWaitingFully waiting;
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const qint64 here = PictureHelper::Counts().DrawnHere;
        Metafile::TRefusal why = Metafile::TRefusal::None;
        const QImage image = Metafile::KindOf(bytes) != Metafile::TKind::None
                                 ? PictureHelper::Render(bytes, QSize(), QRect(), &why)
                                 : PictureHelper::Decode(bytes, QByteArray(), &why);
        if (image.isNull())
            std::printf("refused %d\n", int(why));
        else
            std::printf("drawn %dx%d %s\n", image.width(), image.height(),
                        PictureHelper::Counts().DrawnHere > here ? "here" : "by a helper");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0); // its helper ends when the socket closes
}
