// A view's pictures as the program shows them: the view docked in a main
// window below its tool bar (far from the window's origin), scrolled, its
// pictures coming late from the (slow) tests' helper while the event loop
// runs. Each picture lands whole inside its own box, at its place in the
// text, and nowhere else.

#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichView.h"
#include "tests/richview/WindowPicture.h"
#include "tests/support/LargePng.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureWait.h"
#include "tests/support/SlowPictures.h"
#include "tests/support/TurnedPictures.h"

#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), Green = qRgb(0, 160, 0);

// The program's main window in small: a tool bar, the Bible's area in the
// middle and the view docked at the right.
class TWindow {
public:
    TWindow() {
        FWindow.resize(900, 600);
        FWindow.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Tool"));
        FWindow.setCentralWidget(new QLabel(QStringLiteral("Bible")));
        auto* dock = new QDockWidget(QStringLiteral("Book"), &FWindow);
        View = new TRichView(dock);
        dock->setWidget(View);
        FWindow.addDockWidget(Qt::RightDockWidgetArea, dock);
        FWindow.resizeDocks({dock}, {420}, Qt::Horizontal);
        FWindow.show();
    }
    QMainWindow& Window() { return FWindow; }
    TRichView* View = nullptr;

private:
    QMainWindow FWindow;
};

// A picture of one colour, slow to come, at a set size.
std::unique_ptr<TRVPictureItem> Slow(QRgb colour, QSize size, const QByteArray& name, TRVItemStart start) {
    auto picture = std::make_unique<TRVPictureItem>();
    const QByteArray png = SlowPictures::Raster(size.width(), size.height(), QColor(colour), "PNG");
    EXPECT_TRUE(picture->LoadFromData(WithHelperMark(QByteArray(png + "\n" + name), "slow 300"), QStringLiteral("png")));
    picture->Width = size.width();
    picture->Height = size.height();
    picture->Start = start;
    return picture;
}

struct TShown {
    QRgb Colour;
    const TRVDocument* Part;
    int ItemNo;
    QSize Size;
};

// Text, then a picture of its own line, one beside text on a line, text
// again and a table with a picture in a cell, then text enough to scroll.
std::vector<TShown> FillWithPictures(TRVDocument& doc, const QByteArray& round) {
    std::vector<TShown> shown;
    for (int i = 0; i < 30; ++i)
        doc.AddNL(QStringLiteral("Line %1 of the text before the pictures").arg(i), 0, 0);
    doc.AddItem({}, Slow(Red, {120, 80}, "red " + round, TRVItemStart::ParaStart));
    shown.push_back({Red, &doc, doc.ItemCount() - 1, {120, 80}});
    doc.AddNL(QStringLiteral("Beside "), 0, 0);
    doc.AddItem({}, Slow(Blue, {60, 40}, "blue " + round, TRVItemStart::Continue));
    shown.push_back({Blue, &doc, doc.ItemCount() - 1, {60, 40}});
    doc.Add(QStringLiteral(" the text"), 0);
    auto table = std::make_unique<TRVTableItem>(2, 2, doc.Style());
    table->BorderWidth = 1;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            TRVDocument& cell = table->Cells(r, c)->Data();
            cell.Clear();
            if (r == 1 && c == 1) {
                cell.AddItem({}, Slow(Green, {50, 30}, "green " + round, TRVItemStart::ParaStart));
                shown.push_back({Green, &cell, 0, {50, 30}});
            } else {
                cell.AddNL(QStringLiteral("cell"), 0, 0);
            }
        }
    doc.AddItem(QStringLiteral("table"), std::move(table));
    for (int i = 0; i < 40; ++i)
        doc.AddNL(QStringLiteral("Line %1 of the text after the pictures").arg(i), 0, 0);
    return shown;
}

// The picture's box in the window's coordinates.
QRect InWindow(TRichView& view, QWidget& window, const TShown& picture) {
    const std::optional<QRect> rect = view.GetItemRect(*picture.Part, picture.ItemNo);
    if (!rect)
        return {};
    return QRect(view.viewport()->mapTo(&window, view.DocumentToClient(rect->topLeft())), rect->size());
}

