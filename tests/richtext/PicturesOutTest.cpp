// What the RTF, Word and HTML writers make of pictures they wait for or
// cannot draw: a picture still being drawn is written whole (the writer
// waits as its thread waits), one that cannot be drawn is written as its
// own bytes where the format carries them and said where it does not,
// never left out without a word or written at 0 x 0; a wait given up gives
// the writing up. The tests' picture helper is beside this program.

#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVDocxWriter.h"
#include "platform/richtext/RVHtmlWriter.h"
#include "platform/richtext/RVPage.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "tests/richtext/DocxFiles.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/LargePng.h"
#include "tests/support/LargeRasters.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/SlowPictures.h"
#include "tests/support/TurnedPictures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace SlowPictures;

enum class TWriter { Rtf, Docx, Html };

std::string Write(TWriter writer, const TRVDocument& doc) {
    switch (writer) {
    case TWriter::Rtf:
        return SaveRTF(doc);
    case TWriter::Docx:
        return SaveDOCX(doc);
    case TWriter::Html:
        return SaveHTML(doc);
    }
    return {};
}

RVPictureOut::TTarget TargetOf(TWriter writer) {
    return writer == TWriter::Rtf    ? RVPictureOut::TTarget::Rtf
           : writer == TWriter::Docx ? RVPictureOut::TTarget::Docx
                                     : RVPictureOut::TTarget::Html;
}

const char* NameOf(TWriter writer) {
    return writer == TWriter::Rtf ? "RTF" : writer == TWriter::Docx ? "Word" : "HTML";
}

// The pictures a file holds: RTF's \pict groups (their kind and goal size
// in twips, their bytes, the picture's own bytes kept beside them), Word's
// media, HTML's data addresses.
struct TWritten {
    QString Kind;  // "png", "wmf", ...
    QSize Goal;    // RTF: twips; Word: EMU; HTML: pixels (invalid: none given)
    QByteArray Bytes;
    QSize Own; // RTF: \picw and \pich (invalid: none given)
    QString KeptKind; // RTF: the picture's own bytes where they were kept
    QByteArray Kept;
};

