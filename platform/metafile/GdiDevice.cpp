#include "platform/metafile/GdiDeviceImpl_p.h"

#include <QPaintEngine>
#include <QPainterPathStroker>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace Metafile {

using namespace Gdi;
using namespace GdiParts;

namespace DeviceParts {
namespace {

constexpr double Pi = 3.14159265358979323846;
// Paths united, xored or subtracted for clipping beyond this many segments
// are taken as their bounds (Qt's boolean operations on paths meet every
// segment with every other); paths intersected are clipped to one by one,
// as many as MostClipPaths (beyond, they are intersected as paths).
constexpr qint64 MostClipSegments = 256;
constexpr size_t MostClipPaths = 16;
// What widening a path costs for each of its segments (Qt's stroker makes
// two sides and a join of each), and what Qt's boolean operations on paths
// cost for each pair of their segments.
constexpr qint64 WidenedUnits = 300;
constexpr double SegmentPairsPerUnit = 2;
// Rectangles of a region that are not in GDI's order (bands from the top,
// left to right, none overlapping) united one by one beyond this many are
// taken as their bounds, and so is a clipping region of more than
// MostClipRects (overlapping rectangles may make as many as the square of
// their number).
constexpr size_t MostUnorderedRects = 256;
constexpr int MostClipRects = 65536;
// What Qt may hold for a clip region as it is (QtClipOf): a clip of 512
// rectangles over 4096 rows, and no more than a quarter of the drawing's
// memory. Below it, the region's spans laid out cost less than a path of
// its rectangles rasterised.
constexpr double QtRegionBytes = 32 * 1024 * 1024;
constexpr double QtRegionMemoryShare = 0.25;
// The most saved states held at once; a save beyond fails, as one does in
// GDI without room.
constexpr int MostSaves = 1024;

// Whether the rectangles are in GDI's order of a region's (and Qt's): by
// top, then left, those of a band sharing their top and bottom, none
// overlapping.
bool Banded(const std::vector<QRect>& rects) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const QRect &a = rects[i - 1], &b = rects[i];
        const bool sameBand = a.top() == b.top() && a.bottom() == b.bottom();
        if (!(sameBand ? b.left() > a.right() : b.top() > a.bottom()))
            return false;
    }
    return true;
}

QRegion RegionOfRects(const std::vector<QRect>& rects, size_t from, size_t to) {
    if (to - from == 1)
        return QRegion(rects[from]);
    if (to == from)
        return {};
    const size_t middle = from + (to - from) / 2;
    return RegionOfRects(rects, from, middle).united(RegionOfRects(rects, middle, to));
}

// The clip region moved. Its rectangles were cut to the limit, and a side
// cut there goes on beyond it: such a side stays at the limit (moved in, a
// region cut at the picture's side would uncover the picture where the
// whole region covers it); the other sides move, also beyond the limit
// (moved back, they are where they were), held within Qt's integer
// rectangles.
QRegion OffsetRegion(const QRegion& region, QPoint by, const QRect& limit) {
    constexpr int Most = 1 << 29;
    const QRect held(QPoint(-Most, -Most), QPoint(Most, Most));
    std::vector<QRect> rects;
    bool pinned = false;
    for (QRect r : region) {
        QRect moved = r.translated(by);
        // A side kept at the limit keeps at least a pixel there, beyond
        // the picture, when the rest moves away from it.
        if (r.left() == limit.left()) {
            moved.setLeft(limit.left());
            moved.setRight(std::max(moved.right(), limit.left()));
        }
        if (r.right() == limit.right()) {
            moved.setRight(limit.right());
            moved.setLeft(std::min(moved.left(), limit.right()));
        }
        if (r.top() == limit.top()) {
            moved.setTop(limit.top());
            moved.setBottom(std::max(moved.bottom(), limit.top()));
        }
        if (r.bottom() == limit.bottom()) {
            moved.setBottom(limit.bottom());
            moved.setTop(std::min(moved.top(), limit.bottom()));
        }
        pinned = pinned || moved != r.translated(by);
        moved &= held;
        if (!moved.isEmpty())
            rects.push_back(moved);
    }
    if (!pinned)
        return region.translated(by) & held;
    return RegionOfRects(rects, 0, rects.size());
}

Qt::PenCapStyle CapOf(quint32 style) {
    switch (style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
        return Qt::SquareCap;
    case PS_ENDCAP_FLAT:
        return Qt::FlatCap;
    default:
        return Qt::RoundCap;
    }
}

Qt::PenJoinStyle JoinOf(quint32 style) {
    switch (style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
        return Qt::BevelJoin;
    case PS_JOIN_MITER:
        return Qt::MiterJoin;
    default:
        return Qt::RoundJoin;
    }
}

Qt::BrushStyle HatchOf(quint32 hatch) {
    switch (hatch) {
    case HS_VERTICAL:
        return Qt::VerPattern;
    case HS_FDIAGONAL: // top left to bottom right, as Qt's forward diagonals
        return Qt::FDiagPattern;
    case HS_BDIAGONAL: // bottom left to top right
        return Qt::BDiagPattern;
    case HS_CROSS:
        return Qt::CrossPattern;
    case HS_DIAGCROSS:
        return Qt::DiagCrossPattern;
    default:
        return Qt::HorPattern;
    }
}

TGdiObject Stock(quint32 n) {
    TGdiObject object;
    const auto brush = [&](quint32 style, quint32 colour) {
        object.Kind = TGdiObject::Brush;
        object.BrushValue.Style = style;
        object.BrushValue.Colour = colour;
    };
    const auto pen = [&](quint32 style, quint32 colour) {
        object.Kind = TGdiObject::Pen;
        object.PenValue.Style = style;
        object.PenValue.Colour = colour;
    };
    switch (n) {
    case WHITE_BRUSH:
    case DC_BRUSH:
        brush(BS_SOLID, 0xFFFFFF);
        break;
    case LTGRAY_BRUSH:
        brush(BS_SOLID, 0xC0C0C0);
        break;
    case GRAY_BRUSH:
        brush(BS_SOLID, 0x808080);
        break;
    case DKGRAY_BRUSH:
        brush(BS_SOLID, 0x404040);
        break;
    case BLACK_BRUSH:
        brush(BS_SOLID, 0);
        break;
    case NULL_BRUSH:
        brush(BS_NULL, 0);
        break;
    case WHITE_PEN:
        pen(PS_SOLID, 0xFFFFFF);
        break;
    case BLACK_PEN:
    case DC_PEN:
        pen(PS_SOLID, 0);
        break;
    case NULL_PEN:
        pen(PS_NULL, 0);
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        object.Kind = TGdiObject::Font;
        object.FontValue.Face = QStringLiteral("monospace");
        object.FontValue.PitchAndFamily = 1;
        break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        object.Kind = TGdiObject::Font;
        break;
    case DEFAULT_PALETTE:
        object.Kind = TGdiObject::Palette;
        break;
    default:
        break;
    }
    return object;
}

} // namespace
} // namespace DeviceParts

using namespace DeviceParts;

