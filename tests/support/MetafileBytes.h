#pragma once
// Small Windows metafiles written record by record for the tests: a WMF with
// the placeable header and an EMF, each one filled rectangle over the whole
// picture.

#include <QByteArray>
#include <QtEndian>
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

// A placeable WMF of width x height units at unitsPerInch, filled with the
// colour (0x00BBGGRR).
inline QByteArray Wmf(int width, int height, int unitsPerInch, quint32 colour) {
    QByteArray records;
    WmfRecord(records, 0x020B, {0, 0});                          // SETWINDOWORG y, x
    WmfRecord(records, 0x020C, {height, width});                 // SETWINDOWEXT y, x
    WmfRecord(records, 0x02FC, {0, int(colour & 0xFFFF), int(colour >> 16), 0}); // CREATEBRUSHINDIRECT
    WmfRecord(records, 0x012D, {0});                             // SELECTOBJECT
    WmfRecord(records, 0x041B, {height, width, 0, 0});           // RECTANGLE bottom, right, top, left
    WmfRecord(records, 0x0000, {});                              // EOF
    QByteArray header;
    Put16(header, 1);                                  // in memory
    Put16(header, 9);                                  // header words
    Put16(header, 0x0300);
    Put32(header, (18 + records.size()) / 2);          // words
    Put16(header, 1);                                  // objects
    Put32(header, 7);                                  // largest record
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

// An EMF whose frame is width x height hundredths of a millimetre, filled
// with the colour (0x00BBGGRR).
inline void PutAll32(QByteArray& out, std::initializer_list<qint64> values) {
    for (qint64 v : values)
        Put32(out, v);
}

inline QByteArray Emf(int frameWidth, int frameHeight, quint32 colour) {
    QByteArray records;
    PutAll32(records, {39, 24, 1, 0, colour, 0}); // CREATEBRUSHINDIRECT
    PutAll32(records, {37, 12, 1});               // SELECTOBJECT
    const int right = frameWidth * 96 / 2540, bottom = frameHeight * 96 / 2540;
    PutAll32(records, {43, 24, 0, 0, right, bottom}); // RECTANGLE
    PutAll32(records, {14, 20, 0, 0, 20});            // EOF
    QByteArray header;
    PutAll32(header, {1, 88, 0, 0, right, bottom, 0, 0, frameWidth, frameHeight, 0x464D4520, 0x10000,
                      88 + records.size(), 5});
    Put16(header, 2); // handles
    Put16(header, 0);
    PutAll32(header, {0, 0, 0, 1024, 768, 271, 203});
    return header + records;
}

} // namespace MetafileBytes
