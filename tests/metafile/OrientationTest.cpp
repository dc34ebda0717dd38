// The reader of a photo's Exif orientation (its TIFF structure's first IFD,
// inside a JPEG's APP1 or a PNG's eXIf) and the turn it asks: every value in
// both byte orders, each offset and count checked against the bytes, damaged
// or missing tags read as upright; the eight turns pixel for pixel, and a
// clip of the upright picture cut from the stored pixels where it shows.

#include "platform/metafile/PictureOrientation.h"
#include "tests/support/TurnedPictures.h"

#include <QtEndian>
#include <gtest/gtest.h>

using PictureHelper::TOrientation;

namespace {

namespace TP = TurnedPictures;

QByteArray Short(int value, bool big) {
    char field[2];
    if (big)
        qToBigEndian<quint16>(quint16(value), field);
    else
        qToLittleEndian<quint16>(quint16(value), field);
    return QByteArray(field, 2);
}
QByteArray Long(qint64 value, bool big) {
    char field[4];
    if (big)
        qToBigEndian<quint32>(quint32(value), field);
    else
        qToLittleEndian<quint32>(quint32(value), field);
    return QByteArray(field, 4);
}
// An IFD entry: tag, type, count and a value of 4 bytes (a SHORT in the
// first two).
QByteArray Entry(int tag, int type, qint64 count, int value, bool big = true) {
    return Short(tag, big) + Short(type, big) + Long(count, big) + Short(value, big) + Short(0, big);
}
QByteArray Header(qint64 ifd, bool big = true) {
    return QByteArray(big ? "MM" : "II") + Short(42, big) + Long(ifd, big);
}
// A TIFF of one IFD at 8 holding the entries, then the next IFD's offset.
QByteArray Tiff(const std::vector<QByteArray>& entries, qint64 next = 0, int count = -1) {
    QByteArray tiff = Header(8) + Short(count < 0 ? int(entries.size()) : count, true);
    for (const QByteArray& entry : entries)
        tiff += entry;
    return tiff + Long(next, true);
}

QByteArray JpegOf(const QByteArray& segments) {
    return QByteArray("\xFF\xD8", 2) + segments + QByteArray("\xFF\xDA\x00\x02\xFF\xD9", 6);
}
QByteArray Segment(quint8 marker, const QByteArray& data) {
    return QByteArray(1, '\xFF') + char(marker) + Short(int(data.size()) + 2, true) + data;
}
QByteArray ExifSegment(const QByteArray& tiff) {
    return Segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}
QByteArray PngOf(const QByteArray& chunks) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(2, header.data());
    qToBigEndian<quint32>(3, header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + TP::PngChunk("IHDR", header) + chunks +
           TP::PngChunk("IEND", {});
}

} // namespace

// Every value in both byte orders, after another tag.
TEST(ExifOrientation, EveryValueInEitherByteOrder) {
    for (const bool big : {true, false})
        for (int value = 1; value <= 8; ++value) {
            SCOPED_TRACE(testing::Message() << (big ? "MM " : "II ") << value);
            EXPECT_EQ(PictureHelper::ExifOrientation(TP::Exif(value, big)), TOrientation(value));
        }
}

// Whatever does not read soundly is upright: the picture shows as stored.
TEST(ExifOrientation, WhatDoesNotReadSoundlyIsUpright) {
    const QByteArray turned = Entry(0x0112, 3, 1, 6);
    const struct {
        const char* Name;
        QByteArray Tiff;
        TOrientation Expected;
    } cases[] = {
        {"sound", Tiff({Entry(0x010F, 2, 4, 0), turned}), TOrientation::Turned90},
        {"no orientation", Tiff({Entry(0x010F, 2, 4, 0)}), TOrientation::Upright},
        {"a value of 0", Tiff({Entry(0x0112, 3, 1, 0)}), TOrientation::Upright},
        {"a value of 9", Tiff({Entry(0x0112, 3, 1, 9)}), TOrientation::Upright},
        {"a LONG, not a SHORT", Tiff({Entry(0x0112, 4, 1, 6)}), TOrientation::Upright},
        {"a count of 2", Tiff({Entry(0x0112, 3, 2, 6)}), TOrientation::Upright},
        {"the first of two", Tiff({turned, Entry(0x0112, 3, 1, 3)}), TOrientation::Turned90},
        {"no byte order", QByteArray("IM") + Tiff({turned}).mid(2), TOrientation::Upright},
        {"not 42", QByteArray("MM\0\x2b", 4) + Tiff({turned}).mid(4), TOrientation::Upright},
        {"shorter than its header", Header(8).left(7), TOrientation::Upright},
        {"its IFD beyond the bytes", Header(4000) + Short(1, true) + turned, TOrientation::Upright},
        {"its IFD inside its header", Header(2) + Short(1, true) + turned, TOrientation::Upright},
        {"its IFD's count beyond the bytes", Header(8), TOrientation::Upright},
        {"more entries counted than there are, the tag among those there", Tiff({turned}, 0, 5000),
         TOrientation::Turned90},
        {"the tag's entry cut short", Tiff({Entry(0x010F, 2, 4, 0), turned}).left(8 + 2 + 12 + 11),
         TOrientation::Upright},
        // The next IFD, at its own offset, is never read: no loop.
        {"the tag in the second IFD alone, which leads back to the first",
         Tiff({Entry(0x010F, 2, 4, 0)}, 8 + 2 + 12 + 4) + Short(1, true) + turned + Long(8, true),
         TOrientation::Upright},
        {"an IFD leading to itself", Tiff({Entry(0x010F, 2, 4, 0)}, 8), TOrientation::Upright},
        {"empty", QByteArray(), TOrientation::Upright},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PictureHelper::ExifOrientation(c.Tiff), c.Expected);
    }
}