int Count(const QImage& shot, const QRect& area, QRgb colour) {
    int count = 0;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += shot.pixel(x, y) == colour;
    return count;
}

// The picture's pixels, all of them (its size), inside its item's box and
// none outside it.
bool Whole(const QImage& shot, const QRect& box, QRgb colour, QSize size) {
    const int pixels = size.width() * size.height();
    return Count(shot, box, colour) == pixels && Count(shot, shot.rect(), colour) == pixels;
}

bool NothingOnItsWay() { return PictureHelper::Counts().OnTheirWay == 0; }

QRect Scaled(const QRect& rect, qreal ratio) {
    return QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
}

// The smallest rectangle that holds every pixel of the colour.
QRect Bounds(const QImage& shot, QRgb colour) {
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == colour)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

std::string Text(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

} // namespace

// Asked when first painted, the pictures come while the user has scrolled
// on; each lands whole in its box where it is now, on the screen's pixels
// and at twice as many.
TEST(ShownPictures, LandWholeInTheirBoxesInADockedScrolledView) {
    int round = 0;
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        Metafile::Drawings().Clear();
        TWindow main;
        TRichView& view = *main.View;
        const std::vector<TShown> pictures = FillWithPictures(view.Document(), QByteArray::number(++round));
        view.Format();
        ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
        const std::optional<QRect> first = view.GetItemRect(*pictures[0].Part, pictures[0].ItemNo);
        ASSERT_TRUE(first);
        view.ScrollTo(first->top() - 60);
        ASSERT_GT(view.ScrollY(), 0);
        // Painted as the window paints (at the ratio asked), so asked.
        const qint64 asked = Metafile::Drawings().Counts().Misses;
        WindowPicture(main.Window(), ratio);
        ASSERT_TRUE(WaitUntil([&] { return Metafile::Drawings().Counts().Misses >= asked + 3; }));
        // The user scrolls on while they are drawn.
        view.ScrollTo(view.ScrollY() + 25);
        ASSERT_TRUE(WaitUntil(NothingOnItsWay));
        QImage shot;
        ASSERT_TRUE(WaitUntil([&] {
            shot = WindowPicture(main.Window(), ratio);
            for (const TShown& picture : pictures)
                if (!Whole(shot, Scaled(InWindow(view, main.Window(), picture), ratio), picture.Colour,
                           (QSizeF(picture.Size) * ratio).toSize()))
                    return false;
            return true;
        })) << "each picture whole in its box";
        for (const TShown& picture : pictures) {
            const QRect box = InWindow(view, main.Window(), picture);
            EXPECT_TRUE(view.viewport()->rect().contains(view.viewport()->mapFrom(&main.Window(), box.center())));
        }
    }
}

