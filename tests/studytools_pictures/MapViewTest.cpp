#include "foundation/ini/TTntMemIniFileEx.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/TRichView.h"
#include "studytools/pictures/PicturesSettings.h"
#include "studytools/pictures/uFmMapView.h"
#include "studytools/pictures/uFrmMapView.h"
#include "tests/store/ModuleTestSupport.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/LargePng.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureWait.h"
#include "tests/support/TurnedPictures.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <gtest/gtest.h>
#include <set>

using namespace MapViewRules;
using namespace PicturesSettings;
using namespace Qt::StringLiterals;

namespace {

// A 2 x 1 GIF: a red pixel and one of the transparent colour.
QImage TransparentGif() {
    const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, // screen, a global table of 2 colours
        0xFF, 0, 0, 0, 0, 0xFF,                              // red, blue
        0x21, 0xF9, 4, 0x01, 0, 0, 1, 0,                     // transparent colour: index 1
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                     // the image
        2, 2, 0x44, 0x0A, 0,                                 // LZW: clear, 0, 1, end
        0x3B,
    };
    QByteArray data(reinterpret_cast<const char*>(bytes), sizeof bytes);
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

// Red across, green down: what shows at a point tells which part of the
// picture was asked and drawn there.
QImage Gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), 128);
    }
    return image;
}

QImage Solid(int width, int height, QColor color = Qt::darkGreen) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class MapView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        frame.resize(420, 340);
        frame.show();
        QCoreApplication::processEvents();
    }
    // The posted re-apply of the zoom (message 1025) runs.
    void Settle() { QCoreApplication::processEvents(); }
    // Nothing of the picture is on its way any longer (nor asked after the
    // pause).
    void Settled() { ASSERT_TRUE(WaitUntil([this] { return !frame.AsksOnTheirWay(); })); }
    QImage Paint() {
        QImage image(frame.Viewer()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        frame.Viewer()->PaintTo(painter);
        return image;
    }

    QTemporaryDir dir;
    TTntMemIniFileEx ini{dir.filePath(u"config.ini"_s)};
    TfmMapView frame;
};

TEST_F(MapView, TypedZoomText) {
    frame.SetPicture(Solid(100, 80));
    Settle();
    frame.ApplyZoomText(u"250"_s);
    EXPECT_DOUBLE_EQ(frame.Viewer()->Scale(), 2.5);
    EXPECT_EQ(frame.ZoomBox()->currentText(), u"250%"_s);
    frame.ZoomBox()->setEditText(u"abc"_s);
    frame.ApplyZoomBox(-1);
    Settle();
    EXPECT_DOUBLE_EQ(frame.Viewer()->Scale(), 2.5) << "no integer: the scale stays";
    EXPECT_EQ(frame.ZoomMode(), TZoomMode::Fixed);
    // The zoom buttons from 100 %.
    frame.cmdZoom100->trigger();
    frame.cmdZoomIn->trigger();
    EXPECT_EQ(frame.ZoomBox()->currentText(), u"125%"_s);
    frame.cmdZoomIn->trigger();
    EXPECT_EQ(frame.ZoomBox()->currentText(), u"156%"_s);
    frame.cmdZoom100->trigger();
    frame.cmdZoomOut->trigger();
    EXPECT_EQ(frame.ZoomBox()->currentText(), u"80%"_s);
}

TEST_F(MapView, FitToPageAndItsFloor) {
    frame.SetPicture(Solid(4000, 1000));
    frame.cmdZoomPage->trigger();
    Settle();
    EXPECT_EQ(frame.ZoomMode(), TZoomMode::FitPage);
    EXPECT_TRUE(frame.cmdZoomPage->isChecked());
    const QSize port = frame.Viewer()->viewport()->size();
    EXPECT_DOUBLE_EQ(frame.Viewer()->Scale(), Rnd((port.width() - 20) / 4000.0 * 100) / 100.0);
    EXPECT_EQ(frame.ZoomBox()->currentText(), PercentText(Rnd(frame.Viewer()->Scale() * 100)));
    frame.SetPicture(Solid(50000, 10));
    Settle();
    EXPECT_DOUBLE_EQ(frame.Viewer()->Scale(), 0.02);
}

