// Windows metafiles drawn at the size their header gives, damaged ones
// refused without a crash, and ones that hold more than is drawn refused
// before a converter sees them.

#include "platform/metafile/Metafile.h"

#include "platform/metafile/GdiDevice_p.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/MetafileBytes.h"

#include <gtest/gtest.h>

using namespace Metafile;
using namespace MetafileBytes;

namespace {

struct TDrawCase {
    const char* Name;
    QByteArray Bytes;
    TKind Kind;
    QSize Size;
    QColor Fill;
};

TEST(Metafile, DrawsAtTheHeadersSize) {
    const TDrawCase cases[] = {
        {"WMF, 1 x 0.5 inch", MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF), TKind::Wmf, {96, 48}, Qt::red},
        {"WMF, 2 x 1 inch", MetafileBytes::Wmf(600, 300, 300, 0xFF0000), TKind::Wmf, {192, 96}, Qt::blue},
        {"EMF, 52.92 x 26.46 mm",
         MetafileBytes::Emf(5292, 2646, 0x00FF00),
         TKind::Emf,
         {200, 100},
         Qt::green},
    };
    for (const TDrawCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(KindOf(c.Bytes), c.Kind);
        EXPECT_EQ(NaturalSize(c.Bytes), c.Size);
        const QImage image = Render(c.Bytes);
        ASSERT_EQ(image.size(), c.Size);
        EXPECT_EQ(image.pixelColor(c.Size.width() / 2, c.Size.height() / 2), c.Fill);
        // A size asked for is the size drawn.
        const QImage larger = Render(c.Bytes, c.Size * 3);
        ASSERT_EQ(larger.size(), c.Size * 3);
        EXPECT_EQ(larger.pixelColor(c.Size.width() * 3 / 2, c.Size.height() * 3 / 2), c.Fill);
    }
}

TEST(Metafile, KeepsWithinTheLargestPicture) {
    // 30000 x 15000 inches: drawn 4096 x 2048.
    const QByteArray huge = MetafileBytes::Wmf(30000, 15000, 1, 0x0000FF);
    EXPECT_EQ(NaturalSize(huge), QSize(2880000, 1440000));
    EXPECT_EQ(Render(huge).size(), QSize(MaxSide, MaxSide / 2));
    const QImage square = Render(MetafileBytes::Emf(5292, 5292, 0), QSize(100000, 100000));
    EXPECT_LE(qint64(square.width()) * square.height(), MaxPixels);
    EXPECT_EQ(square.width(), square.height());
}