std::vector<TWritten> PicturesIn(TWriter writer, const std::string& file) {
    std::vector<TWritten> found;
    const QString text = QString::fromStdString(file);
    if (writer == TWriter::Rtf) {
        static const QRegularExpression pict(QStringLiteral(
            R"(\{\\pict\\(pngblip|jpegblip|emfblip|wmetafile8)(?:\\picw(\d+)\\pich(\d+))?\\picwgoal(\d+)\\pichgoal(\d+))"
            R"((?:\{\\\*\\ovpictdata\\(\w+)blip(?:\\picw\d+\\pich\d+)?\s*([0-9a-f\s]*)\})?\s*([0-9a-f\s]*)\})"));
        for (auto it = pict.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString blip = m.captured(1);
            found.push_back({blip == QLatin1String("wmetafile8") ? QStringLiteral("wmf") : blip.chopped(4),
                             QSize(m.captured(4).toInt(), m.captured(5).toInt()),
                             QByteArray::fromHex(m.captured(8).toLatin1()),
                             m.captured(2).isEmpty() ? QSize() : QSize(m.captured(2).toInt(), m.captured(3).toInt()),
                             m.captured(6), QByteArray::fromHex(m.captured(7).toLatin1())});
        }
    } else if (writer == TWriter::Docx) {
        const auto entries = Unzip(file);
        const std::string& document = entries.at("word/document.xml");
        static const QRegularExpression extent(QStringLiteral(R"re(<wp:extent cx="(\d+)" cy="(\d+)"/>)re"));
        auto extents = extent.globalMatch(QString::fromStdString(document));
        for (const auto& [name, data] : entries)
            if (name.rfind("word/media/", 0) == 0 && extents.hasNext()) {
                const auto m = extents.next();
                found.push_back({QString::fromStdString(name.substr(name.rfind('.') + 1)),
                                 QSize(m.captured(1).toInt(), m.captured(2).toInt()), QByteArray::fromStdString(data),
                                 QSize(), {}, {}});
            }
    } else {
        static const QRegularExpression img(
            QStringLiteral(R"re(<img src="data:image/(\w+);base64,([^"]*)"(?: width="(\d+)" height="(\d+)")?)re"));
        for (auto it = img.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            found.push_back({m.captured(1),
                             m.captured(3).isEmpty() ? QSize() : QSize(m.captured(3).toInt(), m.captured(4).toInt()),
                             QByteArray::fromBase64(m.captured(2).toLatin1()), QSize(), {}, {}});
        }
    }
    return found;
}

class PicturesOut : public ::testing::Test {
protected:
    // "Before" and the picture's bytes as a document keeps them, nothing
    // asked of them yet.
    TRVDocument& DocWith(const QByteArray& bytes, const char* format) {
        doc.Clear();
        doc.AddNL(QStringLiteral("Before"), 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = bytes;
        picture->Format = QString::fromLatin1(format);
        picture->Start = TRVItemStart::Continue;
        doc.AddItem({}, std::move(picture));
        return doc;
    }
    const TRVPictureItem& Picture() const { return static_cast<const TRVPictureItem&>(doc.GetItem(1)); }

    TRVStyle sheet;
    TRVDocument doc{sheet};
};

constexpr TWriter Writers[] = {TWriter::Rtf, TWriter::Docx, TWriter::Html};

// A metafile that cannot be drawn goes into RTF and Word as its own bytes
// at its header's size (96 x 48 pixels: 1440 x 720 twips, 914400 x 457200
// EMU); HTML cannot carry it and says so where it stands. A raster picture
// that cannot be decoded has no size to write and is said in every format.
TEST_F(PicturesOut, WhatCannotBeDrawnIsWrittenAsItsBytesOrSaid) {
    const QByteArray cut = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Format;
        const char* Said; // in HTML, or in every format for a raster picture
    } cases[] = {
        {"damaged metafile", cut.left(cut.size() - 6), "wmf", "damaged"},
        {"too complex metafile", MetafileBytes::WmfBeyondTheBudget(), "wmf", "too complex"},
        {"damaged GIF", QByteArray("GIF89a\x10\0\x10\0garbage", 17), "gif", "damaged"},
    };
    for (const auto& c : cases)
        for (const TWriter writer : Writers) {
            SCOPED_TRACE(std::string(c.Name) + " in " + NameOf(writer));
            const std::string file = Write(writer, DocWith(c.Bytes, c.Format));
            const std::vector<TWritten> pictures = PicturesIn(writer, file);
            const bool asBytes = QByteArray(c.Format) == "wmf" && writer != TWriter::Html;
            const QString text = writer == TWriter::Docx ? QString::fromStdString(Unzip(file).at("word/document.xml"))
                                                         : QString::fromStdString(file);
            if (!asBytes) {
                EXPECT_TRUE(pictures.empty());
                EXPECT_TRUE(text.contains(QLatin1String(c.Said))) << file.substr(0, 2000);
                continue;
            }
            ASSERT_EQ(pictures.size(), 1u) << file.substr(0, 2000);
            EXPECT_EQ(pictures[0].Kind, QStringLiteral("wmf"));
            EXPECT_EQ(pictures[0].Bytes, c.Bytes);
            EXPECT_EQ(pictures[0].Goal, writer == TWriter::Rtf ? QSize(1440, 720) : QSize(914400, 457200));
            if (writer == TWriter::Docx) {
                EXPECT_NE(Unzip(file).at("[Content_Types].xml").find("Extension=\"wmf\""), std::string::npos);
            }
        }
}

// A metafile is drawn for Word and HTML at the size it takes (a map of no
// size of its own, which the library draws at 1024 x 768, shown at 2000 x
// 1500; a small one shown larger), and at its own where that size is too
// complex.
TEST_F(PicturesOut, AMetafileIsDrawnAtTheSizeItTakes) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Set;
        QSize Drawn;
    } cases[] = {
        {"a map without its own size", MetafileBytes::Wmf(4000, 3000, 1440, 0x0000FF).mid(22), {2000, 1500},
         {2000, 1500}},
        {"a small one shown larger", MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF), {400, 200}, {400, 200}},
        {"too complex at that size", BudgetFiles::TooComplexAtTwiceItsSide(), {2048, 2048}, {1000, 1000}},
    };
    for (const auto& c : cases) {
        DocWith(c.Bytes, Metafile::KindOf(c.Bytes) == Metafile::TKind::Emf ? "emf" : "wmf");
        auto& picture = static_cast<TRVPictureItem&>(doc.GetItem(1));
        picture.Width = c.Set.width();
        picture.Height = c.Set.height();
        for (const TWriter writer : {TWriter::Docx, TWriter::Html}) {
            SCOPED_TRACE(std::string(c.Name) + " in " + NameOf(writer));
            const std::vector<TWritten> pictures = PicturesIn(writer, Write(writer, doc));
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_EQ(pictures[0].Kind, QStringLiteral("png"));
            EXPECT_EQ(QImage::fromData(pictures[0].Bytes, "PNG").size(), c.Drawn);
        }
    }
}

