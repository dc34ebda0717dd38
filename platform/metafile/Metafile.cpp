#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileExtent.h"

#include "platform/metafile/EmfPlayer_p.h"
#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/WmfPlayer_p.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace Metafile {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr int PlaceableSize = 22;
constexpr int WmfHeaderSize = 18;
constexpr int EmfHeaderSize = 88;
// The longest side a WMF without the placeable header is drawn at when no
// size is asked for.
constexpr double LargestPlainSide = 1024;

quint16 LeU16(const QByteArray& data, int at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}
qint16 LeS16(const QByteArray& data, int at) {
    return qFromLittleEndian<qint16>(data.constData() + at);
}
quint32 LeU32(const QByteArray& data, int at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}
qint32 LeS32(const QByteArray& data, int at) {
    return qFromLittleEndian<qint32>(data.constData() + at);
}

// Pixels at 96 dpi of a length in units per inch, at least 1.
int Pixels(double length, double unitsPerInch) {
    const double pixels = std::round(std::abs(length) * 96.0 / unitsPerInch);
    return int(std::clamp(pixels, 1.0, 1e9));
}

// The bounds of this process's drawings (SetBounds); guarded, any thread
// may set or read them.
std::mutex BoundsLock;
TBounds ProcessBounds;

// The pixels of a picture within the bounds: a square of their side, at
// most MaxPixels.
qint64 PixelsWithin(const TBounds& bounds) {
    return std::min(MaxPixels, qint64(bounds.Side) * bounds.Side);
}

QSize Bounded(QSize size, int side, qint64 pixels) {
    if (size.isEmpty())
        return {};
    double scale = std::min({1.0, double(side) / size.width(), double(side) / size.height(),
                             std::sqrt(double(pixels) / (double(size.width()) * size.height()))});
    return {std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))};
}

// The size drawn at when none is asked for, before the bounds: the
// header's, else a WMF's frame (its window or what its records draw) a
// unit a pixel, as far as a readable size: finer units (a window of
// thousands, as an equation editor's in twips) at most LargestPlainSide
// pixels a side.
QSize UnboundedNaturalSize(const QByteArray& data, TKind kind, const QRectF& frame) {
    const QSize natural = NaturalSize(data);
    if (!natural.isEmpty() || kind != TKind::Wmf || frame.isEmpty())
        return natural;
    const double scale = std::min(1.0, LargestPlainSide / std::max(frame.width(), frame.height()));
    return {Pixels(frame.width() * scale, 96), Pixels(frame.height() * scale, 96)};
}

QSize Bounded(QSize size) {
    const TBounds bounds = Bounds();
    return Bounded(size, bounds.Side, PixelsWithin(bounds));
}

} // namespace

TBounds SetBounds(const TBounds& bounds) {
    TBounds held;
    held.Work = std::clamp<qint64>(bounds.Work, 0, MaxWork);
    held.Memory = std::clamp<qint64>(bounds.Memory, 0, MaxMemory);
    held.Side = std::clamp(bounds.Side, 1, MaxSide);
    held.FirstUses = std::clamp<qint64>(bounds.FirstUses, 0, MaxWork);
    const std::lock_guard<std::mutex> lock(BoundsLock);
    return std::exchange(ProcessBounds, held);
}

TBounds Bounds() {
    const std::lock_guard<std::mutex> lock(BoundsLock);
    return ProcessBounds;
}

TKind KindOf(const QByteArray& data) {
    if (data.size() >= PlaceableSize + WmfHeaderSize && LeU32(data, 0) == PlaceableKey)
        return TKind::Wmf;
    if (data.size() >= WmfHeaderSize && (LeU16(data, 0) == 1 || LeU16(data, 0) == 2) && LeU16(data, 2) == 9 &&
        (LeU16(data, 4) == 0x0100 || LeU16(data, 4) == 0x0300))
        return TKind::Wmf;
    if (data.size() >= EmfHeaderSize && LeU32(data, 0) == 1 && LeU32(data, 40) == EmfSignature)
        return TKind::Emf;
    return TKind::None;
}

namespace {

// The extent the header gives: its sides and the units per inch they are
// in (an EMF's frame in hundredths of a millimetre, else its bounds in
// pixels; a placeable WMF's bounding box); false where it gives none.
bool HeaderExtent(const QByteArray& data, double& width, double& height, double& unitsPerInch) {
    const TKind kind = KindOf(data);
    if (kind == TKind::Wmf) {
        if (LeU32(data, 0) != PlaceableKey || LeU16(data, 14) == 0)
            return false;
        width = double(LeS16(data, 10)) - LeS16(data, 6);
        height = double(LeS16(data, 12)) - LeS16(data, 8);
        unitsPerInch = LeU16(data, 14);
        return width != 0 && height != 0;
    }
    if (kind == TKind::Emf) {
        width = double(LeS32(data, 32)) - LeS32(data, 24);
        height = double(LeS32(data, 36)) - LeS32(data, 28);
        unitsPerInch = 2540;
        if (width > 0 && height > 0)
            return true;
        width = double(LeS32(data, 16)) - LeS32(data, 8) + 1;
        height = double(LeS32(data, 20)) - LeS32(data, 12) + 1;
        unitsPerInch = 96;
        return width > 0 && height > 0;
    }
    return false;
}

// Hundredths of a millimetre of a length in units per inch, at least 1.
int Hundredths(double length, double unitsPerInch) {
    const double hundredths = std::round(std::abs(length) * 2540.0 / unitsPerInch);
    return int(std::clamp(hundredths, 1.0, 2e9));
}

} // namespace

