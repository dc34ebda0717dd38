#include "platform/metafile/RasterScale_p.h"

#include <cmath>

namespace Metafile::Raster {

TAxis::TAxis(int source, int target, int first, int count) {
    // Each made index's sources in the order made, then sorted by source
    // (stably: a source's entries stay in the order made).
    struct TLink {
        int From;
        int To;
        float Weight;
    };
    std::vector<TLink> links;
    if (source > 0 && target > 0 && count > 0) {
        if (target == source) {
            for (int o = 0; o < count; ++o)
                links.push_back({first + o, o, 1.0f});
        } else if (target < source) {
            // The area a made pixel covers: [o, o + 1) * source / target.
            const double step = double(source) / target;
            Spans.resize(size_t(count));
            for (int o = 0; o < count; ++o) {
                const double from = (first + o) * step, to = std::min(double(source), (first + o + 1) * step);
                TSpan& span = Spans[size_t(o)];
                span.First = -1;
                span.Inner = float(1 / step);
                for (int x = int(std::floor(from)); x < source && x < to; ++x) {
                    const double part = std::min(to, x + 1.0) - std::max(from, double(x));
                    if (part > 0) {
                        links.push_back({x, o, float(part / step)});
                        if (span.First < 0) {
                            span.First = x;
                            span.FirstWeight = float(part / step);
                        }
                        span.Last = x;
                        span.LastWeight = float(part / step);
                    }
                }
                if (span.First < 0) // no source (cannot be: a made pixel covers one)
                    span = TSpan{0, 0, 0, 0, 0};
            }
        } else {
            // Centred as QImage's smooth scaling: the made pixel's middle
            // between the two source pixels nearest, the edges held.
            const double step = double(source) / target;
            for (int o = 0; o < count; ++o) {
                const double at = (first + o + 0.5) * step - 0.5;
                int x = int(std::floor(at));
                double part = at - x;
                if (at < 0) {
                    x = 0;
                    part = 0;
                } else if (x >= source - 1) {
                    x = source - 1;
                    part = 0;
                }
                links.push_back({x, o, float(1 - part)});
                if (part > 0)
                    links.push_back({x + 1, o, float(part)});
            }
        }
    }
    Start.assign(size_t(std::max(source, 0)) + 1, 0);
    Sources.assign(size_t(std::max(count, 0)), 0);
    for (const TLink& link : links) {
        ++Start[size_t(link.From) + 1];
        ++Sources[size_t(link.To)];
    }
    for (size_t i = 1; i < Start.size(); ++i)
        Start[i] += Start[i - 1];
    Entries.resize(links.size());
    std::vector<int> next(Start.begin(), Start.end() - 1);
    for (const TLink& link : links)
        Entries[size_t(next[size_t(link.From)]++)] = {link.To, link.Weight};
}

namespace {

// The kept part of a side: [first, first + count) of the made side.
int KeptFirst(int clipFirst) {
    return std::max(clipFirst, 0);
}
int KeptCount(int clipFirst, int clipCount, int target) {
    return std::max(0, std::min(clipFirst + clipCount, target) - KeptFirst(clipFirst));
}

} // namespace

TRasterBudget::TRasterBudget(qint64 bytes)
    : FBudget(BaseUnits + std::max<qint64>(bytes, 0) * UnitsPerByte) {}

TScaler::TScaler(QSize source, QSize target, QRect clip, bool alpha, TRowOrder order, TRasterBudget& budget)
    : FColumns(source.width(), target.width(), KeptFirst(clip.isEmpty() ? 0 : clip.left()),
               KeptCount(clip.isEmpty() ? 0 : clip.left(), clip.isEmpty() ? target.width() : clip.width(),
                         target.width())),
      FRows(source.height(), target.height(), KeptFirst(clip.isEmpty() ? 0 : clip.top()),
            KeptCount(clip.isEmpty() ? 0 : clip.top(), clip.isEmpty() ? target.height() : clip.height(),
                      target.height())),
      FBudget(budget), FClip(clip.isEmpty() ? QRect(QPoint(0, 0), target) : clip), FAlpha(alpha), FWholeRows(order != TRowOrder::InParts) {
    FKeptLeft = KeptFirst(FClip.left()) - FClip.left();
    FKeptTop = KeptFirst(FClip.top()) - FClip.top();
    const int keptColumns = int(FColumns.Sources.size()), keptRows = int(FRows.Sources.size());
    FImage = QImage(FClip.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (FImage.isNull())
        return;
    FImage.fill(0);
    FLine.assign(size_t(keptColumns) * 4, 0.0f);
    FLeft = FRows.Sources;
    const qint64 rowBytes = std::max<qint64>(1, qint64(keptColumns) * 4 * qint64(sizeof(float)));
    // Rows in parts are read once, their sums held, where the picture is
    // no smaller than what is kept of it made (the rows a row of it gives
    // to then hold no more floats than two of its own width); one made
    // larger costs less to read again for each band than holding its sums
    // would.
    FHeld = order == TRowOrder::InParts &&
            qint64(source.width()) * source.height() >= qint64(keptRows) * keptColumns;
    FBandRows = order == TRowOrder::Sequential || FHeld
                    ? std::max(keptRows, 1)
                    : int(std::clamp<qint64>(BandBytes / rowBytes, 1, std::max(keptRows, 1)));
    FBands = keptRows == 0 ? 1 : (keptRows + FBandRows - 1) / FBandRows;
    FSlotOf.assign(size_t(FBandRows), -1);
    if (FHeld) {
        FLow.reset(new (std::nothrow) uchar[size_t(keptRows) * size_t(keptColumns) * 4]());
        if (!FLow)
            FImage = QImage();
    }
}

int TScaler::LastWanted() const {
    for (int y = int(FRows.Start.size()) - 2; y >= 0; --y)
        if (Wanted(y))
            return y;
    return -1;
}

void TScaler::StartBand(int band) {
    FBandFirst = band * FBandRows;
    std::fill(FSlotOf.begin(), FSlotOf.end(), -1);
}

float* TScaler::Open(int row) {
    int& slot = FSlotOf[size_t(row - FBandFirst)];
    if (slot < 0) {
        if (FHeld)
            FOpenRows.push_back(row);
        if (FFree.empty()) {
            FSlots.emplace_back(FLine.size(), 0.0f);
            slot = int(FSlots.size()) - 1;
        } else {
            slot = FFree.back();
            FFree.pop_back();
            std::fill(FSlots[size_t(slot)].begin(), FSlots[size_t(slot)].end(), 0.0f);
        }
    }
    return FSlots[size_t(slot)].data();
}

void TScaler::AddLine(int y) {
    if (!FBudget.Pixels(double(FRows.Start[size_t(y) + 1] - FRows.Start[size_t(y)]) * double(FLine.size() / 4),
                        TRasterBudget::MadePixelsPerUnit))
        return;
    if (FHeld) {
        // The rows this one gives to are the next of its pass (in the order
        // made): those open that it does not give to are held.
        const int first = FRows.Entries[size_t(FRows.Start[size_t(y)])].To;
        const int last = FRows.Entries[size_t(FRows.Start[size_t(y) + 1] - 1)].To;
        for (size_t i = 0; i < FOpenRows.size();) {
            const int row = FOpenRows[i];
            if (row >= first && row <= last) {
                ++i;
                continue;
            }
            Hold(row);
            FOpenRows[i] = FOpenRows.back();
            FOpenRows.pop_back();
        }
    }
    for (int e = FRows.Start[size_t(y)]; e < FRows.Start[size_t(y) + 1]; ++e) {
        const TAxis::TEntry& entry = FRows.Entries[size_t(e)];
        if (entry.To < FBandFirst || entry.To >= FBandFirst + FBandRows)
            continue;
        float* into = Open(entry.To);
        const float weight = entry.Weight;
        for (size_t i = 0; i < FLine.size(); ++i)
            into[i] += weight * FLine[i];
        if (FWholeRows && --FLeft[size_t(entry.To)] == 0)
            Finish(entry.To);
    }
}

// A row's sums in its slot added to those held (rows in parts), the slot
// freed.
void TScaler::Hold(int row) {
    int& slot = FSlotOf[size_t(row)];
    const float* from = FSlots[size_t(slot)].data();
    uchar* high = FImage.scanLine(FKeptTop + row) + 4 * FKeptLeft;
    uchar* low = FLow.get() + size_t(row) * FLine.size();
    for (size_t i = 0; i < FLine.size(); ++i) {
        // Rounded as it is added (a sum a little below 0 is 0).
        const int held = (int(high[i]) << 8 | low[i]) + int(from[i] * 256.0f + 0.5f);
        const int sum = std::clamp(held, 0, 0xFFFF);
        high[i] = uchar(sum >> 8);
        low[i] = uchar(sum & 0xFF);
    }
    FFree.push_back(slot);
    slot = -1;
}

void TScaler::Finish(int row) {
    if (FHeld) {
        // Rows in parts: from the sums held.
        uchar* high = FImage.scanLine(FKeptTop + row) + 4 * FKeptLeft;
        const uchar* low = FLow.get() + size_t(row) * FLine.size();
        for (size_t i = 0; i < FLine.size(); ++i)
            FLine[i] = float(int(high[i]) << 8 | low[i]) * (1.0f / 256.0f);
        Put(row, FLine.data());
        return;
    }
    int& slot = FSlotOf[size_t(row - FBandFirst)];
    if (slot < 0)
        return;
    Put(row, FSlots[size_t(slot)].data());
    FFree.push_back(slot);
    slot = -1;
}

// A row made from its sums.
void TScaler::Put(int row, const float* sums) {
    const float* from = sums;
    QRgb* out = reinterpret_cast<QRgb*>(FImage.scanLine(FKeptTop + row)) + FKeptLeft;
    const int columns = int(FLine.size() / 4);
    const auto level = [](float value, float most) { return int(std::clamp(value + 0.5f, 0.0f, most)); };
    for (int x = 0; x < columns; ++x, from += 4) {
        if (FAlpha) {
            const int a = level(from[3], 255.0f);
            out[x] = qRgba(level(from[0], float(a)), level(from[1], float(a)), level(from[2], float(a)), a);
        } else {
            out[x] = qRgb(level(from[0], 255.0f), level(from[1], 255.0f), level(from[2], 255.0f));
        }
    }
}

void TScaler::EndBand() {
    for (const int row : FOpenRows)
        Hold(row);
    FOpenRows.clear();
    for (int row = FBandFirst; row < FBandFirst + FBandRows && row < int(FRows.Sources.size()); ++row)
        Finish(row);
}

} // namespace Metafile::Raster
