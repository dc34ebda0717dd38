#include "platform/metafile/Metafile.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include <emf2svg.h>
#include <uemf_safe.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace Metafile {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr int PlaceableSize = 22;
constexpr int WmfHeaderSize = 18;
constexpr int EmfHeaderSize = 88;
// Bytes beyond this are not handed to the converters.
constexpr qsizetype MaxBytes = 64 * 1024 * 1024;

quint16 LeU16(const QByteArray& data, int at) { return qFromLittleEndian<quint16>(data.constData() + at); }
qint16 LeS16(const QByteArray& data, int at) { return qFromLittleEndian<qint16>(data.constData() + at); }
quint32 LeU32(const QByteArray& data, int at) { return qFromLittleEndian<quint32>(data.constData() + at); }
qint32 LeS32(const QByteArray& data, int at) { return qFromLittleEndian<qint32>(data.constData() + at); }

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

QByteArray WmfToSvg(const QByteArray& data) {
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
    QByteArray bytes = data; // libwmf reads from a buffer it may not change
    QByteArray svg;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(bytes.data()), long(bytes.size())) == wmf_E_None) {
        wmfD_Rect box{};
        unsigned int width = 0, height = 0;
        if (wmf_scan(api, 0, &box) == wmf_E_None && wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None) {
            wmf_svg_t* device = WMF_SVG_GetData(api);
            device->out = wmf_stream_create(api, nullptr);
            device->Description = const_cast<char*>("");
            device->bbox = box;
            device->width = width;
            device->height = height;
            device->flags |= WMF_SVG_INLINE_IMAGES; // pictures inside the SVG, never files written
            const bool played = device->out && wmf_play(api, 0, &box) == wmf_E_None;
            if (device->out) {
                char* text = nullptr;
                unsigned long length = 0;
                wmf_stream_destroy(api, device->out, &text, &length);
                device->out = nullptr;
                if (played && text)
                    svg = QByteArray(text, qsizetype(length));
                if (text)
                    wmf_free(api, text);
            }
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

// The EMF's records up to and with its end record, each within the bytes and
// judged safe by libuemf, the header's description and pixel format within
// the header; empty when one is not. libemf2svg reads what the records claim
// without these checks.
QByteArray CheckedEmf(const QByteArray& data) {
    constexpr quint32 HeaderRecord = 1, EndRecord = 14;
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
        if (!U_emf_record_safe(data.constData() + at))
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
bool ReferencesOutside(const QByteArray& svg) {
    static const QRegularExpression href(QStringLiteral(R"(href\s*=\s*["']\s*(?!data:|#))"));
    return href.match(QString::fromLatin1(svg)).hasMatch();
}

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
    if (data.size() >= WmfHeaderSize && (LeU16(data, 0) == 1 || LeU16(data, 0) == 2) && LeU16(data, 2) == 9
        && (LeU16(data, 4) == 0x0100 || LeU16(data, 4) == 0x0300))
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

QImage Render(const QByteArray& data, QSize size) {
    const TKind kind = KindOf(data);
    // Text is drawn with the fonts of a GUI application; without one nothing is.
    if (kind == TKind::None || data.size() > MaxBytes || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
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
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

} // namespace Metafile
