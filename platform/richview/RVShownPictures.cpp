#include "platform/richview/RVShownPictures.h"

#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVTextDocMap.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPolygonF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace RVQt;

namespace {

// Drawn for a picture that cannot be drawn (damaged, too complex): a small
// image scaled to the picture's size.
const QImage& RefusedImage() {
    static const QImage image = [] {
        QImage placeholder(32, 32, QImage::Format_ARGB32_Premultiplied);
        placeholder.fill(QColor(224, 224, 224));
        QPainter painter(&placeholder);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(placeholder.rect().adjusted(0, 0, -1, -1));
        return placeholder;
    }();
    return image;
}

// Drawn for a picture on its way: a light box with a dashed edge and, where
// there is room, an hourglass.
void DrawBeingDrawn(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.fillRect(rect, QColor(244, 244, 244));
    QPen edge(QColor(160, 160, 160));
    edge.setCosmetic(true);
    edge.setStyle(Qt::DashLine);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    const qreal side = std::min({rect.width(), rect.height(), 64.0}) * 0.5;
    if (side >= 8) {
        const QPointF c = rect.center();
        const qreal h = side / 2, w = side / 3;
        const QPolygonF glass{QPointF(c.x() - w, c.y() - h), QPointF(c.x() + w, c.y() - h), c,
                              QPointF(c.x() + w, c.y() + h), QPointF(c.x() - w, c.y() + h), c};
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(150, 150, 150), 1.5));
        painter.setBrush(QColor(210, 210, 210));
        painter.drawPolygon(glass);
    }
    painter.restore();
}

void DrawImage(QPainter& painter, const QRectF& rect, const QImage& image) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    painter.restore();
}

// The rectangle on the device's whole pixels, of the size it was asked at.
QRect DeviceRect(const QPainter& painter, const QRectF& rect) {
    const QRectF device = painter.deviceTransform().mapRect(rect);
    return {int(std::lround(device.left())), int(std::lround(device.top())), int(std::lround(device.width())),
            int(std::lround(device.height()))};
}

bool CannotBeDrawn(Metafile::TRefusal refusal) {
    return refusal != Metafile::TRefusal::None && refusal != Metafile::TRefusal::Pending;
}

// The size a picture takes on the line Qt is laying out. Qt asks it each
// time its line breaking reaches the picture, and takes its height into
// that line before it knows whether the picture fits there: a line that
// then ends before the picture (it goes on to begin the next) was as tall
// as the picture, its text floating half-way down (a word before a picture
// wider than the rest of its line stood in some 600 pixels of blank). Where
// the picture will not fit in what is left of the line being laid out, it
// takes no height there; asked at the start of a line, or once the line is
// past it (its layout done), it takes its size.
QSizeF SizeOnTheLine(QTextDocument* doc, int position, const QSizeF& size) {
    if (!doc || size.height() <= 0)
        return size;
    const QTextBlock block = doc->findBlock(position);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0)
        return size;
    const QTextOption::WrapMode wrap = layout->textOption().wrapMode();
    if (wrap == QTextOption::NoWrap || wrap == QTextOption::ManualWrap)
        return size;
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const int at = position - block.position();
    const int laidOut = line.textStart() + line.textLength();
    if (line.textLength() == 0 || laidOut > at)
        return size;
    // The blanks after the line's last word wait to be taken into its width
    // until what follows them is.
    qreal width = line.naturalTextWidth() + size.width();
    const QString text = block.text();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = std::max(fragment.position() - block.position(), laidOut);
        const int to = std::min(fragment.position() - block.position() + fragment.length(), at);
        if (from < to)
            width += QFontMetricsF(fragment.charFormat().font(), doc->documentLayout()->paintDevice())
                         .horizontalAdvance(text.mid(from, to - from));
    }
    // Within half a pixel of the room, its height is left to Qt: a picture
    // given none that then fits on the line would not show.
    return width > line.width() + 0.5 ? QSizeF(size.width(), 0) : size;
}

} // namespace

void DrawOnDevicePixels(QPainter& painter, const QRectF& rect, const QImage& image) {
    const QTransform device = painter.deviceTransform();
    if (!device.isAffine() || device.m12() != 0 || device.m21() != 0 || device.m11() < 0 || device.m22() < 0) {
        DrawImage(painter, rect, image);
        return;
    }
    const QRect target = DeviceRect(painter, rect);
    painter.save();
    // The device transform holds more than the painter's own: a widget's
    // place in its window's backing store and the screen's pixel ratio (an
    // image's too), which no reset takes away; undone here, the picture
    // lands on the device pixels it was measured for.
    painter.resetTransform();
    const QTransform base = painter.deviceTransform();
    if (base.isInvertible())
        painter.setTransform(base.inverted());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

TRVShownPictures::TRVShownPictures(TRVItemStore& store, QTextDocument& doc, THooks hooks, QObject* parent)
    : QObject(parent), FStore(store), FDoc(doc), FHooks(std::move(hooks)) {}

TRVShownPictures::~TRVShownPictures() = default;

QSizeF TRVShownPictures::intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) {
    return SizeOnTheLine(doc, position, Size(doc, format));
}

