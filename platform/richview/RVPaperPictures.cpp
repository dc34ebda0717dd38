#include "platform/richview/RVPaperPictures.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVTextDocMap.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextObjectInterface>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace RVQt;

namespace RVPaper {

namespace {

// Where a print copy keeps a picture's bytes (a resource of the document).
constexpr int PictureBytes = QTextDocument::UserResource + 0x5250;

QUrl BytesName(int id) {
    return QUrl(QStringLiteral("rvpaper:%1").arg(id));
}

// The room a picture has on the page, in the layout's units: the page's
// printable area less the document's frame, the paragraph's margins and
// indents, and the line around the picture (its text's descent below the
// baseline the picture stands on, the paragraph's line spacing).
QSizeF Room(const QTextDocument& doc, int position, const QTextFormat& format) {
    const QSizeF page = doc.pageSize();
    const QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    const qreal frameSides = 2 * (frame.border() + frame.padding());
    double width = page.width() - frame.leftMargin() - frame.rightMargin() - frameSides;
    double height = page.height() - frame.topMargin() - frame.bottomMargin() - frameSides;
    const QTextBlock block = doc.findBlock(position);
    if (block.isValid()) {
        const QTextBlockFormat paragraph = block.blockFormat();
        width -= paragraph.leftMargin() + paragraph.rightMargin() +
                 std::max<qreal>(0, paragraph.textIndent()) + paragraph.indent() * doc.indentWidth();
        if (const QTextList* list = block.textList())
            width -= list->format().indent() * doc.indentWidth();
        height -= paragraph.topMargin() + paragraph.bottomMargin();
        const QFontMetricsF text(format.toCharFormat().font());
        height -= text.descent() + 1;
        if (paragraph.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
            paragraph.lineHeight() > 100)
            height = height * 100 / paragraph.lineHeight();
        else if (paragraph.lineHeightType() == QTextBlockFormat::LineDistanceHeight)
            height -= std::max<qreal>(0, paragraph.lineHeight());
    }
    return {width, height};
}

// The metafile pictures of a print copy: laid out at their size made to fit
// the page, drawn for the painter's device.
class TPaperPictureObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override {
        const QSizeF set(format.doubleProperty(QTextFormat::ImageWidth),
                         format.doubleProperty(QTextFormat::ImageHeight));
        if (!(set.width() > 0 && set.height() > 0) || !doc || doc->pageSize().width() <= 0 ||
            doc->pageSize().height() <= 0)
            return set;
        const QSizeF room = Room(*doc, position, format);
        const double scale = std::min(
            {1.0, std::max(1.0, room.width()) / set.width(), std::max(1.0, room.height()) / set.height()});
        return {std::max(1.0, set.width() * scale), std::max(1.0, set.height() * scale)};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                    const QTextFormat& format) override {
        if (!painter || !doc || rect.isEmpty())
            return;
        const QUrl name(format.stringProperty(QTextFormat::ImageName));
        const QImage screen = doc->resource(QTextDocument::ImageResource, name).value<QImage>();
        const QByteArray bytes =
            doc->resource(PictureBytes, BytesName(format.intProperty(PropItemId))).toByteArray();
        const QTransform device = painter->deviceTransform();
        // On a device that turns or shears the page, the view's image.
        if (bytes.isEmpty() || !device.isAffine() || device.m12() != 0 || device.m21() != 0 ||
            !DrawForDevice(*painter, rect, bytes, device, screen))
            painter->drawImage(rect, screen);
    }

private:
    // The picture drawn at the device's resolution (at most PaperDpi) in
    // parts, put together and placed on whole device pixels (parts painted
    // one by one would show seams where a viewer smooths their edges);
    // false when a part is refused (nothing is painted then).
    static bool DrawForDevice(QPainter& painter, const QRectF& rect, const QByteArray& bytes,
                              const QTransform& device, const QImage& screen) {
        const QRectF target = device.mapRect(rect);
        const double dotsPerUnit = std::min(std::abs(device.m11()), PaperDpi / 96);
        const QSize wanted(int(std::lround(rect.width() * dotsPerUnit)),
                           int(std::lround(rect.height() * dotsPerUnit)));
        if (wanted.isEmpty())
            return false;
        // The view's image where it is what the device needs.
        if (wanted == screen.size() && std::abs(std::abs(device.m11()) - 1) < 1e-9) {
            painter.drawImage(rect, screen);
            return true;
        }
        const QSize size = Metafile::BoundedPaperSize(wanted);
        const std::vector<QRect> parts = Metafile::PaperParts(size);
        QImage picture;
        // Paper is not painted again: its parts are waited for.
        const PictureHelper::TWaitingFully waited;
        for (const QRect& part : parts) {
            const QImage image = PictureHelper::Render(bytes, size, part);
            if (image.isNull() || image.size() != part.size())
                return false;
            if (parts.size() == 1) {
                picture = image;
                break;
            }
            if (picture.isNull()) {
                picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
                if (picture.isNull())
                    return false;
            }
            QPainter whole(&picture);
            whole.setCompositionMode(QPainter::CompositionMode_Source);
            whole.drawImage(part.topLeft(), image);
        }
        painter.save();
        painter.resetTransform();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(std::round(target.left()), std::round(target.top())), target.size()),
                          picture);
        painter.restore();
        return true;
    }
};

} // namespace

void PutPaperPictures(QTextDocument& doc, const TRVItemStore& store) {
    std::vector<std::pair<int, QTextCharFormat>> places; // position, format
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat() || !format.hasProperty(PropItemId))
                continue;
            const int id = format.intProperty(PropItemId);
            const auto* picture = dynamic_cast<const TRVPictureItem*>(store.Prototype(id));
            // A picture the view could not draw keeps its placeholder.
            if (!picture || !TRVPictureItem::IsMetafileFormat(picture->Format) ||
                picture->Data.isEmpty())
                continue;
            doc.addResource(PictureBytes, BytesName(id), picture->Data);
            QTextCharFormat paper = format;
            paper.setObjectType(PaperPictureObjectType);
            for (int k = 0; k < fragment.length(); ++k)
                places.emplace_back(fragment.position() + k, paper);
        }
    if (places.empty())
        return;
    doc.documentLayout()->registerHandler(PaperPictureObjectType, new TPaperPictureObject(&doc));
    for (const auto& [position, format] : places) {
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

} // namespace RVPaper

#include "RVPaperPictures.moc"