TEST_F(MapView, ThumbnailAndOverlay) {
    Config::Write(ini, kThumbSize, 100);
    frame.LoadSettings(ini);
    frame.SetPicture(Solid(2000, 1000));
    Settle();
    frame.ApplyZoomText(u"100"_s);
    Settle();
    EXPECT_EQ(frame.Thumb()->size(), QSize(100, 50));
    EXPECT_TRUE(frame.Viewer()->OverlayVisible());
    EXPECT_EQ(frame.Viewer()->OverlayBounds(), QRect(8, 8, 100, 50));
    // The marker moves with the scroll position and keeps its size.
    const QRect before = frame.Thumb()->Marker();
    frame.Viewer()->ScrollBy(500, 200);
    frame.UpdateThumbnailState();
    const QRect after = frame.Thumb()->Marker();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_GT(after.left(), before.left());
    EXPECT_GT(after.top(), before.top());
    // A picture smaller than the view: no overlay, ticked or not.
    frame.SetPicture(Solid(50, 40));
    Settle();
    EXPECT_TRUE(frame.cmdThumb->isChecked());
    EXPECT_FALSE(frame.Viewer()->OverlayVisible());
    EXPECT_FALSE(frame.Thumb()->isVisible());
}

TEST_F(MapView, TransparentGifShowsTheBackground) {
    const QImage gif = TransparentGif();
    ASSERT_EQ(gif.size(), QSize(2, 1));
    const QImage background = Paint();
    frame.SetPicture(gif);
    frame.ApplyZoomText(u"100"_s);
    Settle();
    const QImage shown = Paint();
    const QPoint at = frame.Viewer()->BitmapRect().topLeft();
    EXPECT_EQ(shown.pixel(at), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(at + QPoint(1, 0)), background.pixel(at + QPoint(1, 0))) << "the pattern shows through";
    EXPECT_NE(background.pixel(at + QPoint(1, 0)), qRgb(255, 255, 255));
    frame.cmdPatternBackground->trigger();
    EXPECT_EQ(Paint().pixel(at + QPoint(1, 0)), qRgb(255, 255, 255)) << "white without the pattern";
}

TEST_F(MapView, SettingsKeepTheZoomPercentOnlyWhenItIsANumber) {
    frame.SetPicture(Solid(100, 80));
    frame.ApplyZoomText(u"150%"_s);
    frame.cmdQualityExcellent->trigger();
    frame.SaveSettings(ini);
    EXPECT_EQ(Config::Read(ini, kZoomPercent), u"150"_s);
    EXPECT_EQ(Config::Read(ini, kQuality, -1), 2);
    Config::Delete(ini, kZoomPercent);
    frame.ZoomBox()->setEditText(u"abc"_s);
    frame.SaveSettings(ini);
    EXPECT_EQ(Config::Read(ini, kZoomPercent, u"none"_s), u"none"_s);

    TfmMapView other;
    Config::Write(ini, kZoomPercent, u"175"_s);
    Config::Write(ini, kZoomMode, 0);
    other.LoadSettings(ini);
    EXPECT_DOUBLE_EQ(other.Viewer()->Scale(), 1.75);
    EXPECT_TRUE(other.cmdQualityExcellent->isChecked());
}

QByteArray PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A topic's picture by its bytes, as a topic keeps it before it is drawn.
TRVPictureItem PictureOf(const QByteArray& data, const QString& format) {
    TRVPictureItem picture;
    picture.Data = data;
    picture.Format = format;
    return picture;
}