// A picture larger than the view is painted inside the view only: nothing
// of it over the window's other parts.
TEST(ShownPictures, ALargePictureStaysInsideTheView) {
    Metafile::Drawings().Clear();
    TWindow main;
    TRichView& view = *main.View;
    view.Document().AddNL(QStringLiteral("A picture larger than the view"), 0, 0);
    view.Document().AddItem({}, Slow(Red, {1200, 900}, "large", TRVItemStart::ParaStart));
    view.Document().AddNL(QStringLiteral("After it"), 0, 0);
    view.Format();
    ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
    view.ScrollTo(200);
    view.viewport()->update();
    ASSERT_TRUE(WaitUntil([] { return PictureHelper::Counts().OnTheirWay > 0; }));
    ASSERT_TRUE(WaitUntil(NothingOnItsWay));
    const TShown large{Red, &view.Document(), 1, {1200, 900}};
    const QRect area =
        InWindow(view, main.Window(), large) &
        QRect(view.viewport()->mapTo(&main.Window(), QPoint(0, 0)), view.viewport()->size());
    ASSERT_FALSE(area.isEmpty());
    QImage shot;
    ASSERT_TRUE(WaitUntil([&] {
        shot = WindowPicture(main.Window(), 1);
        return Count(shot, area, Red) == area.width() * area.height();
    }, 60'000)) << "the picture fills its part of the view";
    EXPECT_EQ(Count(shot, shot.rect(), Red), area.width() * area.height()) << "and nothing outside it";
}

// The own size a file keeps (RTF's \picw and \pich, the native format's
// natwidth and natheight) is what a picture is laid out at before it comes;
// its own size is asked alone first, and where it is another (the file made
// elsewhere) the picture is laid out anew at once and asked at its own: a
// PNG of 4 x 3 written as 8000 x 6000 left a box of 12,029 pixels of empty
// document until something else laid the view out, and was first decoded
// at 8000 x 6000.
TEST(ShownPictures, AKeptSizeThatIsNotThePicturesGivesWayToItsOwnAtOnce) {
    const QByteArray png = SlowPictures::Raster(4, 3, QColor(Red), "PNG");
    const std::string rtf = "{\\rtf1 Before\\par {\\pict\\pngblip\\picw8000\\pich6000 " + png.toHex().toStdString() +
                            "}\\par After\\par}";
    const std::string rvf = [&png] {
        TRVStyle sheet;
        TRVDocument doc(sheet);
        doc.AddNL(QStringLiteral("Before"), 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        EXPECT_TRUE(picture->LoadFromData(png, QStringLiteral("png")));
        picture->Natural = QSize(8000, 6000);
        picture->Start = TRVItemStart::ParaStart;
        doc.AddItem({}, std::move(picture));
        doc.AddNL(QStringLiteral("After"), 0, 0);
        return SaveRVF(doc);
    }();
    const struct {
        const char* Name;
        std::function<bool(TRVDocument&)> Load;
    } cases[] = {
        {"RTF", [&rtf](TRVDocument& doc) { return LoadRTF(doc, rtf); }},
        {"the native format", [&rvf](TRVDocument& doc) { return LoadRVF(doc, rvf); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Metafile::Drawings().Clear();
        TWindow main;
        TRichView& view = *main.View;
        int sized = 0;
        view.SetOnPictureSized([&sized](TRichView*) { ++sized; });
        ASSERT_TRUE(c.Load(view.Document()));
        view.Format();
        int at = 0;
        while (at < view.Document().ItemCount() && view.Document().GetItemStyle(at) != rvsPicture)
            ++at;
        ASSERT_LT(at, view.Document().ItemCount());
        const auto& item = static_cast<const TRVPictureItem&>(view.Document().GetItem(at));
        ASSERT_EQ(item.Natural, QSize(8000, 6000));
        ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
        const TShown shown{Red, &view.Document(), at, {4, 3}};
        EXPECT_EQ(InWindow(view, main.Window(), shown).size(), QSize(8000, 6000)) << "laid out at the kept size at first";
        const qint64 pixelsBefore = PictureHelper::Counts().PixelBytes;
        // Painted, so its own size is asked; the answer lays it out anew in
        // the same turn as it tells the document its size.
        WindowPicture(main.Window(), 1);
        ASSERT_TRUE(WaitUntil([&] { return item.Natural == shown.Size; }));
        EXPECT_FALSE(item.NaturalKept);
        EXPECT_EQ(sized, 1);
        EXPECT_EQ(InWindow(view, main.Window(), shown).size(), shown.Size) << "laid out anew at its own size";
        EXPECT_LT(view.DocumentHeight(), 200);
        ASSERT_TRUE(WaitUntil([&] {
            return Whole(WindowPicture(main.Window(), 1), InWindow(view, main.Window(), shown), Red, shown.Size);
        })) << "the picture whole at its own size";
        EXPECT_LT(PictureHelper::Counts().PixelBytes - pixelsBefore, 1024) << "never asked at the kept size";
    }
}

// A picture without a set size whose own size is not known yet is asked
// for that size alone, laid out at it, then asked at the size it takes on
// the screen (within a drawing's bounds): a picture of 10000 x 10000 shows,
// where its own pixels were refused, and one of 8000 x 8000 shows without
// its 244 MB of pixels coming into the program.
TEST(ShownPictures, AVeryLargePictureOfItsOwnSizeIsAskedAtTheSizeItTakes) {
    for (const int side : {10000, 8000}) {
        SCOPED_TRACE(side);
        Metafile::Drawings().Clear();
        TWindow main;
        TRichView& view = *main.View;
        view.Document().AddNL(QStringLiteral("Before"), 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(LargePng::Make(side, side, QColor(Red)), QStringLiteral("png")));
        const PictureHelper::TAsk whole = picture->Ask();
        picture->Start = TRVItemStart::ParaStart;
        view.Document().AddItem({}, std::move(picture));
        view.Document().AddNL(QStringLiteral("After"), 0, 0);
        view.Format();
        ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
        const TShown shown{Red, &view.Document(), 1, {side, side}};
        // Painted as the window paints: its size comes, it is laid out at
        // it, and then it comes at the size it takes.
        QRect area;
        ASSERT_TRUE(WaitUntil([&] {
            const QImage shot = WindowPicture(main.Window(), 1);
            // Inside the view's area, its scroll bars come with the picture.
            area = InWindow(view, main.Window(), shown) &
                   QRect(view.viewport()->mapTo(&main.Window(), QPoint(0, 0)), view.viewport()->size());
            return area.width() > 100 && area.height() > 100 && Count(shot, area, Red) == area.width() * area.height();
        })) << "the picture fills its part of the view";
        EXPECT_EQ(static_cast<const TRVPictureItem&>(view.Document().GetItem(1)).Natural, QSize(side, side));
        EXPECT_EQ(InWindow(view, main.Window(), shown).size(), QSize(side, side)) << "laid out at its own size";
        EXPECT_FALSE(Metafile::Drawings().Find(whole)) << "its own pixels never asked";
        EXPECT_LE(Metafile::Drawings().Counts().Bytes,
                  Metafile::MaxPixels * 4 + 16 * Metafile::TDrawings::EntryCost)
            << "no more pixels held than a picture at a drawing's bounds";
    }
}

// A table of a module's RTF topic: its columns as wide as the cells' edges
// (\\cellx) say, a picture in a cell whole inside it. Laid out by their
// content, the columns came out narrower, and so did the picture's cell.
TEST(ShownPictures, ATableOfRtfHasTheColumnsItsEdgesSayAndItsPictureFits) {
    Metafile::Drawings().Clear();
    TWindow main;
    TRichView& view = *main.View;
    const QByteArray png = SlowPictures::Raster(90, 60, QColor(Red), "PNG");
    // Columns of 1, 2 and 1.5 inches (96, 192 and 144 pixels) from the row's
    // left, the picture 90 x 60 pixels in the middle one.
    const std::string rtf = "{\\rtf1\\trowd\\trgaph108\\trleft-108\\cellx1332\\cellx4212\\cellx6372"
                            "\\pard\\intbl A verse\\cell {\\pict\\pngblip\\picw90\\pich60 " +
                            png.toHex().toStdString() + "}\\cell Notes\\cell\\row\\pard After\\par}";
    ASSERT_TRUE(LoadRTF(view.Document(), rtf));
    view.Format();
    ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
    const TRVTableItem* table = nullptr;
    for (int i = 0; i < view.Document().ItemCount() && !table; ++i)
        table = view.Document().GetTable(i);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->ColCount(), 3);
    const int widths[] = {96, 192, 144};
    std::vector<QRect> cells;
    for (int c = 0; c < 3; ++c) {
        const std::optional<QRect> cell = view.GetCellRect(table->Cells(0, c)->Data());
        ASSERT_TRUE(cell) << c;
        cells.push_back(*cell);
        // The cell's text area, inside its padding (\\trgaph, 7 pixels).
        EXPECT_NEAR(cell->width() + 2 * table->CellPadding, widths[c], 2) << "column " << c;
        if (c > 0) {
            EXPECT_NEAR(cell->left() - cells[size_t(c) - 1].left(), widths[c - 1] + table->CellHSpacing, 2)
                << "column " << c << " begins where the one before ends";
        }
    }
    // The picture comes whole inside its cell.
    const TShown picture{Red, &table->Cells(0, 1)->Data(), 0, {90, 60}};
    WindowPicture(main.Window(), 1);
    ASSERT_TRUE(WaitUntil(NothingOnItsWay));
    ASSERT_TRUE(WaitUntil([&] {
        return Whole(WindowPicture(main.Window(), 1), InWindow(view, main.Window(), picture), Red, picture.Size);
    }));
    const std::optional<QRect> cell = view.GetCellRect(table->Cells(0, 1)->Data());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->width(), cells[1].width());
    const QRect cellInWindow(view.viewport()->mapTo(&main.Window(), view.DocumentToClient(cell->topLeft())),
                             cell->size());
    const QRect pictureInWindow = InWindow(view, main.Window(), picture);
    EXPECT_TRUE(cellInWindow.adjusted(-1, -1, 1, 3).contains(pictureInWindow))
        << "cell " << cellInWindow.x() << "," << cellInWindow.y() << " " << cellInWindow.width() << "x"
        << cellInWindow.height() << ", picture " << pictureInWindow.x() << "," << pictureInWindow.y() << " "
        << pictureInWindow.width() << "x" << pictureInWindow.height();
}

// Each kind of picture from outside, at a set size and at its own, shown
// in the view docked inside the window (far from the window's corner) on
// the screen's pixels and at twice as many: once it has come, its colour
// fills its box and nothing of it lies outside.
TEST(ShownPictures, EachKindLandsInItsBoxAtItsSetSizeAndItsOwn) {
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QSize Own;
        QSize Set; // empty: shown at its own size
    };
    constexpr quint32 GreenRef = 0x0000A000; // 0x00BBGGRR
    // 100 x 50 pixels at 96 an inch: a WMF of 1440 units an inch, an EMF
    // whose frame is in hundredths of a millimetre.
    const QByteArray wmf = MetafileBytes::Wmf(1500, 750, 1440, GreenRef);
    const QByteArray emf = MetafileBytes::Emf(2646, 1323, GreenRef);
    const QByteArray png = SlowPictures::Raster(100, 50, QColor(Green), "PNG");
    const QByteArray gif = SlowPictures::Raster(100, 50, QColor(Green), "GIF");
    const QImage gifRead = QImage::fromData(gif);
    ASSERT_EQ(gifRead.size(), QSize(100, 50));
    ASSERT_EQ(gifRead.pixel(99, 49), Green);
    // A picture of a pixel is asked at a pixel on the screen: drawn there,
    // not taken for the ask of its own size alone (a transparent pixel).
    const std::vector<TCase> cases = {
        {"EMF", emf, {100, 50}, {}},         {"EMF", emf, {100, 50}, {140, 90}},
        {"WMF", wmf, {100, 50}, {}},         {"WMF", wmf, {100, 50}, {140, 90}},
        {"PNG", png, {100, 50}, {}},         {"PNG", png, {100, 50}, {140, 90}},
        {"GIF", gif, {100, 50}, {}},         {"GIF", gif, {100, 50}, {140, 90}},
        {"PNG of a pixel", SlowPictures::Raster(1, 1, QColor(Green), "PNG"), {1, 1}, {}},
        {"GIF of a pixel", SlowPictures::Raster(1, 1, QColor(Green), "GIF"), {1, 1}, {}},
        {"BMP of a pixel", SlowPictures::Raster(1, 1, QColor(Green), "BMP"), {1, 1}, {}},
    };
    int round = 0;
    for (const TCase& c : cases)
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.Name << " set " << c.Set.width() << "x" << c.Set.height()
                                            << " ratio " << ratio);
            Metafile::Drawings().Clear();
            TWindow main;
            TRichView& view = *main.View;
            TRVDocument& doc = view.Document();
            for (int i = 0; i < 4; ++i)
                doc.AddNL(QStringLiteral("Line %1 of the text before the picture").arg(i), 0, 0);
            doc.AddNL(QStringLiteral("Beside "), 0, 0);
            auto picture = std::make_unique<TRVPictureItem>();
            const QByteArray bytes = WithHelperMark(c.Bytes + "\n" + QByteArray::number(++round), "slow 200");
            ASSERT_TRUE(picture->LoadFromData(bytes, TRVPictureItem::FormatOf(c.Bytes)));
            if (!c.Set.isEmpty()) {
                picture->Width = c.Set.width();
                picture->Height = c.Set.height();
            }
            picture->Start = TRVItemStart::Continue;
            doc.AddItem({}, std::move(picture));
            const TShown shown{Green, &doc, doc.ItemCount() - 1, c.Set.isEmpty() ? c.Own : c.Set};
            doc.Add(QStringLiteral(" the text"), 0);
            for (int i = 0; i < 4; ++i)
                doc.AddNL(QStringLiteral("Line %1 of the text after the picture").arg(i), 0, 0);
            view.Format();
            ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
            const QPoint place = view.viewport()->mapTo(&main.Window(), QPoint());
            ASSERT_GT(place.x(), 100) << "the view lies away from the window's corner";
            ASSERT_GT(place.y(), 20);
            // Painted as the window paints, so asked; then it comes.
            WindowPicture(main.Window(), ratio);
            ASSERT_TRUE(WaitUntil(NothingOnItsWay));
            QRect box, drawn;
            const bool came = WaitUntil([&] {
                box = Scaled(InWindow(view, main.Window(), shown), ratio);
                drawn = Bounds(WindowPicture(main.Window(), ratio), Green);
                // A metafile's own size from its frame, rounded, and its
                // rectangle's pen at the edge: a few pixels.
                return !drawn.isEmpty() && drawn.width() >= (shown.Size.width() - 3) * ratio &&
                       drawn.height() >= (shown.Size.height() - 3) * ratio;
            });
            EXPECT_TRUE(came && box.contains(drawn)) << "the picture in its box " << Text(box) << ", drawn at " << Text(drawn);
            if (shown.Size == QSize(1, 1)) {
                // Its box is its line's; the pixel is drawn whole.
                EXPECT_EQ(drawn.size(), shown.Size * ratio) << Text(drawn);
                continue;
            }
            EXPECT_NEAR(box.width(), shown.Size.width() * ratio, 4 * ratio) << Text(box);
            EXPECT_NEAR(box.height(), shown.Size.height() * ratio, 4 * ratio) << Text(box);
        }
}

