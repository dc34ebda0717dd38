#include "platform/richview/RVPaperPictures.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVShownPictures.h"
#include "platform/richview/RVTextDocMap.h"
#include "platform/richview/RVWaitingWork.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QHash>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextObjectInterface>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace RVQt;

namespace RVPaper {

namespace {

using Metafile::TRefusal;

// A picture of the copy: its bytes, found in the pixels by their key.
struct TPaperPicture {
    QByteArray Bytes;
    QByteArray Format; // a raster picture's format name
    QByteArray Key;    // the bytes' hash
    bool IsMetafile = false;
    bool SizeSet = false; // the item's size is set (else a raster picture takes its own)
    QSize Natural;        // its own size where the item knows it
};

} // namespace

// What came for the pictures, by their bytes, held within PaperBytes as a
// whole.
struct TPaperPixels {
    struct TEntry {
        QSize Natural;             // a raster picture's own size, once asked
        bool NaturalAsked = false; // asked (also when refused)
        std::map<std::pair<int, int>, QImage> Drawn; // for device sizes (null: refused)
        bool GivenUp = false;
        quint64 Used = 0; // the last round of asks that wanted it
    };
    QHash<QByteArray, TEntry> Entries;
    quint64 Round = 0;

    // What a picture paints with at about the size: what was drawn nearest
    // the size.
    QImage PixelsFor(const QByteArray& key, QSize size) const {
        const auto it = Entries.constFind(key);
        if (it == Entries.constEnd())
            return {};
        QImage nearest;
        int distance = INT_MAX;
        for (const auto& [drawnFor, image] : it->Drawn)
            if (!image.isNull() && std::abs(drawnFor.first - size.width()) < distance) {
                distance = std::abs(drawnFor.first - size.width());
                nearest = image;
            }
        return nearest;
    }

    qint64 Bytes() const {
        qint64 bytes = 0;
        for (const TEntry& entry : Entries)
            for (const auto& [size, image] : entry.Drawn)
                bytes += image.sizeInBytes();
        return bytes;
    }

    // Lets go of what this round does not want (what other rounds wanted
    // first, the oldest first), until what is held and what is coming fit
    // the bound.
    void MakeRoom(const std::set<std::pair<QByteArray, std::pair<int, int>>>& wanted, qint64 coming) {
        std::vector<std::tuple<quint64, QByteArray, std::pair<int, int>>> order;
        for (auto it = Entries.constBegin(); it != Entries.constEnd(); ++it)
            for (const auto& [size, image] : it->Drawn)
                if (!wanted.count({it.key(), size}))
                    order.emplace_back(it->Used, it.key(), size);
        std::sort(order.begin(), order.end());
        qint64 held = Bytes();
        for (const auto& [used, key, size] : order) {
            if (held + coming <= PaperBytes)
                break;
            auto& drawn = Entries[key].Drawn;
            held -= drawn[size].sizeInBytes();
            drawn.erase(size);
        }
    }
};

namespace {

// The most the text of the paragraph (and the picture's own format) takes
// below the baseline a picture stands on: a font's descent and leading.
// The line breaking gives the picture's line the picture's height, the
// largest descent and leading of what stands in the line, rounded up; the
// text beside the picture may be larger than the picture's own format
// says.
qreal BelowBaseline(const QTextBlock& block, const QTextFormat& format) {
    qreal below = 0;
    const auto take = [&below](const QFont& font) {
        const QFontMetricsF metrics(font);
        below = std::max(below, metrics.descent() + std::max<qreal>(0, metrics.leading()));
    };
    take(format.toCharFormat().font());
    take(block.charFormat().font());
    for (auto it = block.begin(); !it.atEnd(); ++it)
        take(it.fragment().charFormat().font());
    return below;
}

// The room a picture has on the page, in the layout's units: the page's
// printable area less the document's frame, the paragraph's margins and
// indents, and the line around the picture (its text's descent and leading
// below the baseline the picture stands on, the line's height rounded up,
// the paragraph's line spacing). Qt moves a line that does not fit the rest
// of a page to the next only when it fits a page: a picture one pixel too
// tall was cut across the page break.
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
        height -= BelowBaseline(block, format) + 1;
        if (paragraph.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
            paragraph.lineHeight() > 100)
            height = height * 100 / paragraph.lineHeight();
        else if (paragraph.lineHeightType() == QTextBlockFormat::LineDistanceHeight)
            height -= std::max<qreal>(0, paragraph.lineHeight());
    }
    return {width, height};
}

