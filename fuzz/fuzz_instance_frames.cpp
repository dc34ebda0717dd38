// The frames another instance sends over the local socket: any bytes in any
// pieces; a frame made by MakeFrame reads back as its payload.

#include "FuzzSupport.h"

#include "foundation/program/InstanceChannel.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFrameReader reader;
    size_t at = 0;
    // The first byte of each piece gives the length of the next piece.
    while (at < size) {
        const size_t piece = std::min<size_t>(size - at - 1, data[at]);
        reader.Append(QByteArray(reinterpret_cast<const char*>(data + at + 1), qsizetype(piece)));
        at += piece + 1;
        QByteArray payload;
        while (reader.Next(payload)) {
        }
    }

    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 65536)));
    TFrameReader again;
    again.Append(MakeFrame(payload));
    QByteArray read;
    FUZZ_CHECK(again.Next(read) && read == payload);
    return 0;
}