// A picture whose header cannot be read (cut short, of no size, its bits
// beyond its bytes) cannot be drawn at any size and has no size of its
// own: once its answer says so it shows, in its place in the text, as the
// placeholder of a picture that cannot be drawn at 32 pixels a side, the
// size paper prints it at (it stayed the 8 pixels of a picture whose size
// was still to come, a dot in the line). A picture refused with a size of
// its own keeps it.
TEST(ShownPictures, APictureWhoseHeaderCannotBeReadShowsAsOneThatCannotBeDrawn) {
    const QRgb placeholder = qRgb(224, 224, 224);
    const QByteArray png = SlowPictures::Raster(100, 50, QColor(Green), "PNG");
    QByteArray pngOfNoSize = png;
    pngOfNoSize.replace(16, 8, QByteArray(8, '\0'));
    const QByteArray gif = SlowPictures::Raster(100, 50, QColor(Green), "GIF");
    QByteArray bmpBitsBeyond = SlowPictures::Raster(100, 50, QColor(Green), "BMP");
    bmpBitsBeyond.truncate(14 + 40 + 8);
    const QByteArray jpeg = SlowPictures::Raster(100, 50, QColor(Green), "JPEG");
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Box;
    } cases[] = {
        {"a PNG cut in its header", png.left(20), {32, 32}},
        {"a PNG of no size", pngOfNoSize, {32, 32}},
        {"a GIF cut in its header", gif.left(10), {32, 32}},
        {"a BMP cut before its bits", bmpBitsBeyond, {32, 32}},
        {"a JPEG cut in its header", jpeg.left(30), {32, 32}},
        {"a PNG cut in its data (its size known)", png.left(png.size() - 40), {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Metafile::Drawings().Clear();
        TWindow main;
        TRichView& view = *main.View;
        TRVDocument& doc = view.Document();
        doc.AddNL(QStringLiteral("Beside "), 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(c.Bytes, TRVPictureItem::FormatOf(c.Bytes)));
        picture->Start = TRVItemStart::Continue;
        doc.AddItem({}, std::move(picture));
        const int at = doc.ItemCount() - 1;
        doc.Add(QStringLiteral(" the text"), 0);
        view.Format();
        ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
        const auto& item = static_cast<const TRVPictureItem&>(doc.GetItem(at));
        const TShown shown{placeholder, &doc, at, c.Box};
        // Painted as the window paints, so asked; the answer lays it out anew.
        WindowPicture(main.Window(), 1);
        ASSERT_TRUE(WaitUntil([&] {
            WindowPicture(main.Window(), 1);
            return item.Refusal == Metafile::TRefusal::Damaged && NothingOnItsWay();
        }));
        // Its item's box holds its line's room besides; the placeholder's
        // inside within its edge (smoothed where it is made larger).
        QRect box;
        const int inside = (c.Box.width() - 2) * (c.Box.height() - 2);
        EXPECT_TRUE(WaitUntil([&] {
            box = InWindow(view, main.Window(), shown);
            return std::abs(box.width() - c.Box.width()) <= 4 && std::abs(box.height() - c.Box.height()) <= 4 &&
                   Count(WindowPicture(main.Window(), 1), box, placeholder) >= inside * 8 / 10;
        })) << "the placeholder fills its box " << Text(box);
        const QPoint place = view.viewport()->mapTo(&main.Window(), QPoint());
        EXPECT_TRUE(box.left() > place.x() && box.top() > place.y()) << "in its place in the text " << Text(box);
    }
}

// Words, then a picture on their line: one that fits what is left of the
// line stands beside them on their baseline, the line as tall as the
// picture; one wider than what is left (narrower than the view, or wider)
// begins the next line, and the words' line keeps its own height (Qt gave
// it the picture's height, the words floating half-way down). Each is drawn
// whole in its box.
TEST(ShownPictures, APictureThatDoesNotFitBesideItsWordsBeginsTheNextLine) {
    Metafile::Drawings().Clear();
    TWindow main;
    TRichView& view = *main.View;
    ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->width() > 300; }));
    const int room = view.viewport()->width();
    const struct {
        const char* Name;
        QSize Size;
        bool Beside;
    } cases[] = {{"fits beside", {120, 90}, true},
                 {"wider than the rest of the line", {room - 40, 90}, false},
                 {"wider than the view", {room + 200, 300}, false}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVDocument& doc = view.Document();
        doc.Clear();
        doc.AddNL(QStringLiteral("Words before "), 0, 0);
        doc.AddItem({}, Slow(Blue, c.Size, QByteArray::number(++round), TRVItemStart::Continue));
        doc.Add(QStringLiteral(" after"), 0);
        view.Format();
        const std::optional<QRect> words = view.GetItemRect(doc, 0);
        const TShown picture{Blue, &doc, 1, c.Size};
        const std::optional<QRect> box = view.GetItemRect(doc, 1);
        ASSERT_TRUE(words && box);
        if (c.Beside) {
            EXPECT_EQ(box->top(), words->top());
            EXPECT_GT(box->left(), words->left());
            EXPECT_GE(words->height(), c.Size.height()) << "the line as tall as the picture beside its words";
        } else {
            EXPECT_LT(words->height(), 40) << "the words' line as tall as the picture";
            EXPECT_EQ(box->left(), words->left());
            EXPECT_LE(box->top() - words->bottom(), 4) << "blank between the words and the picture";
        }
        WindowPicture(main.Window(), 1);
        ASSERT_TRUE(WaitUntil(NothingOnItsWay));
        // The item's box is its line's height (the words' descent below a
        // picture on their baseline): the picture stands at its top.
        const QRect seen = QRect(InWindow(view, main.Window(), picture).topLeft(), c.Size) &
                           QRect(view.viewport()->mapTo(&main.Window(), QPoint()), view.viewport()->size());
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_TRUE(WaitUntil([&] { return Count(WindowPicture(main.Window(), 1), seen, Blue) == seen.width() * seen.height(); }))
            << "the picture fills its box " << Text(seen);
    }
}

