// The raster readers of the picture helper at a size: the kind and the
// header, GIF's first frame (LZW read here), BMP and ICO through Dib's rows,
// and the run of a reader through the scaler, band by band.

#include "platform/metafile/Dib_p.h"
#include "platform/metafile/RasterRead_p.h"
#include "platform/metafile/RasterScale_p.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace Metafile::Raster {

namespace {

quint16 U16(const uchar* at) {
    return qFromLittleEndian<quint16>(at);
}
quint32 U32(const uchar* at) {
    return qFromLittleEndian<quint32>(at);
}
const uchar* Bytes(QByteArrayView data) {
    return reinterpret_cast<const uchar*>(data.data());
}

TColour ColourOf(QRgb rgb) {
    return {float(qRed(rgb)), float(qGreen(rgb)), float(qBlue(rgb)), float(qAlpha(rgb))};
}

// Whether the bytes start as the kind's do.
bool Looks(TType type, QByteArrayView data) {
    const uchar* at = Bytes(data);
    switch (type) {
    case TType::Png:
        return data.size() >= 8 && std::memcmp(at, "\x89PNG\r\n\x1a\n", 8) == 0;
    case TType::Jpeg:
        return data.size() >= 3 && at[0] == 0xFF && at[1] == 0xD8 && at[2] == 0xFF;
    case TType::Gif:
        return data.size() >= 6 && (std::memcmp(at, "GIF87a", 6) == 0 || std::memcmp(at, "GIF89a", 6) == 0);
    case TType::Bmp:
        return data.size() >= 2 && at[0] == 'B' && at[1] == 'M';
    case TType::Ico:
        return data.size() >= 6 && U16(at) == 0 && (U16(at + 2) == 1 || U16(at + 2) == 2) && U16(at + 4) > 0;
    case TType::Other:
        break;
    }
    return false;
}

// ---- GIF: the first frame on its screen, as Qt's reader shows it ----------

struct TGif {
    QSize Screen;
    QRect Frame;
    bool Interlaced = false;
    int Transparent = -1;
    std::array<QRgb, 256> Colours{}; // straight; an index beyond the table's
    QRgb Fill = 0;                   // where the frame does not reach
    qsizetype Data = 0;              // the LZW code size, then the blocks
};

// An LZW code size a table of 4,096 codes holds: its clear and end codes
// and the next free code within 12 bits.
bool GifCodeSizeHeld(int codeSize) {
    return codeSize >= 1 && codeSize <= 11;
}

// The header up to the first frame's data; false without a frame (or with
// one whose code size no table holds).
bool ReadGif(QByteArrayView data, TGif& gif) {
    const uchar* at = Bytes(data);
    const qsizetype size = data.size();
    if (!Looks(TType::Gif, data) || size < 13)
        return false;
    QSize screen(U16(at + 6), U16(at + 8));
    const int flags = at[10], background = at[11];
    qsizetype pos = 13;
    std::vector<QRgb> global;
    const auto table = [&](int entries, std::vector<QRgb>& into) {
        if (pos + 3 * qsizetype(entries) > size)
            return false;
        for (int i = 0; i < entries; ++i)
            into.push_back(qRgb(at[pos + 3 * i], at[pos + 3 * i + 1], at[pos + 3 * i + 2]));
        pos += 3 * entries;
        return true;
    };
    if ((flags & 0x80) && !table(2 << (flags & 7), global))
        return false;
    int transparent = -1;
    while (pos < size) {
        const int block = at[pos++];
        if (block == 0x21) { // an extension: the graphic control's transparency
            if (pos >= size)
                return false;
            const int label = at[pos++];
            if (label == 0xF9 && pos + 5 <= size && at[pos] == 4)
                transparent = (at[pos + 1] & 1) ? at[pos + 4] : -1;
            while (pos < size && at[pos] != 0)
                pos += 1 + at[pos];
            ++pos;
            continue;
        }
        if (block != 0x2C || pos + 9 > size)
            return false;
        gif.Frame = QRect(U16(at + pos), U16(at + pos + 2), U16(at + pos + 4), U16(at + pos + 6));
        const int frameFlags = at[pos + 8];
        pos += 9;
        std::vector<QRgb> local;
        if ((frameFlags & 0x80) && !table(2 << (frameFlags & 7), local))
            return false;
        // A code size no table holds: no code of the frame can be read.
        if (pos >= size || !GifCodeSizeHeld(at[pos]))
            return false;
        gif.Interlaced = (frameFlags & 0x40) != 0;
        gif.Data = pos;
        gif.Transparent = transparent;
        // A screen of no size is the frame's.
        if (screen.isEmpty())
            screen = gif.Frame.size();
        gif.Screen = screen;
        const std::vector<QRgb>& colours = (frameFlags & 0x80) ? local : global;
        // An index beyond the table is Qt's transparent white (white where
        // the picture has no alpha).
        gif.Colours.fill(transparent >= 0 ? qRgba(255, 255, 255, 0) : qRgb(255, 255, 255));
        std::copy(colours.begin(), colours.begin() + std::min<size_t>(colours.size(), 256), gif.Colours.begin());
        if (transparent >= 0)
            gif.Colours[size_t(transparent)] = 0;
        gif.Fill = transparent >= 0                                    ? 0
                   : (flags & 0x80) && background < int(global.size()) ? global[size_t(background)]
                                                                        : qRgb(0, 0, 0);
        return !gif.Screen.isEmpty();
    }
    return false;
}

// The frame's LZW data decoded into the rows wanted (on the screen, kept by
// the scaler: wanted(y)), each handed on once (a row of the screen's fill
// alone as null); false for a code no table holds. Only what is kept is
// worked: a string whose pixels land in rows not wanted or in columns
// beyond the screen is passed over by its length, and the reading stops
// once the last row wanted is done (the codes after it are not read).
// Data that ends early leaves the rest filled, as Qt's reader shows such a
// picture. Each code is charged to the budget; spent, the reading stops.
bool DecodeGif(QByteArrayView data, const TGif& gif, TRasterBudget& budget, const std::function<bool(int y)>& wanted,
               const std::function<void(int y, const QRgb* row)>& each) {
    const uchar* at = Bytes(data);
    const qsizetype size = data.size();
    const int width = gif.Screen.width(), height = gif.Screen.height();
    std::vector<QRgb> line(size_t(width), gif.Fill);
    const QRect frame = gif.Frame;
    // The screen's rows in the order the frame's come, whether each is
    // wanted, and the last of those.
    std::vector<int> order;
    order.reserve(size_t(frame.height()));
    if (gif.Interlaced) {
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int r = starts[pass]; r < frame.height(); r += steps[pass])
                order.push_back(frame.top() + r);
    } else {
        for (int r = 0; r < frame.height(); ++r)
            order.push_back(frame.top() + r);
    }
    std::vector<bool> kept(order.size());
    qint64 lastKept = -1;
    for (size_t r = 0; r < order.size(); ++r)
        if (order[r] < height && wanted(order[r])) {
            kept[r] = true;
            lastKept = qint64(r);
        }
    for (int y = 0; y < std::min(frame.top(), height); ++y)
        if (wanted(y))
            each(y, nullptr);
    const qint64 frameWidth = frame.width();
    // The frame's pixels up to the end of the last row wanted.
    const qint64 needed = (lastKept + 1) * frameWidth;
    qint64 done = 0, row = 0;
    qint64 x = 0;
    const int within = std::clamp(width - frame.left(), 0, frame.width()); // of a row, on the screen
    const auto rowEnded = [&] {
        if (kept[size_t(row)]) {
            each(order[size_t(row)], line.data());
            if (within > 0)
                std::fill(line.begin() + frame.left(), line.begin() + frame.left() + within, gif.Fill);
        }
        ++row;
        x = 0;
    };
    // Whether any pixel of a string of so many, from where the rows stand,
    // is kept.
    const auto lands = [&](qint64 length) {
        for (qint64 r = row, from = x; length > 0 && r < qint64(order.size()); ++r, from = 0) {
            if (kept[size_t(r)] && from < within)
                return true;
            length -= frameWidth - from;
        }
        return false;
    };
    bool sound = true;
    const int codeSize = at[gif.Data];
    if (GifCodeSizeHeld(codeSize) && needed > 0) {
        const int clear = 1 << codeSize, end = clear + 1;
        std::vector<quint16> prefix(4096), length(4096, 1);
        std::vector<uchar> suffix(4096), first(4096);
        std::vector<uchar> stack(4097);
        for (int i = 0; i < clear; ++i)
            suffix[size_t(i)] = first[size_t(i)] = uchar(i);
        int bits = codeSize + 1, next = end + 1, old = -1;
        quint32 buffer = 0;
        int held = 0;
        qsizetype pos = gif.Data + 1;
        qsizetype blockEnd = pos;
        bool ended = false;
        // The pixels of a string held on the stack (last first) into the
        // rows, where they are kept. A code names the colour of its low
        // byte, as Qt's reader takes it (a first code of a code size above 8
        // may be beyond the 256 colours).
        const auto lay = [&](size_t depth, qint64 count) {
            while (count > 0 && done < needed) {
                const qint64 inRow = std::min(count, frameWidth - x);
                if (kept[size_t(row)] && x < within) {
                    const qint64 shown = std::min<qint64>(inRow, within - x);
                    QRgb* into = line.data() + frame.left() + x;
                    for (qint64 i = 0; i < shown; ++i)
                        into[i] = gif.Colours[stack[depth - 1 - size_t(i)]];
                }
                depth -= size_t(inRow);
                count -= inRow;
                done += inRow;
                x += inRow;
                if (x == frameWidth)
                    rowEnded();
            }
        };
        // Passed over: only where the rows stand moves.
        const auto pass = [&](qint64 count) {
            while (count > 0 && done < needed) {
                const qint64 inRow = std::min(count, frameWidth - x);
                count -= inRow;
                done += inRow;
                x += inRow;
                if (x == frameWidth)
                    rowEnded();
            }
        };
        while (!ended && done < needed) {
            while (held < bits) {
                if (pos >= blockEnd) { // the next block
                    if (blockEnd >= size || at[blockEnd] == 0) {
                        ended = true;
                        break;
                    }
                    pos = blockEnd + 1;
                    blockEnd = pos + at[blockEnd];
                    if (blockEnd > size)
                        blockEnd = size;
                    continue;
                }
                buffer |= quint32(at[pos++]) << held;
                held += 8;
            }
            if (ended)
                break;
            const int code = int(buffer & ((1u << bits) - 1));
            buffer >>= bits;
            held -= bits;
            if (code == clear) {
                bits = codeSize + 1;
                next = end + 1;
                old = -1;
                continue;
            }
            if (code == end)
                break;
            if (old < 0) {
                if (code >= clear) {
                    sound = false;
                    break;
                }
                if (!budget.Spend(TRasterBudget::CodeUnits))
                    break;
                stack[0] = uchar(code);
                lay(1, 1);
                old = code;
                continue;
            }
            if (code > next || (code == next && next >= 4096)) {
                sound = false;
                break;
            }
            const qint64 count = code == next ? qint64(length[size_t(old)]) + 1 : qint64(length[size_t(code)]);
            // A string walked where a pixel of it is kept, else passed over
            // by its length (the rows it crosses).
            const bool walked = lands(count);
            const double steps = walked ? double(count) : double(std::min(count, count / frameWidth + 2));
            if (!budget.Spend(TRasterBudget::CodeUnits +
                              TMetafileBudget::PixelUnits(steps, TRasterBudget::CodePixelsPerUnit)))
                break;
            // The string, last character first, onto the stack; its first
            // character (the new entry's last) is first[] of its code.
            int walk = code == next ? old : code;
            const uchar head = first[size_t(walk)];
            if (walked) {
                size_t depth = 0;
                if (code == next)
                    stack[depth++] = head;
                while (walk >= clear) {
                    stack[depth++] = suffix[size_t(walk)];
                    walk = prefix[size_t(walk)];
                }
                stack[depth++] = uchar(walk);
                lay(depth, count);
            } else {
                pass(count);
            }
            if (next < 4096) {
                prefix[size_t(next)] = quint16(old);
                suffix[size_t(next)] = head;
                first[size_t(next)] = first[size_t(old)];
                length[size_t(next)] = quint16(length[size_t(old)] + 1);
                ++next;
                if (next == (1 << bits) && bits < 12)
                    ++bits;
            }
            old = code;
        }
    }
    if (!sound)
        return false;
    if (budget.Spent())
        return true;
    // What the data did not reach of the rows wanted: the row begun, then
    // the screen's fill.
    for (qint64 r = row; r <= lastKept; ++r)
        if (kept[size_t(r)])
            each(order[size_t(r)], r == row && x > 0 ? line.data() : nullptr);
    for (int y = std::max(frame.top() + frame.height(), 0); y < height; ++y)
        if (wanted(y))
            each(y, nullptr);
    return true;
}