// A raster picture is written at the size it takes, and no more of its
// pixels come into the program than are written: PNG and JPEG as their
// bytes, their own size asked alone where it is needed (a pixel; one the
// helper cannot decode at any size, a palette PNG of 10000 x 10000, is
// written whole all the same), GIF, BMP and ICO as the PNG of the size
// they take, never larger than its own, within a picture's bounds. Each
// through every writer, within a writing's pictures (as an export, a copy
// and a stored RTF write, which then find every picture there) and by the
// writer alone. A writing that is stored keeps a GIF, BMP or ICO at its
// own pixels (within a picture's bounds), whatever size it takes. RTF read
// back takes the size the picture takes, a long one too; Word fits it to
// its page's text.
TEST_F(PicturesOut, ARasterPictureIsWrittenAtTheSizeItTakes) {
    const QColor green(40, 200, 60);
    static const QByteArray hugePng = LargePng::Make(10000, 10000, green);
    static const QByteArray hugePalette = LargeRasters::PalettePng(10000, 10000, green);
    static const QByteArray hugeJpeg = LargeRasters::Jpeg(10000, 10000, green);
    const QByteArray gif = Gif(3000, 3000, green);
    const QByteArray bmp = LargeRasters::Bmp(3000, 2000, green);
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Format;
        QSize Set; // 0: the picture's own side
        QSize Own;
        QSize Png;    // the PNG written out; empty: the bytes as they are
        QSize Stored; // the PNG stored
    } cases[] = {
        {"PNG of 10000 x 10000 at its own size", hugePng, "png", {0, 0}, {10000, 10000}, {}, {}},
        {"PNG of 10000 x 10000 shown at 500 x 500", hugePng, "png", {500, 500}, {10000, 10000}, {}, {}},
        {"palette PNG of 10000 x 10000 at its own size", hugePalette, "png", {0, 0}, {10000, 10000}, {}, {}},
        {"JPEG of 10000 x 10000 with its width set", hugeJpeg, "jpeg", {500, 0}, {10000, 10000}, {}, {}},
        {"GIF of 3000 x 3000 shown at 300 x 300", gif, "gif", {300, 300}, {3000, 3000}, //
         {300, 300}, {3000, 3000}},
        {"BMP of 3000 x 2000 with its width set", bmp, "bmp", {600, 0}, {3000, 2000}, //
         {600, 2000}, {3000, 2000}},
        {"GIF of 200 x 100 shown larger", Gif(200, 100, green), "gif", {400, 200}, {200, 100}, //
         {200, 100}, {200, 100}},
        {"GIF of 8000 x 500 at its own size", Gif(8000, 500, green), "gif", {0, 0}, {8000, 500}, //
         {4096, 256}, {4096, 256}},
        {"ICO of 256 x 256 shown at 64 x 64", Raster(256, 256, green, "ICO"), "ico", {64, 64}, {256, 256}, //
         {64, 64}, {256, 256}},
        // Its pixel in its colour, not the transparent one of the ask of
        // its own size alone.
        {"GIF of a pixel at its own size", Gif(1, 1, green), "gif", {0, 0}, {1, 1}, {1, 1}, {1, 1}},
    };
    enum class TRun { OutWithinAWriting, OutByTheWriterAlone, StoredWithinAWriting };
    for (const auto& c : cases)
        for (const TWriter writer : Writers)
            for (const TRun run :
                 {TRun::OutWithinAWriting, TRun::OutByTheWriterAlone, TRun::StoredWithinAWriting}) {
                SCOPED_TRACE(std::string(c.Name) + " in " + NameOf(writer) +
                             (run == TRun::OutWithinAWriting     ? " within a writing"
                              : run == TRun::OutByTheWriterAlone ? " by the writer alone"
                                                                 : " stored"));
                TRVDocument& loaded = DocWith(c.Bytes, c.Format);
                auto& picture = static_cast<TRVPictureItem&>(loaded.GetItem(1));
                picture.Width = c.Set.width();
                picture.Height = c.Set.height();
                Metafile::Drawings().Clear();
                const auto asked = [] { return PictureHelper::Counts().Requests + PictureHelper::Counts().DrawnHere; };
                const PictureHelper::TCounts before = PictureHelper::Counts();
                std::string file;
                if (run == TRun::OutByTheWriterAlone) {
                    file = Write(writer, loaded);
                } else {
                    const RVPictureOut::TWritingPictures pictures(loaded, {TargetOf(writer)},
                                                                  run == TRun::StoredWithinAWriting
                                                                      ? RVPictureOut::TPurpose::Stored
                                                                      : RVPictureOut::TPurpose::WrittenOut);
                    const qint64 askedBefore = asked();
                    file = Write(writer, loaded);
                    EXPECT_EQ(asked(), askedBefore) << "the writing had every picture its writer takes";
                }
                const QSize png = run == TRun::StoredWithinAWriting ? c.Stored : c.Png;
                const qint64 written = 4LL * png.width() * png.height();
                EXPECT_LE(PictureHelper::Counts().PixelBytes - before.PixelBytes, written + 64)
                    << "no more pixels came into the program than are written";

                const std::vector<TWritten> pictures = PicturesIn(writer, file);
                if (pictures.size() != 1u) {
                    ADD_FAILURE() << "no picture written: " << file.substr(0, 600);
                    continue;
                }
                const TWritten& out = pictures[0];
                const QSize taken(c.Set.width() > 0 ? c.Set.width() : c.Own.width(),
                                  c.Set.height() > 0 ? c.Set.height() : c.Own.height());
                // HTML gives no size to bytes at their own: the browser takes it.
                const bool browserTakesItsOwn =
                    writer == TWriter::Html && png.isEmpty() && c.Set == QSize(0, 0);
                EXPECT_EQ(out.Goal, writer == TWriter::Rtf    ? taken * 15
                                    : writer == TWriter::Docx ? FittedTo(taken, DefaultPage().TextPixels()) * 9525
                                    : browserTakesItsOwn      ? QSize()
                                                              : taken);
                // Stored, a GIF, BMP or ICO keeps its own bytes beside its PNG.
                const bool kept = run == TRun::StoredWithinAWriting && !png.isEmpty() && writer == TWriter::Rtf;
                if (writer == TWriter::Rtf) {
                    // Read back, it takes that size: its set sides, else the
                    // bytes' own.
                    TRVStyle backSheet;
                    TRVDocument back(backSheet);
                    ASSERT_TRUE(LoadRTF(back, file));
                    ASSERT_EQ(back.ItemCount(), 2);
                    const auto* read = dynamic_cast<const TRVPictureItem*>(&back.GetItem(1));
                    ASSERT_NE(read, nullptr);
                    const QSize own = png.isEmpty() || kept ? c.Own : png;
                    if (kept) {
                        EXPECT_TRUE(read->Data == c.Bytes) << "its own bytes read back";
                        EXPECT_EQ(read->Format, QString::fromLatin1(c.Format));
                    }
                    EXPECT_EQ(QSize(read->Width > 0 ? read->Width : own.width(),
                                    read->Height > 0 ? read->Height : own.height()),
                              taken);
                }
                if (png.isEmpty()) {
                    EXPECT_EQ(out.Kind, QString::fromLatin1(c.Format));
                    EXPECT_TRUE(out.Bytes == c.Bytes) << "the bytes as they are";
                    // RTF gives their own size where it was known or needed.
                    if (writer == TWriter::Rtf) {
                        EXPECT_EQ(out.Own, c.Set.width() > 0 && c.Set.height() > 0 ? QSize() : c.Own);
                    }
                    continue;
                }
                EXPECT_EQ(out.Kind, QStringLiteral("png"));
                const QImage image = QImage::fromData(out.Bytes, "PNG");
                EXPECT_EQ(image.size(), png);
                if (!image.isNull()) {
                    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), green);
                }
                if (writer == TWriter::Rtf) {
                    EXPECT_EQ(out.Own, png) << "the PNG's own size";
                    EXPECT_EQ(out.KeptKind, kept ? QString::fromLatin1(c.Format) : QString());
                    EXPECT_TRUE(out.Kept == (kept ? c.Bytes : QByteArray()));
                }
            }
}