// A picture still being drawn shows as a placeholder of its size (a
// metafile's header; a small square for the rest until it comes), which
// says so and is fitted as the picture will be; the picture then takes its
// place by itself, fitted again at its own size.
TEST_F(MapView, APictureStillBeingDrawnFillsInByItself) {
    const struct {
        const char* Name;
        TRVPictureItem Picture;
        QSize Placeholder;
        QSize Drawn;
    } cases[] = {
        {"a WMF",
         PictureOf(WithHelperMark(MetafileBytes::Wmf(2880, 1440, 1440, 0x0000FF), "slow 200"), u"wmf"_s),
         {192, 96},
         {192, 96}},
        {"a PNG",
         PictureOf(WithHelperMark(PngOf(Solid(30, 20, Qt::red)), "slow 200"), u"png"_s),
         {128, 128},
         {30, 20}},
        // Asked at a pixel, it is drawn there, not taken for the ask of its
        // own size alone (a transparent pixel).
        {"a PNG of a pixel",
         PictureOf(WithHelperMark(PngOf(Solid(1, 1, Qt::red)), "slow 200"), u"png"_s),
         {128, 128},
         {1, 1}},
    };
    Metafile::Drawings().Clear(); // none kept from before: each is asked for
    std::vector<Metafile::TRefusal> came;
    frame.OnPictureCame = [&came](Metafile::TRefusal refusal) { came.push_back(refusal); };
    frame.cmdZoomPage->trigger();
    Settle();
    const QImage empty = Paint();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        came.clear();
        frame.ShowPictureOf(c.Picture);
        EXPECT_TRUE(frame.PictureComing());
        EXPECT_TRUE(frame.Viewer()->ShowsPlaceholder());
        EXPECT_EQ(frame.Viewer()->PictureSize(), c.Placeholder);
        Settle();
        const QSize port = frame.Viewer()->viewport()->size();
        EXPECT_DOUBLE_EQ(frame.Viewer()->Scale(), FitScale(TZoomMode::FitPage, 1.0, port, c.Placeholder));
        const QPoint centre(port.width() / 2, port.height() / 2);
        EXPECT_NE(Paint().pixelColor(centre), empty.pixelColor(centre))
            << "the placeholder over the background";

        ASSERT_TRUE(WaitUntil([this] { return !frame.PictureComing(); }));
        EXPECT_EQ(came, std::vector<Metafile::TRefusal>{Metafile::TRefusal::None});
        EXPECT_EQ(frame.Viewer()->PictureSize(), c.Drawn);
        Settle();
        EXPECT_DOUBLE_EQ(frame.Viewer()->Scale(), FitScale(TZoomMode::FitPage, 1.0, port, c.Drawn));
        ASSERT_TRUE(WaitUntil([this] { return !frame.AsksOnTheirWay(); }));
        EXPECT_EQ(frame.Viewer()->Bitmap().size(),
                  ShownSize(c.Drawn, c.Picture.Format == u"png"_s, frame.Viewer()->Scale(),
                            frame.Viewer()->devicePixelRatioF()))
            << "asked at the size shown";
        EXPECT_EQ(Paint().pixelColor(centre), QColor(Qt::red));
    }
    // One that cannot be drawn says why, and the view is empty.
    came.clear();
    frame.ShowPictureOf(PictureOf(MetafileBytes::Emf(5292, 2646, 0).left(100), u"emf"_s));
    ASSERT_TRUE(WaitUntil([this] { return !frame.PictureComing(); }));
    EXPECT_EQ(came, std::vector<Metafile::TRefusal>{Metafile::TRefusal::Damaged});
    EXPECT_TRUE(frame.Viewer()->Bitmap().isNull());
    EXPECT_FALSE(frame.Viewer()->ShowsPlaceholder());

    // Shown again, a picture the program keeps is there at once, no placeholder.
    came.clear();
    frame.ShowPictureOf(cases[0].Picture);
    EXPECT_FALSE(frame.PictureComing());
    EXPECT_FALSE(frame.Viewer()->ShowsPlaceholder());
    EXPECT_TRUE(frame.Viewer()->HasPicture());
    EXPECT_EQ(frame.Viewer()->PictureSize(), cases[0].Drawn);
    EXPECT_EQ(came, std::vector<Metafile::TRefusal>{Metafile::TRefusal::None});
}

