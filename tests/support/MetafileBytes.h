#pragma once
// Small Windows metafiles written record by record for the tests: a WMF with
// the placeable header and an EMF, each one filled rectangle over the whole
// picture, and either kind around records of the test's own.

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <initializer_list>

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

} // namespace MetafileBytes
