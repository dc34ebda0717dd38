// Bitmaps inside metafile records, drawn as the program draws them: the
// bytes become the bitmap of an EMF's STRETCHDIBITS and ALPHABLEND over it
// (its header and colour table, then its bits, split where the first two
// bytes say) and of a WMF's STRETCHDIB (packed). Bytes 2 to 5 give the
// source rectangle's size, byte 6 what the colour table holds (bits 0-1),
// the blend without the bitmap's own alpha (bit 2) and its constant alpha
// (255 less 8 times bits 3-7). Any picture drawn stays within the largest.

#include "FuzzMetafile.h"

#include <QtEndian>
#include <initializer_list>

namespace {

void Put16(QByteArray& out, quint32 value) {
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray& out, std::initializer_list<qint64> values) {
    for (qint64 value : values) {
        char bytes[4];
        qToLittleEndian<quint32>(quint32(value), bytes);
        out.append(bytes, 4);
    }
}

constexpr quint32 SrcCopy = 0x00CC0020;

void EndRecord(QByteArray& record) {
    while (record.size() % 4)
        record.append('\0');
    qToLittleEndian<quint32>(quint32(record.size()), record.data() + 4);
}

// An EMF 32 pixels square of one STRETCHDIBITS over all of it, then an
// ALPHABLEND of the blend function over it.
QByteArray Emf(const QByteArray& dib, quint32 infoSize, int width, int height, quint32 usage,
               quint32 blendFunction) {
    QByteArray blend;
    const qint64 blendHead = 108;
    Put32(blend, {114,
                  0,
                  0,
                  0,
                  31,
                  31,
                  0,
                  0,
                  32,
                  32,
                  blendFunction,
                  0,
                  0,
                  0x3F800000,
                  0,
                  0,
                  0x3F800000,
                  0,
                  0,
                  0,
                  usage,
                  blendHead,
                  infoSize,
                  blendHead + infoSize,
                  dib.size() - infoSize,
                  width,
                  height});
    blend += dib;
    EndRecord(blend);
    QByteArray record;
    const qint64 head = 80;
    Put32(record, {81,
                   0,
                   0,
                   0,
                   31,
                   31,
                   0,
                   0,
                   0,
                   0,
                   width,
                   height,
                   head,
                   infoSize,
                   head + infoSize,
                   dib.size() - infoSize,
                   usage,
                   SrcCopy,
                   32,
                   32});
    record += dib;
    EndRecord(record);
    record += blend;
    QByteArray bytes;
    Put32(bytes, {1, 88, 0, 0, 31, 31, 0, 0, 847, 847, 0x464D4520, 0x10000, 88 + record.size() + 20, 4});
    Put16(bytes, 1);
    Put16(bytes, 0);
    Put32(bytes, {0, 0, 0, 9600, 9600, 2540, 2540});
    return bytes + record +
           QByteArray::fromHex("0e000000140000000000000000000000"
                               "14000000");
}

// A placeable WMF 32 pixels square (96 units an inch) of one STRETCHDIB.
QByteArray Wmf(const QByteArray& dib, int width, int height, quint32 usage) {
    QByteArray record;
    Put32(record, {0});
    Put16(record, 0x0F43);
    for (quint32 v :
         {SrcCopy & 0xFFFF, SrcCopy >> 16, usage, quint32(height), quint32(width), 0u, 0u, 32u, 32u, 0u, 0u})
        Put16(record, v);
    record += dib;
    if (record.size() % 2)
        record.append('\0');
    qToLittleEndian<quint32>(quint32(record.size() / 2), record.data());
    QByteArray records = record + QByteArray::fromHex("030000000000");
    QByteArray bytes;
    Put32(bytes, {qint64(0x9AC6CDD7)});
    for (quint32 v : {0u, 0u, 0u, 32u, 32u, 96u, 0u, 0u})
        Put16(bytes, v);
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
    Put16(bytes, sum);
    for (quint32 v : {1u, 9u, 0x0300u})
        Put16(bytes, v);
    Put32(bytes, {(18 + records.size()) / 2});
    Put16(bytes, 0);
    Put32(bytes, {record.size() / 2});
    Put16(bytes, 0);
    return bytes + records;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    Fuzz::DrawSmall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7)
        return 0;
    const quint32 infoSize = qFromLittleEndian<quint16>(data);
    const int width = qFromLittleEndian<quint16>(data + 2), height = qFromLittleEndian<quint16>(data + 4);
    const quint32 usage = data[6] & 3;
    const quint32 blendFunction = quint32(255 - (data[6] & 0xF8)) << 16 | quint32(data[6] & 4 ? 0 : 1) << 24;
    const QByteArray dib(reinterpret_cast<const char*>(data + 7), qsizetype(size - 7));
    if (infoSize <= quint32(dib.size())) {
        const QByteArray emf = Emf(dib, infoSize, width, height, usage, blendFunction);
        Fuzz::DrawMetafile(reinterpret_cast<const uint8_t*>(emf.constData()), size_t(emf.size()),
                           Metafile::TKind::Emf);
    }
    const QByteArray wmf = Wmf(dib, width, height, usage);
    Fuzz::DrawMetafile(reinterpret_cast<const uint8_t*>(wmf.constData()), size_t(wmf.size()),
                       Metafile::TKind::Wmf);
    return 0;
}