// Moving on gives up a picture still being drawn: its helper ends (with
// one helper, what is asked next could not be drawn otherwise), it is never
// shown, and the next picture shows as it comes.
TEST_F(MapView, MovingOnGivesUpThePictureStillBeingDrawn) {
    const TOneHelper one;
    const QByteArray hangs = WithHelperMark(MetafileBytes::Wmf(1440, 720, 1440, 0x00FF00), "hang");
    const struct {
        const char* Name;
        std::function<void(TfmMapView&)> MoveOn; // before the next picture is asked for
    } cases[] = {
        {"the next picture asked for", {}},
        {"a picture shown at once", [](TfmMapView& f) { f.SetPicture(Solid(5, 5)); }},
        {"a picture that cannot be shown", [](TfmMapView& f) { f.SetUnsupportedPicture(u"not shown"_s); }},
    };
    std::vector<Metafile::TRefusal> came;
    frame.OnPictureCame = [&came](Metafile::TRefusal refusal) { came.push_back(refusal); };
    int next = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        came.clear();
        ++next; // a picture of its own each time, never one kept already
        const PictureHelper::TCounts asked = PictureHelper::Counts();
        frame.ShowPictureOf(PictureOf(hangs, u"wmf"_s));
        ASSERT_TRUE(WaitUntil([&asked] { return PictureHelper::Counts().Requests > asked.Requests; }))
            << "the helper draws it";
        if (c.MoveOn) {
            c.MoveOn(frame);
            EXPECT_FALSE(frame.PictureComing());
        }
        frame.ShowPictureOf(PictureOf(PngOf(Solid(5 + next, 4, Qt::blue)), u"png"_s));
        EXPECT_TRUE(frame.PictureComing());
        ASSERT_TRUE(WaitUntil([this] { return !frame.PictureComing(); }));
        EXPECT_EQ(came, std::vector<Metafile::TRefusal>{Metafile::TRefusal::None})
            << "only the next one came";
        EXPECT_EQ(frame.Viewer()->PictureSize(), QSize(5 + next, 4));
        EXPECT_EQ(PictureHelper::Counts().Ended, asked.Ended) << "given up, not ended by a limit";
    }
}

// A too-complex refusal belongs to the size it was asked at: a topic's
// picture refused at 2048 pixels a side, then fitted to 1024, is asked
// again and drawn, and the viewer, handed the view's item (as a double click
// hands it), asks at its own size and shows it; a damaged one stays so at
// every size, asked once.
TEST_F(MapView, ARefusalBelongsToTheSizeAskedAt) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        Metafile::TRefusal Large; // at 2048
        bool Smaller;             // drawn at 1024, and in the viewer
    } cases[] = {
        {"too complex at 2048", BudgetFiles::TooComplexAtTwiceItsSide(), Metafile::TRefusal::TooComplex, true},
        {"damaged", MetafileBytes::Emf(5292, 2646, 0).left(100), Metafile::TRefusal::Damaged, false},
    };
    Metafile::Drawings().Clear();
    // The view docked in a window, away from its corner, as a book view.
    QMainWindow window;
    window.resize(900, 700);
    window.addToolBar(u"Tools"_s)->addAction(u"Tool"_s);
    window.setCentralWidget(new QLabel(u"Bible"_s));
    auto* dock = new QDockWidget(u"Book"_s, &window);
    auto* view = new TRichView(dock);
    dock->setWidget(view);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.resizeDocks({dock}, {420}, Qt::Horizontal);
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view->Clear();
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(c.Bytes, u"emf"_s));
        picture->Width = picture->Height = 2048;
        view->Document().AddItem({}, std::move(picture));
        view->Format();
        const auto item = [view]() -> TRVPictureItem& {
            return static_cast<TRVPictureItem&>(view->Document().GetItem(0));
        };
        const auto middle = [view] {
            // Inside the picture's box, which begins at the view's top left,
            // clear of the placeholder's edge (a 32nd of the picture).
            const std::optional<QRect> rect = view->GetItemRect(view->Document(), 0);
            const QImage shot = view->viewport()->grab().toImage();
            return rect ? shot.pixelColor(view->DocumentToClient(rect->topLeft() + QPoint(150, 150))) : QColor();
        };
        view->viewport()->repaint();
        ASSERT_TRUE(WaitUntil([&] { return item().Refusal != Metafile::TRefusal::None; }));
        EXPECT_EQ(item().Refusal, c.Large);
        EXPECT_EQ(middle(), QColor(224, 224, 224)) << "the placeholder of a picture that cannot be drawn";

        // Fitted to 1024: asked again where the refusal was of a larger size.
        const qint64 drawn = PicturesDrawn();
        item().Width = item().Height = 1024;
        view->Format();
        view->viewport()->repaint();
        if (c.Smaller) {
            ASSERT_TRUE(WaitUntil([&] { return middle() == QColor(0, 0xA0, 0); })) << "drawn at 1024";
            EXPECT_EQ(PicturesDrawn(), drawn + 1);
        } else {
            ASSERT_TRUE(WaitUntil([] { return PictureHelper::Counts().OnTheirWay == 0; }));
            EXPECT_EQ(middle(), QColor(224, 224, 224));
            EXPECT_EQ(PicturesDrawn(), drawn) << "damaged at every size: not asked again";
        }

        // The viewer, at the picture's own size.
        std::vector<Metafile::TRefusal> came;
        frame.OnPictureCame = [&came](Metafile::TRefusal refusal) { came.push_back(refusal); };
        frame.ShowPictureOf(item());
        ASSERT_TRUE(WaitUntil([this] { return !frame.PictureComing(); }));
        if (c.Smaller) {
            EXPECT_EQ(came, std::vector<Metafile::TRefusal>{Metafile::TRefusal::None});
            ASSERT_EQ(frame.Viewer()->Bitmap().size(), QSize(1000, 1000));
            EXPECT_EQ(frame.Viewer()->Bitmap().pixelColor(500, 500), QColor(0, 0xA0, 0));
        } else {
            EXPECT_EQ(came, std::vector<Metafile::TRefusal>{Metafile::TRefusal::Damaged});
            EXPECT_TRUE(frame.Viewer()->Bitmap().isNull());
        }
    }
}

