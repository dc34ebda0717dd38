#include "platform/metafile/Metafile.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <mutex>
#include <queue>
#include <uemf_safe.h>
#include <vector>

namespace Metafile {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr int PlaceableSize = 22;
constexpr int WmfHeaderSize = 18;
constexpr int EmfHeaderSize = 88;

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

void Put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

// Pixels at 96 dpi of a length in units per inch, at least 1.
int Pixels(double length, double unitsPerInch) {
    const double pixels = std::round(std::abs(length) * 96.0 / unitsPerInch);
    return int(std::clamp(pixels, 1.0, 1e9));
}

// Neither converter is known to be safe to run twice at once.
std::mutex& ConverterLock() {
    static std::mutex lock;
    return lock;
}

// The saved states on the stack as the records push and take them back; it
// learns which saves a later restore takes back (the others change nothing
// drawn).
class TSaveStack {
public:
    void Save() {
        FOpen.push_back(FRestored.size());
        FRestored.push_back(false);
    }
    // The states a restore record takes back: relative (negative) from the
    // last saved, or absolute (positive) down to the one saved as that
    // number; none when there is no such state (the restore then fails).
    int Restore(int which) {
        const int depth = int(FOpen.size());
        int pops = 0;
        if (which < 0 && -which <= depth)
            pops = -which;
        else if (which > 0 && which <= depth)
            pops = depth - which + 1;
        for (int i = 0; i < pops; ++i) {
            FRestored[FOpen.back()] = true;
            FOpen.pop_back();
        }
        return pops;
    }
    size_t Saves() const { return FRestored.size(); }
    // For every save in order, whether a restore took it back.
    std::vector<bool> Restored() const { return FRestored; }

private:
    std::vector<size_t> FOpen;
    std::vector<bool> FRestored;
};

// What the records of a metafile cost, counted as they are walked; false once
// a bound of the header is passed. The saves that a later restore takes back
// are known from a walk before.
class TTally {
public:
    explicit TTally(std::vector<bool> restored) : FRestored(std::move(restored)) {}
    bool Record() { return ++FRecords <= MaxRecords; }
    // Held is whether a later restore takes the save back; the state is held
    // until then.
    bool Save(bool& held) {
        held = FStack.Saves() < FRestored.size() && FRestored[FStack.Saves()];
        FStack.Save();
        FHeldSaves += held ? 1 : 0;
        return ++FSaveRecords <= MaxSaveRecords && FHeldSaves <= MaxSaveDepth;
    }
    // The states the restore takes back (all of them held); false into
    // within beyond the bounds.
    int Restore(int which, bool& within) {
        const int pops = FStack.Restore(which);
        FHeldSaves -= pops;
        within = ++FSaveRecords <= MaxSaveRecords;
        return pops;
    }
    bool Objects(int held) const { return held <= MaxObjects; }
    bool Drawing(qint64 bytes, bool bitmap) {
        FDrawing += 1 + bytes / (bitmap ? 1024 : 32);
        return FDrawing <= MaxDrawingCost;
    }

private:
    std::vector<bool> FRestored;
    TSaveStack FStack;
    qint64 FRecords = 0;
    qint64 FSaveRecords = 0;
    qint64 FDrawing = 0;
    int FHeldSaves = 0;
};

// A WMF's object table as the player fills it: a new object takes the
// lowest free index, a deleted one frees its own.
class TObjectTable {
public:
    explicit TObjectTable(int size) : FUsed(size_t(size), false) {}
    void Create() {
        int index = FNext;
        if (!FFreed.empty() && FFreed.top() < FNext) {
            index = FFreed.top();
            FFreed.pop();
        } else if (FNext < int(FUsed.size())) {
            ++FNext;
        } else {
            return; // the table is full: the record creates nothing
        }
        FUsed[size_t(index)] = true;
        ++FHeld;
    }
    void Delete(int index) {
        if (index < 0 || index >= FNext || !FUsed[size_t(index)])
            return;
        FUsed[size_t(index)] = false;
        FFreed.push(index);
        --FHeld;
    }
    int Held() const { return FHeld; }

private:
    std::vector<bool> FUsed;
    std::priority_queue<int, std::vector<int>, std::greater<int>> FFreed; // below FNext
    int FNext = 0; // this index and all above it were never used
    int FHeld = 0;
};

namespace Wmf {
enum : quint16 {
    Eof = 0x0000,
    SaveDc = 0x001E,
    RestoreDc = 0x0127,
    DeleteObject = 0x01F0,
};

bool CreatesObject(quint16 function) {
    switch (function) {
    case 0x00F7: // CREATEPALETTE
    case 0x0142: // DIBCREATEPATTERNBRUSH
    case 0x01F9: // CREATEPATTERNBRUSH
    case 0x02FA: // CREATEPENINDIRECT
    case 0x02FB: // CREATEFONTINDIRECT
    case 0x02FC: // CREATEBRUSHINDIRECT
    case 0x06FF: // CREATEREGION
        return true;
    default:
        return false;
    }
}

bool DrawsBitmap(quint16 function) {
    switch (function) {
    case 0x0922: // BITBLT
    case 0x0940: // DIBBITBLT
    case 0x0B23: // STRETCHBLT
    case 0x0B41: // DIBSTRETCHBLT
    case 0x0D33: // SETDIBTODEV
    case 0x0F43: // STRETCHDIB
        return true;
    default:
        return false;
    }
}

bool Draws(quint16 function) {
    switch (function) {
    case 0x0817: // ARC
    case 0x0830: // CHORD
    case 0x0418: // ELLIPSE
    case 0x0548: // EXTFLOODFILL
    case 0x0419: // FLOODFILL
    case 0x0228: // FILLREGION
    case 0x0429: // FRAMEREGION
    case 0x012A: // INVERTREGION
    case 0x012B: // PAINTREGION
    case 0x0213: // LINETO
    case 0x061D: // PATBLT
    case 0x081A: // PIE
    case 0x0324: // POLYGON
    case 0x0325: // POLYLINE
    case 0x0538: // POLYPOLYGON
    case 0x041B: // RECTANGLE
    case 0x061C: // ROUNDRECT
    case 0x041F: // SETPIXEL
    case 0x0521: // TEXTOUT
    case 0x0A32: // EXTTEXTOUT
    case 0x062F: // DRAWTEXT
    case 0x0415: // EXCLUDECLIPRECT
    case 0x0416: // INTERSECTCLIPRECT
    case 0x012C: // SELECTCLIPREGION
        return true;
    default:
        return false;
    }
}
} // namespace Wmf

// Calls the function with each record of the WMF from the offset (its
// offset, size in bytes and function) up to and with the end record, while
// it returns true; gives the offset after the last record walked, or -1 for
// a record shorter than its own header. A record reaching beyond the bytes
// ends the walk.
template <class F>
qsizetype ForEachWmfRecord(const QByteArray& data, qsizetype at, F&& f) {
    while (data.size() - at >= 6) {
        const quint32 words = LeU32(data, int(at));
        const quint16 function = LeU16(data, int(at + 4));
        if (words < 3)
            return -1;
        if (words > quint64(data.size() - at) / 2)
            break;
        const qsizetype size = qsizetype(words) * 2;
        if (!f(at, size, function))
            break;
        at += size;
        if (function == Wmf::Eof)
            break;
    }
    return at;
}

// The WMF as libwmf is given it, its records walked first and counted
// against the bounds; empty when it is beyond them or a record is shorter
// than its own header. libwmf holds every saved state it is given, and takes
// back one for every restore record, whatever number it names; so here a
// save that no restore takes back goes, a restore of several states becomes
// as many restores of one, and one of no saved state goes.
QByteArray CheckedWmf(const QByteArray& data) {
    const int start = LeU32(data, 0) == PlaceableKey ? PlaceableSize : 0;
    const auto param = [&](qsizetype at, qsizetype size) { return size >= 8 ? LeS16(data, int(at + 6)) : 0; };
    TSaveStack saves;
    qint64 records = 0;
    ForEachWmfRecord(data, start + WmfHeaderSize, [&](qsizetype at, qsizetype size, quint16 function) {
        if (function == Wmf::SaveDc)
            saves.Save();
        else if (function == Wmf::RestoreDc)
            saves.Restore(param(at, size));
        return ++records <= MaxRecords; // the walk below refuses more
    });
    TTally tally(saves.Restored());
    TObjectTable objects(LeU16(data, start + 10));
    QByteArray checked = data.left(start + WmfHeaderSize);
    checked.reserve(data.size());
    bool refused = false, rewritten = false, ended = false;
    const qsizetype end =
        ForEachWmfRecord(data, start + WmfHeaderSize, [&](qsizetype at, qsizetype size, quint16 function) {
            refused = !tally.Record();
            bool keep = true;
            if (function == Wmf::SaveDc) {
                refused = refused || !tally.Save(keep);
            } else if (function == Wmf::RestoreDc) {
                bool within = true;
                const int pops = tally.Restore(param(at, size), within);
                refused = refused || !within;
                if (pops != 1 || size != 8) {
                    keep = false;
                    for (int i = 0; i < pops; ++i) {
                        Put32(checked, 4);
                        Put16(checked, Wmf::RestoreDc);
                        Put16(checked, 0xFFFF); // -1
                    }
                }
            } else if (Wmf::CreatesObject(function) || function == Wmf::DeleteObject) {
                if (function == Wmf::DeleteObject)
                    objects.Delete(size >= 8 ? LeU16(data, int(at + 6)) : -1);
                else
                    objects.Create();
                refused = refused || !tally.Objects(objects.Held());
            } else if (Wmf::Draws(function) || Wmf::DrawsBitmap(function)) {
                refused = refused || !tally.Drawing(size, Wmf::DrawsBitmap(function));
            }
            if (keep)
                checked.append(data.constData() + at, size);
            rewritten = rewritten || !keep;
            ended = function == Wmf::Eof;
            return !refused;
        });
    if (refused || end < 0)
        return {};
    if (!ended) // what follows, as it stands: libwmf refuses a record cut short
        checked.append(data.constData() + end, data.size() - end);
    if (rewritten) // the header's size of the whole, in words
        qToLittleEndian<quint32>(quint32((checked.size() - start) / 2), checked.data() + start + 6);
    return checked;
}

// libwmf's own memory stream grows its buffer by a little at each write,
// copying the whole each time where realloc cannot grow it in place (as
// under the sanitizers' allocator): a cost of the square of the SVG's
// length. The SVG goes into a QByteArray instead, which grows by doubling.
int PutSvgText(char* text, void* context) {
    static_cast<QByteArray*>(context)->append(text);
    return 0;
}

int ResetSvgText(void* context) {
    static_cast<QByteArray*>(context)->clear();
    return 0;
}

QByteArray WmfToSvg(const QByteArray& data) {
    QByteArray bytes = CheckedWmf(data); // a copy of its own: libwmf may change it
    if (bytes.isEmpty())
        return {};
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* api = nullptr;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray svg;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(bytes.data()), long(bytes.size())) == wmf_E_None) {
        wmfD_Rect box{};
        unsigned int width = 0, height = 0;
        if (wmf_scan(api, 0, &box) == wmf_E_None &&
            wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None) {
            wmf_svg_t* device = WMF_SVG_GetData(api);
            wmfStream out{&svg, PutSvgText, ResetSvgText};
            device->out = &out;
            device->Description = const_cast<char*>("");
            device->bbox = box;
            device->width = width;
            device->height = height;
            device->flags |= WMF_SVG_INLINE_IMAGES; // pictures inside the SVG, never files written
            const bool played = wmf_play(api, 0, &box) == wmf_E_None;
            device->out = nullptr;
            if (!played)
                svg.clear();
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

namespace Emf {
enum : quint32 {
    Header = 1,
    Eof = 14,
    SaveDc = 33,
    RestoreDc = 34,
};

bool DrawsBitmap(quint32 type) {
    switch (type) {
    case 76:  // BITBLT
    case 77:  // STRETCHBLT
    case 78:  // MASKBLT
    case 79:  // PLGBLT
    case 80:  // SETDIBITSTODEVICE
    case 81:  // STRETCHDIBITS
    case 114: // ALPHABLEND
    case 116: // TRANSPARENTBLT
        return true;
    default:
        return false;
    }
}

bool Draws(quint32 type) {
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:  // POLYBEZIER ... POLYPOLYGON
    case 29: // EXCLUDECLIPRECT
    case 30: // INTERSECTCLIPRECT
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47: // ANGLEARC ... PIE
    case 53:
    case 54:
    case 55: // LINETO, ARCTO, POLYDRAW
    case 62:
    case 63:
    case 64: // FILLPATH, STROKEANDFILLPATH, STROKEPATH
    case 67: // SELECTCLIPPATH
    case 71:
    case 72:
    case 73:
    case 74:
    case 75: // FILLRGN ... EXTSELECTCLIPRGN
    case 83:
    case 84: // EXTTEXTOUTA, EXTTEXTOUTW
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
    case 92: // the 16-bit polys
    case 96:
    case 97:  // POLYTEXTOUTA, POLYTEXTOUTW
    case 108: // SMALLTEXTOUT
    case 118: // GRADIENTFILL
        return true;
    default:
        return false;
    }
}
} // namespace Emf

// The EMF's records up to and with its end record, each within the bytes and
// judged safe by libuemf, the header's description and pixel format within
// the header, all counted within the bounds; empty when one is not.
// libemf2svg reads what the records claim without these checks.
QByteArray CheckedEmf(const QByteArray& data) {
    constexpr quint32 HeaderRecord = Emf::Header, EndRecord = Emf::Eof;
    const auto param = [&](qsizetype at, quint32 size) { return size >= 12 ? LeS32(data, int(at + 8)) : 0; };
    TSaveStack saves;
    qint64 records = 0;
    for (qsizetype at = 0; data.size() - at >= 8 && ++records <= MaxRecords;) {
        const quint32 type = LeU32(data, int(at));
        const quint32 size = LeU32(data, int(at + 4));
        if (size < 8 || size > quint64(data.size() - at) || type == EndRecord)
            break; // the walk below refuses it or ends there
        if (type == Emf::SaveDc)
            saves.Save();
        else if (type == Emf::RestoreDc)
            saves.Restore(param(at, size));
        at += size;
    }
    TTally tally(saves.Restored());
    qsizetype at = 0;
    while (data.size() - at >= 8) {
        const quint32 type = LeU32(data, int(at));
        const quint32 size = LeU32(data, int(at + 4));
        if (size < 8 || size % 4 != 0 || size > quint64(data.size() - at))
            return {};
        if (at == 0) {
            if (type != HeaderRecord || size < EmfHeaderSize)
                return {};
            const auto within = [&](quint64 offset, quint64 length) {
                return length == 0 || (offset >= EmfHeaderSize && offset + length <= size);
            };
            if (!within(LeU32(data, 64), quint64(LeU32(data, 60)) * 2))
                return {};
            if (size >= 100 && !within(LeU32(data, 92), LeU32(data, 88)))
                return {};
        } else if (type == HeaderRecord) {
            return {};
        }
        if (!U_emf_record_safe(data.constData() + at) || !tally.Record())
            return {};
        bool within = true;
        if (type == Emf::SaveDc) {
            bool held = false;
            within = tally.Save(held);
        } else if (type == Emf::RestoreDc) {
            tally.Restore(param(at, size), within);
        }
        if (!within)
            return {};
        if ((Emf::Draws(type) || Emf::DrawsBitmap(type)) && !tally.Drawing(size, Emf::DrawsBitmap(type)))
            return {};
        at += size;
        if (type == EndRecord) {
            // An offset without a length is read as text to its end by
            // libemf2svg: it goes.
            QByteArray checked = data.left(at);
            if (LeU32(checked, 60) == 0)
                qToLittleEndian<quint32>(0, checked.data() + 64);
            if (LeU32(checked, 4) >= 100 && LeU32(checked, 88) == 0)
                qToLittleEndian<quint32>(0, checked.data() + 92);
            return checked;
        }
    }
    return {};
}

QByteArray EmfToSvg(const QByteArray& data) {
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.verbose = false;
    options.emfplus = false; // the plain records every EMF carries
    options.svgDelimiter = true;
    QByteArray bytes = CheckedEmf(data);
    if (bytes.isEmpty())
        return {};
    char* text = nullptr;
    size_t length = 0;
    const int done = emf2svg(bytes.data(), size_t(bytes.size()), &text, &length, &options);
    QByteArray svg;
    if (done && text)
        svg = QByteArray(text, qsizetype(std::min<size_t>(length, size_t(MaxBytes) * 16)));
    std::free(text);
    return svg;
}

// The converters put pictures inside the SVG; a reference to anything else
// (a file) is not theirs and is not followed.
// Read in place: the SVG may be some megabytes.
bool ReferencesOutside(const QByteArray& svg) {
    const auto blank = [&](qsizetype at) { return at < svg.size() && QChar::isSpace(uchar(svg[at])); };
    for (qsizetype at = svg.indexOf("href"); at >= 0; at = svg.indexOf("href", at)) {
        at += 4;
        while (blank(at))
            ++at;
        if (at >= svg.size() || svg[at] != '=')
            continue;
        ++at;
        while (blank(at))
            ++at;
        if (at >= svg.size() || (svg[at] != '"' && svg[at] != '\''))
            continue;
        ++at;
        const QByteArrayView value = QByteArrayView(svg).sliced(at);
        if (!value.startsWith("data:") && !value.startsWith("#"))
            return true;
    }
    return false;
}

// What painting the SVG into the image costs Qt's rasteriser, in pixels of
// the image weighed by what each kind of painting costs per pixel (see
// Metafile.h). Qt's SVG renderer paints into it as into the image, with every
// transform the records and the size bring, and nothing is drawn.
class TPaintCost : public QPaintEngine {
public:
    explicit TPaintCost(QSize size) : QPaintEngine(AllFeatures), FPicture(QPointF(0, 0), QSizeF(size)) {}
    double Cost() const { return FCost; }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }

    void drawPath(const QPainterPath& path) override { Paints(path, true); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        Paints(path, mode != PolylineMode);
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { Lands(rect); }
    void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override { Lands(rect); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        Lands(rect);
    }
    void drawTextItem(const QPointF& at, const QTextItem& text) override {
        FCost += Within(painter()->combinedTransform().mapRect(
            QRectF(at.x(), at.y() - text.ascent(), text.width(), text.ascent() + text.descent())));
    }

private:
    void Paints(const QPainterPath& path, bool fillable) {
        const QTransform transform = painter()->combinedTransform();
        const bool filled = fillable && painter()->brush().style() != Qt::NoBrush;
        const QPen& pen = painter()->pen();
        const bool outlined = pen.style() != Qt::NoPen;
        if (!filled && !outlined)
            return;
        const double scale = std::max(std::hypot(transform.m11(), transform.m12()),
                                      std::hypot(transform.m21(), transform.m22()));
        const double width =
            outlined ? std::max(1.0, pen.isCosmetic() ? pen.widthF() : pen.widthF() * scale) : 1.0;
        const QRectF bounds = transform.mapRect(path.controlPointRect());
        if (filled)
            FCost += Within(bounds);
        if (outlined)
            FCost += OutlineWeight * Within(bounds.adjusted(-width / 2, -width / 2, width / 2, width / 2));
        QPointF last;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element element = path.elementAt(i);
            const QPointF point = transform.map(QPointF(element));
            if (element.isLineTo()) { // once for the filling, once for the outline
                const QRectF edge = QRectF(last, point).normalized();
                FCost += (int(filled) + int(outlined)) * EdgeWeight *
                         Edge(edge.adjusted(-width / 2, -width / 2, width / 2, width / 2));
            }
            last = point;
        }
    }
    void Lands(const QRectF& rect) {
        FCost += BitmapWeight * Within(painter()->combinedTransform().mapRect(rect));
    }
    // The pixels of the rectangle within the picture, all of them for one
    // that is no number.
    double Within(const QRectF& rect) const { return Clipped(rect, FPicture.height()); }
    // The pixels of an edge's bounds within the picture, to a height of
    // EdgeRows.
    double Edge(const QRectF& rect) const { return Clipped(rect, EdgeRows); }
    double Clipped(const QRectF& rect, double tallest) const {
        const double left = std::max(rect.left(), 0.0), right = std::min(rect.right(), FPicture.width());
        const double top = std::max(rect.top(), 0.0), bottom = std::min(rect.bottom(), FPicture.height());
        if (std::isnan(left + right + top + bottom))
            return FPicture.width() * std::min(FPicture.height(), tallest);
        if (left > right || top > bottom)
            return 0;
        return (right - left) * std::min(bottom - top, tallest);
    }

    QRectF FPicture;
    double FCost = 0;
};