// A picture still being drawn when the document is written (the GUI
// thread left it on its way) is waited for by a writer on another thread
// and written whole: a BMP as the PNG of its pixels, a metafile drawn for
// Word and HTML and as its bytes in RTF, each at its own size.
TEST_F(PicturesOut, APictureStillBeingDrawnIsWrittenWhole) {
    const TStillBeingDrawn onTheirWay;
    const QByteArray bmp = Marked(Raster(12, 8, Qt::green, "BMP"), "slow 300");
    const QByteArray wmf = Marked(MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF), "slow 300");
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Format;
        QSize Natural;
        QColor Colour;
    } cases[] = {
        {"BMP", bmp, "bmp", {12, 8}, Qt::green},
        {"metafile", wmf, "wmf", {96, 48}, Qt::red},
    };
    for (const auto& c : cases)
        for (const TWriter writer : Writers) {
            SCOPED_TRACE(std::string(c.Name) + " in " + NameOf(writer));
            TRVDocument& loaded = DocWith(c.Bytes, c.Format);
            Picture().Pixels(); // the GUI thread asks and leaves it on its way
            std::string file;
            std::thread([&] { file = Write(writer, loaded); }).join();
            const std::vector<TWritten> pictures = PicturesIn(writer, file);
            ASSERT_EQ(pictures.size(), 1u) << file.substr(0, 2000);
            const QSize goal = writer == TWriter::Rtf    ? c.Natural * 15
                               : writer == TWriter::Docx ? c.Natural * 9525
                                                         : c.Natural;
            EXPECT_EQ(pictures[0].Goal, goal);
            if (writer == TWriter::Rtf && QByteArray(c.Format) == "wmf") {
                EXPECT_EQ(pictures[0].Bytes, c.Bytes) << "as it came";
                continue;
            }
            EXPECT_EQ(pictures[0].Kind, QStringLiteral("png"));
            const QImage image = QImage::fromData(pictures[0].Bytes, "PNG");
            ASSERT_EQ(image.size(), c.Natural);
            EXPECT_EQ(image.pixelColor(c.Natural.width() / 2, c.Natural.height() / 2), c.Colour);
        }
}