QColor ColourOf(quint32 colorref) {
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

QPainterPath TGdiRegion::Path() const {
    QPainterPath path;
    for (const QRectF& r : Rects)
        path.addRect(r.normalized());
    return path;
}

// ---------------------------------------------------------------- the device's state and workings

TGdiDevice::TImpl::TImpl(QPainter& painter, QSize size, const QRectF& frame, TMetafileBudget& budget,
                         TStyle style, QRect part)
    : Painter(painter), Picture(QPointF(0, 0), QSizeF(part.isEmpty() ? size : part.size())),
      Whole(QPointF(part.isEmpty() ? QPoint() : -part.topLeft()), QSizeF(size)), Frame(frame), Budget(budget),
      Style(style) {
    if (Frame.width() == 0 || Frame.height() == 0 || !Finite(Frame))
        Frame = QRectF(0, 0, 1, 1);
    FrameToImage = QTransform::fromTranslate(-Frame.left(), -Frame.top()) *
                   QTransform::fromScale(Whole.width() / Frame.width(), Whole.height() / Frame.height()) *
                   QTransform::fromTranslate(Whole.left(), Whole.top());
    // Patterns and hatches tile from the picture's corner, also on a part.
    Painter.setBrushOrigin(Whole.topLeft());
    if (Style == TStyle::Wmf) {
        S.WindowOrg = S.ViewportOrg = Frame.topLeft();
        S.WindowExt = S.ViewportExt = Frame.size();
    }
    S.Pen.Colour = 0;
    S.Brush.Colour = 0xFFFFFF;
    PixelFactor = 1 + std::min(1.0, Picture.width() * Picture.height() / TMetafileBudget::LargePicturePixels);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    Painter.resetTransform();
    Painter.setClipping(false);
}

QTransform TGdiDevice::TImpl::Page() const {
    double sx = 1, sy = 1;
    QPointF wo = S.WindowOrg, vo = S.ViewportOrg;
    QSizeF we = S.WindowExt, ve = S.ViewportExt;
    const auto metric = [&](double unitsPerMm) {
        sx = PixelsPerMm.width() / unitsPerMm;
        sy = -PixelsPerMm.height() / unitsPerMm;
    };
    switch (S.MapMode) {
    case MM_LOMETRIC:
        metric(10);
        break;
    case MM_HIMETRIC:
        metric(100);
        break;
    case MM_LOENGLISH:
        metric(100 / 25.4);
        break;
    case MM_HIENGLISH:
        metric(1000 / 25.4);
        break;
    case MM_TWIPS:
        metric(1440 / 25.4);
        break;
    case MM_TEXT:
        if (Style == TStyle::Emf)
            break;
        [[fallthrough]]; // a WMF's window maps onto the picture in any mode
    default:
        sx = ve.width() / we.width();
        sy = ve.height() / we.height();
        if (S.MapMode == MM_ISOTROPIC) {
            const double both = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(both, sx);
            sy = std::copysign(both, sy);
        }
        break;
    }
    return QTransform(sx, 0, 0, sy, vo.x() - wo.x() * sx, vo.y() - wo.y() * sy);
}

QPen TGdiDevice::TImpl::PenOf(double& width) const {
    const TGdiPen& pen = S.Pen;
    const quint32 style = pen.Style & PS_STYLE_MASK;
    width = 1;
    if (style == PS_NULL)
        return QPen(Qt::NoPen);
    const QTransform t = ToPixels();
    const double scale = std::sqrt(std::abs(t.determinant()));
    const bool geometric = (pen.Style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (pen.Width > 0 && std::isfinite(pen.Width * scale))
        width = std::clamp(pen.Width * scale, 1.0, 4.0 * std::max(Whole.width(), Whole.height()) + 1);
    QPen out(ColourOf(pen.Colour), width);
    out.setCapStyle(CapOf(pen.Style));
    out.setJoinStyle(JoinOf(pen.Style));
    out.setMiterLimit(S.MiterLimit);
    // A wide pen of the old kind draws solid.
    const bool styled = geometric || width <= 1.5;
    if (styled) {
        // Cosmetic dashes in pixels; Qt's are in widths.
        const double unit = geometric ? 1.0 : 1.0 / width;
        const auto dashes = [&](std::initializer_list<double> lengths) {
            QList<qreal> pattern;
            for (double l : lengths)
                pattern << std::max(0.1, l * unit);
            out.setDashPattern(pattern);
        };
        switch (style) {
        case PS_DASH:
            dashes({18, 6});
            break;
        case PS_DOT:
        case PS_ALTERNATE:
            dashes({3, 3});
            break;
        case PS_DASHDOT:
            dashes({9, 6, 3, 6});
            break;
        case PS_DASHDOTDOT:
            dashes({9, 3, 3, 3, 3, 3});
            break;
        case PS_USERSTYLE:
            if (pen.Dashes.size() >= 2) {
                QList<qreal> pattern;
                for (size_t i = 0; i < pen.Dashes.size() && i < 32; ++i) {
                    const double l = pen.Dashes[i] * scale / width;
                    pattern << (std::isfinite(l) ? std::clamp(l, 0.1, 1e4) : 1.0);
                }
                if (pattern.size() % 2)
                    pattern.removeLast();
                out.setDashPattern(pattern);
            }
            break;
        default:
            break;
        }
    }
    return out;
}

QBrush TGdiDevice::TImpl::BrushOf(const TGdiBrush& brush) const {
    switch (brush.Style) {
    case BS_SOLID:
        return QBrush(ColourOf(brush.Colour));
    case BS_HATCHED:
        return QBrush(ColourOf(brush.Colour), HatchOf(brush.Hatch));
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
        if (brush.Pattern.isNull())
            return QBrush(ColourOf(brush.Colour));
        if (!PatternReady(brush)) {
            QImage pattern = brush.Pattern;
            // A monochrome one is made anew, in the colours; another is the
            // brush's own bitmap, shared.
            TMetafileBudget::THold held;
            if (brush.Monochrome &&
                !(held = Budget.Hold(qint64(pattern.width()) * pattern.height() * qint64(sizeof(QRgb)))))
                return QBrush(Qt::NoBrush);
            if (brush.Monochrome) {
                pattern = pattern.convertToFormat(QImage::Format_Mono);
                if (pattern.colorCount() >= 2) {
                    const bool zeroIsDark = qGray(pattern.color(0)) < qGray(pattern.color(1));
                    pattern.setColor(zeroIsDark ? 0 : 1, ColourOf(S.TextColour).rgb());
                    pattern.setColor(zeroIsDark ? 1 : 0, ColourOf(S.BkColour).rgb());
                }
                // Qt reads a monochrome texture a pixel at a time at every fill.
                pattern = pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            Ready.Pattern = pattern;
            Ready.Held = std::move(held);
            Ready.Key = brush.Pattern.cacheKey();
            Ready.Text = ColourOf(S.TextColour).rgb();
            Ready.Bk = ColourOf(S.BkColour).rgb();
        }
        QBrush out(Ready.Pattern);
        // From the painter's brush origin (the picture's corner).
        const QPointF origin = FrameToImage.map(S.BrushOrg) - Whole.topLeft();
        out.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
        return out;
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

void TGdiDevice::TImpl::ApplyClip(bool antialiased) {
    if (!ClipApplied) {
        Painter.resetTransform();
        if (!S.Clipped) {
            ClipHeld.reset();
            Painter.setClipping(false);
        } else {
            SetClipOn(Painter,
                      {S.ClipRegionAsPath, S.ClipQtBytes,
                       QRect(0, 0, Painter.device()->width(), Painter.device()->height())},
                      ClipHeld);
        }
        ClipApplied = true;
    }
    // Qt lays the clip out again at each switch (HintUnits).
    if (Aliased == antialiased) {
        Painter.setRenderHint(QPainter::Antialiasing, antialiased);
        Aliased = !antialiased;
    }
}

TGdiDevice::TImpl::TQtClip TGdiDevice::TImpl::QtClipOf(const QRect& device) const {
    TQtClip form;
    form.Device = device;
    if (S.ClipRegion.rectCount() <= 1 || device.isEmpty())
        return form;
    // The rectangles on the device, the rows they reach there and the
    // spans they make.
    qint64 rects = 0;
    double spans = 0;
    int top = INT_MAX, bottom = INT_MIN;
    for (const QRect& r : S.ClipRegion) {
        const QRect on = r & device;
        if (on.isEmpty())
            continue;
        ++rects;
        spans += on.height();
        top = std::min(top, on.top());
        bottom = std::max(bottom, on.bottom());
    }
    if (rects <= 1)
        return form;
    // A span is 16 bytes, and so is each row's line of them; the spans of a
    // path are grown twice as large as they come.
    constexpr double SpanBytes = 16;
    const double lines = double(device.height()) * SpanBytes;
    const double asRegion = double(bottom - top + 1) * double(rects) * SpanBytes + lines,
                 asPath = spans * 2 * SpanBytes + lines;
    form.AsPath = asRegion > std::min(QtRegionBytes, double(Budget.Memory()) * QtRegionMemoryShare) &&
                  asRegion > asPath;
    form.Bytes = qint64(std::min(form.AsPath ? asPath : asRegion, 1e15));
    return form;
}

bool TGdiDevice::TImpl::SetClipOn(QPainter& painter, const TQtClip& form, TMetafileBudget::THold& held) {
    held.reset();
    QPainterPath rects;
    if (form.AsPath) { // the rectangles on the device, laid out by Qt's rasteriser
        const QRect near = form.Device.adjusted(-1, -1, 1, 1);
        for (const QRect& r : S.ClipRegion) {
            const QRect on = r & near;
            if (!on.isEmpty())
                rects.addRect(QRectF(on));
        }
    }
    if ((form.AsPath &&
         !Budget.Spend(TMetafileBudget::DrawUnits + Segments(rects) * TMetafileBudget::SegmentUnits +
                       FillUnits(rects, false, true))) ||
        (form.Bytes > 0 && !(held = Budget.Hold(form.Bytes)))) {
        painter.setClipRect(QRect()); // the budget is spent: the picture is refused
        return false;
    }
    if (form.AsPath)
        painter.setClipPath(rects);
    else
        painter.setClipRegion(S.ClipRegion);
    for (const QPainterPath& path : S.ClipPaths)
        painter.setClipPath(path, Qt::IntersectClip);
    return true;
}

bool TGdiDevice::TImpl::ClipEmpty() const {
    return S.Clipped &&
           (S.ClipRegion.isEmpty() || std::any_of(S.ClipPaths.begin(), S.ClipPaths.end(),
                                                  [](const QPainterPath& p) { return p.isEmpty(); }));
}

bool TGdiDevice::TImpl::Prepare() {
    if (ClipEmpty())
        return false;
    // GDI draws with a raster operation aliased: Qt's raster-op modes
    // ignore coverage, so an antialiased edge's partly covered pixels
    // would be combined whole (a one-pixel XOR line two pixels wide).
    ApplyClip(AntialiasedRop2());
    Painter.resetTransform();
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (S.Rop2) {
    case R2_NOP:
        return false;
    case R2_XORPEN:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case R2_NOT:
        mode = QPainter::RasterOp_NotDestination;
        break;
    case 9: // R2_MASKPEN
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 15: // R2_MERGEPEN
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case 4: // R2_NOTCOPYPEN
        mode = QPainter::RasterOp_NotSource;
        break;
    default:
        break;
    }
    Painter.setCompositionMode(mode);
    return true;
}

QColor TGdiDevice::TImpl::RopColour(QColor colour) const {
    if (S.Rop2 == R2_BLACK)
        return Qt::black;
    if (S.Rop2 == R2_WHITE)
        return Qt::white;
    return colour;
}

bool TGdiDevice::TImpl::Given(size_t points) {
    return Budget.Spend(qint64(std::min<size_t>(points, size_t(1) << 50)) * TMetafileBudget::PointUnits);
}

void TGdiDevice::TImpl::Draw(const QPainterPath& logical, bool fill, bool stroke, bool box) {
    const QTransform t = ToPixels();
    if (!Finite(t))
        return;
    QPainterPath pixels = t.map(logical);
    if (S.InPath) {
        if (!Budget.Spend(TMetafileBudget::PointUnits * pixels.elementCount()))
            return;
        pixels.setFillRule(Qt::OddEvenFill);
        S.Path.addPath(pixels);
        S.HasPath = true;
        return;
    }
    DrawPixels(pixels, fill, stroke, box && !Advanced());
}

QPainterPath TGdiDevice::TImpl::StrokeOf(const QPainterPath& pixels, double width, bool box) {
    if (std::lround(width) % 2 == 0)
        return pixels;
    const QRectF bounds = pixels.controlPointRect();
    if (box && bounds.width() >= 1 && bounds.height() >= 1) {
        const double sx = (bounds.width() - 1) / bounds.width(), sy = (bounds.height() - 1) / bounds.height();
        return QTransform(sx, 0, 0, sy, bounds.left() * (1 - sx) + 0.5, bounds.top() * (1 - sy) + 0.5)
            .map(pixels);
    }
    return pixels.translated(0.5, 0.5);
}

void TGdiDevice::TImpl::DrawPixels(QPainterPath pixels, bool fill, bool stroke, bool box, bool nonZero) {
    if (!Finite(pixels.controlPointRect()))
        return;
    pixels.setFillRule(S.FillMode == WINDING || nonZero ? Qt::WindingFill : Qt::OddEvenFill);
    double width = 1;
    QPen pen = stroke ? PenOf(width) : QPen(Qt::NoPen);
    const bool outlined = pen.style() != Qt::NoPen;
    const bool filled = fill && S.Brush.Style != BS_NULL;
    if (!filled && !outlined)
        return;
    // A hatch over an opaque background is filled twice.
    const bool underlay = filled && S.Brush.Style == BS_HATCHED && S.BkMode == OPAQUE;
    QRectF reach = pixels.controlPointRect().adjusted(-width, -width, width, width);
    QPainterPath outline = outlined ? StrokeOf(pixels, width, box) : QPainterPath();
    // A box's outline of a pixel is filled as a shape of its own (Qt's
    // pixel-wide lines meet at its corners in pixels partly covered; the
    // outline filled has GDI's whole ones).
    const bool boxFrame = box && std::lround(width) == 1 && pen.style() == Qt::SolidLine;
    if (boxFrame)
        pen.setJoinStyle(Qt::MiterJoin);
    // Whether Qt fills the outline as the shape its stroker makes; a thin
    // pen's (Qt's cosmetic lines), straight lines' each a figure of its own
    // of ends not round (its line rasteriser) and a dashed one's are drawn
    // otherwise.
    const bool shapedOutline =
        outlined && (boxFrame || (pen.style() == Qt::SolidLine && !QtClipsOutline(outline, pen, width)));
    // A shape reaching far beyond the picture is cut to it first (CutToRect,
    // GdiCut.cpp: nothing within the picture changes): Qt's rasteriser walks
    // its edges whole in every band of rows they reach into, beyond the
    // picture too, and a flat curve's pieces millions of pixels long took
    // seconds a fill. An outline that Qt fills as its stroker's shape is
    // made so here and cut as that shape. A dashed one wider than a pixel
    // is cut to its pieces within the pen's reach of the picture (CutDashed),
    // each dashed from its figure's length before it: Qt's dasher walks every
    // dash of the whole, and draws solid a line of too many. The others are
    // handed to Qt whole: it clips thin lines (their dashes too, counted from
    // the line's start) and straight wide ones to the picture itself.
    const double margin = 4 + width * std::max(1.0, pen.miterLimit());
    const double far = FarBeyond * std::max(Picture.width(), Picture.height()) + margin;
    double pattern = 0; // pixels
    for (qreal dash : pen.dashPattern())
        pattern += std::max(0.0, dash) * width;
    const bool dashedOutline = outlined && !shapedOutline && pen.style() != Qt::SolidLine && width > 1.5 &&
                               pattern > 0 && std::isfinite(pattern);
    bool cut = false;
    QPainterPath outlineShape; // the outline as the shape Qt fills for it, cut
    std::vector<TDashedPiece> dashed; // the dashed outline, cut
    if (!Measuring && Budget.Cutting() && !Picture.adjusted(-far, -far, far, far).contains(reach)) {
        // Each flattened piece is clipped; what is made holds at most so
        // many points beside the drawing.
        const qint64 pieces = (filled ? Segments(pixels) : 0) +
                              (shapedOutline ? StrokedSegments(outline, pen, width) : 0) +
                              (dashedOutline ? Segments(outline) : 0);
        if (!Budget.Spend(pieces * TMetafileBudget::SegmentUnits) ||
            !Budget.Fits(pieces * 3 * qint64(sizeof(QPainterPath::Element))))
            return;
        // Drawn aliased (a ROP2), Qt steps each edge from its upper end:
        // those are kept where they lie.
        const bool antialiased = AntialiasedRop2();
        if (filled)
            pixels = CutToRect(pixels, Picture, antialiased);
        if (shapedOutline)
            outlineShape = CutToRect(QPainterPathStroker(pen).createStroke(outline), Picture, antialiased);
        if (dashedOutline) {
            dashed = CutDashed(outline, Picture.adjusted(-margin, -margin, margin, margin));
            outline = QPainterPath();
            for (const TDashedPiece& piece : dashed)
                outline.addPath(piece.Path);
        }
        reach = filled ? pixels.controlPointRect() : QRectF();
        if (outlined)
            reach |= shapedOutline ? outlineShape.controlPointRect()
                                   : outline.controlPointRect().adjusted(-width, -width, width, width);
        cut = true;
    }
    // Under a clip of many spans a fill of a pattern, a hatch or a ROP2 is
    // blended a piece at a time.
    const qint64 textured =
        filled && (S.Brush.Style != BS_SOLID || S.Rop2 != R2_COPYPEN) ? TexturedClipUnits(reach) : 0;
    // Cut, the fill and the outline are two shapes; an outline cut as its
    // shape pays the stroker's work on the whole, then its filling.
    qint64 cost = 0;
    if (!cut) {
        cost = CostOf(pixels, filled, outlined ? &pen : nullptr, width, box);
    } else {
        if (filled)
            cost += CostOf(pixels, true, nullptr, width, box);
        if (shapedOutline)
            cost += CostOf(outlineShape, false, nullptr, width) + FillUnits(outlineShape, false) +
                    StrokerUnitsOf(outline, pen);
        else if (dashedOutline)
            cost += CostOf(outline, false, &pen, width, box) +
                    std::max<qint64>(0, qint64(dashed.size()) - 1) * TMetafileBudget::DrawUnits;
        else if (outlined)
            cost += CostOf(outline, false, &pen, width, box);
    }
    if (!Budget.Spend((cost + ClipUnits(reach) + textured) * (underlay ? 2 : 1) +
                      HintUnits(AntialiasedRop2())))
        return;
    if (!Prepare())
        return;
    if (filled) {
        if (underlay)
            Painter.fillPath(pixels, RopColour(ColourOf(S.BkColour)));
        QBrush brush = BrushOf(S.Brush);
        if (S.Rop2 == R2_BLACK || S.Rop2 == R2_WHITE)
            brush = QBrush(RopColour(Qt::black));
        Painter.fillPath(pixels, brush);
    }
    if (outlined) {
        pen.setColor(RopColour(pen.color()));
        if (cut && shapedOutline) {
            // Cut as the shape Qt's stroker makes, filled as Qt fills it.
            Painter.fillPath(outlineShape, pen.color());
        } else {
            // A cosmetic pen's gaps in the background colour.
            if (pen.style() != Qt::SolidLine && S.BkMode == OPAQUE &&
                (S.Pen.Style & PS_TYPE_MASK) != PS_GEOMETRIC) {
                QPen gaps = pen;
                gaps.setStyle(Qt::SolidLine);
                gaps.setColor(RopColour(ColourOf(S.BkColour)));
                Painter.strokePath(outline, gaps);
            }
            if (boxFrame) {
                Painter.fillPath(QPainterPathStroker(pen).createStroke(outline), pen.color());
            } else if (cut && dashedOutline) {
                // Each piece dashed from where its figure's length before
                // it leaves the pattern.
                for (const TDashedPiece& piece : dashed) {
                    QPen from = pen;
                    from.setDashOffset(pen.dashOffset() + std::fmod(piece.Along, pattern) / width);
                    Painter.strokePath(piece.Path, from);
                }
            } else {
                // A pen of a pixel is drawn by Qt's cosmetic line drawing,
                // pixel by pixel along the line, where the outline of a
                // wider pen is filled as a shape.
                pen.setCosmetic(width <= 1.5);
                Painter.strokePath(outline, pen);
            }
        }
    }
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QRectF TGdiDevice::TImpl::Box(const QRectF& box) const {
    QRectF r = box.normalized();
    if (PenIsInsideFrame()) {
        const double half = S.Pen.Width / 2;
        if (r.width() > 2 * half && r.height() > 2 * half)
            r.adjust(half, half, -half, -half);
    }
    return r;
}

double TGdiDevice::TImpl::AngleOf(const QRectF& box, QPointF point) {
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    if (rx <= 0 || ry <= 0)
        return 0;
    return -std::atan2((point.y() - c.y()) / ry, (point.x() - c.x()) / rx) * 180 / Pi;
}

double TGdiDevice::TImpl::Sweep(double start, double end) const {
    bool counterClockwise = Style == TStyle::Wmf || S.ArcDirection != AD_CLOCKWISE;
    // In the compatible mode the direction is the device's: a mapping
    // that flips the picture turns it.
    if (!Advanced() && PageToPixels().determinant() < 0)
        counterClockwise = !counterClockwise;
    double sweep = counterClockwise ? std::fmod(end - start + 720, 360) : -std::fmod(start - end + 720, 360);
    if (std::abs(sweep) < 1e-9)
        sweep = counterClockwise ? 360 : -360;
    return sweep;
}

QPainterPath TGdiDevice::TImpl::ArcPath(const QRectF& record, QPointF start, QPointF end, TArc kind,
                                        const QPointF* from) const {
    const QRectF box = Box(record);
    const double a = AngleOf(box, start), sweep = Sweep(a, AngleOf(box, end));
    QPainterPath path;
    if (from)
        path.moveTo(*from);
    else if (kind == TArc::Pie)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, a);
    path.arcTo(box, a, sweep); // a line from where the path is to the arc's start
    if (kind != TArc::Open)
        path.closeSubpath();
    return path;
}

void TGdiDevice::TImpl::LinesFrom(QPainterPath& path, const std::vector<QPointF>& points, size_t from,
                                  size_t count) {
    path.moveTo(points[from]);
    for (size_t i = from + 1; i < from + count; ++i)
        path.lineTo(points[i]);
}

bool TGdiDevice::TImpl::RegionPixels(const TGdiRegion& region, bool deviceUnits, QRegion& rects,
                                     QPainterPath& path, int beyond) {
    const QTransform t = deviceUnits ? FrameToImage : ToPixels();
    if (!Finite(t) || !Budget.Spend(qint64(region.Rects.size()) * TMetafileBudget::RegionRectUnits))
        return false;
    if (t.isAffine() && t.m12() == 0 && t.m21() == 0) {
        std::vector<QRect> out;
        out.reserve(region.Rects.size());
        const QRectF limit = QRectF(RegionLimit()).adjusted(-beyond, -beyond, beyond, beyond);
        for (const QRectF& r : region.Rects) {
            const QRectF mapped = t.mapRect(r.normalized()).intersected(limit);
            if (!mapped.isValid() || !Finite(mapped))
                continue;
            // GDI rounds each edge to the nearest pixel: where a unit is not
            // a whole pixel, stripes a pixel wide stay so (rounded outward,
            // each grew by a pixel and 1-pixel gaps closed).
            const QRect rounded(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                                QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
            if (!rounded.isEmpty())
                out.push_back(rounded);
        }
        if (Banded(out)) {
            rects.setRects(out.data(), int(std::min<size_t>(out.size(), INT_MAX)));
        } else if (out.size() <= MostUnorderedRects) {
            rects = RegionOfRects(out, 0, out.size());
        } else {
            QRect bounds;
            for (const QRect& r : out)
                bounds |= r;
            rects = QRegion(bounds);
        }
        return true;
    }
    path = t.map(region.Path());
    return true;
}

void TGdiDevice::TImpl::Combine(const QRegion* rects, const QPainterPath* path, int mode) {
    if (mode < RGN_AND || mode > RGN_COPY)
        return;
    if (mode == RGN_COPY) {
        S.Clipped = true;
        S.ClipPaths.clear();
        S.ClipRegion = path ? PictureRegion() : *rects;
        if (path)
            S.ClipPaths.push_back(*path);
        ClipChanged();
        return;
    }
    if (!S.Clipped) {
        if (mode == RGN_OR)
            return; // all of the picture already
        S.Clipped = true;
        S.ClipPaths.clear();
        S.ClipRegion = PictureRegion();
    }
    if (path && mode == RGN_AND && S.ClipPaths.size() < MostClipPaths) {
        S.ClipPaths.push_back(*path);
        ClipChanged();
        return;
    }
    // (R and P) and r is (R and r) and P; (R and P) less r is (R less r) and P.
    if (!path && (S.ClipPaths.empty() || mode == RGN_AND || mode == RGN_DIFF)) {
        QRegion& clip = S.ClipRegion;
        // Xored as two differences, then those united.
        if (!Budget.Spend((RegionWork(clip) + RegionWork(*rects)) * (mode == RGN_XOR ? 4 : 1)))
            return;
        switch (mode) {
        case RGN_AND:
            clip = clip.intersected(*rects);
            break;
        case RGN_OR:
            clip = clip.united(*rects);
            break;
        case RGN_XOR:
            clip = clip.xored(*rects);
            break;
        case RGN_DIFF:
            clip = clip.subtracted(*rects);
            break;
        default:
            break;
        }
        if (!Budget.Spend(RegionWork(clip)) || clip.rectCount() > MostClipRects)
            clip = QRegion(clip.boundingRect());
        ClipChanged();
        return;
    }
    QPainterPath current;
    current.addRegion(S.ClipRegion);
    QPainterPath other;
    if (path)
        other = *path;
    else
        other.addRegion(*rects);
    qint64 segments = Segments(current) + Segments(other);
    for (const QPainterPath& p : S.ClipPaths)
        segments += Segments(p);
    const bool bounded = segments > MostClipSegments;
    if (bounded) { // taken as their bounds
        QRectF bounds = current.boundingRect();
        for (const QPainterPath& p : S.ClipPaths)
            bounds &= p.boundingRect();
        current = QPainterPath();
        current.addRect(bounds);
        const QRectF otherBounds = other.boundingRect();
        other = QPainterPath();
        other.addRect(otherBounds);
        segments = 8;
    }
    // The boolean operations may meet every segment with every other.
    if (!Budget.Spend(TMetafileBudget::PixelUnits(double(segments) * double(segments), SegmentPairsPerUnit)))
        return;
    if (!bounded) {
        for (const QPainterPath& p : S.ClipPaths)
            current = current.intersected(p);
    }
    switch (mode) {
    case RGN_AND:
        current = current.intersected(other);
        break;
    case RGN_OR:
        current = current.united(other);
        break;
    case RGN_XOR:
        current = current.united(other).subtracted(current.intersected(other));
        break;
    case RGN_DIFF:
        current = current.subtracted(other);
        break;
    default:
        break;
    }
    S.ClipRegion = PictureRegion();
    S.ClipPaths = {current};
    ClipChanged();
}

void TGdiDevice::TImpl::ClipChanged() {
    // A clip waiting to be applied is antialiased (the switch back from
    // aliased drawing was paid with the switch to it).
    if (Aliased) {
        Painter.setRenderHint(QPainter::Antialiasing);
        Aliased = false;
    }
    ClipApplied = false;
    ShadeMaskMade = false;
    ShadeMask = QImage();
    ShadeMaskHeld.reset();
    S.ClipMakeUnits = 0;
    S.ClipAliasedUnits = 0;
    S.ClipRowSpans.reset();
    S.ClipRegionAsPath = false;
    S.ClipQtBytes = 0;
    if (!S.Clipped)
        return;
    qint64 units = RegionWork(S.ClipRegion);
    if (!Measuring) {
        const QPaintDevice* device = Painter.device();
        const TQtClip form = QtClipOf(device ? QRect(0, 0, device->width(), device->height()) : QRect());
        S.ClipRegionAsPath = form.AsPath;
        S.ClipQtBytes = form.Bytes;
    }
    for (const QPainterPath& p : S.ClipPaths)
        units += TMetafileBudget::DrawUnits + Segments(p) * TMetafileBudget::SegmentUnits +
                 FillUnits(p, false, true);
    S.ClipMakeUnits = units;
    if (!Budget.Spend(units) || Measuring || (S.ClipPaths.empty() && S.ClipRegion.rectCount() <= 1))
        return;
    const qint64 rows = qint64(std::ceil(Picture.height()));
    std::vector<qint64> starts(size_t(rows) + 1, 0); // spans starting less ending at each row
    const auto span = [&](double y0, double y1) {
        if (!std::isfinite(y0) || !std::isfinite(y1))
            return;
        if (y0 > y1)
            std::swap(y0, y1);
        const qint64 top = qint64(std::clamp(std::floor(y0), 0.0, double(rows)));
        const qint64 bottom = qint64(std::clamp(std::ceil(y1) + 1, 0.0, double(rows)));
        if (bottom > top) {
            ++starts[size_t(top)];
            --starts[size_t(bottom)];
        }
    };
    for (const QRect& r : S.ClipRegion)
        span(r.top(), r.bottom());
    // The paths' edges crossing each row, apart (laid out aliased, their
    // square).
    std::vector<qint64> edgeStarts(S.ClipPaths.empty() ? 0 : size_t(rows) + 1, 0);
    for (const QPainterPath& p : S.ClipPaths) {
        QPointF last;
        const int count = p.elementCount();
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            if (!e.isMoveTo()) {
                span(last.y(), e.y);
                edgeStarts.swap(starts);
                span(last.y(), e.y);
                edgeStarts.swap(starts);
            }
            last = QPointF(e.x, e.y);
        }
    }
    // The spans of each row, and their running sum.
    std::vector<qint64> sums(size_t(rows) + 1, 0);
    qint64 inRow = 0, edges = 0;
    double squares = 0;
    for (size_t row = 0; row < size_t(rows); ++row) {
        inRow += starts[row];
        sums[row + 1] = sums[row] + inRow;
        if (!edgeStarts.empty()) {
            edges += edgeStarts[row];
            squares += double(edges) * double(edges);
        }
    }
    S.ClipAliasedUnits =
        TMetafileBudget::PixelUnits(std::min(squares, 1e15), TMetafileBudget::AliasedClipCrossingsPerUnit);
    S.ClipRowSpans = std::make_shared<const std::vector<qint64>>(std::move(sums));
}

void TGdiDevice::TImpl::ClipRect(const QRectF& box, int mode) {
    TGdiRegion region;
    region.Rects.push_back(box);
    QRegion rects;
    QPainterPath path;
    if (RegionPixels(region, false, rects, path))
        Combine(path.isEmpty() ? &rects : nullptr, path.isEmpty() ? nullptr : &path, mode);
}

bool TGdiDevice::TImpl::Held(TGdiObject& object) {
    TGdiBrush& brush = object.BrushValue;
    if (object.Kind != TGdiObject::Brush || brush.Pattern.isNull() || brush.Held)
        return true;
    brush.Held = Budget.Hold(brush.Pattern.sizeInBytes());
    return brush.Held != nullptr;
}

void TGdiDevice::TImpl::Select(const TGdiObject& object) {
    switch (object.Kind) {
    case TGdiObject::Pen:
        S.Pen = object.PenValue;
        break;
    case TGdiObject::Brush:
        S.Brush = object.BrushValue;
        break;
    case TGdiObject::Font:
        S.Font = object.FontValue;
        break;
    case TGdiObject::Region: { // SelectObject of a region: SelectClipRgn
        QRegion rects;
        QPainterPath path;
        if (RegionPixels(object.RegionValue, false, rects, path))
            Combine(path.isEmpty() ? &rects : nullptr, path.isEmpty() ? nullptr : &path, RGN_COPY);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- the device

TGdiDevice::TGdiDevice(QPainter& painter, QSize size, const QRectF& frame, TMetafileBudget& budget,
                       TStyle style, QRect part)
    : FImpl(std::make_unique<TImpl>(painter, size, frame, budget, style, part)), FBudget(budget) {}

void TGdiDevice::MeasureOnly() {
    FImpl->Measuring = true;
}

TGdiDevice::~TGdiDevice() {
    FImpl->Painter.resetTransform();
    FImpl->Painter.setClipping(false);
    FImpl->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGdiDevice::SetDeviceMetrics(QSizeF pixels, QSizeF millimetres) {
    if (pixels.width() > 0 && pixels.height() > 0 && millimetres.width() > 0 && millimetres.height() > 0)
        FImpl->PixelsPerMm =
            QSizeF(pixels.width() / millimetres.width(), pixels.height() / millimetres.height());
}

void TGdiDevice::SetMapMode(int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    TImpl& d = *FImpl;
    TState& s = d.S;
    // Into the scaled modes from a metric one an EMF's extents are the
    // metric mode's, as GDI leaves them.
    const bool metric = s.MapMode >= MM_LOMETRIC && s.MapMode <= MM_TWIPS;
    if (d.Style == TStyle::Emf && metric && (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC)) {
        const QTransform page = d.Page();
        s.WindowExt = QSizeF(1000, 1000);
        s.ViewportExt = QSizeF(page.m11() * 1000, page.m22() * 1000);
    }
    s.MapMode = mode;
}

int TGdiDevice::MapMode() const {
    return FImpl->S.MapMode;
}

void TGdiDevice::SetWindowOrg(QPointF org) {
    if (std::isfinite(org.x()) && std::isfinite(org.y()))
        FImpl->S.WindowOrg = org;
}

void TGdiDevice::SetWindowExt(QSizeF ext) {
    if (ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) && std::isfinite(ext.height()))
        FImpl->S.WindowExt = ext;
}

void TGdiDevice::SetViewportOrg(QPointF org) {
    if (std::isfinite(org.x()) && std::isfinite(org.y()))
        FImpl->S.ViewportOrg = org;
}

void TGdiDevice::SetViewportExt(QSizeF ext) {
    if (ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) && std::isfinite(ext.height())) {
        FImpl->S.ViewportExt = ext;
        FImpl->S.ViewportSet = true;
    }
}

void TGdiDevice::OffsetWindowOrg(QPointF by) {
    SetWindowOrg(FImpl->S.WindowOrg + by);
}

void TGdiDevice::OffsetViewportOrg(QPointF by) {
    SetViewportOrg(FImpl->S.ViewportOrg + by);
}

void TGdiDevice::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        SetWindowExt(
            QSizeF(FImpl->S.WindowExt.width() * xNum / xDenom, FImpl->S.WindowExt.height() * yNum / yDenom));
}

void TGdiDevice::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        SetViewportExt(QSizeF(FImpl->S.ViewportExt.width() * xNum / xDenom,
                              FImpl->S.ViewportExt.height() * yNum / yDenom));
}

void TGdiDevice::SetWorldTransform(const QTransform& transform) {
    if (Finite(transform) && transform.isAffine() && transform.determinant() != 0 &&
        std::isfinite(transform.determinant()))
        FImpl->S.World = transform;
}

void TGdiDevice::ModifyWorldTransform(const QTransform& transform, int mode) {
    TState& s = FImpl->S;
    switch (mode) {
    case MWT_IDENTITY:
        s.World = QTransform();
        break;
    case MWT_LEFTMULTIPLY: // the given one first, then the world's
        SetWorldTransform(transform * s.World);
        break;
    case MWT_RIGHTMULTIPLY:
        SetWorldTransform(s.World * transform);
        break;
    case MWT_SET:
        SetWorldTransform(transform);
        break;
    default:
        break;
    }
}

void TGdiDevice::SetGraphicsMode(int mode) {
    if (mode == GM_COMPATIBLE || mode == GM_ADVANCED)
        FImpl->S.GraphicsMode = mode;
}

QTransform TGdiDevice::LogicalToPixels() const {
    return FImpl->ToPixels();
}

void TGdiDevice::SetObjectLimit(quint32 count) {
    FImpl->ObjectLimit = count;
}

void TGdiDevice::CreateObject(TGdiObject object) {
    TImpl& d = *FImpl;
    if (!d.Budget.Spend(TMetafileBudget::ObjectUnits))
        return;
    quint32 slot = d.NextSlot;
    if (!d.FreeSlots.empty()) {
        slot = *d.FreeSlots.begin();
        d.FreeSlots.erase(d.FreeSlots.begin());
    } else if (d.NextSlot < d.ObjectLimit) {
        ++d.NextSlot;
    } else {
        return; // no room: the record creates nothing
    }
    if (d.Held(object))
        d.Objects[slot] = std::move(object);
}

void TGdiDevice::CreateObjectAt(quint32 index, TGdiObject object) {
    if (index == 0 || (index & STOCK_OBJECT) || !FBudget.Spend(TMetafileBudget::ObjectUnits) ||
        !FImpl->Held(object))
        return;
    FImpl->Objects[index] = std::move(object);
}

void TGdiDevice::SelectObject(quint32 index) {
    TImpl& d = *FImpl;
    if (!d.Budget.Spend(TMetafileBudget::ObjectUnits))
        return;
    if (d.Style == TStyle::Emf && (index & STOCK_OBJECT)) {
        d.Select(Stock(index & ~STOCK_OBJECT));
        return;
    }
    const auto found = d.Objects.find(index);
    if (found != d.Objects.end())
        d.Select(found->second);
}

void TGdiDevice::DeleteObject(quint32 index) {
    TImpl& d = *FImpl;
    if (d.Objects.erase(index) && d.Style == TStyle::Wmf && index < d.NextSlot)
        d.FreeSlots.insert(index);
}

const TGdiRegion* TGdiDevice::RegionObject(quint32 index) const {
    const auto found = FImpl->Objects.find(index);
    return found != FImpl->Objects.end() && found->second.Kind == TGdiObject::Region
               ? &found->second.RegionValue
               : nullptr;
}

const TGdiBrush* TGdiDevice::BrushObject(quint32 index) const {
    if (FImpl->Style == TStyle::Emf && (index & STOCK_OBJECT)) {
        static const TGdiObject stock[] = {Stock(0), Stock(1), Stock(2), Stock(3), Stock(4), Stock(5)};
        const quint32 n = index & ~STOCK_OBJECT;
        return n <= NULL_BRUSH ? &stock[n].BrushValue : nullptr;
    }
    const auto found = FImpl->Objects.find(index);
    return found != FImpl->Objects.end() && found->second.Kind == TGdiObject::Brush
               ? &found->second.BrushValue
               : nullptr;
}

const TGdiFont& TGdiDevice::SelectedFont() const {
    return FImpl->S.Font;
}

void TGdiDevice::SetBkMode(int mode) {
    if (mode == TRANSPARENT || mode == OPAQUE)
        FImpl->S.BkMode = mode;
}

void TGdiDevice::SetBkColour(quint32 colorref) {
    FImpl->S.BkColour = colorref;
}

void TGdiDevice::SetTextColour(quint32 colorref) {
    FImpl->S.TextColour = colorref;
}

void TGdiDevice::SetTextAlign(quint32 align) {
    FImpl->S.TextAlign = align;
}

void TGdiDevice::SetPolyFillMode(int mode) {
    if (mode == ALTERNATE || mode == WINDING)
        FImpl->S.FillMode = mode;
}

void TGdiDevice::SetRop2(int rop) {
    if (rop >= 1 && rop <= 16)
        FImpl->S.Rop2 = rop;
}

void TGdiDevice::SetStretchMode(int mode) {
    if (mode >= BLACKONWHITE && mode <= HALFTONE)
        FImpl->S.StretchMode = mode;
}

void TGdiDevice::SetArcDirection(int direction) {
    if (direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE)
        FImpl->S.ArcDirection = direction;
}

void TGdiDevice::SetMiterLimit(double limit) {
    if (limit >= 1 && std::isfinite(limit))
        FImpl->S.MiterLimit = std::min(limit, 1e4);
}

void TGdiDevice::SetBrushOrg(QPointF org) {
    if (std::isfinite(org.x()) && std::isfinite(org.y()))
        FImpl->S.BrushOrg = org;
}

void TGdiDevice::SetTextCharacterExtra(double extra) {
    if (std::isfinite(extra))
        FImpl->S.CharExtra = std::clamp(extra, -1e4, 1e4);
}

bool TGdiDevice::SaveDc() {
    TImpl& d = *FImpl;
    // A path saved is shared until the path changes (the next point given
    // in a path bracket), then copied whole: the copy is paid for here,
    // before it is made, and what the saved state holds is held in the
    // budget's memory until it is restored (shared or not: a clip changed
    // after the save is made anew).
    const qint64 elements = d.S.Path.elementCount();
    if (!d.Budget.Spend(
            TMetafileBudget::StateUnits +
            TMetafileBudget::PixelUnits(double(elements), TMetafileBudget::PathCopyElementsPerUnit)) ||
        d.Saved.size() >= size_t(MostSaves))
        return false;
    TMetafileBudget::THold held = d.Budget.Hold(d.StateBytes(d.S));
    if (!held)
        return false;
    d.Saved.push_back(d.S);
    d.SavedHeld.push_back(std::move(held));
    return true;
}

bool TGdiDevice::RestoreDc(int which) {
    TImpl& d = *FImpl;
    const qint64 depth = qint64(d.Saved.size());
    qint64 to = -1; // the index of the state taken back
    if (which < 0 && -qint64(which) <= depth)
        to = depth + which;
    else if (which > 0 && which <= depth)
        to = which - 1;
    if (to < 0)
        return false;
    d.S = std::move(d.Saved[size_t(to)]);
    d.Saved.resize(size_t(to));
    d.SavedHeld.resize(size_t(to));
    if (d.Aliased) { // a clip waiting to be applied is antialiased (ClipChanged)
        d.Painter.setRenderHint(QPainter::Antialiasing);
        d.Aliased = false;
    }
    d.ClipApplied = false;
    d.ShadeMaskMade = false;
    d.ShadeMask = QImage();
    d.ShadeMaskHeld.reset();
    // The clipping restored is made again.
    d.Budget.Spend(TMetafileBudget::StateUnits + d.S.ClipMakeUnits);
    return true;
}

void TGdiDevice::MoveTo(QPointF point) {
    TImpl& d = *FImpl;
    d.S.Position = point;
    if (d.S.InPath) {
        const QPointF p = d.ToPixels().map(point);
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            d.S.Path.moveTo(p);
    }
}

void TGdiDevice::LineTo(QPointF point) {
    TImpl& d = *FImpl;
    if (d.S.InPath) {
        const QTransform t = d.ToPixels();
        const QPointF from = t.map(d.S.Position), to = t.map(point);
        if (d.S.Path.elementCount() == 0 || d.S.Path.currentPosition() != from)
            d.S.Path.moveTo(from);
        d.S.Path.lineTo(to);
        d.S.HasPath = true;
    } else {
        QPainterPath path;
        path.moveTo(d.S.Position);
        path.lineTo(point);
        d.Draw(path, false, true);
    }
    d.S.Position = point;
}

QPointF TGdiDevice::CurrentPosition() const {
    return FImpl->S.Position;
}

void TGdiDevice::Polyline(const std::vector<QPointF>& points) {
    if (!FImpl->Given(points.size()))
        return;
    if (points.size() < 2)
        return;
    QPainterPath path;
    FImpl->LinesFrom(path, points, 0, points.size());
    FImpl->Draw(path, false, true);
}

void TGdiDevice::PolylineTo(const std::vector<QPointF>& points) {
    if (points.empty() || !FImpl->Given(points.size()))
        return;
    std::vector<QPointF> all;
    all.reserve(points.size() + 1);
    all.push_back(FImpl->S.Position);
    all.insert(all.end(), points.begin(), points.end());
    if (FImpl->S.InPath) {
        // Each mapped on its own.
        if (!FImpl->Given(points.size()))
            return;
        for (const QPointF& p : points)
            LineTo(p);
        return;
    }
    Polyline(all);
    FImpl->S.Position = points.back();
}

void TGdiDevice::Polygon(const std::vector<QPointF>& points) {
    if (!FImpl->Given(points.size()))
        return;
    if (points.size() < 2)
        return;
    QPainterPath path;
    FImpl->LinesFrom(path, points, 0, points.size());
    path.closeSubpath();
    FImpl->Draw(path, true, true);
}

void TGdiDevice::PolyPolygon(const std::vector<QPointF>& points, const std::vector<quint32>& counts) {
    if (!FImpl->Given(points.size()))
        return;
    QPainterPath path;
    size_t at = 0;
    for (quint32 count : counts) {
        if (count > points.size() - at)
            break;
        if (count >= 2) {
            FImpl->LinesFrom(path, points, at, count);
            path.closeSubpath();
        }
        at += count;
    }
    FImpl->Draw(path, true, true);
}

void TGdiDevice::PolyPolyline(const std::vector<QPointF>& points, const std::vector<quint32>& counts) {
    if (!FImpl->Given(points.size()))
        return;
    QPainterPath path;
    size_t at = 0;
    for (quint32 count : counts) {
        if (count > points.size() - at)
            break;
        if (count >= 2)
            FImpl->LinesFrom(path, points, at, count);
        at += count;
    }
    FImpl->Draw(path, false, true);
}

void TGdiDevice::PolyBezier(const std::vector<QPointF>& points) {
    if (!FImpl->Given(points.size()))
        return;
    if (points.size() < 4)
        return;
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    FImpl->Draw(path, false, true);
}

void TGdiDevice::PolyBezierTo(const std::vector<QPointF>& points) {
    if (points.size() < 3 || !FImpl->Given(points.size()))
        return;
    TImpl& d = *FImpl;
    if (d.S.InPath) {
        const QTransform t = d.ToPixels();
        const QPointF from = t.map(d.S.Position);
        if (d.S.Path.elementCount() == 0 || d.S.Path.currentPosition() != from)
            d.S.Path.moveTo(from);
        for (size_t i = 0; i + 2 < points.size(); i += 3)
            d.S.Path.cubicTo(t.map(points[i]), t.map(points[i + 1]), t.map(points[i + 2]));
        d.S.HasPath = true;
        if (!d.Budget.Spend(qint64(points.size()) * TMetafileBudget::PointUnits))
            return;
    } else {
        QPainterPath path;
        path.moveTo(d.S.Position);
        for (size_t i = 0; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        d.Draw(path, false, true);
    }
    d.S.Position = points[points.size() - 1 - (points.size() % 3)];
}

void TGdiDevice::PolyDraw(const std::vector<QPointF>& points, const std::vector<quint8>& types) {
    if (!FImpl->Given(points.size()))
        return;
    TImpl& d = *FImpl;
    const size_t count = std::min(points.size(), types.size());
    QPainterPath path;
    path.moveTo(d.S.Position);
    QPointF figure = d.S.Position;
    for (size_t i = 0; i < count; ++i) {
        const quint8 type = types[i] & ~PT_CLOSEFIGURE;
        if (type == PT_MOVETO) {
            path.moveTo(points[i]);
            figure = points[i];
        } else if (type == PT_LINETO) {
            path.lineTo(points[i]);
        } else if (type == PT_BEZIERTO && i + 2 < count) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            break; // GDI draws nothing more of a wrong type
        }
        if (types[i] & PT_CLOSEFIGURE) {
            path.closeSubpath();
            path.moveTo(figure);
        }
    }
    d.S.Position = path.currentPosition();
    if (d.S.InPath) {
        const QTransform t = d.ToPixels();
        d.S.Path.addPath(t.map(path));
        d.S.HasPath = true;
        return;
    }
    d.Draw(path, false, true);
}

void TGdiDevice::Rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(FImpl->Box(box));
    FImpl->Draw(path, true, true, true);
}

void TGdiDevice::RoundRect(const QRectF& box, QSizeF corner) {
    const QRectF r = FImpl->Box(box);
    QPainterPath path;
    path.addRoundedRect(r, std::min(std::abs(corner.width()) / 2, r.width() / 2),
                        std::min(std::abs(corner.height()) / 2, r.height() / 2));
    FImpl->Draw(path, true, true, true);
}

void TGdiDevice::Ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(FImpl->Box(box));
    FImpl->Draw(path, true, true, true);
}

void TGdiDevice::Arc(const QRectF& box, QPointF start, QPointF end) {
    FImpl->Draw(FImpl->ArcPath(box, start, end, TImpl::TArc::Open), false, true);
}

void TGdiDevice::ArcTo(const QRectF& box, QPointF start, QPointF end) {
    TImpl& d = *FImpl;
    const QPointF from = d.S.Position;
    const QPainterPath path = d.ArcPath(box, start, end, TImpl::TArc::Open, &from);
    const QPointF last = path.currentPosition();
    d.Draw(path, false, true);
    d.S.Position = last;
}

void TGdiDevice::AngleArc(QPointF centre, double radius, double startAngle, double sweepAngle) {
    TImpl& d = *FImpl;
    if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    sweepAngle = std::clamp(sweepAngle, -3600.0, 3600.0);
    QPainterPath path;
    path.moveTo(d.S.Position);
    path.arcTo(box, startAngle, sweepAngle); // a line to the arc's start first
    const QPointF last = path.currentPosition();
    d.Draw(path, false, true);
    d.S.Position = last;
}

void TGdiDevice::Pie(const QRectF& box, QPointF start, QPointF end) {
    FImpl->Draw(FImpl->ArcPath(box, start, end, TImpl::TArc::Pie), true, true);
}

void TGdiDevice::Chord(const QRectF& box, QPointF start, QPointF end) {
    FImpl->Draw(FImpl->ArcPath(box, start, end, TImpl::TArc::Chord), true, true);
}

void TGdiDevice::SetPixel(QPointF point, quint32 colorref) {
    TImpl& d = *FImpl;
    const QPointF p = d.ToPixels().map(point);
    const double w = std::max(1.0, std::abs(d.FrameToImage.m11())),
                 h = std::max(1.0, std::abs(d.FrameToImage.m22()));
    const QRectF pixel(std::floor(p.x()), std::floor(p.y()), std::ceil(w), std::ceil(h));
    if (!Finite(pixel) ||
        !d.Budget.Spend(TMetafileBudget::PointUnits + TMetafileBudget::RectUnits +
                        (d.Measuring ? 0 : TMetafileBudget::PixelUnits(w * h)) + d.ClipUnits(pixel) +
                        d.HintUnits(d.AntialiasedRop2())) ||
        !d.Prepare())
        return;
    d.Painter.setCompositionMode(QPainter::CompositionMode_Source);
    d.Painter.fillRect(pixel, ColourOf(colorref));
    d.Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGdiDevice::ExtTextOut(const TGdiText& text) {
    FImpl->Text(text);
}

void TGdiDevice::FillRegion(const TGdiRegion& region, const TGdiBrush& brush) {
    TImpl& d = *FImpl;
    const TGdiBrush selected = d.S.Brush;
    const TGdiPen pen = d.S.Pen;
    d.S.Brush = brush;
    d.Draw(region.Path(), true, false);
    d.S.Brush = selected;
    d.S.Pen = pen;
}

void TGdiDevice::FrameRegion(const TGdiRegion& region, const TGdiBrush& brush, QSizeF stroke) {
    TImpl& d = *FImpl;
    const QTransform t = d.ToPixels();
    const int w = std::max(1, int(std::min(1e4, std::abs(stroke.width() * std::abs(t.m11()))))),
              h = std::max(1, int(std::min(1e4, std::abs(stroke.height() * std::abs(t.m22())))));
    // Cut beyond the frame's width: a side of a rectangle where it is cut
    // is framed too, and so lies where no frame reaches the picture.
    QRegion rects;
    QPainterPath path;
    if (!d.RegionPixels(region, false, rects, path, std::max(w, h)))
        return;
    QPainterPath frame;
    if (path.isEmpty()) {
        // Nine operations on the region's rectangles (some on twice as many).
        if (!d.Budget.Spend(qint64(rects.rectCount()) * 14 * TMetafileBudget::RegionRectUnits))
            return;
        const QRegion inner = rects.translated(w, 0) & rects.translated(-w, 0) & rects.translated(0, h) &
                              rects.translated(0, -h) & rects;
        frame.addRegion(rects.subtracted(inner));
    } else {
        // The outline twice as wide within the region, by Qt's boolean
        // operations while they stay small (their work grows with the
        // square of the segments); beyond, the outline centred on the edges.
        QPainterPathStroker stroker;
        const qint64 segments = d.Segments(path);
        const bool within = segments <= MostClipSegments / 4;
        stroker.setWidth(within ? 2 * std::min(w, h) : std::min(w, h));
        if (!d.Budget.Spend(WidenedUnits * segments +
                            (within ? TMetafileBudget::PixelUnits(4.0 * double(segments) * double(segments),
                                                                  SegmentPairsPerUnit)
                                    : 0)))
            return;
        frame = stroker.createStroke(path);
        if (within)
            frame = frame.intersected(path);
    }
    const TGdiBrush selected = d.S.Brush;
    d.S.Brush = brush;
    d.DrawPixels(frame, true, false);
    d.S.Brush = selected;
}

void TGdiDevice::PaintRegion(const TGdiRegion& region) {
    FImpl->Draw(region.Path(), true, false);
}

void TGdiDevice::InvertRegion(const TGdiRegion& region) {
    TImpl& d = *FImpl;
    const int rop = d.S.Rop2;
    const TGdiBrush selected = d.S.Brush;
    d.S.Rop2 = R2_NOT;
    d.S.Brush = TGdiBrush();
    d.Draw(region.Path(), true, false);
    d.S.Rop2 = rop;
    d.S.Brush = selected;
}

void TGdiDevice::IntersectClipRect(const QRectF& box) {
    FImpl->ClipRect(box, RGN_AND);
}

void TGdiDevice::ExcludeClipRect(const QRectF& box) {
    FImpl->ClipRect(box, RGN_DIFF);
}

void TGdiDevice::OffsetClipRegion(QPointF by) {
    TImpl& d = *FImpl;
    if (!d.S.Clipped)
        return;
    const QTransform t = d.ToPixels();
    const QPointF shift = t.map(by) - t.map(QPointF(0, 0));
    if (!std::isfinite(shift.x()) || !std::isfinite(shift.y()) || std::abs(shift.x()) > 1e6 ||
        std::abs(shift.y()) > 1e6)
        return;
    if (!d.Budget.Spend(2 * RegionWork(d.S.ClipRegion)))
        return;
    d.S.ClipRegion = OffsetRegion(
        d.S.ClipRegion, QPoint(int(std::round(shift.x())), int(std::round(shift.y()))), d.RegionLimit());
    for (QPainterPath& path : d.S.ClipPaths)
        path.translate(shift);
    d.ClipChanged();
}

void TGdiDevice::SelectClipRegion(const TGdiRegion* region, int mode, bool deviceUnits) {
    TImpl& d = *FImpl;
    if (!region) {
        if (mode == RGN_COPY) {
            d.S.Clipped = false;
            d.ClipChanged();
        }
        return;
    }
    QRegion rects;
    QPainterPath path;
    if (d.RegionPixels(*region, deviceUnits, rects, path))
        d.Combine(path.isEmpty() ? &rects : nullptr, path.isEmpty() ? nullptr : &path, mode);
}

void TGdiDevice::SelectClipPath(int mode) {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    QPainterPath path = d.S.Path;
    path.setFillRule(d.S.FillMode == WINDING || d.S.PathWidened ? Qt::WindingFill : Qt::OddEvenFill);
    d.Combine(nullptr, &path, mode);
    d.S.Path = QPainterPath();
    d.S.HasPath = false;
}

void TGdiDevice::BeginPath() {
    TImpl& d = *FImpl;
    d.S.Path = QPainterPath();
    d.S.InPath = true;
    d.S.HasPath = d.S.PathWidened = false;
}

void TGdiDevice::EndPath() {
    TImpl& d = *FImpl;
    if (d.S.InPath) {
        d.S.InPath = false;
        d.S.HasPath = true;
    }
}

void TGdiDevice::CloseFigure() {
    if (FImpl->S.InPath)
        FImpl->S.Path.closeSubpath();
}

void TGdiDevice::AbortPath() {
    TImpl& d = *FImpl;
    d.S.InPath = d.S.HasPath = d.S.PathWidened = false;
    d.S.Path = QPainterPath();
}

// The path closed by EndPath drawn (filled, outlined or both) and gone.
void TGdiDevice::DrawPath(bool fill, bool stroke) {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    d.DrawPixels(d.S.Path, fill, stroke, false, d.S.PathWidened);
    AbortPath();
}

void TGdiDevice::FillPath() {
    DrawPath(true, false);
}
void TGdiDevice::StrokePath() {
    DrawPath(false, true);
}
void TGdiDevice::StrokeAndFillPath() {
    DrawPath(true, true);
}

void TGdiDevice::FlattenPath() {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    // Its points, each kept twice on the way (the polygons, then the path),
    // are made only where they fit beside what the drawing holds.
    const qint64 segments = d.Segments(d.S.Path);
    if (!d.Budget.Spend(segments * TMetafileBudget::SegmentUnits) ||
        !d.Budget.Fits(segments * qint64(sizeof(QPointF) + sizeof(QPainterPath::Element))))
        return;
    QPainterPath flat;
    for (const QPolygonF& polygon : d.S.Path.toSubpathPolygons())
        flat.addPolygon(polygon);
    d.S.Path = flat;
}

void TGdiDevice::WidenPath() {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    double width = 1;
    const QPen pen = d.PenOf(width);
    // Qt's stroker walks the path once, making for every segment its two
    // sides and a join (an arc for a round one): linear in the segments.
    // Its outline overlaps itself where the path crosses itself; it is
    // kept so, filled by the non-zero rule (all it covers, as GDI's widened
    // path fills), not made simple by Qt's boolean operations, whose work
    // grows with the square of the crossings.
    if (pen.style() == Qt::NoPen || !d.Budget.Spend(WidenedUnits * d.Segments(d.S.Path)))
        return;
    QPainterPathStroker stroker(pen);
    stroker.setDashPattern(Qt::SolidLine);
    d.S.Path = stroker.createStroke(d.S.Path);
    d.S.Path.setFillRule(Qt::WindingFill);
    d.S.PathWidened = true;
}

// ---------------------------------------------------------------- raster operations

} // namespace Metafile