// ---- BMP and ICO ---------------------------------------------------------

// A BMP file's bitmap: after its file header, its bits where the file
// header says (else after the colour table).
bool OpenBmp(QByteArrayView data, Dib::TFileRows& rows) {
    if (!Looks(TType::Bmp, data) || data.size() < 18)
        return false;
    const quint32 bits = U32(Bytes(data) + 10);
    return rows.Open(data.sliced(14), bits >= 14 ? bits - 14 : 0);
}

struct TIcon {
    QByteArrayView Entry; // the first picture's bytes
    bool Png = false;
};

bool OpenIcon(QByteArrayView data, TIcon& icon) {
    if (!Looks(TType::Ico, data) || data.size() < 22)
        return false;
    const quint32 offset = U32(Bytes(data) + 18);
    if (offset >= quint32(data.size()))
        return false;
    icon.Entry = data.sliced(offset);
    icon.Png = Looks(TType::Png, icon.Entry);
    return true;
}

// An icon's bitmap: its header counts the rows of its mask too.
bool OpenIconBitmap(QByteArrayView entry, Dib::TFileRows& rows) {
    if (entry.size() < 12)
        return false;
    const qint32 height = qFromLittleEndian<qint32>(Bytes(entry) + 8);
    return height > 1 && rows.Open(entry, 0, height / 2, true) && !rows.RunLength();
}