// A writer whose thread's waits are given up while it waits for a picture
// (a Cancel) gives the writing up: the wait ends (its helper, hanging, is
// ended) and so does the writing.
TEST_F(PicturesOut, AWaitGivenUpGivesTheWritingUp) {
    for (const TWriter writer : Writers) {
        SCOPED_TRACE(NameOf(writer));
        TRVDocument& loaded = DocWith(Marked(Raster(4, 4, Qt::blue, "BMP"), "hang"), "bmp");
        const PictureHelper::TCounts before = PictureHelper::Counts();
        std::atomic<bool> giveUp = false, gaveUp = false;
        std::thread thread([&] {
            const PictureHelper::TGivingUp giving(giveUp);
            try {
                Write(writer, loaded);
            } catch (const EWritingGivenUp&) {
                gaveUp = true;
            }
        });
        // Given up once the helper has the picture: a bound, not a measure.
        QElapsedTimer bound;
        bound.start();
        while (PictureHelper::Counts().Requests == before.Requests && bound.elapsed() < 60000)
            QThread::msleep(10);
        giveUp = true;
        thread.join();
        EXPECT_TRUE(gaveUp);
    }
}

} // namespace

namespace {

// A document stored as RTF (a topic's content, a module's About) and read
// back keeps every picture with bytes whole: its bytes as they were, its
// kind and its set size, whether it was there when written, still on its
// way (written where the thread does not wait: the GUI thread) or cannot
// be drawn. A GIF, BMP or ICO, which RTF has no form for, too: stored as
// the PNG alone, one beyond a picture's bounds lost its pixels, and one
// still on its way or damaged was a note.
TEST_F(PicturesOut, RtfReadBackKeepsEveryPicturesBytesAndSetSize) {
    const QByteArray png = Raster(40, 30, Qt::green, "PNG");
    const QByteArray jpeg = Raster(40, 30, Qt::blue, "JPEG");
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF); // 96 x 48
    const QByteArray gif = Gif(40, 30, Qt::green);
    const QByteArray damagedGif("GIF89a\x10\0\x10\0garbage", 17);
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Format;
        QSize Set;  // the set size written (0: the picture's own side)
        QSize Back; // the set size read back
    } cases[] = {
        {"PNG at its own size", png, "png", {0, 0}, {0, 0}},
        {"PNG at a set size", png, "png", {200, 150}, {200, 150}},
        {"PNG with its width set", png, "png", {80, 0}, {80, 0}},
        {"JPEG at a set size", jpeg, "jpeg", {20, 15}, {20, 15}},
        {"damaged PNG", png.left(png.size() / 2), "png", {0, 0}, {0, 0}},
        {"damaged PNG at a set size", png.left(png.size() / 2), "png", {50, 60}, {50, 60}},
        {"metafile at a set size", wmf, "wmf", {300, 20}, {300, 20}},
        {"metafile at its own size", wmf, "wmf", {0, 0}, {96, 48}},
        {"too complex metafile", MetafileBytes::WmfBeyondTheBudget(), "wmf", {64, 64}, {64, 64}},
        {"GIF at its own size", gif, "gif", {0, 0}, {0, 0}},
        {"GIF at a set size", gif, "gif", {80, 60}, {80, 60}},
        {"GIF beyond a picture's bounds", Gif(8000, 500, Qt::green), "gif", {0, 0}, {0, 0}},
        {"BMP with its width set", Raster(40, 30, Qt::red, "BMP"), "bmp", {80, 0}, {80, 0}},
        {"ICO at its own size", Raster(32, 32, Qt::blue, "ICO"), "ico", {0, 0}, {0, 0}},
        {"damaged GIF", damagedGif, "gif", {0, 0}, {0, 0}},
        {"damaged GIF at a set size", damagedGif, "gif", {50, 60}, {50, 60}},
    };
    // On the GUI thread first, each picture slow to come, so that every one
    // is still on its way when it is written.
    for (const bool waiting : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (waiting ? ", written where the thread waits" : ", on the GUI thread"));
            const QByteArray bytes = waiting ? c.Bytes : Marked(c.Bytes, "slow 3000");
            TRVDocument& loaded = DocWith(bytes, c.Format);
            auto& picture = static_cast<TRVPictureItem&>(loaded.GetItem(1));
            picture.Width = c.Set.width();
            picture.Height = c.Set.height();
            // Written as what stores RTF writes it.
            const auto store = [&] {
                const RVPictureOut::TWritingPictures pictures(loaded, {RVPictureOut::TTarget::Rtf},
                                                              RVPictureOut::TPurpose::Stored);
                return SaveRTF(loaded);
            };
            std::string rtf;
            if (waiting) {
                std::thread([&] { rtf = store(); }).join();
            } else {
                const TStillBeingDrawn onTheirWay;
                rtf = store();
            }
            TRVStyle backSheet;
            TRVDocument back(backSheet);
            ASSERT_TRUE(LoadRTF(back, rtf));
            const auto* read =
                back.ItemCount() == 2 ? dynamic_cast<const TRVPictureItem*>(&back.GetItem(1)) : nullptr;
            if (!read) {
                ADD_FAILURE() << "no picture read back: " << rtf.substr(0, 2000);
                continue;
            }
            EXPECT_EQ(read->Data, bytes);
            EXPECT_EQ(read->Format, QString::fromLatin1(c.Format));
            EXPECT_EQ(QSize(read->Width, read->Height), c.Back);
        }
}