// A device of the image's size and resolution that paints nothing, only
// counts the cost.
class TCostDevice : public QPaintDevice {
public:
    explicit TCostDevice(const QImage& like) : FLike(like), FEngine(like.size()) {}
    QPaintEngine* paintEngine() const override { return &FEngine; }
    double Cost() const { return FEngine.Cost(); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return FLike.width();
        case PdmHeight:
            return FLike.height();
        case PdmWidthMM:
            return FLike.widthMM();
        case PdmHeightMM:
            return FLike.heightMM();
        case PdmNumColors:
            return FLike.colorCount();
        case PdmDepth:
            return FLike.depth();
        case PdmDpiX:
            return FLike.logicalDpiX();
        case PdmDpiY:
            return FLike.logicalDpiY();
        case PdmPhysicalDpiX:
            return FLike.physicalDpiX();
        case PdmPhysicalDpiY:
            return FLike.physicalDpiY();
        case PdmDevicePixelRatio:
            return int(FLike.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return int(FLike.devicePixelRatio() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QImage& FLike;
    mutable TPaintCost FEngine;
};

QSize Bounded(QSize size) {
    if (size.isEmpty())
        return {};
    double scale = std::min({1.0, double(MaxSide) / size.width(), double(MaxSide) / size.height(),
                             std::sqrt(double(MaxPixels) / (double(size.width()) * size.height()))});
    return {std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))};
}

} // namespace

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