// The icon's rows: a bitmap of 8 bits or fewer with its mask (a pixel the
// mask sets transparent), one of 32 with its fourth byte as alpha, others
// opaque, as Qt's reader reads them; false for a mask beyond the bytes.
bool IconRows(QByteArrayView entry, const Dib::TFileRows& rows,
              const std::function<void(int y, const QRgb* row)>& each) {
    const QSize size = rows.Size();
    const quint64 stride = (quint64(size.width()) + 31) / 32 * 4;
    const quint64 maskAt = rows.BitsOffset() + rows.BitsSize();
    const bool masked = rows.BitCount() <= 8;
    if (masked && (maskAt > quint64(entry.size()) || (quint64(entry.size()) - maskAt) / stride < quint64(size.height())))
        return false;
    std::vector<QRgb> line(size_t(size.width()));
    return rows.Rows([&](int y, const QRgb* pixels) {
        if (!masked) {
            each(y, pixels);
            return;
        }
        const int stored = rows.TopDown() ? y : size.height() - 1 - y;
        const uchar* mask = Bytes(entry) + maskAt + quint64(stored) * stride;
        for (int x = 0; x < size.width(); ++x)
            line[size_t(x)] = (mask[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : pixels[x];
        each(y, line.data());
    });
}

// Rows of straight ARGB to the scaler; a null row all of one colour.
void AddRgb(TScaler& scaler, int y, int width, const QRgb* row, QRgb uniform) {
    if (!row)
        scaler.AddUniform(y, ColourOf(uniform));
    else
        scaler.Add(y, 0, 1, width, [row](int i) { return ColourOf(row[i]); });
}

} // namespace

TType TypeOf(QByteArrayView data, const QByteArray& format) {
    const QByteArray name = format.toLower();
    if (name.isEmpty()) {
        for (TType type : {TType::Png, TType::Jpeg, TType::Gif, TType::Bmp, TType::Ico})
            if (Looks(type, data))
                return type;
        return TType::Other;
    }
    if (name == "png")
        return TType::Png;
    if (name == "jpeg" || name == "jpg")
        return TType::Jpeg;
    if (name == "gif")
        return TType::Gif;
    if (name == "bmp")
        return TType::Bmp;
    if (name == "ico" || name == "cur")
        return TType::Ico;
    return TType::Other;
}

THeader HeaderOf(TType type, QByteArrayView data) {
    THeader header;
    if (!Looks(type, data))
        return header;
    switch (type) {
    case TType::Png:
        return PngHeader(data);
    case TType::Jpeg:
        return JpegHeader(data);
    case TType::Gif: {
        TGif gif;
        if (ReadGif(data, gif)) {
            header.Size = gif.Screen;
            header.Alpha = gif.Transparent >= 0;
        }
        return header;
    }
    case TType::Bmp: {
        Dib::TFileRows rows;
        if (OpenBmp(data, rows)) {
            header.Size = rows.Size();
            header.Alpha = rows.Alpha();
        }
        return header;
    }
    case TType::Ico: {
        TIcon icon;
        if (!OpenIcon(data, icon))
            return header;
        if (icon.Png)
            return PngHeader(icon.Entry);
        Dib::TFileRows rows;
        if (OpenIconBitmap(icon.Entry, rows)) {
            header.Size = rows.Size();
            header.Alpha = true;
        }
        return header;
    }
    case TType::Other:
        break;
    }
    return header;
}

TDecoded Decode(TType type, QByteArrayView data, const THeader& header, QSize size, QRect clip,
                TRasterBudget& budget, qint64 memory) {
    TDecoded decoded;
    const auto refused = [&decoded](TRefusal why, bool outOfMemory = false) {
        decoded.Image = QImage();
        decoded.Refusal = why;
        decoded.OutOfMemory = outOfMemory;
        return decoded;
    };
    // What reads the whole picture once, and in what order its rows come.
    std::function<TRefusal(TScaler&, bool*)> read;
    // The picture's work is too complex once its budget is spent.
    const auto spent = [&budget](TRefusal why) { return budget.Spent() ? TRefusal::TooComplex : why; };
    TRowOrder order = TRowOrder::Sequential;
    QSize source = header.Size;
    TGif gif;
    Dib::TFileRows rows;
    TIcon icon;
    bool interlaced = false;
    switch (type) {
    case TType::Png:
        PngHeader(data, &interlaced);
        order = interlaced ? TRowOrder::InParts : TRowOrder::Sequential;
        read = [data, &decoded](TScaler& scaler, bool* outOfMemory) {
            return ReadPng(data, scaler, outOfMemory, &decoded.Png);
        };
        break;
    case TType::Jpeg:
        source = JpegDecodedSize(header.Size, size);
        read = [data, size, memory](TScaler& scaler, bool* outOfMemory) {
            return ReadJpeg(data, size, scaler, memory, outOfMemory);
        };
        break;
    case TType::Gif:
        if (!ReadGif(data, gif))
            return refused(TRefusal::Damaged);
        order = gif.Interlaced ? TRowOrder::Shuffled : TRowOrder::Sequential;
        read = [&gif, data](TScaler& scaler, bool*) {
            const int width = gif.Screen.width();
            return DecodeGif(
                       data, gif, scaler.Budget(), [&scaler](int y) { return scaler.Wanted(y); },
                       [&](int y, const QRgb* row) { AddRgb(scaler, y, width, row, gif.Fill); })
                       ? TRefusal::None
                       : TRefusal::Damaged;
        };
        break;
    case TType::Bmp:
        if (!OpenBmp(data, rows))
            return refused(TRefusal::Damaged);
        read = [&rows](TScaler& scaler, bool*) {
            const int width = rows.Size().width();
            const QRgb unreached = rows.Unreached();
            return rows.Rows([&](int y, const QRgb* row) { AddRgb(scaler, y, width, row, unreached); })
                       ? TRefusal::None
                       : TRefusal::Damaged;
        };
        break;
    case TType::Ico:
        if (!OpenIcon(data, icon))
            return refused(TRefusal::Damaged);
        if (icon.Png)
            return Decode(TType::Png, icon.Entry, header, size, clip, budget, memory);
        if (!OpenIconBitmap(icon.Entry, rows))
            return refused(TRefusal::Damaged);
        read = [&rows, &icon](TScaler& scaler, bool*) {
            const int width = rows.Size().width();
            return IconRows(icon.Entry, rows, [&](int y, const QRgb* row) { AddRgb(scaler, y, width, row, 0); })
                       ? TRefusal::None
                       : TRefusal::Damaged;
        };
        break;
    case TType::Other:
        return refused(TRefusal::Damaged);
    }
    TScaler scaler(source, size, clip, header.Alpha, order, budget);
    if (!scaler.Valid())
        return refused(TRefusal::TooComplex, true);
    for (int band = 0; band < scaler.Bands(); ++band) {
        scaler.StartBand(band);
        bool outOfMemory = false;
        const TRefusal why = spent(read(scaler, &outOfMemory));
        if (why != TRefusal::None)
            return refused(why, outOfMemory && !budget.Spent());
        scaler.EndBand();
    }
    decoded.Image = scaler.Take();
    return decoded;
}

} // namespace Metafile::Raster