// Pictures that keep their bytes, shown before (their own size known), at
// their own size and at a set one, through each format and read back where
// the program reads it: the bytes as they were, the own size and the set
// size each where it belongs (a 40 x 30 PNG shown at 200 x 150 comes back
// 40 x 30 of its own, 200 x 150 set). Word and HTML are not read back by
// the program: their file holds the bytes at the size taken.
TEST_F(PicturesOut, RoundTripsKeepTheBytesTheOwnSizeAndTheSetSize) {
    const QByteArray png = Raster(40, 30, Qt::green, "PNG");
    const QByteArray jpeg = Raster(40, 30, Qt::blue, "JPEG");
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF); // 96 x 48
    const QByteArray emf = MetafileBytes::Emf(2540, 1270, 0x00FF00);       // frame 1 x 0.5 inch
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Format;
        QSize Set;    // empty: none
        QSize Extent; // a metafile's own in hundredths of a millimetre (RTF's \picw and \pich)
    } cases[] = {
        {"PNG at its own size", png, "png", {}, {}},
        {"PNG at a set size", png, "png", {200, 150}, {}},
        {"JPEG at a set size", jpeg, "jpeg", {20, 15}, {}},
        {"WMF at its own size", wmf, "wmf", {}, {2540, 1270}},
        {"WMF at a set size", wmf, "wmf", {300, 20}, {2540, 1270}},
        {"WMF at half its size", MetafileBytes::Wmf(4770, 1740, 1440, 0xFF0000), "wmf", {159, 58}, {8414, 3069}},
        {"EMF at a set size", emf, "emf", {120, 90}, {2540, 1270}},
        {"EMF at twice its size", emf, "emf", {192, 96}, {2540, 1270}},
    };
    enum class TFormat { Rtf, Rvf, Docx, Html };
    for (const TFormat format : {TFormat::Rtf, TFormat::Rvf, TFormat::Docx, TFormat::Html})
        for (const auto& c : cases) {
            const char* formatName = format == TFormat::Rtf    ? "RTF"
                                     : format == TFormat::Rvf  ? "the native format"
                                     : format == TFormat::Docx ? "Word"
                                                               : "HTML";
            SCOPED_TRACE(std::string(c.Name) + " through " + formatName);
            TRVDocument& loaded = DocWith(c.Bytes, c.Format);
            auto& picture = static_cast<TRVPictureItem&>(loaded.GetItem(1));
            // Shown: its answer gave its own size, which the view keeps.
            const PictureHelper::TAnswer shown = picture.Pixels();
            ASSERT_FALSE(shown.Image.isNull());
            picture.Natural = shown.Natural.isValid() ? shown.Natural : shown.Image.size();
            const QSize own = picture.NaturalSize();
            ASSERT_TRUE(own.isValid() && !own.isEmpty());
            picture.Width = c.Set.isEmpty() ? 0 : c.Set.width();
            picture.Height = c.Set.isEmpty() ? 0 : c.Set.height();
            const QSize taken = c.Set.isEmpty() ? own : c.Set;
            if (format == TFormat::Rtf && c.Extent.isValid()) {
                // A metafile's own extent, from its header, and the size it
                // takes as its goals (the set size was its \picw).
                const std::vector<TWritten> written = PicturesIn(TWriter::Rtf, SaveRTF(loaded));
                ASSERT_EQ(written.size(), 1u);
                EXPECT_EQ(written[0].Own, c.Extent) << "\\picw and \\pich";
                EXPECT_EQ(written[0].Goal, taken * 15) << "\\picwgoal and \\pichgoal";
            }
            if (format == TFormat::Rtf || format == TFormat::Rvf) {
                TRVStyle backSheet;
                TRVDocument back(backSheet);
                ASSERT_TRUE(format == TFormat::Rtf ? LoadRTF(back, SaveRTF(loaded)) : LoadRVF(back, SaveRVF(loaded)));
                ASSERT_EQ(back.ItemCount(), 2);
                const auto* read = dynamic_cast<const TRVPictureItem*>(&back.GetItem(1));
                ASSERT_NE(read, nullptr);
                EXPECT_EQ(read->Data, c.Bytes);
                EXPECT_EQ(read->NaturalSize(), own) << "its own size";
                // RTF gives a metafile at its own size as its goal: read
                // back, that is its set size.
                const bool ownAsSet = format == TFormat::Rtf && c.Set.isEmpty() &&
                                      TRVPictureItem::IsMetafileFormat(QString::fromLatin1(c.Format));
                EXPECT_EQ(QSize(read->Width, read->Height), ownAsSet ? own : c.Set.isEmpty() ? QSize(0, 0) : c.Set)
                    << "its set size";
                continue;
            }
            const TWriter writer = format == TFormat::Docx ? TWriter::Docx : TWriter::Html;
            const std::vector<TWritten> written = PicturesIn(writer, Write(writer, loaded));
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].Goal, writer == TWriter::Docx ? taken * 9525 : taken);
            // Word and HTML carry a metafile as the PNG of its drawing.
            if (TRVPictureItem::IsMetafileFormat(QString::fromLatin1(c.Format)))
                EXPECT_EQ(written[0].Kind, QStringLiteral("png"));
            else
                EXPECT_EQ(written[0].Bytes, c.Bytes);
        }
}