// The size the picture takes on the page: its own, made smaller to fit the
// room (keeping its proportions).
QSizeF Fitted(const QTextDocument* doc, int position, const QTextFormat& format) {
    const QSizeF set(format.doubleProperty(QTextFormat::ImageWidth), format.doubleProperty(QTextFormat::ImageHeight));
    if (!(set.width() > 0 && set.height() > 0) || !doc || doc->pageSize().width() <= 0 ||
        doc->pageSize().height() <= 0)
        return set;
    const QSizeF room = Room(*doc, position, format);
    const double scale =
        std::min({1.0, std::max(1.0, room.width()) / set.width(), std::max(1.0, room.height()) / set.height()});
    return {std::max(1.0, set.width() * scale), std::max(1.0, set.height() * scale)};
}

void DrawPlaceholder(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(QColor(224, 224, 224));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

// The pictures of a print copy: laid out at their size made to fit the
// page, painted from what was asked for the paper.
class TPaperPictureObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override {
        return Fitted(doc, position, format);
    }

    // Placed on whole device pixels: a viewer smooths an image's edges.
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override {
        if (!painter || rect.isEmpty())
            return;
        const auto it = Pictures.find(format.intProperty(PropItemId));
        const QRectF target = painter->deviceTransform().mapRect(rect);
        const QImage pixels = it == Pictures.end() || !Pixels
                                  ? QImage()
                                  : Pixels->PixelsFor(it->second.Key, target.size().toSize());
        if (pixels.isNull()) {
            DrawPlaceholder(*painter, rect);
            return;
        }
        DrawOnDevicePixels(*painter, rect, pixels);
    }

    std::unordered_map<int, TPaperPicture> Pictures; // by item id
    std::shared_ptr<TPaperPixels> Pixels = std::make_shared<TPaperPixels>();
};

TPaperPictureObject* HandlerOf(QTextDocument& doc) {
    return dynamic_cast<TPaperPictureObject*>(doc.documentLayout()->handlerForObject(PaperPictureObjectType));
}

struct TPlace {
    int Position;
    int Id;
    QTextCharFormat Format;
};

std::vector<TPlace> PaperPlaces(const QTextDocument& doc) {
    std::vector<TPlace> places;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == PaperPictureObjectType)
                for (int k = 0; k < fragment.length(); ++k)
                    places.push_back({fragment.position() + k, format.intProperty(PropItemId), format});
        }
    return places;
}

// The pages (from 1) the line of the picture lies on.
std::pair<int, int> PagesOf(QTextDocument& doc, int position) {
    const double pageHeight = doc.pageSize().height();
    const QTextBlock block = doc.findBlock(position);
    const QTextLayout* layout = block.layout();
    if (pageHeight <= 0 || !layout || layout->lineCount() == 0)
        return {1, INT_MAX};
    const QRectF box = doc.documentLayout()->blockBoundingRect(block);
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return {1, INT_MAX};
    const double top = box.top() + line.y();
    const double bottom = top + std::max(0.0, line.height() - 0.01);
    return {int(top / pageHeight) + 1, int(bottom / pageHeight) + 1};
}

// One picture for the paper, asked on the waiting work's thread.
struct TPaperAsk {
    int Id = 0;
    QByteArray Key;
    bool IsMetafile = false;
    QByteArray Bytes, Format;
    QSize Wanted; // device pixels; empty: a raster picture's own size only
    QSize Screen; // a metafile's size at 96 dpi, when the device's is refused
    QSize Natural; // a raster picture's own size, where known
    QImage Pixels;
    bool Came = false; // false: given up on the way
};