// What the view paints at its centre is the gradient's colour at the
// picture's point there.
void ShowsTheGradientThere(TImgView32& view, const QImage& painted) {
    const QSize natural = view.PictureSize();
    const QPoint centre(painted.width() / 2, painted.height() / 2);
    const QPointF at = (QPointF(centre) + QPointF(0.5, 0.5) - QPointF(view.BitmapRect().topLeft())) / view.Scale();
    const QColor shown = painted.pixelColor(centre);
    EXPECT_NEAR(shown.red(), (at.x() - 0.5) * 255 / (natural.width() - 1), 3) << "across";
    EXPECT_NEAR(shown.green(), (at.y() - 0.5) * 255 / (natural.height() - 1), 3) << "down";
}

// The picture is asked at the size it shows: fitted, the whole at that
// size; zoomed in beyond what a whole may be, the piece shown with a
// margin (a raster picture's at its own size, also at 400 %), the whole
// before staying beneath; a zoom or scroll the piece still covers asks
// nothing, a scroll beyond it the piece then shown, the whole standing in
// meanwhile.
TEST_F(MapView, AsksThePictureAtTheSizeShownAndThePieceShown) {
    const QSize natural(5000, 1000);
    Metafile::Drawings().Clear();
    frame.cmdZoomPage->trigger();
    Settle();
    frame.ShowPictureOf(PictureOf(PngOf(Gradient(natural)), u"png"_s));
    ASSERT_NO_FATAL_FAILURE(Settled());
    TImgView32& view = *frame.Viewer();
    EXPECT_EQ(view.PictureSize(), natural);
    const QSize fitted = ShownSize(natural, true, view.Scale(), view.devicePixelRatioF());
    EXPECT_EQ(view.Bitmap().size(), fitted);
    EXPECT_TRUE(view.Piece().isNull());
    ShowsTheGradientThere(view, Paint());

    frame.ApplyZoomText(u"100"_s);
    ASSERT_NO_FATAL_FAILURE(Settled());
    EXPECT_EQ(view.Bitmap().size(), fitted) << "the whole before stays beneath";
    const TDetail held = view.PieceDetail();
    EXPECT_EQ(held.Size, natural);
    const QRect shown = VisibleIn(natural, natural, view.VisiblePicture());
    EXPECT_TRUE(held.Part.contains(shown));
    EXPECT_LE(held.Part.width(), shown.width() * 3 / 2 + 128) << "a margin, not the picture";
    EXPECT_EQ(view.Piece().size(), held.Part.size());
    ShowsTheGradientThere(view, Paint());

    // At 400 % a raster picture is asked at its own size still: the piece
    // held shows it; so it does after a scroll within it.
    const qint64 drawn = PicturesDrawn();
    frame.ApplyZoomText(u"400"_s);
    ASSERT_NO_FATAL_FAILURE(Settled());
    view.ScrollBy(8, 4);
    ASSERT_NO_FATAL_FAILURE(Settled());
    EXPECT_EQ(PicturesDrawn(), drawn);
    EXPECT_EQ(view.PieceDetail(), held);
    ShowsTheGradientThere(view, Paint());

    // Beyond it: the whole stands in, then the piece then shown.
    view.ScrollBy(Rnd(held.Part.width() * view.Scale()), 0);
    ShowsTheGradientThere(view, Paint());
    ASSERT_NO_FATAL_FAILURE(Settled());
    EXPECT_EQ(PicturesDrawn(), drawn + 1);
    EXPECT_TRUE(view.PieceDetail().Part.contains(VisibleIn(natural, natural, view.VisiblePicture())));
    ShowsTheGradientThere(view, Paint());
}