QSize NaturalSize(const QByteArray& data) {
    const TKind kind = KindOf(data);
    if (kind == TKind::Wmf) {
        if (LeU32(data, 0) != PlaceableKey || LeU16(data, 14) == 0)
            return {};
        const double width = double(LeS16(data, 10)) - LeS16(data, 6);
        const double height = double(LeS16(data, 12)) - LeS16(data, 8);
        if (width == 0 || height == 0)
            return {};
        return {Pixels(width, LeU16(data, 14)), Pixels(height, LeU16(data, 14))};
    }
    if (kind == TKind::Emf) {
        // The frame in hundredths of a millimetre, else the bounds in pixels.
        const double width = double(LeS32(data, 32)) - LeS32(data, 24);
        const double height = double(LeS32(data, 36)) - LeS32(data, 28);
        if (width > 0 && height > 0)
            return {Pixels(width, 2540), Pixels(height, 2540)};
        const double boundsWidth = double(LeS32(data, 16)) - LeS32(data, 8) + 1;
        const double boundsHeight = double(LeS32(data, 20)) - LeS32(data, 12) + 1;
        if (boundsWidth > 0 && boundsHeight > 0)
            return {Pixels(boundsWidth, 96), Pixels(boundsHeight, 96)};
    }
    return {};
}

QSize BoundedNaturalSize(const QByteArray& data) {
    return Bounded(NaturalSize(data));
}

QImage Render(const QByteArray& data, QSize size) {
    const TKind kind = KindOf(data);
    // Text is drawn with the fonts of a GUI application; without one nothing is.
    if (kind == TKind::None || data.size() > MaxBytes ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QByteArray svg;
    {
        std::lock_guard<std::mutex> hold(ConverterLock());
        svg = kind == TKind::Wmf ? WmfToSvg(data) : EmfToSvg(data);
    }
    if (svg.isEmpty() || ReferencesOutside(svg))
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    if (size.isEmpty())
        size = NaturalSize(data);
    if (size.isEmpty())
        size = renderer.defaultSize();
    size = Bounded(size);
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    {
        TCostDevice cost(image);
        QPainter counting(&cost);
        renderer.render(&counting, QRectF(QPointF(0, 0), QSizeF(size)));
        counting.end();
        if (!(cost.Cost() <= double(MaxPaintingCost)))
            return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

} // namespace Metafile