// A raster picture asked for its own size alone.
bool NaturalOnly(const TPaperAsk& ask) {
    return !ask.Wanted.isValid() || ask.Wanted.isEmpty();
}

TPaperAsk Ask(int id, const TPaperPicture& picture, QSize wanted, QSize screen, QSize natural) {
    TPaperAsk ask;
    ask.Id = id;
    ask.Key = picture.Key;
    ask.IsMetafile = picture.IsMetafile;
    ask.Bytes = picture.Bytes;
    ask.Format = picture.Format;
    ask.Wanted = wanted;
    ask.Screen = screen;
    ask.Natural = natural;
    return ask;
}

// A raster picture is decoded in the helper at the size the paper needs
// (its own where that is smaller), as the views ask for what they show:
// decoded whole here, a picture of 10000 x 10000 was beyond Qt's limit of
// an image's memory (a grey box), and one of 8000 x 8000 took 256 MB.
// Asked for its own size alone, it is decoded at a pixel, its size read
// from its header.
PictureHelper::TAsk RasterAsk(const TPaperAsk& ask) {
    PictureHelper::TAsk picture;
    picture.Kind = PictureHelper::TPictureKind::Raster;
    picture.Data = ask.Bytes;
    picture.Format = ask.Format;
    if (NaturalOnly(ask))
        picture = PictureHelper::OwnSizeAsk(picture);
    else if (!(ask.Natural.isValid() && ask.Natural.width() <= ask.Wanted.width() &&
               ask.Natural.height() <= ask.Wanted.height()))
        picture.Size = ask.Wanted;
    return picture;
}

// A metafile's drawing at a size, in the parts of Metafile::PaperParts,
// put together into one image as they come.
struct TMetafileDrawing {
    QSize Size;
    int Left = 0; // parts not come yet
    bool Failed = false;
    QImage Picture;
    TRefusal Why = TRefusal::None;

    // Takes a part's answer; true when the drawing is through (whole, or
    // failed with this part).
    bool Take(const QRect& part, bool only, const PictureHelper::TAnswer& answer) {
        if (Failed)
            return false;
        Why = answer.Refusal;
        if (answer.Image.isNull() || answer.Image.size() != part.size()) {
            Failed = true;
            Picture = QImage();
            return true;
        }
        if (only) {
            Picture = answer.Image;
        } else {
            if (Picture.isNull()) {
                Picture = QImage(Size, QImage::Format_ARGB32_Premultiplied);
                if (Picture.isNull()) {
                    Failed = true;
                    return true;
                }
            }
            QPainter whole(&Picture);
            whole.setCompositionMode(QPainter::CompositionMode_Source);
            whole.drawImage(part.topLeft(), answer.Image);
        }
        return --Left == 0;
    }
};