// A photo stored turned (its Exif orientation) shows upright in the
// viewer: its size the upright one, fitted, zoomed in to a piece of the
// upright picture (asked as a clip of it) and in its miniature.
TEST_F(MapView, APhotoStoredTurnedShowsUprightWholeInPiecesAndInItsMiniature) {
    const QSize natural(1000, 5000);
    // Shown turned 90 degrees clockwise: stored turned the other way.
    const QImage stored = Gradient(natural).transformed(QTransform().rotate(270));
    const QByteArray png = TurnedPictures::Png(stored, TurnedPictures::Exif(6));
    Config::Write(ini, kThumbSize, 100);
    frame.LoadSettings(ini);
    Metafile::Drawings().Clear();
    frame.cmdZoomPage->trigger();
    Settle();
    frame.ShowPictureOf(PictureOf(png, u"png"_s));
    ASSERT_NO_FATAL_FAILURE(Settled());
    TImgView32& view = *frame.Viewer();
    EXPECT_EQ(view.PictureSize(), natural);
    EXPECT_EQ(view.Bitmap().size(), ShownSize(natural, true, view.Scale(), view.devicePixelRatioF()));
    ShowsTheGradientThere(view, Paint());

    frame.ApplyZoomText(u"100"_s);
    ASSERT_NO_FATAL_FAILURE(Settled());
    EXPECT_EQ(view.PieceDetail().Size, natural) << "a piece of it at its own size";
    EXPECT_FALSE(view.PieceDetail().Part.isEmpty());
    ShowsTheGradientThere(view, Paint());
    view.ScrollBy(300, 2000);
    ASSERT_NO_FATAL_FAILURE(Settled());
    ShowsTheGradientThere(view, Paint());

    ASSERT_TRUE(WaitUntil([this] { return !frame.Miniature().isNull() && !frame.AsksOnTheirWay(); }));
    const QImage miniature = frame.Miniature();
    EXPECT_LT(miniature.width(), miniature.height()) << "upright";
    const QColor top = miniature.pixelColor(miniature.width() - 1, 0);
    const QColor bottom = miniature.pixelColor(0, miniature.height() - 1);
    EXPECT_GT(top.red(), 200) << "red across";
    EXPECT_LT(top.green(), 40);
    EXPECT_GT(bottom.green(), 200) << "green down";
    EXPECT_LT(bottom.red(), 40);
}