// A paragraph's left indent (a note's paragraphs are indented by 3 pixels),
// a first line's indent and a hanging one: the picture's box is where it is
// drawn (the view placed each item that many pixels left of where it
// showed).
TEST(ShownPictures, APictureOfAnIndentedParagraphIsDrawnInItsBox) {
    const struct {
        const char* Name;
        int Left, First;
    } cases[] = {{"no indent", 0, 0}, {"a note's indent", 3, 0}, {"indented", 30, 0},
                 {"first line indented", 0, 20}, {"hanging", 40, -20}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Metafile::Drawings().Clear();
        TWindow main;
        TRichView& view = *main.View;
        TRVDocument& doc = view.Document();
        TRVParaStyle indented = doc.Style().ParaStyle(0);
        indented.LeftIndent = c.Left;
        indented.FirstIndent = c.First;
        const int para = doc.Style().AddParaStyle(indented);
        doc.AddNL(QStringLiteral("Beside "), 0, para);
        // Beside the words, and beginning the paragraph's second line.
        auto first = Slow(Blue, {60, 40}, "indent " + QByteArray::number(++round), TRVItemStart::Continue);
        auto second = Slow(Red, {50, 30}, "second line " + QByteArray::number(round), TRVItemStart::NewLine);
        first->ParaNo = second->ParaNo = para;
        doc.AddItem({}, std::move(first));
        doc.Add(QStringLiteral(" the text"), 0);
        doc.AddItem({}, std::move(second));
        view.Format();
        ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
        WindowPicture(main.Window(), 1);
        ASSERT_TRUE(WaitUntil(NothingOnItsWay));
        for (const TShown& picture : {TShown{Blue, &doc, 1, {60, 40}}, TShown{Red, &doc, 3, {50, 30}}}) {
            QRect box, drawn;
            EXPECT_TRUE(WaitUntil([&] {
                box = InWindow(view, main.Window(), picture);
                drawn = Bounds(WindowPicture(main.Window(), 1), picture.Colour);
                return drawn.size() == picture.Size;
            }));
            EXPECT_EQ(drawn.topLeft(), box.topLeft()) << "the picture in its box " << Text(box) << ", drawn at "
                                                      << Text(drawn);
        }
    }
}

