// Windows metafiles drawn at the size their header gives, and damaged ones
// refused without a crash.

#include "platform/metafile/Metafile.h"
#include "tests/support/MetafileBytes.h"

#include <gtest/gtest.h>

using namespace Metafile;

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
        {"EMF, 52.92 x 26.46 mm", MetafileBytes::Emf(5292, 2646, 0x00FF00), TKind::Emf, {200, 100}, Qt::green},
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

} // namespace