// However large the picture, the viewer holds what shows: a 10000 x 10000
// PNG (400 MB of pixels at its own size) fitted, at 100 % and at 400 %
// holds no more than a whole within a drawing's bounds and a few pieces of
// the screen's size, and shows at each.
TEST_F(MapView, HoldsNoMoreOfAHugePictureThanWhatShows) {
    const QColor colour(30, 140, 200);
    Metafile::Drawings().Clear();
    frame.cmdZoomPage->trigger();
    Settle();
    frame.ShowPictureOf(PictureOf(LargePng::Make(10000, 10000, colour), u"png"_s));
    TImgView32& view = *frame.Viewer();
    const QSize port = view.viewport()->size() * view.devicePixelRatioF();
    const qint64 screen = qint64(port.width()) * port.height() * 4;
    for (const QString& zoom : {QString(), u"100"_s, u"400"_s}) {
        SCOPED_TRACE(zoom.isEmpty() ? "fitted" : zoom.toStdString());
        if (!zoom.isEmpty())
            frame.ApplyZoomText(zoom);
        ASSERT_NO_FATAL_FAILURE(Settled());
        EXPECT_EQ(view.PictureSize(), QSize(10000, 10000));
        ASSERT_TRUE(view.HasPicture());
        EXPECT_EQ(Paint().pixelColor(view.viewport()->width() / 2, view.viewport()->height() / 2), colour);
        EXPECT_LE(qint64(view.Bitmap().width()) * view.Bitmap().height(), Metafile::MaxPixels);
        EXPECT_LE(frame.HeldBytes(), Metafile::MaxPixels * 4 + 8 * screen);
    }
}

// An answer for a zoom no longer shown is not shown: one that came after
// the zoom moved on, before the ask for the new zoom (after the pause), is
// dropped and the new zoom asked at once; one still waiting for a helper
// is given up.
TEST_F(MapView, AnAnswerForAZoomNoLongerShownIsNotShown) {
    const QSize natural(800, 600);
    const TRVPictureItem picture = PictureOf(PngOf(Gradient(natural)), u"png"_s);
    Metafile::Drawings().Clear();
    frame.ApplyZoomText(u"100"_s);
    frame.ShowPictureOf(picture);
    ASSERT_NO_FATAL_FAILURE(Settled());
    ASSERT_EQ(frame.Viewer()->Bitmap().size(), natural);

    // One helper, held by a picture that hangs until it is given up: what
    // the viewer asks waits behind it.
    const TOneHelper one;
    QObject receiver;
    int hung = 0;
    const auto holdTheHelper = [&receiver, &hung] {
        const qint64 requests = PictureHelper::Counts().Requests;
        PictureHelper::TAsk hangs;
        hangs.Data = WithHelperMark(MetafileBytes::Wmf(1440, 720 + ++hung, 1440, 0x00FF00), "hang");
        PictureHelper::TTicket ticket = PictureHelper::AskFor(hangs, &receiver, [](const PictureHelper::TAnswer&) {});
        EXPECT_TRUE(WaitUntil([requests] { return PictureHelper::Counts().Requests > requests; }));
        return ticket;
    };
    std::set<std::pair<int, int>> seen;
    const auto settledSeeing = [this, &seen] {
        return WaitUntil([this, &seen] {
            seen.emplace(frame.Viewer()->Bitmap().width(), frame.Viewer()->Bitmap().height());
            return !frame.AsksOnTheirWay();
        });
    };

    // Come, not yet handed over.
    PictureHelper::TTicket helper = holdTheHelper();
    frame.ApplyZoomText(u"50"_s);
    ASSERT_TRUE(WaitUntil([] { return PictureHelper::Counts().Queued == 1; })) << "asked after the pause";
    helper.reset();
    const QDeadlineTimer deadline(PictureComesWithinMs);
    while (!Metafile::Drawings().Find(picture.Ask({400, 300})) && !deadline.hasExpired())
        QThread::msleep(5); // no event handled: the answer stays queued to the view
    ASSERT_TRUE(Metafile::Drawings().Find(picture.Ask({400, 300})));
    frame.ApplyZoomText(u"75"_s);
    ASSERT_TRUE(settledSeeing());
    EXPECT_FALSE(seen.contains({400, 300})) << "came for a zoom no longer shown";
    EXPECT_EQ(frame.Viewer()->Bitmap().size(), QSize(600, 450));

    // Still waiting for a helper.
    seen.clear();
    helper = holdTheHelper();
    const qint64 givenUp = PictureHelper::Counts().GivenUp;
    frame.ApplyZoomText(u"60"_s);
    ASSERT_TRUE(WaitUntil([] { return PictureHelper::Counts().Queued == 1; }));
    frame.ApplyZoomText(u"70"_s);
    ASSERT_TRUE(WaitUntil([givenUp] { return PictureHelper::Counts().GivenUp > givenUp; }));
    helper.reset();
    ASSERT_TRUE(settledSeeing());
    EXPECT_FALSE(seen.contains({480, 360}));
    EXPECT_EQ(frame.Viewer()->Bitmap().size(), QSize(560, 420));
}