QSizeF TRVShownPictures::Size(QTextDocument* doc, const QTextFormat& format) const {
    if (const auto* picture = dynamic_cast<const TRVPictureItem*>(FStore.Prototype(format.intProperty(PropItemId))))
        return QSizeF(PictureLaidOutSize(*picture));
    // A picture put in by Qt itself (an image pasted into an editor): its
    // image is the document's resource.
    const QTextImageFormat image = format.toImageFormat();
    if (image.hasProperty(QTextFormat::ImageWidth) && image.hasProperty(QTextFormat::ImageHeight))
        return QSizeF(image.width(), image.height());
    const QImage resource = doc ? doc->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>()
                                : QImage();
    return QSizeF(resource.size());
}

void TRVShownPictures::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int position,
                                  const QTextFormat& format) {
    if (!painter || rect.isEmpty())
        return;
    const int id = format.intProperty(PropItemId);
    auto* picture = dynamic_cast<TRVPictureItem*>(FStore.Prototype(id));
    if (!picture) {
        const QImage resource =
            doc ? doc->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).value<QImage>()
                : QImage();
        if (!resource.isNull())
            DrawImage(*painter, rect, resource);
        return;
    }
    if (picture->Data.isEmpty() || !TRVPictureItem::IsKnownFormat(picture->Format)) {
        DrawImage(*painter, rect, picture->Image.isNull() ? RefusedImage() : picture->Image);
        return;
    }
    // At the size it takes on the device; where that size is not known yet
    // (a raster picture without a set size), its own size alone is asked
    // (a pixel: the header tells it), which lays it out anew once it comes
    // and is then asked at that size. Its own pixels never come whole: a
    // picture of 10000 x 10000 would be refused, one of 8000 x 8000 would
    // take 244 MB. So is a size that a file kept as its own (laid out at it
    // meanwhile): a 4 x 3 picture the file said was 8000 x 6000 would be
    // decoded at that size before its answer told its own.
    const bool sizeSet = picture->Width > 0 && picture->Height > 0;
    const bool sizeKnown =
        sizeSet || (picture->NaturalSize().isValid() &&
                    !(picture->NaturalKept && !TRVPictureItem::IsMetafileFormat(picture->Format)));
    PictureHelper::TAsk ask;
    if (sizeKnown) {
        ask = picture->Ask(PictureHelper::BoundedSize(DeviceRect(*painter, rect).size()));
        if (ask.Size.isEmpty())
            return;
    } else {
        ask = picture->OwnSizeAsk();
    }
    const QSize size = ask.Size;
    // Too complex at a larger size is asked again at this one.
    if (picture->CannotBeDrawnAt(size)) {
        DrawImage(*painter, rect, RefusedImage());
        return;
    }
    ask.DataKey = DataKey(id, *picture);
    const QByteArray key = ask.DataKey + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) +
                           (ask.OwnSizeAlone ? "/own" : "");
    TAsked& asked = Slot(key);
    asked.Size = size;
    if (std::find(asked.Rects.begin(), asked.Rects.end(), rect) == asked.Rects.end())
        asked.Rects.push_back(rect);
    const std::pair<int, int> place(position, id);
    if (std::find(asked.Places.begin(), asked.Places.end(), place) == asked.Places.end())
        asked.Places.push_back(place);
    std::optional<PictureHelper::TAnswer> shown = asked.Came;
    if (!shown)
        shown = Metafile::Drawings().Find(ask);
    if (shown && !asked.Came) {
        // Found, not delivered to this view: what it tells the picture is
        // learned as a delivery's (a layout changes outside this paint).
        const bool news = ((!picture->Natural.isValid() || picture->NaturalKept) && shown->Natural.isValid()) ||
                          (CannotBeDrawn(shown->Refusal) && !picture->CannotBeDrawnAt(size));
        if (news)
            QMetaObject::invokeMethod(
                this,
                [this, places = asked.Places, rects = asked.Rects, answer = *shown, size] {
                    const bool sized = Learn(places, answer, size);
                    // A kept size the answer holds to is not laid out
                    // anew: painted again, it is asked at its size.
                    if (FHooks.Repaint)
                        for (const QRectF& rect : rects)
                            FHooks.Repaint(rect);
                    if (sized && FHooks.Sized)
                        FHooks.Sized();
                },
                Qt::QueuedConnection);
    }
    // What came for its own size alone is no picture to show: it is laid
    // out anew at that size, then asked at the size it takes. A picture
    // shown from the program's pictures while its answer is still queued
    // to this view lets that answer go: it is the one shown, and held
    // after this paint it would be painted again once the program's
    // pictures let it go, where the view asks again.
    if (shown && !shown->Image.isNull() && sizeKnown) {
        DrawOnDevicePixels(*painter, rect, shown->Image);
        asked.Ticket.reset();
        return;
    }
    if (shown && CannotBeDrawn(shown->Refusal)) {
        DrawImage(*painter, rect, RefusedImage());
        asked.Ticket.reset();
        return;
    }
    DrawBeingDrawn(*painter, rect);
    // Its own size came: nothing more is asked until it is laid out at it.
    const bool sizeCame = !sizeKnown && shown && shown->Refusal != Metafile::TRefusal::Pending;
    if (!asked.Ticket && !sizeCame)
        asked.Ticket = Metafile::Drawings().AskFor(
            ask, this, [this, key](const PictureHelper::TAnswer& answer) { Came(key, answer); });
}

