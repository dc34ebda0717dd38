#pragma once
// The pictures a view shows: the handler of the view's image characters
// (QTextFormat::ImageObject), which lays each picture out at its size and
// draws it from the program's pictures as shown (Metafile::TDrawings) at
// the size it takes on the device (its layout size times the painter's
// scale: the zoom of a print preview, the screen's device pixel ratio). A
// picture not there is asked for when it is painted and shows as a
// placeholder of its size that says it is being drawn; its answer, queued
// to the view, paints its rectangles again (unless a paint found it in the
// program's pictures first: shown then, it is not waited for any longer).
// A picture whose size is not
// known (a raster picture without a set size) is first asked for its own
// size alone (TRVPictureItem::OwnSizeAsk: a pixel, its header read), laid
// out anew at it, and then asked at the size it takes. A picture that
// cannot be drawn (damaged, too complex) shows the placeholder of one.
//
// The requests are the view's while it shows the document: a document
// written anew (Format) keeps those its first paint asks again and gives
// up the rest; Clear gives every one up, and so does the view's end. The
// view keeps no pixels: an answer is held only until the paint it asked
// for.

#include "platform/metafile/PictureHelper.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTextObjectInterface>
#include <functional>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class QTextDocument;
class TRVItemStore;
class TRVPictureItem;

class TRVShownPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    struct THooks {
        // Paints a rectangle of the document again (document coordinates).
        std::function<void(const QRectF& rect)> Repaint;
        // A picture's own size or its refusal came: the view's document item
        // at that position learns it (its prototype has already).
        std::function<void(int position, const TRVPictureItem& picture)> Learned;
        // Pictures laid out anew at the size that came, or told an own size
        // other than the one a file kept (a size set from the kept one, as
        // a view's fitting sets it, is to be made anew).
        std::function<void()> Sized;
    };

    TRVShownPictures(TRVItemStore& store, QTextDocument& doc, THooks hooks, QObject* parent);
    ~TRVShownPictures() override;

    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int position,
                    const QTextFormat& format) override;

    // The document is written anew (its items keep their pictures): what
    // the next paint asks again stays asked.
    void Rewritten();
    // A paint ended: answers held for it go, and so do the requests of a
    // document written anew that it did not ask again.
    void Painted();
    // The document is replaced: every request given up.
    void GiveUpAll();

private:
    struct TAsked {
        PictureHelper::TTicket Ticket;     // while on its way
        std::optional<PictureHelper::TAnswer> Came; // until the paint after it came
        std::vector<QRectF> Rects;         // where it was painted
        std::vector<std::pair<int, int>> Places; // the positions and ids of its pictures
        QSize Size;                        // asked at (empty: the picture's own size)
    };
    TAsked& Slot(const QByteArray& key);
    // The size the picture of the format is laid out at.
    QSizeF Size(QTextDocument* doc, const QTextFormat& format) const;

    void Came(const QByteArray& key, const PictureHelper::TAnswer& answer);
    // What the answer at the size tells the pictures at the places
    // (position, id) is noted; true when one of them is laid out anew at
    // its own size.
    bool Learn(const std::vector<std::pair<int, int>>& places, const PictureHelper::TAnswer& answer, QSize size);
    QByteArray DataKey(int id, const TRVPictureItem& picture);

    TRVItemStore& FStore;
    QTextDocument& FDoc;
    THooks FHooks;
    QHash<QByteArray, TAsked> FAsked;  // by the view's key of the ask
    QHash<QByteArray, TAsked> FBefore; // asked for the document before it was written anew
    QHash<int, QByteArray> FDataKeys;  // the bytes' key of each picture, hashed once
};

// A picture drawn at the size its rectangle takes on the painter's device,
// on the device's whole pixels so that it is not smoothed at its edges
// (the view's pictures and paper's alike); on a device that turns, shears
// or mirrors it, drawn as any image.
void DrawOnDevicePixels(QPainter& painter, const QRectF& rect, const QImage& image);

// A copy of the view's document that leaves it (printing) has no view to
// draw its pictures: a picture made from an image alone becomes the copy's
// image resource; those with bytes from outside are paper's own objects,
// asked for the device before painting (RVPaper::PutPaperPictures).
void PutPicturePixels(QTextDocument& doc, const TRVItemStore& store);