// A media module whose topics hold one picture each, but B none.
class PictureWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(u"media.ovm"_s);
        TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Media, path,
                                                           {u"Maps"_s, QString(), QString(), QString(), "rtf"});
        InsertTopics(db.get(), {{1, "A", 0, 0, "png", Png(4)},
                                {2, "B", 0, 1, "", "no pictures"},
                                {3, "C", 0, 2, "png", Png(7)},
                                {4, "D", 0, 3, "png", Png(9)}});
        db.reset();
        module = TTestModule::Open(TModuleKind::Media, path);
        module->LoadTopicList(FlatTopicLevel);
    }
    static std::string Png(int width) { return PngOf(Solid(width, 3)).toStdString(); }
    QString Buttons(TfrmMapView& window) {
        return QString::fromLatin1(window.Frame()->cmdPrevImage->isEnabled() ? "<" : "-") +
               QString::fromLatin1(window.Frame()->cmdNextImage->isEnabled() ? ">" : "-");
    }

    QTemporaryDir dir;
    TTntMemIniFileEx ini{dir.filePath(u"config.ini"_s)};
    std::unique_ptr<TTestModule> module;
};

TEST_F(PictureWindow, StepsAcrossTopicsAndStopsAtTheEnds) {
    TfrmMapView window(&ini);
    EXPECT_EQ(Buttons(window), u"--"_s) << "no source";
    window.NextImage(); // ignored
    EXPECT_EQ(window.SourceTopic(), 0);

    window.Frame()->SetPicture(Solid(4, 3));
    window.SetSource(module.get(), 1, 1);
    EXPECT_EQ(window.Frame()->StatusText(), u"Maps: A (#1)"_s);
    EXPECT_EQ(Buttons(window), u"->"_s);
    const struct {
        bool forward;
        int topic;
        int width;
        const char* buttons;
    } steps[] = {
        {true, 3, 7, "<>"},  // over B, which has none
        {true, 4, 9, "<-"},  // the last picture
        {false, 3, 7, "<>"},
        {false, 1, 4, "->"}, // the first picture
    };
    for (const auto& s : steps) {
        s.forward ? window.NextImage() : window.PrevImage();
        ASSERT_TRUE(WaitUntil([&window] { return !window.Frame()->PictureComing(); }));
        EXPECT_EQ(window.SourceTopic(), s.topic);
        EXPECT_EQ(window.SourcePicture(), 1);
        EXPECT_EQ(window.Frame()->Viewer()->PictureSize().width(), s.width);
        EXPECT_EQ(Buttons(window), QString::fromLatin1(s.buttons)) << s.topic;
        EXPECT_EQ(window.Frame()->StatusText(),
                  u"Maps: %1 (#1)"_s.arg(module->GetTopicCaption(s.topic)));
    }
    window.PrevImage(); // nothing before the first: the source stays
    EXPECT_EQ(window.SourceTopic(), 1);
    EXPECT_EQ(window.SourcePicture(), 1);
}

TEST_F(PictureWindow, SettingsOfTheWindow) {
    Config::Write(ini, kOnTop, true);
    {
        TfrmMapView window(&ini);
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window.Frame()->cmdOnTop->isChecked());
        window.Frame()->cmdOnTop->trigger();
        EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        window.Frame()->spinThumbSize->setValue(200);
    }
    // Saved when it goes.
    EXPECT_EQ(Config::Read(ini, kThumbSize, 0), 200);
    EXPECT_FALSE(Config::Read(ini, kOnTop, true));
}

} // namespace