QSize NaturalSize(const QByteArray& data) {
    double width = 0, height = 0, unitsPerInch = 0;
    if (!HeaderExtent(data, width, height, unitsPerInch))
        return {};
    return {Pixels(width, unitsPerInch), Pixels(height, unitsPerInch)};
}

QSize ExtentHundredths(const QByteArray& data) {
    double width = 0, height = 0, unitsPerInch = 0;
    if (!HeaderExtent(data, width, height, unitsPerInch))
        return {};
    return {Hundredths(width, unitsPerInch), Hundredths(height, unitsPerInch)};
}

QSize BoundedNaturalSize(const QByteArray& data) {
    return Bounded(NaturalSize(data));
}

QSize DrawnNaturalSize(const QByteArray& data) {
    const TKind kind = KindOf(data);
    if (const QSize natural = BoundedNaturalSize(data); natural.isValid() || kind != TKind::Wmf ||
                                                        data.size() > MaxBytes ||
                                                        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return natural;
    Wmf::TLayout layout;
    if (!Wmf::Layout(data, layout))
        return {};
    TMetafileBudget budget(MaxWork);
    if (layout.Frame.isEmpty() && !Wmf::DrawnBounds(data, layout, budget, layout.Frame))
        return {};
    return Bounded(UnboundedNaturalSize(data, kind, layout.Frame));
}

QSize BoundedPaperSize(QSize size) {
    return Bounded(size, MaxPaperSide, MaxPaperPixels);
}

QSize BoundedSize(QSize size) {
    return Bounded(size);
}

std::vector<QRect> PaperParts(QSize size) {
    std::vector<QRect> parts;
    if (size.isEmpty())
        return parts;
    const int width = std::min(size.width(), MaxSide);
    const int height = int(std::clamp<qint64>(MaxPixels / width, 1, MaxSide));
    for (int top = 0; top < size.height(); top += height)
        for (int left = 0; left < size.width(); left += width)
            parts.emplace_back(left, top, std::min(width, size.width() - left),
                               std::min(height, size.height() - top));
    return parts;
}

QImage Render(const QByteArray& data, QSize size, TRefusal* refusal) {
    const TBounds bounds = Bounds();
    TMetafileBudget budget(bounds.Work, TMetafileBudget::TimeLimitMs, bounds.Memory, bounds.FirstUses);
    return RenderWithin(data, size, budget, refusal);
}

QImage RenderPart(const QByteArray& data, QSize size, QRect part, TRefusal* refusal) {
    const TBounds bounds = Bounds();
    TMetafileBudget budget(bounds.Work, TMetafileBudget::TimeLimitMs, bounds.Memory, bounds.FirstUses);
    return RenderPartWithin(data, size, part, budget, refusal);
}

QImage RenderWithin(const QByteArray& data, QSize size, TMetafileBudget& budget, TRefusal* refusal) {
    return RenderPartWithin(data, size, QRect(), budget, refusal);
}

QImage RenderPartWithin(const QByteArray& data, QSize size, QRect part, TMetafileBudget& budget,
                        TRefusal* refusal) {
    TRefusal ignored;
    TRefusal& why = refusal ? *refusal : ignored;
    why = TRefusal::NoMetafile;
    const TKind kind = KindOf(data);
    // Text is drawn with the fonts of a GUI application; without one nothing is.
    if (kind == TKind::None || data.size() > MaxBytes ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    // A part's image stays within the bounds of a drawing.
    const TBounds bounds = Bounds();
    if (!part.isEmpty() && (part.width() > bounds.Side || part.height() > bounds.Side ||
                            qint64(part.width()) * part.height() > PixelsWithin(bounds))) {
        why = TRefusal::TooComplex;
        return {};
    }
    why = TRefusal::Damaged;
    Wmf::TLayout layout;
    QRectF frame;
    if (kind == TKind::Wmf) {
        if (!Wmf::Layout(data, layout))
            return {};
        // Without a window, the extent of what the records draw (the
        // budget pays for the measuring: its records and calls, not the
        // pixels of a drawing it does not make).
        if (layout.Frame.isEmpty() && !Wmf::DrawnBounds(data, layout, budget, layout.Frame)) {
            why = budget.Spent() ? TRefusal::TooComplex : TRefusal::Damaged;
            return {};
        }
        frame = layout.Frame;
    } else {
        frame = EmfFrame(data);
    }
    // A part lies on the size asked for within the paper's bounds; the
    // natural size (none asked for) is Render's.
    const bool paper = !part.isEmpty() && !size.isEmpty();
    if (size.isEmpty())
        size = UnboundedNaturalSize(data, kind, frame);
    size = paper ? BoundedPaperSize(size) : Bounded(size);
    if (size.isEmpty())
        return {};
    if (frame.isEmpty())
        frame = QRectF(QPointF(0, 0), QSizeF(size));
    QImage image(part.isEmpty() ? size : part.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        // Sound, but more than the memory this process has for it.
        why = TRefusal::TooComplex;
        return {};
    }
    image.fill(Qt::transparent);
    bool drawn = false;
    {
        QPainter painter(&image);
        TGdiDevice device(painter, size, frame, budget,
                          kind == TKind::Wmf ? TGdiDevice::TStyle::Wmf : TGdiDevice::TStyle::Emf, part);
        drawn =
            kind == TKind::Wmf ? Wmf::Play(data, layout, device) : PlayEmf(data, device) == TEmfEnd::Ended;
    }
    if (!drawn) {
        why = budget.Spent() ? TRefusal::TooComplex : TRefusal::Damaged;
        return {};
    }
    why = TRefusal::None;
    return image;
}

} // namespace Metafile
