#pragma once
// Photos stored turned, as a camera held them, with the Exif orientation
// that shows them upright: one upright picture of 2 x 3 blocks of distinct
// colours, and its eight stored forms, each written from what its tag
// means (the stored 0th row and 0th column: where they show), so that a
// picture shown any other way reads as other letters. JPEG (Qt's writer,
// the Exif segment put after its JFIF segment) and PNG (an eXIf chunk after
// its header).
//
//   R G     red    green
//   . .     grey   grey
//   B Y     blue   yellow

#include "platform/metafile/PictureOrientation.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <string>
#include <vector>

namespace TurnedPictures {

using PictureHelper::TOrientation;

struct TStoredForm {
    TOrientation Orientation;
    const char* Name;
    std::vector<const char*> Rows; // the stored blocks, row by row
};

inline const std::vector<const char*>& UprightRows() {
    static const std::vector<const char*> rows{"RG", "..", "BY"};
    return rows;
}

// Each tag's stored picture: where the stored 0th row and 0th column show.
inline const std::vector<TStoredForm>& StoredForms() {
    static const std::vector<TStoredForm> forms{
        {TOrientation::Upright, "1: row 0 at the top, column 0 at the left", {"RG", "..", "BY"}},
        {TOrientation::Mirrored, "2: row 0 at the top, column 0 at the right", {"GR", "..", "YB"}},
        {TOrientation::Turned180, "3: row 0 at the bottom, column 0 at the right", {"YB", "..", "GR"}},
        {TOrientation::Flipped, "4: row 0 at the bottom, column 0 at the left", {"BY", "..", "RG"}},
        {TOrientation::Transposed, "5: row 0 at the left, column 0 at the top", {"R.B", "G.Y"}},
        {TOrientation::Turned90, "6: row 0 at the right, column 0 at the top", {"G.Y", "R.B"}},
        {TOrientation::Transversed, "7: row 0 at the right, column 0 at the bottom", {"Y.G", "B.R"}},
        {TOrientation::Turned270, "8: row 0 at the left, column 0 at the bottom", {"B.R", "Y.G"}},
    };
    return forms;
}

inline QRgb ColourOf(char letter) {
    switch (letter) {
    case 'R':
        return qRgb(220, 30, 30);
    case 'G':
        return qRgb(30, 200, 30);
    case 'B':
        return qRgb(30, 30, 220);
    case 'Y':
        return qRgb(230, 220, 40);
    default:
        return qRgb(128, 128, 128);
    }
}

// The blocks as an image, each letter a square of block pixels.
inline QImage Blocks(const std::vector<const char*>& rows, int block) {
    const int across = int(std::strlen(rows.front()));
    QImage image(across * block, int(rows.size()) * block, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ColourOf(rows[size_t(y / block)][x / block]));
    return image;
}

inline QImage Upright(int block) {
    return Blocks(UprightRows(), block);
}

// A TIFF structure whose first IFD holds a camera's make, then the
// orientation (a SHORT of count 1), in either byte order.
inline QByteArray Exif(int orientation, bool bigEndian = true) {
    QByteArray tiff;
    const auto put16 = [&](int value) {
        char field[2];
        if (bigEndian)
            qToBigEndian<quint16>(quint16(value), field);
        else
            qToLittleEndian<quint16>(quint16(value), field);
        tiff.append(field, 2);
    };
    const auto put32 = [&](qint64 value) {
        char field[4];
        if (bigEndian)
            qToBigEndian<quint32>(quint32(value), field);
        else
            qToLittleEndian<quint32>(quint32(value), field);
        tiff.append(field, 4);
    };
    tiff += bigEndian ? "MM" : "II";
    put16(42);
    put32(8);
    put16(2);
    // Make: ASCII of 4 ("Cam\0"), within the value field.
    put16(0x010F);
    put16(2);
    put32(4);
    tiff.append("Cam", 4);
    put16(0x0112);
    put16(3);
    put32(1);
    put16(orientation);
    put16(0);
    put32(0); // no next IFD
    return tiff;
}

// The image as JPEG by Qt's writer (its best quality), the Exif segment
// after the JFIF one; progressive where asked.
inline QByteArray Jpeg(const QImage& image, const QByteArray& exif, bool progressive = false) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    if (exif.isEmpty())
        return jpeg;
    qsizetype at = 2;
    if (quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0)
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    QByteArray segment("\xFF\xE1", 2);
    char length[2];
    qToBigEndian<quint16>(quint16(2 + 6 + exif.size()), length);
    segment.append(length, 2);
    segment.append("Exif\0\0", 6);
    segment += exif;
    return jpeg.insert(at, segment);
}

// PNG's CRC-32, a bit at a time (the chunks here are short).
inline quint32 PngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// A PNG chunk: its length, type, data and CRC.
inline QByteArray PngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    char crc[4];
    qToBigEndian<quint32>(PngCrc(body), crc);
    return chunk.append(crc, 4);
}

// The image as PNG with an eXIf chunk after its header.
inline QByteArray Png(const QImage& image, const QByteArray& exif) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return exif.isEmpty() ? png : png.insert(8 + 25, PngChunk("eXIf", exif));
}

// The stored form's JPEG (PNG) with its tag.
inline QByteArray TurnedJpeg(const TStoredForm& form, int block, bool progressive = false) {
    return Jpeg(Blocks(form.Rows, block), Exif(int(form.Orientation)), progressive);
}
inline QByteArray TurnedPng(const TStoredForm& form, int block) {
    return Png(Blocks(form.Rows, block), Exif(int(form.Orientation)));
}
inline const TStoredForm& FormOf(TOrientation orientation) {
    return StoredForms()[size_t(orientation) - 1];
}

// The letter whose colour is nearest the pixel's, '?' where none is near.
inline char LetterAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    char best = '?';
    int nearest = 3 * 60 * 60;
    for (const char letter : {'R', 'G', 'B', 'Y', '.'}) {
        const QRgb c = ColourOf(letter);
        const int dr = qRed(p) - qRed(c), dg = qGreen(p) - qGreen(c), db = qBlue(p) - qBlue(c);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < nearest) {
            nearest = distance;
            best = letter;
        }
    }
    return best;
}

// The letters of an image of across x down blocks, each read at its
// block's centre, row by row ("RG..BY" for the upright picture).
inline std::string Letters(const QImage& image, int across = 2, int down = 3) {
    std::string letters;
    for (int row = 0; row < down; ++row)
        for (int col = 0; col < across; ++col)
            letters += LetterAt(image, (2 * col + 1) * image.width() / (2 * across),
                                (2 * row + 1) * image.height() / (2 * down));
    return letters;
}

inline const std::string UprightLetters = "RG..BY";

} // namespace TurnedPictures