// A photo stored turned (its Exif orientation) is written for other
// programs upright, since a word processor reading RTF or Word may show it
// as stored: the picture made anew from its upright pixels at the size it
// takes (never larger than its own), a JPEG as JPEG, a PNG as PNG, with no
// tag to turn it again. HTML keeps its bytes (a browser turns it), and what
// is stored keeps them whole; every size written is the upright picture's.
// A size a file kept for it before it showed upright (sideways) is not
// trusted: its own is asked.
TEST_F(PicturesOut, ATurnedPhotoIsWrittenUprightForOtherPrograms) {
    namespace TP = TurnedPictures;
    using PictureHelper::TOrientation;
    const QSize own(16, 24); // upright, of blocks of 8
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Format;
    } pictures[] = {
        {"JPEG turned 90 degrees", TP::TurnedJpeg(TP::FormOf(TOrientation::Turned90), 8), "jpeg"},
        {"JPEG turned 180 degrees", TP::TurnedJpeg(TP::FormOf(TOrientation::Turned180), 8), "jpeg"},
        {"PNG transposed", TP::TurnedPng(TP::FormOf(TOrientation::Transposed), 8), "png"},
    };
    const struct {
        const char* Name;
        QSize Set;
        QSize Kept; // a size a file kept
    } sizes[] = {
        {"at its own size", {0, 0}, {}},
        {"at twice its size", {32, 48}, {}},
        {"at its own size, a sideways size kept", {0, 0}, {24, 16}},
    };
    enum class TRun { OutWithinAWriting, OutByTheWriterAlone, StoredWithinAWriting };
    for (const auto& c : pictures)
        for (const auto& at : sizes)
            for (const TWriter writer : Writers)
                for (const TRun run :
                     {TRun::OutWithinAWriting, TRun::OutByTheWriterAlone, TRun::StoredWithinAWriting}) {
                    const bool stored = run == TRun::StoredWithinAWriting;
                    SCOPED_TRACE(std::string(c.Name) + " " + at.Name + " in " + NameOf(writer) +
                                 (run == TRun::OutWithinAWriting     ? " within a writing"
                                  : run == TRun::OutByTheWriterAlone ? " by the writer alone"
                                                                     : " stored"));
                    TRVDocument& loaded = DocWith(c.Bytes, c.Format);
                    auto& picture = static_cast<TRVPictureItem&>(loaded.GetItem(1));
                    picture.Width = at.Set.width();
                    picture.Height = at.Set.height();
                    if (at.Kept.isValid()) {
                        picture.Natural = at.Kept;
                        picture.NaturalKept = true;
                    }
                    Metafile::Drawings().Clear();
                    const PictureHelper::TCounts before = PictureHelper::Counts();
                    std::string file;
                    if (run == TRun::OutByTheWriterAlone) {
                        file = Write(writer, loaded);
                    } else {
                        const RVPictureOut::TWritingPictures writing(
                            loaded, {TargetOf(writer)},
                            stored ? RVPictureOut::TPurpose::Stored : RVPictureOut::TPurpose::WrittenOut);
                        file = Write(writer, loaded);
                    }
                    const std::vector<TWritten> written = PicturesIn(writer, file);
                    ASSERT_EQ(written.size(), 1u) << file.substr(0, 600);
                    const TWritten& out = written[0];
                    const QSize taken = at.Set.isEmpty() ? own : at.Set;
                    EXPECT_EQ(out.Kind, QString::fromLatin1(c.Format));
                    const bool setOrOwnInHtml = writer == TWriter::Html && at.Set.isEmpty();
                    EXPECT_EQ(out.Goal, writer == TWriter::Rtf    ? taken * 15
                                        : writer == TWriter::Docx ? taken * 9525
                                        : setOrOwnInHtml          ? QSize()
                                                                  : taken);
                    if (writer == TWriter::Html || stored) {
                        EXPECT_TRUE(out.Bytes == c.Bytes) << "its bytes whole";
                        if (writer == TWriter::Rtf) {
                            EXPECT_EQ(out.Own, at.Set.isEmpty() ? own : QSize()) << "its own size upright";
                        }
                        continue;
                    }
                    EXPECT_EQ(PictureHelper::OrientationOf(out.Bytes), TOrientation::Upright);
                    const QImage image = QImage::fromData(out.Bytes);
                    EXPECT_EQ(image.size(), own) << "made at the size it takes, never larger than its own";
                    EXPECT_EQ(TP::Letters(image), TP::UprightLetters);
                    if (writer == TWriter::Rtf) {
                        EXPECT_EQ(out.Own, own);
                    }
                    EXPECT_LE(PictureHelper::Counts().PixelBytes - before.PixelBytes, 4 * 16 * 24 + 64)
                        << "no more pixels came into the program than are written";
                }
    // What stores it (the native format too) keeps its own size upright.
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.Name);
        TRVDocument& loaded = DocWith(c.Bytes, c.Format);
        auto& picture = static_cast<TRVPictureItem&>(loaded.GetItem(1));
        const PictureHelper::TAnswer shown = picture.Pixels();
        ASSERT_EQ(TP::Letters(shown.Image), TP::UprightLetters);
        picture.Natural = shown.Natural;
        TRVStyle backSheet;
        TRVDocument back(backSheet);
        ASSERT_TRUE(LoadRVF(back, SaveRVF(loaded)));
        const auto* read = dynamic_cast<const TRVPictureItem*>(&back.GetItem(1));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Data, c.Bytes);
        EXPECT_EQ(read->NaturalSize(), own);
    }
}