// Runs the asks behind the waiting work, all of them at once, as the
// writers ask theirs (PictureHelper::AnswerEach: as many helpers draw them
// together as may run); keeps what came. A metafile the paper's
// resolution cannot draw is asked again at the size it takes on screen.
bool RunAsks(std::vector<TPaperAsk>& asks, TWaitingWork& waiting) {
    if (asks.empty())
        return true;
    return waiting.Run([&asks](TWaitingWork::TProgress& progress) {
        progress.Total = int(asks.size());
        struct TPiece {
            size_t Ask;
            QRect Part;
            bool Only;
        };
        std::vector<PictureHelper::TAsk> pictures;
        std::vector<TPiece> pieces;
        std::vector<TMetafileDrawing> drawings(asks.size());
        for (size_t i = 0; i < asks.size(); ++i) {
            const TPaperAsk& ask = asks[i];
            if (!ask.IsMetafile) {
                pictures.push_back(RasterAsk(ask));
                pieces.push_back({i, QRect(), true});
                continue;
            }
            TMetafileDrawing& drawing = drawings[i];
            drawing.Size = Metafile::BoundedPaperSize(ask.Wanted);
            const std::vector<QRect> parts = Metafile::PaperParts(drawing.Size);
            drawing.Left = int(parts.size());
            for (const QRect& part : parts) {
                PictureHelper::TAsk picture;
                picture.Data = ask.Bytes;
                picture.Size = drawing.Size;
                picture.Part = part;
                pictures.push_back(picture);
                pieces.push_back({i, part, parts.size() == 1});
            }
            if (parts.empty()) {
                drawing.Failed = true;
                ++progress.Done;
            }
        }
        PictureHelper::AnswerEach(pictures, [&](size_t n, const PictureHelper::TAnswer& answer) {
            const TPiece& piece = pieces[n];
            TPaperAsk& ask = asks[piece.Ask];
            if (!ask.IsMetafile) {
                ask.Came = answer.Refusal != TRefusal::Pending;
                ask.Natural = answer.Natural;
                if (!NaturalOnly(ask))
                    ask.Pixels = answer.Image;
                ++progress.Done;
            } else if (drawings[piece.Ask].Take(piece.Part, piece.Only, answer)) {
                ++progress.Done;
            }
        });
        // What the paper's resolution cannot draw, as it shows on screen.
        pictures.clear();
        std::vector<size_t> again;
        for (size_t i = 0; i < asks.size(); ++i) {
            TPaperAsk& ask = asks[i];
            if (!ask.IsMetafile)
                continue;
            TMetafileDrawing& drawing = drawings[i];
            if (drawing.Failed && drawing.Why != TRefusal::Pending && ask.Screen != drawing.Size &&
                !ask.Screen.isEmpty() && !PictureHelper::GivingUp()) {
                PictureHelper::TAsk picture;
                picture.Data = ask.Bytes;
                picture.Size = ask.Screen;
                pictures.push_back(picture);
                again.push_back(i);
            }
        }
        PictureHelper::AnswerEach(pictures, [&](size_t n, const PictureHelper::TAnswer& answer) {
            TMetafileDrawing& drawing = drawings[again[n]];
            drawing.Picture = answer.Image;
            drawing.Why = answer.Refusal;
        });
        for (size_t i = 0; i < asks.size(); ++i)
            if (asks[i].IsMetafile) {
                TMetafileDrawing& drawing = drawings[i];
                asks[i].Pixels = drawing.Left == 0 || drawing.Failed ? drawing.Picture : QImage();
                asks[i].Came = drawing.Why != TRefusal::Pending || !asks[i].Pixels.isNull();
            }
    });
}

QSize Rounded(QSizeF size) {
    return {std::max(1, int(std::lround(size.width()))), std::max(1, int(std::lround(size.height())))};
}

// The pictures drawn for some pages, each at each size once: by its key
// and the size it takes in the layout's units, the own size that bounds a
// raster picture's pixels (invalid: none, a metafile).
using TDrawn = std::map<std::tuple<QByteArray, double, double>, QSize>;

// The bytes of a picture drawn at dots device pixels a layout unit: a
// raster picture is never asked larger than its own size.
qint64 BytesOf(const TDrawn::value_type& drawn, double dots) {
    const auto& [key, width, height] = drawn.first;
    QSize size = Rounded(QSizeF(width, height) * dots);
    const QSize own = drawn.second;
    if (own.isValid() && own.width() <= size.width() && own.height() <= size.height())
        size = own;
    return qint64(size.width()) * size.height() * 4;
}

qint64 BytesAt(const TDrawn& drawn, double dots) {
    qint64 bytes = 0;
    for (const auto& picture : drawn)
        bytes += BytesOf(picture, dots);
    return bytes;
}

// The resolution (device pixels a layout unit, at most dots) at which the
// pictures drawn fit PaperBytes together: the largest found by halving the
// range (their bytes grow with it).
double BoundedDots(const TDrawn& drawn, double dots) {
    if (BytesAt(drawn, dots) <= PaperBytes)
        return dots;
    double low = 0, high = dots;
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2;
        (BytesAt(drawn, middle) <= PaperBytes ? low : high) = middle;
    }
    return low;
}

