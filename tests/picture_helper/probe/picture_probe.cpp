// picture_probe FILE: draws or decodes the file as the program does,
// through the picture helper it finds, and says what came of it: "drawn
// WIDTHxHEIGHT" or "refused REASON" (the number of Metafile::TRefusal).
// The tests copy it out of the build tree to see where an installed
// program finds its helper.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    Metafile::TRefusal why = Metafile::TRefusal::None;
    const QImage image = Metafile::KindOf(bytes) != Metafile::TKind::None
                             ? PictureHelper::Render(bytes, QSize(), QRect(), &why)
                             : PictureHelper::Decode(bytes, QByteArray(), &why);
    if (image.isNull())
        std::printf("refused %d\n", int(why));
    else
        std::printf("drawn %dx%d\n", image.width(), image.height());
    std::fflush(stdout);
    ::_exit(0); // its helper ends when the socket closes
}