TEST(Metafile, RefusesWhatIsNoMetafileOrDamaged) {
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    const QByteArray emf = MetafileBytes::Emf(5292, 2646, 0x00FF00);
    QByteArray longRecord = wmf;
    longRecord[22 + 18] = char(0xFF); // the first record claims more words than there are
    longRecord[22 + 19] = char(0xFF);
    QByteArray noUnits = wmf;
    noUnits[14] = noUnits[15] = 0;
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", {}},
        {"text", "not a picture at all, though long enough for any header of them"},
        {"PNG", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0')},
        {"WMF cut in its header", wmf.left(30)},
        {"WMF cut in its records", wmf.left(50)},
        {"WMF record too long", longRecord},
        {"EMF cut after its header", emf.left(88)},
        {"EMF cut in a record", emf.left(100)},
        {"EMF header only, signature kept", emf.left(88) + QByteArray(8, '\xFF')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(Render(c.Bytes).isNull());
    }
    EXPECT_EQ(KindOf(wmf.left(30)), TKind::None) << "too short for both headers";
    EXPECT_FALSE(NaturalSize(noUnits).isValid()) << "no units per inch";
    EXPECT_FALSE(NaturalSize(wmf.mid(22)).isValid()) << "no placeable header, no size";
    EXPECT_EQ(KindOf(wmf.mid(22)), TKind::Wmf);
}

constexpr quint32 Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

QByteArray Repeated(const QByteArray& record, qint64 times) {
    return record.repeated(qsizetype(times));
}

// 1 x 0.5 inch (96 x 48 pixels) around the records, filled with the brush
// selected when they end.
QByteArray WmfAround(const QByteArray& records, int objects = 3) {
    return WmfOf(WmfStart(1440, 720, Red) + records + WmfRec(0x041B, {720, 1440, 0, 0}), 1440, 720, 1440,
                 objects);
}

QByteArray EmfAround(const QByteArray& records, int handles = 4) {
    return EmfOf(EmfStart(Red) + records + EmfRec({43, 24, 0, 0, 200, 100}), 5292, 2646, handles);
}

const QByteArray WmfSave = WmfRec(0x001E);
const QByteArray EmfSave = EmfRec({33, 8});

QColor Middle(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Red selected, saved; green selected, saved; blue selected; then a restore
// that names a saved state the way the format allows: relative to the last
// (negative) or, in a WMF, by its number (positive). In a WMF one naming no
// saved state fails and leaves blue.
TEST(Metafile, RestoresTheSavedStateTheRecordNames) {
    const struct {
        int Which;
        QColor Fill;
    } cases[] = {{-1, Qt::green}, {-2, Qt::red}, {1, Qt::red}, {2, Qt::green},
                 {-3, Qt::blue},  {3, Qt::blue}, {0, Qt::blue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Which);
        QByteArray wmf = WmfSave;
        WmfBrush(wmf, Green);
        wmf += WmfRec(0x012D, {1}) + WmfSave; // SELECTOBJECT
        WmfBrush(wmf, Blue);
        wmf += WmfRec(0x012D, {2}) + WmfRec(0x0127, {c.Which & 0xFFFF});
        EXPECT_EQ(Middle(Render(WmfAround(wmf))), c.Fill) << "WMF";
        const QByteArray emf = EmfSave + EmfRec({39, 24, 2, 0, Green, 0}) + EmfRec({37, 12, 2}) + EmfSave +
                               EmfRec({39, 24, 3, 0, Blue, 0}) + EmfRec({37, 12, 3}) +
                               EmfRec({34, 12, c.Which});
        if (c.Which == -1 || c.Which == -2) { // an EMF names a saved state only relative to the last
            EXPECT_EQ(Middle(Render(EmfAround(emf))), c.Fill) << "EMF";
        }
    }
}

// What GDI's device holds however deep or many: saved states nested and
// taken back, objects created and deleted, records that draw nothing; all
// drawn (the red rectangle at the end). Objects beyond the header's table
// are not created, as GDI creates none without a free slot.
TEST(Metafile, DrawsWhatGdiHoldsWithoutBounds) {
    const QByteArray pen = WmfRec(0x02FA, {0, 1, 0, 0, 0}); // CREATEPENINDIRECT
    const QByteArray restore = WmfRec(0x0127, {0xFFFF});    // RESTOREDC -1
    const QByteArray mode = WmfRec(0x0102, {1});            // SETBKMODE
    const QByteArray takeBack = WmfRec(0x0127, {1});        // RESTOREDC to the first saved
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"WMF, saves never taken back", WmfAround(Repeated(WmfSave, 20000))},
        {"WMF, saves nested deep, taken back", WmfAround(Repeated(WmfSave, 5000) + takeBack)},
        {"WMF, saves restored as they go", WmfAround(Repeated(WmfSave + restore, 5000))},
        {"WMF, saves taken back several at once", WmfAround(Repeated(Repeated(WmfSave, 60) + takeBack, 100))},
        {"WMF, objects beyond the table", WmfAround(Repeated(pen, 5000), 4)},
        {"WMF, objects deleted as they go", WmfAround(Repeated(pen + WmfRec(0x01F0, {1}), 5000))},
        {"WMF, deleting what is not there", WmfAround(Repeated(pen + WmfRec(0x01F0, {60000}), 5000), 60000)},
        {"WMF, many records", WmfAround(Repeated(mode, 200'000))},
        {"EMF, saves never taken back", EmfAround(Repeated(EmfSave, 20000))},
        {"EMF, saves nested deep, taken back", EmfAround(Repeated(EmfSave, 5000) + EmfRec({34, 12, -5000}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Middle(Render(c.Bytes)), QColor(Qt::red));
    }
}

// Records, points and characters all spend the budget, whatever the size
// drawn: more than it holds is refused (the placeholder where it stands).
// Walking records is cheap (all the records MaxBytes holds spend a few per
// cent of MaxWork), so each kind is shown counted against a budget just
// short of what it asks.
TEST(Metafile, RefusesOneThatAsksMoreWorkThanTheBudget) {
    const QByteArray mode = WmfRec(0x0102, {1});
    std::vector<std::pair<int, int>> many(30000, {10, 10});
    const QByteArray polyline = WmfPoints(0x0325, many);
    const QByteArray text = WmfText(0, 20, QByteArray(30000, 'x'));
    const struct {
        const char* Name;
        QByteArray Bytes;
        qint64 Units;
        bool Drawn;
    } cases[] = {
        {"WMF, many records", WmfAround(Repeated(mode, 100'000)), MaxWork, true},
        {"WMF, records beyond the budget", WmfAround(Repeated(mode, 100'000)),
         100'000 * TMetafileBudget::RecordUnits, false},
        {"WMF, many points", WmfAround(Repeated(polyline, 2)), MaxWork, true},
        {"WMF, points beyond the budget", WmfAround(Repeated(polyline, 2)),
         60'000 * TMetafileBudget::PointUnits, false},
        {"WMF, long texts", WmfAround(Repeated(text, 2)), MaxWork, true},
        {"WMF, texts beyond the budget", WmfAround(Repeated(text, 2)), 60'000 * TMetafileBudget::GlyphUnits,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetafileBudget budget(c.Units, 0);
        EXPECT_EQ(Middle(RenderWithin(c.Bytes, QSize(), budget)), c.Drawn ? QColor(Qt::red) : QColor());
        if (c.Units == MaxWork) {
            EXPECT_EQ(Middle(Render(c.Bytes)), QColor(Qt::red)) << "with the program's budget";
        }
    }
}

// At the program's end drawings are stopped: one begun then is refused, and
// once they are let go again the same bytes draw.
TEST(Metafile, StoppedDrawingsAreRefused) {
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    EXPECT_FALSE(SetDrawingsStopped(true));
    TRefusal why = TRefusal::None;
    EXPECT_TRUE(Render(wmf, {}, &why).isNull());
    EXPECT_EQ(why, TRefusal::TooComplex);
    EXPECT_TRUE(SetDrawingsStopped(false));
    EXPECT_EQ(Middle(Render(wmf, {}, &why)), QColor(Qt::red));
    EXPECT_EQ(why, TRefusal::None);
}

// What is painted costs the pixels it covers at the size it is drawn, with
// the transforms and pens that make small records large: a picture 4096
// pixels square of 19,990 records each painting all of it is refused (the
// placeholder where it stands), as many harmless records or small shapes are
// drawn, and so are the same records drawn small. Ordinary line art draws.
// Within a hundredth of the budget and pictures of 1024 pixels a side (the
// budget's edge reached in milliseconds): pictures of a few records that
// each paint all of it, or are made to, are refused; the same records drawn
// small, records that paint little and a few that paint it all are drawn.
TEST(Metafile, RefusesOneThatPaintsMoreThanIsDrawn) {
    const BudgetFiles::TSmallBounds bounds;
    const int records = 19'990, many = 200, some = 20;
    QByteArray worldScaled = EmfRec({35, 32}); // SETWORLDTRANSFORM: 409.6 times as large
    for (float value : {409.6f, 0.0f, 0.0f, 409.6f, 0.0f, 0.0f}) {
        char bytes[4];
        qToLittleEndian<float>(value, bytes);
        worldScaled.append(bytes, 4);
    }
    const QByteArray widePen = WmfRec(0x02FA, {0, 4096, 0, 0, 0}) + WmfRec(0x012D, {1}); // selected
    const QByteArray lineAcross = WmfRec(0x0214, {0, 0}) + WmfRec(0x0213, {4096, 4096}); // MOVETO, LINETO
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
        bool Drawn;
    } cases[] = {
        {"WMF, ellipses filling the picture", WmfLarge(WmfEllipseOverAll(), many), {}, false},
        {"EMF, ellipses filling the picture", EmfLarge(EmfEllipseOverAll(), many), {}, false},
        {"WMF, rectangles filling the picture",
         WmfLarge(WmfRec(0x041B, {4096, 4096, 0, 0}), many),
         {},
         false},
        {"WMF, ten of them", WmfLarge(WmfEllipseOverAll(), 10), {}, true},
        {"WMF, the ellipses drawn small", WmfLarge(WmfEllipseOverAll(), many), {96, 96}, true},
        {"EMF, the ellipses drawn small", EmfLarge(EmfEllipseOverAll(), many), {96, 96}, true},
        {"WMF, harmless records", WmfLarge(WmfRec(0x0102, {1}), records), {}, true},
        {"EMF, harmless records", EmfLarge(EmfRec({18, 12, 1}), records), {}, true},
        {"WMF, small ellipses", WmfLarge(WmfRec(0x0418, {30, 30, 10, 10}), many), {}, true},
        {"EMF, small ellipses", EmfLarge(EmfRec({42, 24, 10, 10, 30, 30}), many), {}, true},
        {"WMF, lines across the picture", WmfLarge(lineAcross, records), {}, false},
        {"WMF, 20 of them", WmfLarge(lineAcross, some), {}, true},
        {"WMF, short lines of a pen as wide as the picture",
         WmfOf(WmfStart(4096, 4096, Red) + widePen + Repeated(WmfRec(0x0213, {2048, 2048}), many), 4096, 4096,
               96, 2),
         {},
         false},
        {"WMF, small ellipses made large by the window",
         WmfOf(WmfStart(10, 10, Red) + Repeated(WmfRec(0x0418, {10, 10, 0, 0}), many), 4096, 4096, 96, 1),
         {},
         false},
        {"EMF, small ellipses made large by the world transform",
         EmfLarge(worldScaled + Repeated(EmfRec({42, 24, 0, 0, 10, 10}), many), 1),
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(!Render(c.Bytes, c.Size).isNull(), c.Drawn);
    }
}

} // namespace