TRVShownPictures::TAsked& TRVShownPictures::Slot(const QByteArray& key) {
    if (const auto found = FAsked.find(key); found != FAsked.end())
        return *found;
    // Asked for the document before it was written anew: asked still.
    TAsked asked = FBefore.take(key);
    return *FAsked.insert(key, std::move(asked));
}

void TRVShownPictures::Came(const QByteArray& key, const PictureHelper::TAnswer& answer) {
    const auto found = FAsked.find(key);
    if (found == FAsked.end()) {
        if (const auto before = FBefore.find(key); before != FBefore.end())
            before->Ticket.reset();
        return;
    }
    TAsked& asked = *found;
    if (asked.Ticket) {
        asked.Ticket.reset();
        asked.Came = answer;
    }
    const bool sized = Learn(asked.Places, answer, asked.Size);
    if (FHooks.Repaint)
        for (const QRectF& rect : asked.Rects)
            FHooks.Repaint(rect);
    if (sized && FHooks.Sized)
        FHooks.Sized();
}

bool TRVShownPictures::Learn(const std::vector<std::pair<int, int>>& places, const PictureHelper::TAnswer& answer,
                             QSize size) {
    bool sized = false;
    for (const auto& [position, id] : places) {
        // The character there may have changed since (an editor's text).
        QTextCursor cursor(&FDoc);
        cursor.setPosition(position);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        if (cursor.position() != position + 1 || cursor.charFormat().intProperty(PropItemId) != id)
            continue;
        auto* picture = dynamic_cast<TRVPictureItem*>(FStore.Prototype(id));
        if (!picture)
            continue;
        const QSize laidOut = PictureLaidOutSize(*picture);
        bool learned = false;
        const bool told = answer.Natural.isValid() && !answer.Natural.isEmpty();
        const bool contradicted = told && picture->NaturalKept && picture->Natural != answer.Natural;
        if (told && (picture->Natural != answer.Natural || picture->NaturalKept)) {
            picture->Natural = answer.Natural;
            picture->NaturalKept = false;
            learned = true;
        }
        if (picture->LearnRefusal(answer.Refusal, size))
            learned = true;
        if (learned && FHooks.Learned)
            FHooks.Learned(position, *picture);
        // Laid out anew where its size came, or its own is not the one a
        // file kept (a box of 8000 x 6000 for a picture of 4 x 3 stood
        // until something else laid the view out).
        if (PictureLaidOutSize(*picture) != laidOut) {
            FDoc.markContentsDirty(position, 1);
            sized = true;
        } else if (contradicted) {
            // Its set size may have been fitted from the kept one (a picture
            // of 4 x 3 kept as 8000 x 6000 stayed at the 75 x 56 a book view
            // fitted it to).
            sized = true;
        }
    }
    return sized;
}

QByteArray TRVShownPictures::DataKey(int id, const TRVPictureItem& picture) {
    const auto found = FDataKeys.constFind(id);
    if (found != FDataKeys.cend())
        return *found;
    return *FDataKeys.insert(id, PictureHelper::BytesKey(picture.Data));
}

void TRVShownPictures::Rewritten() {
    for (auto it = FAsked.begin(); it != FAsked.end(); ++it) {
        it->Rects.clear();
        it->Places.clear();
        it->Came.reset();
        if (it->Ticket)
            FBefore.insert(it.key(), std::move(*it));
    }
    FAsked.clear();
    FDataKeys.clear();
}

void TRVShownPictures::Painted() {
    // What is not on its way is found in the program's pictures, or asked
    // again at the next paint that shows it.
    FAsked.removeIf([](const auto& entry) { return !entry.value().Ticket; });
    for (TAsked& asked : FAsked)
        asked.Came.reset();
    FBefore.clear();
}

void TRVShownPictures::GiveUpAll() {
    FAsked.clear();
    FBefore.clear();
    FDataKeys.clear();
}

void PutPicturePixels(QTextDocument& doc, const TRVItemStore& store) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const auto* picture = dynamic_cast<const TRVPictureItem*>(store.Prototype(format.intProperty(PropItemId)));
            // A picture with bytes from outside is paper's own object, its
            // pixels asked for the device before painting (RVPaperPictures);
            // the rest hold their image, which is their size.
            if (!picture || (!picture->Data.isEmpty() && TRVPictureItem::IsKnownFormat(picture->Format)))
                continue;
            const QImage image = picture->Pixels().Image;
            doc.addResource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()),
                            image.isNull() ? RefusedImage() : image);
        }
}
