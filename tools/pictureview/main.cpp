// pictureview PICTURE [--zoom TEXT] [--scroll DX,DY] [--skinned]
//             [--screenshot PNG] [--coming-screenshot PNG]: shows a picture
// (also a WMF or EMF metafile) in the graphics viewer window ("Graphics
// viewer"), asked from the picture helper as the program asks: a
// placeholder while it is being drawn, then the picture by itself, at the
// size it is shown. TEXT is what is typed into the zoom box ("150%", "fit"
// for the whole picture); DX,DY scrolls the view by so many pixels after the
// zoom; --skinned gives the window the skinned border. --coming-screenshot
// draws the window into a picture at once, while the picture is on its way;
// --screenshot once it has come (or been refused) at the size shown, and
// the tool then ends; the status bar says the picture's own size and what
// the viewer holds.

#include "markup/ui/PictureNotShown.h"
#include "platform/richtext/RVItems.h"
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
        std::fprintf(stderr, "usage: pictureview PICTURE [--zoom TEXT] [--scroll DX,DY] [--skinned] "
                             "[--screenshot PNG] [--coming-screenshot PNG]\n");
        return 2;
    }
    const QString path = args[1];
    const auto value = [&args](const char* option) {
        const qsizetype at = args.indexOf(QLatin1String(option));
        return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString shot = value("--screenshot");
    const QString comingShot = value("--coming-screenshot");
    const QString zoom = value("--zoom");

    TfrmMapView window; // no settings object: nothing is read or saved
    window.resize(720, 520);
    QFile file(path);
    TRVPictureItem picture;
    picture.Data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    picture.Format = TRVPictureItem::FormatOf(picture.Data);
    if (picture.Format.isEmpty()) {
        std::fprintf(stderr, "pictureview: %s: not a picture that can be read\n", qPrintable(path));
        return 1;
    }
    TfmMapView& frame = *window.Frame();
    const QString name = QFileInfo(path).fileName();
    const auto status = [&frame, &path, &name](Metafile::TRefusal refusal) {
        const QSize own = frame.Viewer()->PictureSize();
        frame.SetStatusText(frame.Viewer()->HasPicture()
                                ? QStringLiteral("%1 (%2 x %3)").arg(name).arg(own.width()).arg(own.height())
                                : PictureNotShownText(path, refusal));
    };
    frame.OnPictureCame = status;
    frame.ShowPictureOf(picture);
    if (frame.PictureComing())
        status(Metafile::TRefusal::Pending);
    window.show();
    if (args.contains(QStringLiteral("--skinned")))
        window.SetSkinnedBorder(true);
    app.processEvents();
    if (!zoom.isEmpty()) {
        if (zoom == QLatin1String("fit"))
            frame.cmdZoomPage->trigger();
        else
            frame.ApplyZoomText(zoom);
    }
    const QStringList scroll = value("--scroll").split(u',');
    if (scroll.size() == 2)
        frame.Viewer()->ScrollBy(scroll[0].toInt(), scroll[1].toInt());
    for (int i = 0; i < 5; ++i)
        app.processEvents();
    if (!comingShot.isEmpty() && !window.grab().save(comingShot))
        return 1;
    if (shot.isEmpty())
        return app.exec();
    // The picture comes (or is refused) by itself, then what the zoom and
    // the scroll ask of it; the window answers meanwhile.
    while (frame.PictureComing())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 5; ++i)
        app.processEvents();
    while (frame.AsksOnTheirWay())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 5; ++i)
        app.processEvents();
    const QImage piece = frame.Viewer()->Piece();
    const QImage whole = frame.Viewer()->Bitmap();
    std::printf("pictureview: %s: whole %d x %d, piece %d x %d, %lld bytes held\n", qPrintable(name), whole.width(),
                whole.height(), piece.width(), piece.height(), static_cast<long long>(frame.HeldBytes()));
    return window.grab().save(shot) ? 0 : 1;
}
