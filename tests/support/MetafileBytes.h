#pragma once
// Small Windows metafiles written record by record for the tests: a WMF with
// the placeable header and an EMF, each one filled rectangle over the whole
// picture, and either kind around records of the test's own; WMF records of
// the kinds a drawing holds (pens, brushes, fonts, text, regions, bitmaps),
// and the large drawings the benchmark and the tests of the budget share (a
// map of line segments, long texts).

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace MetafileBytes {

inline void Put16(QByteArray& out, int value) {
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

inline void Put32(QByteArray& out, qint64 value) {
    char bytes[4];
    qToLittleEndian<quint32>(quint32(value), bytes);
    out.append(bytes, 4);
}

inline void WmfRecord(QByteArray& out, int function, std::initializer_list<int> params) {
    Put32(out, 3 + qint64(params.size()));
    Put16(out, function);
    for (int p : params)
        Put16(out, p);
}

inline void WmfBrush(QByteArray& out, quint32 colour) {
    WmfRecord(out, 0x02FC, {0, int(colour & 0xFFFF), int(colour >> 16), 0}); // CREATEBRUSHINDIRECT
}

// A placeable WMF of width x height units at unitsPerInch whose records
// (without the end record) have room for the objects.
inline QByteArray WmfOf(const QByteArray& body, int width, int height, int unitsPerInch, int objects) {
    QByteArray records = body;
    WmfRecord(records, 0x0000, {}); // EOF
    quint32 largest = 0;
    for (qsizetype at = 0; at + 4 <= records.size();
         at += 2 * qFromLittleEndian<quint32>(records.constData() + at))
        largest = std::max(largest, qFromLittleEndian<quint32>(records.constData() + at));
    QByteArray header;
    Put16(header, 1); // in memory
    Put16(header, 9); // header words
    Put16(header, 0x0300);
    Put32(header, (18 + records.size()) / 2); // words
    Put16(header, objects);
    Put32(header, largest); // words of the largest record
    Put16(header, 0);
    QByteArray placeable;
    Put32(placeable, 0x9AC6CDD7);
    for (int v : {0, 0, 0, width, height, unitsPerInch, 0, 0})
        Put16(placeable, v);
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(placeable.constData() + 2 * i);
    Put16(placeable, sum);
    return placeable + header + records;
}

// The records of Wmf() up to its rectangle: the window set, a brush of the
// colour (0x00BBGGRR) selected.
inline QByteArray WmfStart(int width, int height, quint32 colour) {
    QByteArray records;
    WmfRecord(records, 0x020B, {0, 0});          // SETWINDOWORG y, x
    WmfRecord(records, 0x020C, {height, width}); // SETWINDOWEXT y, x
    WmfBrush(records, colour);
    WmfRecord(records, 0x012D, {0}); // SELECTOBJECT
    return records;
}

// A placeable WMF of width x height units at unitsPerInch, filled with the
// colour (0x00BBGGRR).
inline QByteArray Wmf(int width, int height, int unitsPerInch, quint32 colour) {
    QByteArray records = WmfStart(width, height, colour);
    WmfRecord(records, 0x041B, {height, width, 0, 0}); // RECTANGLE bottom, right, top, left
    return WmfOf(records, width, height, unitsPerInch, 1);
}

// An EMF whose frame is width x height hundredths of a millimetre, filled
// with the colour (0x00BBGGRR).
inline void PutAll32(QByteArray& out, std::initializer_list<qint64> values) {
    for (qint64 v : values)
        Put32(out, v);
}

// An EMF whose frame is width x height hundredths of a millimetre around the
// records (without the end record).
inline QByteArray EmfOf(const QByteArray& body, int frameWidth, int frameHeight, int handles = 2) {
    QByteArray records = body;
    const int right = frameWidth * 96 / 2540, bottom = frameHeight * 96 / 2540;
    PutAll32(records, {14, 20, 0, 0, 20}); // EOF
    QByteArray header;
    PutAll32(header, {1, 88, 0, 0, right, bottom, 0, 0, frameWidth, frameHeight, 0x464D4520, 0x10000,
                      88 + records.size(), 5});
    Put16(header, handles);
    Put16(header, 0);
    PutAll32(header, {0, 0, 0, 1024, 768, 271, 203});
    return header + records;
}

// The records of Emf() up to its rectangle: a brush of the colour selected.
inline QByteArray EmfStart(quint32 colour) {
    QByteArray records;
    PutAll32(records, {39, 24, 1, 0, colour, 0}); // CREATEBRUSHINDIRECT
    PutAll32(records, {37, 12, 1});               // SELECTOBJECT
    return records;
}

inline QByteArray Emf(int frameWidth, int frameHeight, quint32 colour) {
    QByteArray records = EmfStart(colour);
    PutAll32(records, {43, 24, 0, 0, frameWidth * 96 / 2540, frameHeight * 96 / 2540}); // RECTANGLE
    return EmfOf(records, frameWidth, frameHeight);
}

// One record alone, of either kind (a WMF record's function and its 16-bit
// parameters; an EMF record's 32-bit values, its type and size first).
inline QByteArray WmfRec(int function, std::initializer_list<int> params = {}) {
    QByteArray record;
    WmfRecord(record, function, params);
    return record;
}

inline QByteArray EmfRec(std::initializer_list<qint64> values) {
    QByteArray record;
    PutAll32(record, values);
    return record;
}

// That many ELLIPSE records over 2 x 1 inch (650,000 of them: some 15.6 MB).
inline QByteArray EmfEllipses(int count) {
    QByteArray records;
    records.reserve(qsizetype(count) * 24);
    for (int i = 0; i < count; ++i)
        PutAll32(records, {42, 24, i % 150, i % 50, i % 150 + 40, i % 50 + 40});
    return records;
}

// A WMF 4096 pixels square (4096 units at 96 an inch) of that many copies
// of the records between a red brush selected and a rectangle over all of
// it (which gives the drawing its bounds), with room for the objects.
inline QByteArray WmfLarge(const QByteArray& records, int count, int objects = 1) {
    return WmfOf(WmfStart(4096, 4096, 0x0000FF) + records.repeated(count) +
                     WmfRec(0x041B, {4096, 4096, 0, 0}),
                 4096, 4096, 96, objects);
}

// An EMF whose frame is 4096 pixels square of that many copies of the
// records between a red brush selected and a rectangle over all of it.
inline QByteArray EmfLarge(const QByteArray& records, int count) {
    return EmfOf(EmfStart(0x0000FF) + records.repeated(count) + EmfRec({43, 24, 0, 0, 4096, 4096}), 108374,
                 108374);
}

// An ELLIPSE record of either kind that fills a picture of WmfLarge() or
// EmfLarge().
inline QByteArray WmfEllipseOverAll() {
    return WmfRec(0x0418, {4096, 4096, 0, 0});
}
inline QByteArray EmfEllipseOverAll() {
    return EmfRec({42, 24, 0, 0, 4096, 4096});
}

// A WMF record of 16-bit parameters followed by bytes (a string, a bitmap),
// padded to a whole word.
inline QByteArray WmfRecWith(int function, std::initializer_list<int> params, const QByteArray& bytes,
                             std::initializer_list<int> after = {}) {
    QByteArray body;
    for (int p : params)
        Put16(body, p);
    body += bytes;
    if (body.size() % 2)
        body += '\0';
    for (int p : after)
        Put16(body, p);
    QByteArray record;
    Put32(record, 3 + body.size() / 2);
    Put16(record, function);
    return record + body;
}

// CREATEPENINDIRECT: style, width in logical units, colour (0x00BBGGRR).
inline QByteArray WmfPen(int style, int width, quint32 colour) {
    return WmfRec(0x02FA, {style, width, 0, int(colour & 0xFFFF), int(colour >> 16)});
}

// CREATEBRUSHINDIRECT: style (0 solid, 1 none, 2 hatched), colour, hatch.
inline QByteArray WmfBrushOf(int style, quint32 colour, int hatch = 0) {
    return WmfRec(0x02FC, {style, int(colour & 0xFFFF), int(colour >> 16), hatch});
}

// CREATEFONTINDIRECT: height (negative: the character's), escapement in
// tenths of a degree, weight, face.
inline QByteArray WmfFont(int height, int escapement = 0, int weight = 400,
                          const QByteArray& face = "DejaVu Sans") {
    QByteArray bytes(8, '\0');
    bytes += face.left(31);
    bytes += QByteArray(32 - face.left(31).size(), '\0');
    return WmfRecWith(0x02FB, {height, 0, escapement, escapement, weight}, bytes);
}

// A record of points (POLYLINE 0x0325, POLYGON 0x0324): the count, then x, y.
inline QByteArray WmfPoints(int function, const std::vector<std::pair<int, int>>& points) {
    QByteArray body;
    Put16(body, int(points.size()));
    for (const auto& [x, y] : points) {
        Put16(body, x);
        Put16(body, y);
    }
    QByteArray record;
    Put32(record, 3 + body.size() / 2);
    Put16(record, function);
    return record + body;
}

// TEXTOUT at x, y.
inline QByteArray WmfText(int x, int y, const QByteArray& text) {
    return WmfRecWith(0x0521, {int(text.size())}, text, {y, x});
}

// CREATEREGION of rectangles (left, top, right, bottom), each a scan of its
// own.
inline QByteArray WmfRegion(const std::vector<std::array<int, 4>>& rects) {
    QByteArray body;
    for (int v : {0, 6, 0, 0, 0, int(rects.size()), 2, 0, 0, 0, 0})
        Put16(body, v);
    for (const auto& r : rects)
        for (int v : {2, r[1], r[3], r[0], r[2], 2})
            Put16(body, v);
    QByteArray record;
    Put32(record, 3 + body.size() / 2);
    Put16(record, 0x06FF);
    return record + body;
}

// A packed DIB of 24 bits a pixel, rows of colours (0x00RRGGBB) from the top.
inline QByteArray Dib24(const std::vector<std::vector<quint32>>& rows) {
    const int height = int(rows.size()), width = int(rows.front().size());
    QByteArray dib;
    PutAll32(dib, {40, width, height});
    Put16(dib, 1);
    Put16(dib, 24);
    PutAll32(dib, {0, 0, 0, 0, 0, 0});
    for (int y = height - 1; y >= 0; --y) { // bottom-up
        QByteArray row;
        for (quint32 c : rows[size_t(y)]) {
            row += char(c & 0xFF);
            row += char((c >> 8) & 0xFF);
            row += char((c >> 16) & 0xFF);
        }
        while (row.size() % 4)
            row += '\0';
        dib += row;
    }
    return dib;
}

// DIBSTRETCHBLT (SRCCOPY) of the whole DIB of width x height pixels into
// the box.
inline QByteArray WmfStretchDib(const QByteArray& dib, int width, int height, int x, int y, int w, int h) {
    return WmfRecWith(0x0B41, {0x0020, 0x00CC, height, width, 0, 0, h, w, y, x}, dib);
}

// A placeable WMF of width x height units at 96 an inch, its window the same,
// around the records, with room for the objects.
inline QByteArray WmfPicture(const QByteArray& records, int width, int height, int objects = 8) {
    return WmfOf(WmfRec(0x020B, {0, 0}) + WmfRec(0x020C, {height, width}) + records, width, height, 96,
                 objects);
}

// A map of line art: a random walk of that many segments of 100 units (as
// POLYLINE records of 100 points each) over a picture width x height units
// at 96 an inch, with a pen 1 unit wide.
inline QByteArray WmfMap(int segments, int width, int height) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> angle(0, 6.283185307179586);
    QByteArray records = WmfPen(0, 1, 0x000000) + WmfRec(0x012D, {0});
    double x = width / 2.0, y = height / 2.0;
    std::vector<std::pair<int, int>> points{{int(x), int(y)}};
    for (int i = 0; i < segments; ++i) {
        const double a = angle(random);
        x += 100 * std::cos(a);
        y += 100 * std::sin(a);
        if (x < 0 || x > width)
            x -= 200 * std::cos(a);
        if (y < 0 || y > height)
            y -= 200 * std::sin(a);
        points.push_back({int(x), int(y)});
        if (points.size() == 101 || i + 1 == segments) {
            records += WmfPoints(0x0325, points);
            points = {points.back()};
        }
    }
    return WmfPicture(records, width, height, 2);
}

// Text records of that many characters each in a font of 60 pixels, over a
// picture 4096 pixels square.
inline QByteArray WmfLongTexts(int records, int characters) {
    QByteArray body = WmfFont(-60) + WmfRec(0x012D, {0}) + WmfRec(0x0102, {1}); // TRANSPARENT
    QByteArray text;
    for (int i = 0; i < characters; ++i)
        text += char('A' + i % 26);
    for (int i = 0; i < records; ++i)
        body += WmfText(0, 60 + (i * 80) % 4000, text);
    return WmfPicture(body, 4096, 4096, 2);
}

// A WMF (1 x 0.5 inch) that asks more work than is drawn at any size: two
// polygons of 32,767 points, every other one its top left corner and the
// others along its bottom, whose edges all cross every row (and all meet in
// the corner, so that a part there has them too): the placeholder where it
// stands, refused at once, before anything is filled.
inline QByteArray WmfBeyondTheBudget() {
    std::vector<std::pair<int, int>> fan;
    for (int i = 0; i < 32767; ++i)
        fan.push_back(i % 2 ? std::pair<int, int>{i * 1440 / 32767, 720} : std::pair<int, int>{0, 0});
    return WmfOf(WmfStart(1440, 720, 0x0000FF) + WmfPoints(0x0324, fan).repeated(2), 1440, 720, 1440, 1);
}

// The same as an EMF (96 x 48 pixels, a frame of 1 x 0.5 inch): two
// POLYGON16 records of 32,767 points.
inline QByteArray EmfBeyondTheBudget() {
    QByteArray polygon;
    constexpr int count = 32767;
    PutAll32(polygon, {86, 8 + 16 + 4 + 4 * count, 0, 0, 96, 48, count});
    for (int i = 0; i < count; ++i) {
        Put16(polygon, i % 2 ? i * 96 / count : 0);
        Put16(polygon, i % 2 ? 48 : 0);
    }
    return EmfOf(EmfStart(0x0000FF) + polygon.repeated(2), 2540, 1270);
}

// One record of each kind a drawing holds, over 400 x 300 units (pixels):
// a polyline's angle (never filled), an arc, a pie and a chord in GDI's
// counter-clockwise direction, a hatched rectangle over an opaque
// background, an ellipse, a round rectangle, a polygon, text, a rectangle
// clipped to a region, and a bitmap.
inline QByteArray WmfOneOfEach() {
    QByteArray r;
    r += WmfPen(0, 3, 0x000000) + WmfRec(0x012D, {0});                          // 0: black pen
    r += WmfPoints(0x0325, {{20, 20}, {70, 120}, {120, 20}});                   // POLYLINE, a V
    r += WmfPen(0, 3, 0x0000FF) + WmfRec(0x012D, {1});                          // 1: red pen
    r += WmfRec(0x0817, {90, 390, 10, 290, 170, 390, 10, 140});                 // ARC
    r += WmfBrushOf(0, 0x00FFFF) + WmfRec(0x012D, {2});                         // 2: yellow brush
    r += WmfRec(0x081A, {160, 10, 20, 130, 170, 130, 20, 10});                  // PIE, box 10,20-130,170
    r += WmfRec(0x0830, {160, 280, 40, 200, 160, 280, 40, 160});                // CHORD, box 160,40-280,160
    r += WmfBrushOf(2, 0xFF0000, 4) + WmfRec(0x012D, {3});                      // 3: blue cross hatch
    r += WmfRec(0x0201, {0xFF00, 0x00FF}) + WmfRec(0x0102, {2});                // SETBKCOLOR pink, OPAQUE
    r += WmfRec(0x041B, {290, 100, 190, 10});                                   // RECTANGLE 10,190-100,290
    r += WmfRec(0x0102, {1});                                                   // TRANSPARENT
    r += WmfBrushOf(0, 0x00FF00) + WmfRec(0x012D, {4});                         // 4: green brush
    r += WmfRec(0x0418, {290, 200, 200, 110});                                  // ELLIPSE
    r += WmfRec(0x061C, {20, 20, 290, 290, 200, 210});                          // ROUNDRECT
    r += WmfPoints(0x0324, {{300, 200}, {390, 200}, {345, 290}});               // POLYGON
    r += WmfFont(-24) + WmfRec(0x012D, {5}) + WmfRec(0x0209, {0x0080, 0x0000}); // 5: font, text maroon
    r += WmfRec(0x012E, {24 | 6});                                              // TA_BASELINE | TA_CENTER
    r += WmfText(200, 185, "GDI text");
    r += WmfRegion({{300, 20, 340, 60}, {350, 20, 390, 60}}); // 6: region
    r +=
        WmfRec(0x001E) + WmfRec(0x012C, {6}) + WmfRec(0x041B, {100, 390, 10, 290}) + WmfRec(0x0127, {0xFFFF});
    r += WmfStretchDib(Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}), 2, 2, 300, 70, 40, 40);
    return WmfPicture(r, 400, 300, 8);
}

// A map of long straight lines: so many lines of a 1-unit pen between
// points drawn at random on the edges of a picture width x height units at
// 96 an inch (MOVETO, LINETO).
inline QByteArray WmfLongLines(int lines, int width, int height) {
    std::mt19937 random(4321);
    const auto edgePoint = [&] {
        const int along = int(random() % quint32(2 * (width + height)));
        if (along < width)
            return std::pair<int, int>{along, 0};
        if (along < 2 * width)
            return std::pair<int, int>{along - width, height - 1};
        if (along < 2 * width + height)
            return std::pair<int, int>{0, along - 2 * width};
        return std::pair<int, int>{width - 1, along - 2 * width - height};
    };
    QByteArray records = WmfPen(0, 1, 0x000000) + WmfRec(0x012D, {0});
    for (int i = 0; i < lines; ++i) {
        const auto from = edgePoint(), to = edgePoint();
        records += WmfRec(0x0214, {from.second, from.first}) + WmfRec(0x0213, {to.second, to.first});
    }
    return WmfPicture(records, width, height, 2);
}

} // namespace MetafileBytes