// A phone's photo stored turned (its Exif orientation) shows upright in a
// view at its upright size, also where a file kept the stored pixels' size
// for it (written before it showed upright): on the screen's pixels and at
// twice as many.
TEST(ShownPictures, APhotoStoredTurnedShowsUpright) {
    namespace TP = TurnedPictures;
    using PictureHelper::TOrientation;
    const QSize upright(64, 96); // blocks of 32
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Kept;
    } cases[] = {
        {"JPEG turned 90 degrees", TP::TurnedJpeg(TP::FormOf(TOrientation::Turned90), 32), {}},
        {"JPEG turned 270 degrees, its sideways size kept", TP::TurnedJpeg(TP::FormOf(TOrientation::Turned270), 32),
         {96, 64}},
        {"JPEG mirrored", TP::TurnedJpeg(TP::FormOf(TOrientation::Mirrored), 32), {}},
        {"PNG transversed", TP::TurnedPng(TP::FormOf(TOrientation::Transversed), 32), {}},
    };
    for (const auto& c : cases)
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.Name << " ratio " << ratio);
            Metafile::Drawings().Clear();
            TWindow main;
            TRichView& view = *main.View;
            TRVDocument& doc = view.Document();
            doc.AddNL(QStringLiteral("Before"), 0, 0);
            auto picture = std::make_unique<TRVPictureItem>();
            ASSERT_TRUE(picture->LoadFromData(c.Bytes, TRVPictureItem::FormatOf(c.Bytes)));
            if (c.Kept.isValid()) {
                picture->Natural = c.Kept;
                picture->NaturalKept = true;
            }
            picture->Start = TRVItemStart::ParaStart;
            const auto* item = picture.get();
            doc.AddItem({}, std::move(picture));
            doc.AddNL(QStringLiteral("After"), 0, 0);
            view.Format();
            ASSERT_TRUE(WaitUntil([&] { return view.isVisible() && view.viewport()->height() > 200; }));
            const TShown shown{0, &doc, 1, upright};
            QRect box;
            QImage shot;
            const bool came = WaitUntil([&] {
                shot = WindowPicture(main.Window(), ratio);
                box = Scaled(InWindow(view, main.Window(), shown), ratio);
                return item->Natural == upright && NothingOnItsWay() && !box.isEmpty() &&
                       TP::Letters(shot.copy(box)) == TP::UprightLetters;
            });
            EXPECT_TRUE(came) << "shown " << TP::Letters(shot.copy(box)) << " in " << Text(box);
            EXPECT_EQ(item->Natural, upright);
            EXPECT_EQ(box.size(), upright * ratio) << "laid out at its upright size";
        }
}
