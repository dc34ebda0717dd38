// The budget decides: hostile paths and clips (widened paths that cross
// themselves thousands of times, clip paths of thousands of curves) are
// refused by their units as too complex, honest line art is drawn, each kind
// of step pays what it costs, and the clock behind the units never changes
// the result the units give.

#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"

#include <gtest/gtest.h>

namespace BudgetTest {

using namespace Metafile;

struct TResult {
    QImage Image;
    TRefusal Refusal = TRefusal::None;
    bool TimedOut = false;
};

// Drawn by the units alone (the clock switched off).
TResult ByTheUnits(const QByteArray& bytes, QSize size = QSize()) {
    TMetafileBudget budget(MaxWork, 0);
    TResult result;
    result.Image = RenderWithin(bytes, size, budget, &result.Refusal);
    result.TimedOut = budget.TimedOut();
    return result;
}

// As the program draws: the units, and the clock behind them.
TResult AsDrawn(const QByteArray& bytes, QSize size = QSize()) {
    TResult result;
    result.Image = Render(bytes, size, &result.Refusal);
    return result;
}

const char* NameOf(TRefusal refusal) {
    switch (refusal) {
    case TRefusal::None:
        return "drawn";
    case TRefusal::NoMetafile:
        return "no metafile";
    case TRefusal::Damaged:
        return "damaged";
    case TRefusal::TooComplex:
        return "too complex";
    case TRefusal::Pending:
        return "still being drawn";
    }
    return "?";
}

// Each refused one is said to be too complex (a sound file), a damaged one
// damaged; the clock gives the same result as the units alone.
TEST(MetafileBudget, HostilePathsAndClipsRefusedByTheirUnits) {
    using namespace EmfBytes;
    const QByteArray sound = WidenedPath(2);
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"a path of 1,000 points crossing itself, widened", WidenedPath(1000), TRefusal::TooComplex},
        {"4,000 points, widened (16 KB)", WidenedPath(4000), TRefusal::TooComplex},
        {"20,000 points, widened twice", WidenedPath(20'000, 2), TRefusal::TooComplex},
        {"a clip path of 10,000 curve points, a rectangle", ClipPathThenRectangles(10'000),
         TRefusal::TooComplex},
        {"30,000", ClipPathThenRectangles(30'000), TRefusal::TooComplex},
        {"60,000", ClipPathThenRectangles(60'000), TRefusal::TooComplex},
        {"2,000 rectangles in a clip path of 30,000", ClipPathThenRectangles(30'000, 2000),
         TRefusal::TooComplex},
        {"a path of 2 points, widened", sound, TRefusal::None},
        {"a clip path of 30 curve points, 200 rectangles", ClipPathThenRectangles(30, 200), TRefusal::None},
        {"damaged: cut in its records", sound.left(sound.size() - 30), TRefusal::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
        const TResult drawn = AsDrawn(c.Bytes);
        EXPECT_STREQ(NameOf(drawn.Refusal), NameOf(c.Refusal)) << "with the clock";
    }
}

// A widened path fills the band its pen covers around the path, corners
// where it turns included, and nothing beyond; a clip path keeps what is
// drawn inside it.
TEST(MetafileBudget, WidenedPathsAndClipPathsDrawnAsGdiDrawsThem) {
    using namespace EmfBytes;
    const QList<QPoint> zigzag = Zigzag(2, 1000); // from (0, 0) down the left edge, then across
    const QImage widened = ByTheUnits(WidenedPath(2)).Image;
    ASSERT_FALSE(widened.isNull());
    const QPoint down(10, zigzag[0].y() / 2);
    const QPointF across = (QPointF(zigzag[0]) + QPointF(zigzag[1])) / 2;
    EXPECT_EQ(widened.pixel(down), 0xFFFF0000) << "within 25 pixels of the edge it runs along";
    EXPECT_EQ(widened.pixel(across.toPoint()), 0xFFFF0000) << "on the way across";
    EXPECT_EQ(qAlpha(widened.pixel(40, zigzag[0].y() / 2)), 0) << "beyond the pen's half width";

    // The clip path's curves zigzag across the picture: what is drawn lies
    // within the bounds the curves reach, and the rectangle over all of it
    // is drawn only there.
    const QImage clipped = ByTheUnits(ClipPathThenRectangles(30, 1)).Image;
    ASSERT_FALSE(clipped.isNull());
    int inked = 0;
    for (int y = 0; y < clipped.height(); y += 10)
        for (int x = 0; x < clipped.width(); x += 10)
            inked += qAlpha(clipped.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, 100 * 100) << "not the whole rectangle";
}

// Honest line art is drawn by the units (with room to spare), and at every
// size of the family the clock gives the result the units give: long lines
// at 2000 x 1500 and short segments at 4096 pixels square.
TEST(MetafileBudget, TheUnitsDecideLineArtNotTheClock) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Drawn;
    } cases[] = {
        {"5,000 long lines", MetafileBytes::WmfLongLines(5000, 2000, 1500), true},
        {"20,000 long lines", MetafileBytes::WmfLongLines(20'000, 2000, 1500), true},
        {"40,000 long lines", MetafileBytes::WmfLongLines(40'000, 2000, 1500), false},
        {"80,000 long lines", MetafileBytes::WmfLongLines(80'000, 2000, 1500), false},
        {"40,000 short segments at 4096", MetafileBytes::WmfMap(40'000, 4096, 4096), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_EQ(!units.Image.isNull(), c.Drawn);
        EXPECT_STREQ(NameOf(units.Refusal), c.Drawn ? "drawn" : "too complex");
        const TResult drawn = AsDrawn(c.Bytes);
        EXPECT_STREQ(NameOf(drawn.Refusal), NameOf(units.Refusal)) << "the clock decided";
        if (c.Drawn) {
            EXPECT_EQ(drawn.Image, units.Image);
        }
    }
    // 20,000 long lines with room to spare: within 3/4 of the budget.
    TMetafileBudget budget(MaxWork * 3 / 4, 0);
    EXPECT_FALSE(RenderWithin(MetafileBytes::WmfLongLines(20'000, 2000, 1500), QSize(), budget).isNull());
}

// Each kind of step pays what it costs: what was charged far below its
// cost is refused now (texts each in a face of its own, which fontconfig
// matches anew, some 0.3 ms each; empty texts whose opaque rectangle covers
// the picture), and what was charged far above it is drawn (records that
// only set a mode, some 10 ns each; small rectangles filled with a large
// monochrome bitmap, made ready for Qt once and paid for once).
TEST(MetafileBudget, EachKindPaysWhatItCosts) {
    using namespace EmfBytes;
    const auto font = [](int index, const QString& face) {
        QByteArray fields = Values({index, -20, 0, 0, 0, 400}) + QByteArray(8, '\0');
        QByteArray name(64, '\0');
        for (int i = 0; i < face.size() && i < 31; ++i)
            qToLittleEndian<quint16>(face[i].unicode(), name.data() + 2 * i);
        return Record(ExtCreateFontIndirectW, fields + name);
    };
    QByteArray faces, boxes, patterned;
    for (int i = 0; i < 20'000; ++i)
        faces += font(1, QStringLiteral("Budget Test Face %1").arg(i)) + Select(1) +
                 TextW({i % 900, 20 + i % 900}, QStringLiteral("a"));
    boxes =
        TextW({10, 20}, QString(), {}, Metafile::Gdi::ETO_OPAQUE, QRect(0, 0, 1000, 1000)).repeated(20'000);
    const QByteArray mono = Dib(1024, 1024, 1, {0, 0xFFFFFF}, QByteArray(128 * 1024, '\x5A'));
    patterned = Select(NullPen) +
                Record(CreateMonoBrush, Values({1, 0, 32, 48, 80, mono.size() - 48}) + mono) + Select(1);
    for (int i = 0; i < 20'000; ++i)
        patterned += Record(Rectangle, {i % 990, i * 7 % 990, i % 990 + 8, i * 7 % 990 + 8});
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"20,000 texts, each in a face of its own", Picture(faces, 1000, 1000), TRefusal::TooComplex},
        {"20,000 empty texts, their opaque rectangle over the picture", Picture(boxes, 1000, 1000),
         TRefusal::TooComplex},
        {"20,000 small rectangles of a monochrome bitmap 1024 pixels square", Picture(patterned, 1000, 1000),
         TRefusal::None},
        {"2,500,000 records that set a mode (30 MB)",
         Picture(Record(SetBkMode, {1}).repeated(2'500'000), 100, 100), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_STREQ(NameOf(ByTheUnits(c.Bytes).Refusal), NameOf(c.Refusal));
    }
}

// Made pictures of each kind (tests/support/BudgetFiles.h, which the
// benchmark times) are decided by their units as the weights decide: what
// reads the picture as often as 60 times over 4096 x 4096 pixels is
// refused, a monochrome pattern of that size is made once for all its
// fills, a path saved a thousand times is refused before its copies are
// made (with a few it draws), a staircase of clip rectangles costs what
// Qt's region code does with it, a WMF without a window is measured without
// the pixels of a drawing it does not make, and a font stretched far wider
// than high draws its glyph as an outline (FreeType cannot cache it).
TEST(MetafileBudget, MadePicturesOfEachKindDecidedByTheirUnits) {
    using namespace BudgetFiles;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"60 DSTINVERTs over 4096 pixels square", DestinationInverted(60), TRefusal::TooComplex},
        {"10 bitmaps ANDed over it", AndedBitmaps(10), TRefusal::None},
        {"a monochrome pattern 4096 pixels square, 100 rectangles of 2 x 2 pixels", MonoPatternEmf(4096, 100),
         TRefusal::None},
        {"the same of a BITMAP16 (WMF)", MonoPatternWmf(4096, 100), TRefusal::None},
        {"a geometric pen 3 pixels wide of dashes {1, 1}, 100 points across 4096 pixels", DottedWidePen(100),
         TRefusal::TooComplex},
        {"1,000 states saved in a path of 100,000 points", SavedPaths(1000, 100'000), TRefusal::TooComplex},
        {"10 states saved in a path of 1,000 points", SavedPaths(10, 1000), TRefusal::None},
        {"16,000 clip rectangles excluded down a diagonal, then a bitmap", Staircase(16'000), TRefusal::None},
        {"16,000 excluded on a grid, 128 in a row", HoleGrid(16'000), TRefusal::None},
        {"five rectangles of 30,000 units, no window", WindowlessRectangles(), TRefusal::None},
        {"300 lines of text, no window", WindowlessTexts(300), TRefusal::None},
        {"10,000 long lines, no window", WindowlessLines(10'000), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
    }
}

// Text-heavy pictures are decided by their units, the clock behind them not
// reached: texts through twelve scripts each in a face of its own (Qt finds
// the face fontconfig gives for each name and, for every script the face
// lacks, one among its fallbacks), and Shift-JIS texts each in a font made
// for it (the code page's converter made once for the drawing: opened for
// every face and text, it took 30 s).
TEST(MetafileBudget, TextHeavyPicturesDecidedByTheirUnits) {
    using namespace BudgetFiles;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"200 texts through twelve scripts, each in a face of its own", FallbackTexts(200), TRefusal::None},
        {"2,000 of them", FallbackTexts(2000, 1), TRefusal::None},
        {"12,000 Shift-JIS texts, each in a font made for it", DoubleByteTexts(12'000), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_STREQ(NameOf(ByTheUnits(c.Bytes).Refusal), NameOf(c.Refusal));
        TMetafileBudget budget; // as the program draws: the clock behind the units
        TRefusal refusal = TRefusal::None;
        const QImage drawn = RenderWithin(c.Bytes, QSize(), budget, &refusal);
        EXPECT_FALSE(budget.TimedOut()) << "the clock decided";
        EXPECT_STREQ(NameOf(refusal), NameOf(c.Refusal));
        EXPECT_EQ(drawn.isNull(), c.Refusal != TRefusal::None);
    }
}

// A Chinese character of many strokes in a font of 54 pixels stretched to
// 2000 units wide is drawn, as an outline: FreeType cannot render it into
// Qt's glyph cache (a raster overflow), and Qt 6.4 would then copy from no
// bitmap at all. Narrower, the glyph is drawn from the cache as before.
TEST(MetafileBudget, FontsStretchedFarWiderThanHighDrawn) {
    using namespace BudgetFiles;
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"WMF, Arial in GBK, 2000 wide", StretchedWmf()},
        {"EMF, Droid Sans Fallback, 2000 wide", StretchedEmf()},
        {"WMF, 63 pixels high, 1200 wide", StretchedWmf(-63, 1200)},
        {"EMF, 48 pixels high, 900 wide", StretchedEmf(-48, 900)},
        {"EMF, 54 pixels high, 200 wide", StretchedEmf(-54, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult drawn = ByTheUnits(c.Bytes);
        ASSERT_FALSE(drawn.Image.isNull());
        int inked = 0;
        for (int y = 0; y < drawn.Image.height(); y += 2)
            for (int x = 0; x < drawn.Image.width(); x += 2)
                inked += qAlpha(drawn.Image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(inked, 20) << "the character";
    }
}

// A WMF's bitmap of the old kind (BITMAP16, one bit a pixel) is held to the
// largest picture as every other bitmap is, and paid for before it is made:
// one of more pixels draws nothing (though its bytes hold all its rows), one
// within it draws.
TEST(MetafileBudget, OldBitmapsHeldToTheLargestPicture) {
    const auto blit = [](int width, int height) {
        QByteArray bitmap;
        for (int v : {0, width, height, (width + 7) / 8 + 1})
            MetafileBytes::Put16(bitmap, v);
        bitmap += QByteArray("\x01\x01", 2) + QByteArray(qsizetype((width + 7) / 8 + 1) * height, '\0');
        return MetafileBytes::WmfRecWith(0x0922, {0x0020, 0x00CC, 0, 0, 100, 100, 0, 0}, bitmap);
    };
    const auto inked = [](const QByteArray& records) {
        const QImage image = ByTheUnits(MetafileBytes::WmfPicture(records, 200, 200)).Image;
        return !image.isNull() && qAlpha(image.pixel(50, 50)) != 0;
    };
    EXPECT_TRUE(inked(blit(64, 64)));
    EXPECT_FALSE(inked(blit(8192, 2049))) << "16,785,408 pixels";
}

// The clock is a backstop: a budget of ample units whose clock is all but
// gone is spent by the clock and says so; switched off, it never is.
TEST(MetafileBudget, TheClockOnlyStopsWhatTheUnitsMisjudge) {
    const QByteArray lines = MetafileBytes::WmfLongLines(2000, 2000, 1500);
    // Drawing 2,000 lines across the picture takes more than a millisecond.
    TMetafileBudget hurried(MaxWork * 100, 1);
    TRefusal refusal = TRefusal::None;
    EXPECT_TRUE(RenderWithin(lines, QSize(), hurried, &refusal).isNull());
    EXPECT_TRUE(hurried.TimedOut());
    EXPECT_STREQ(NameOf(refusal), "too complex");
    TMetafileBudget off(MaxWork * 100, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(RenderWithin(lines, QSize(), off).isNull());
    EXPECT_FALSE(off.TimedOut());
}

} // namespace BudgetTest
