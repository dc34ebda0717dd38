// pictureview PICTURE [--zoom TEXT] [--skinned] [--screenshot PNG]: shows a
// picture (also a WMF or EMF metafile) in the graphics viewer window
// ("Graphics viewer"). TEXT is what is typed into the zoom box ("150%",
// "fit" for the whole picture); --skinned gives the window the skinned
// border. With --screenshot the window is drawn into the picture and the
// tool ends.

#include "markup/ui/PictureNotShown.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "studytools/pictures/uFmMapView.h"
#include "studytools/pictures/uFrmMapView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: pictureview PICTURE [--zoom TEXT] [--skinned] [--screenshot PNG]\n");
        return 2;
    }
    const QString path = args[1];
    const int shot = int(args.indexOf(QStringLiteral("--screenshot")));
    const int zoom = int(args.indexOf(QStringLiteral("--zoom")));

    TfrmMapView window; // no settings object: nothing is read or saved
    window.resize(720, 520);
    QImage picture;
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Drawn and decoded by the picture helper, as the program does.
    Metafile::TRefusal refusal = Metafile::TRefusal::None;
    if (Metafile::KindOf(bytes) != Metafile::TKind::None) {
        picture = PictureHelper::Render(bytes, QSize(), QRect(), &refusal);
        if (picture.isNull())
            window.Frame()->SetUnsupportedPicture(PictureNotShownText(path, refusal));
    } else {
        picture = PictureHelper::DecodeFile(path, &refusal);
        if (picture.isNull() && refusal == Metafile::TRefusal::Pending) {
            window.Frame()->SetUnsupportedPicture(PictureNotShownText(path, refusal));
        } else if (picture.isNull()) {
            std::fprintf(stderr, "pictureview: %s: not a picture that can be read\n", qPrintable(path));
            return 1;
        }
    }
    if (!picture.isNull()) {
        window.Frame()->SetPicture(picture);
        window.Frame()->SetStatusText(QStringLiteral("%1 (%2 x %3)")
                                          .arg(QFileInfo(path).fileName())
                                          .arg(picture.width())
                                          .arg(picture.height()));
    }
    window.show();
    if (args.contains(QStringLiteral("--skinned")))
        window.SetSkinnedBorder(true);
    app.processEvents();
    if (zoom > 0 && zoom + 1 < args.size()) {
        if (args[zoom + 1] == QLatin1String("fit"))
            window.Frame()->cmdZoomPage->trigger();
        else
            window.Frame()->ApplyZoomText(args[zoom + 1]);
    }
    for (int i = 0; i < 5; ++i)
        app.processEvents();
    if (shot > 0 && shot + 1 < args.size())
        return window.grab().save(args[shot + 1]) ? 0 : 1;
    return app.exec();
}