// The own size that bounds a raster picture's pixels where it is known.
QSize OwnBound(const TPaperPixels& pixels, const TPaperPicture& picture) {
    if (picture.IsMetafile)
        return {};
    const QSize asked = pixels.Entries.value(picture.Key).Natural;
    return asked.isValid() ? asked : picture.Natural;
}

} // namespace

void PutPaperPictures(QTextDocument& doc, const TRVItemStore& store) {
    std::vector<std::pair<int, QTextCharFormat>> places; // position, format
    std::unordered_map<int, TPaperPicture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(PropItemId))
                continue;
            const int id = format.intProperty(PropItemId);
            const auto* picture = dynamic_cast<const TRVPictureItem*>(store.Prototype(id));
            if (!picture || picture->Data.isEmpty() || !TRVPictureItem::IsKnownFormat(picture->Format))
                continue;
            TPaperPicture& paper = pictures[id];
            paper.Bytes = picture->Data;
            paper.IsMetafile = TRVPictureItem::IsMetafileFormat(picture->Format);
            paper.Format = paper.IsMetafile ? QByteArray() : picture->Format.toLatin1();
            paper.SizeSet = picture->Width > 0 && picture->Height > 0;
            if (!paper.IsMetafile)
                paper.Natural = picture->NaturalSize();
            paper.Key = QCryptographicHash::hash(picture->Data, QCryptographicHash::Sha1) + paper.Format;
            QTextCharFormat object = format;
            object.setObjectType(PaperPictureObjectType);
            // The size the view lays it out at, else its header's.
            if (!(format.doubleProperty(QTextFormat::ImageWidth) > 0 && format.doubleProperty(QTextFormat::ImageHeight) > 0)) {
                const QSize header = picture->NaturalSize();
                // As doubles: Qt reads the size with doubleProperty, 0 for an int.
                object.setProperty(QTextFormat::ImageWidth,
                                   qreal(picture->Width > 0 ? picture->Width : header.isValid() ? header.width() : 32));
                object.setProperty(QTextFormat::ImageHeight,
                                   qreal(picture->Height > 0 ? picture->Height : header.isValid() ? header.height() : 32));
            }
            for (int k = 0; k < fragment.length(); ++k)
                places.emplace_back(fragment.position() + k, object);
        }
    if (places.empty())
        return;
    auto* handler = new TPaperPictureObject(&doc);
    handler->Pictures = std::move(pictures);
    doc.documentLayout()->registerHandler(PaperPictureObjectType, handler);
    for (const auto& [position, format] : places) {
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

std::shared_ptr<TPaperPixels> MakePaperPixels() {
    return std::make_shared<TPaperPixels>();
}

void KeepPixelsIn(QTextDocument& doc, const std::shared_ptr<TPaperPixels>& pixels) {
    if (TPaperPictureObject* handler = HandlerOf(doc))
        handler->Pixels = pixels;
}

qint64 HeldBytes(const TPaperPixels& pixels) {
    return pixels.Bytes();
}


namespace {

// Whether the picture is asked: not given up, or asked again all the same.
bool Wanted(const TPaperPixels& pixels, const TPaperPicture& picture, bool askGivenUp) {
    return askGivenUp || !pixels.Entries.value(picture.Key).GivenUp;
}

// Keeps what came; what did not come (the run given up) is given up.
void Keep(TPaperPixels& pixels, const std::vector<TPaperAsk>& asks, bool natural) {
    for (const TPaperAsk& ask : asks) {
        TPaperPixels::TEntry& entry = pixels.Entries[ask.Key];
        entry.GivenUp = !ask.Came;
        entry.Used = pixels.Round;
        if (!ask.Came)
            continue;
        if (natural) {
            entry.Natural = ask.Natural;
            entry.NaturalAsked = true;
        } else {
            entry.Drawn[{ask.Wanted.width(), ask.Wanted.height()}] = ask.Pixels;
            if (!entry.Natural.isValid())
                entry.Natural = ask.Natural;
        }
    }
}

} // namespace

bool AskSizes(QTextDocument& doc, TWaitingWork& waiting, bool askGivenUp) {
    TPaperPictureObject* handler = HandlerOf(doc);
    if (!handler)
        return true;
    TPaperPixels& pixels = *handler->Pixels;
    ++pixels.Round;
    const auto wanted = [&](const TPaperPicture& picture) { return Wanted(pixels, picture, askGivenUp); };
    // The raster pictures that take their own size: the layout needs it.
    std::vector<TPaperAsk> asks;
    std::set<QByteArray> keys; // each asked once
    for (const auto& [id, picture] : handler->Pictures) {
        const QByteArray& key = picture.Key;
        if (!picture.IsMetafile && !picture.SizeSet && !picture.Natural.isValid() &&
            !pixels.Entries.value(key).NaturalAsked && wanted(picture) && keys.insert(key).second)
            asks.push_back(Ask(id, picture, QSize(), QSize(), QSize()));
    }
    const bool sized = RunAsks(asks, waiting);
    Keep(pixels, asks, true);
    bool resized = false;
    for (const TPlace& place : PaperPlaces(doc)) {
        const TPaperPicture& picture = handler->Pictures[place.Id];
        const QSize asked = pixels.Entries.value(picture.Key).Natural;
        const QSize natural = asked.isValid() ? asked : picture.Natural;
        if (picture.IsMetafile || picture.SizeSet || natural.isEmpty() ||
            (place.Format.doubleProperty(QTextFormat::ImageWidth) == natural.width() &&
             place.Format.doubleProperty(QTextFormat::ImageHeight) == natural.height()))
            continue;
        QTextCharFormat format = place.Format;
        format.setProperty(QTextFormat::ImageWidth, qreal(natural.width()));
        format.setProperty(QTextFormat::ImageHeight, qreal(natural.height()));
        QTextCursor cursor(&doc);
        cursor.setPosition(place.Position);
        cursor.setPosition(place.Position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
        resized = true;
    }
    if (resized)
        BreakBeforeWrappedPictures(doc);
    return sized;
}

bool AskPictures(QTextDocument& doc, double dotsPerUnit, int first, int last, TWaitingWork& waiting,
                 bool askGivenUp) {
    TPaperPictureObject* handler = HandlerOf(doc);
    if (!handler)
        return true;
    if (!AskSizes(doc, waiting, askGivenUp))
        return false;
    TPaperPixels& pixels = *handler->Pixels;
    const auto wanted = [&](const TPaperPicture& picture) { return Wanted(pixels, picture, askGivenUp); };
    std::vector<TPaperAsk> asks;

    // Each picture on the pages asked, for the device: at the device's
    // resolution (at most PaperDpi) while all of them fit PaperBytes
    // together, else all at one resolution that lets them fit, below the
    // layout's own (as the screen shows them) where they must: what paper
    // holds is bounded whatever the count of pictures.
    struct TWanted {
        int Id;
        QSizeF Fitted;
    };
    std::vector<TWanted> places;
    TDrawn drawn;
    for (const TPlace& place : PaperPlaces(doc)) {
        const TPaperPicture& picture = handler->Pictures[place.Id];
        if (!wanted(picture))
            continue;
        const auto [from, to] = PagesOf(doc, place.Position);
        if ((first > 0 && to < first) || (last > 0 && from > last))
            continue;
        const QSizeF fitted = Fitted(&doc, place.Position, place.Format);
        places.push_back({place.Id, fitted});
        drawn.emplace(std::make_tuple(picture.Key, fitted.width(), fitted.height()), OwnBound(pixels, picture));
    }
    const double dots = BoundedDots(drawn, std::min(dotsPerUnit, PaperDpi / 96));

    qint64 coming = 0;
    std::set<std::pair<QByteArray, std::pair<int, int>>> sizes; // wanted now
    for (const TWanted& place : places) {
        const TPaperPicture& picture = handler->Pictures[place.Id];
        TPaperPixels::TEntry& entry = pixels.Entries[picture.Key];
        entry.Used = pixels.Round;
        const QSize size = Rounded(place.Fitted * dots);
        const std::pair<int, int> at{size.width(), size.height()};
        if (!sizes.insert({picture.Key, at}).second || entry.Drawn.count(at))
            continue; // asked already, or there
        // Where the device's size cannot be drawn, a metafile is drawn at the
        // size it takes on screen, unless that is larger.
        asks.push_back(Ask(place.Id, picture, size, Rounded(place.Fitted * std::min(1.0, dots)),
                           entry.Natural.isValid() ? entry.Natural : picture.Natural));
        coming += qint64(size.width()) * size.height() * 4;
    }
    pixels.MakeRoom(sizes, coming);
    const bool asked = RunAsks(asks, waiting);
    Keep(pixels, asks, false);
    return asked;
}

std::vector<std::pair<int, int>> PageRuns(QTextDocument& doc, double dotsPerUnit, int first, int last) {
    const int pages = doc.pageCount();
    first = std::max(first, 1);
    last = last > 0 ? std::min(last, pages) : pages;
    if (first > last)
        return {};
    TPaperPictureObject* handler = HandlerOf(doc);
    if (!handler)
        return {{first, last}};
    // The pictures of each page (one across a page break on both).
    std::map<int, TDrawn> onPage;
    for (const TPlace& place : PaperPlaces(doc)) {
        const TPaperPicture& picture = handler->Pictures[place.Id];
        const auto [from, to] = PagesOf(doc, place.Position);
        const QSizeF fitted = Fitted(&doc, place.Position, place.Format);
        for (int page = std::max(from, first); page <= std::min(to, last); ++page)
            onPage[page].emplace(std::make_tuple(picture.Key, fitted.width(), fitted.height()),
                                 OwnBound(*handler->Pixels, picture));
    }
    const double dots = std::min(dotsPerUnit, PaperDpi / 96);
    std::vector<std::pair<int, int>> runs{{first, first}};
    TDrawn run;
    qint64 bytes = 0;
    for (int page = first; page <= last; ++page) {
        const auto it = onPage.find(page);
        const TDrawn none;
        const TDrawn& pictures = it == onPage.end() ? none : it->second;
        qint64 more = 0;
        for (const auto& picture : pictures)
            if (!run.count(picture.first))
                more += BytesOf(picture, dots);
        if (page > runs.back().first && bytes + more > PaperBytes) {
            runs.push_back({page, page});
            run.clear();
            bytes = 0;
            more = BytesAt(pictures, dots);
        }
        runs.back().second = page;
        run.insert(pictures.begin(), pictures.end());
        bytes += more;
    }
    return runs;
}

bool BreakBeforeWrappedPictures(QTextDocument& doc) {
    bool put = false;
    // A break put moves what follows; once more until none is missing
    // (each pass puts at least one, and there are as many as pictures).
    for (bool again = true; again;) {
        again = false;
        doc.documentLayout()->documentSize(); // laid out
        std::vector<int> breaks;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (!layout || layout->lineCount() < 2)
                continue;
            const QString text = block.text();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (format.objectType() != PaperPictureObjectType && !format.isImageFormat())
                    continue;
                const int at = fragment.position() - block.position();
                if (at == 0 || text.at(at - 1) == QChar::LineSeparator)
                    continue;
                if (layout->lineForTextPosition(at).textStart() == at)
                    breaks.push_back(fragment.position());
            }
        }
        // From the end, so that the places before stay where they are.
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
            QTextCursor cursor(&doc);
            cursor.setPosition(*it);
            cursor.insertText(QString(QChar::LineSeparator));
            put = again = true;
        }
    }
    return put;
}

} // namespace RVPaper

#include "RVPaperPictures.moc"