// The tag inside a JPEG's or PNG's own framing: only before the picture's
// data, each segment or chunk within the bytes.
TEST(ExifOrientation, FoundInsideJpegAndPng) {
    const QByteArray exif = TP::Exif(8);
    const QByteArray jfif = Segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const QByteArray xmp = Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>");
    QByteArray cut = JpegOf(jfif + ExifSegment(exif));
    cut.truncate(2 + jfif.size() + 10);
    const struct {
        const char* Name;
        QByteArray Bytes;
        TOrientation Expected;
    } cases[] = {
        {"JPEG: Exif first", JpegOf(ExifSegment(exif)), TOrientation::Turned270},
        {"JPEG: after JFIF and XMP", JpegOf(jfif + xmp + ExifSegment(exif)), TOrientation::Turned270},
        {"JPEG: fill bytes before its marker", JpegOf(QByteArray("\xFF\xFF", 2) + ExifSegment(exif)),
         TOrientation::Turned270},
        {"JPEG: the first Exif holds", JpegOf(ExifSegment(exif) + ExifSegment(TP::Exif(3))),
         TOrientation::Turned270},
        {"JPEG: after the scan", JpegOf(jfif) + ExifSegment(exif), TOrientation::Upright},
        {"JPEG: a segment longer than the bytes", cut, TOrientation::Upright},
        {"JPEG: an APP1 that is not Exif", JpegOf(Segment(0xE1, QByteArray("Exig\0\0", 6) + exif)),
         TOrientation::Upright},
        {"JPEG: a segment's length below its own",
         JpegOf(QByteArray("\xFF\xE0\x00\x01", 4) + ExifSegment(exif)), TOrientation::Upright},
        {"JPEG: no marker where one is due", JpegOf(QByteArray("\x00", 1) + ExifSegment(exif)),
         TOrientation::Upright},
        {"PNG: eXIf before the data", PngOf(TP::PngChunk("eXIf", exif) + TP::PngChunk("IDAT", "x")),
         TOrientation::Turned270},
        {"PNG: eXIf after the data", PngOf(TP::PngChunk("IDAT", "x") + TP::PngChunk("eXIf", exif)),
         TOrientation::Upright},
        {"PNG: a chunk longer than the bytes", PngOf(TP::PngChunk("eXIf", exif)).left(8 + 25 + 20),
         TOrientation::Upright},
        {"GIF", QByteArray("GIF89a") + ExifSegment(exif), TOrientation::Upright},
        {"nothing", QByteArray(), TOrientation::Upright},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PictureHelper::OrientationOf(c.Bytes), c.Expected);
    }
    // As the test's pictures are made, by Qt's writers.
    for (const TP::TStoredForm& form : TP::StoredForms()) {
        SCOPED_TRACE(form.Name);
        EXPECT_EQ(PictureHelper::OrientationOf(TP::TurnedJpeg(form, 8)), form.Orientation);
        EXPECT_EQ(PictureHelper::OrientationOf(TP::TurnedPng(form, 8)), form.Orientation);
    }
}

// Each stored form turned is the upright picture, pixel for pixel, in the
// formats Qt's readers and ours answer.
TEST(PictureOrientation, EachTurnShowsTheStoredFormUpright) {
    const QImage::Format formats[] = {QImage::Format_RGB32,       QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_Indexed8,    QImage::Format_Grayscale8,
                                      QImage::Format_Grayscale16, QImage::Format_RGBA64,
                                      QImage::Format_RGB888};
    for (const TP::TStoredForm& form : TP::StoredForms()) {
        SCOPED_TRACE(form.Name);
        const QImage stored = TP::Blocks(form.Rows, 1);
        EXPECT_EQ(PictureHelper::Turned(stored.size(), form.Orientation), QSize(2, 3));
        for (const QImage::Format format : formats) {
            SCOPED_TRACE(format);
            const QImage turned = PictureHelper::Turned(stored.convertToFormat(format), form.Orientation);
            EXPECT_EQ(turned.format(), format);
            EXPECT_EQ(turned, TP::Upright(1).convertToFormat(format));
        }
        // One bit a pixel: red and yellow set.
        const auto mono = [](const QImage& image) {
            QImage bits(image.size(), QImage::Format_Mono);
            bits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    bits.setPixel(x, y, TP::LetterAt(image, x, y) == 'R' || TP::LetterAt(image, x, y) == 'Y');
            return bits;
        };
        EXPECT_EQ(PictureHelper::Turned(mono(stored), form.Orientation), mono(TP::Upright(1)));
    }
}

// A clip of the upright picture cut from the stored pixels (StoredRect)
// and turned is the clip of the whole turned: within the picture, across
// its edges and beyond them.
TEST(PictureOrientation, AClipOfTheUprightPictureIsCutWhereItIsStored) {
    QImage stored(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixel(x, y, qRgb(x * 30, y * 40, 200));
    for (const TP::TStoredForm& form : TP::StoredForms()) {
        SCOPED_TRACE(form.Name);
        const QImage whole = PictureHelper::Turned(stored, form.Orientation);
        for (const QRect clip : {QRect(1, 2, 3, 2), QRect(0, 0, 1, 1), QRect(whole.width() - 2, 1, 2, 3),
                                 QRect(-2, -1, 4, 3), QRect(whole.width() - 1, whole.height() - 1, 5, 4)}) {
            SCOPED_TRACE(testing::Message()
                         << clip.x() << "," << clip.y() << " " << clip.width() << "x" << clip.height());
            const QRect at = PictureHelper::StoredRect(clip, whole.size(), form.Orientation);
            EXPECT_EQ(PictureHelper::Turned(stored.copy(at), form.Orientation), whole.copy(clip));
        }
    }
}