// Written out on a page (an export), RTF and Word fit a picture to the
// page's text as print does: one with no size set, or one wider or taller
// than the text (less its paragraph's indents), is made smaller with its
// proportions; a set size that fits is kept. The page itself is written.
// RTF without a page (a copy, what is stored) keeps the size it takes.
TEST_F(PicturesOut, PicturesFitThePageTheyAreWrittenOn) {
    // A4 within 20 mm: 642.5 x 971.3 pixels of text at 96 dpi.
    const TRVPage page{QSizeF(210, 297), QMarginsF(20, 20, 20, 20)};
    TRVParaStyle indented;
    indented.LeftIndent = 100;
    const int indentedNo = sheet.AddParaStyle(indented);
    const struct {
        const char* Name;
        QSize Own;
        QSize Set; // 0: its own side
        int ParaNo;
        QSize Written;
    } cases[] = {
        {"no set size, 8000 x 8000", {8000, 8000}, {0, 0}, 0, {642, 642}},
        {"no set size, wider than the text", {1600, 1200}, {0, 0}, 0, {642, 481}},
        {"its width set wider than the text", {1600, 1200}, {1000, 0}, 0, {642, 771}},
        {"set size within the text", {1600, 1200}, {300, 200}, 0, {300, 200}},
        {"set size as wide as the text", {1600, 1200}, {642, 100}, 0, {642, 100}},
        {"taller than the text", {200, 2000}, {0, 0}, 0, {97, 971}},
        {"in a paragraph indented by 100", {1600, 1200}, {0, 0}, indentedNo, {542, 406}},
    };
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVDocument& written = DocWith(png, "png");
        auto& picture = static_cast<TRVPictureItem&>(written.GetItem(1));
        // Its own size as a note shown knows it.
        picture.Natural = c.Own;
        picture.Width = c.Set.width();
        picture.Height = c.Set.height();
        picture.ParaNo = written.GetItem(0).ParaNo = c.ParaNo;
        const std::vector<TWritten> rtf = PicturesIn(TWriter::Rtf, SaveRTF(written, page));
        const std::vector<TWritten> docx = PicturesIn(TWriter::Docx, SaveDOCX(written, page));
        ASSERT_EQ(rtf.size(), 1u);
        ASSERT_EQ(docx.size(), 1u);
        EXPECT_EQ(rtf[0].Goal, c.Written * 15);
        EXPECT_EQ(rtf[0].Own, c.Own) << "its own size as it is";
        EXPECT_EQ(docx[0].Goal, c.Written * 9525);
        EXPECT_EQ(rtf[0].Bytes, png);
        EXPECT_EQ(docx[0].Bytes, png);
        const QSize taken(c.Set.width() > 0 ? c.Set.width() : c.Own.width(),
                          c.Set.height() > 0 ? c.Set.height() : c.Own.height());
        EXPECT_EQ(PicturesIn(TWriter::Rtf, SaveRTF(written)).at(0).Goal, taken * 15) << "a copy keeps its size";
    }
    const std::string rtf = SaveRTF(doc, page);
    EXPECT_NE(rtf.find("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"),
              std::string::npos);
    EXPECT_EQ(SaveRTF(doc).find("\\paperw"), std::string::npos);
    EXPECT_NE(Unzip(SaveDOCX(doc, page))
                  .at("word/document.xml")
                  .find("<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                        "w:bottom=\"1134\" w:left=\"1134\""),
              std::string::npos);
}

} // namespace
