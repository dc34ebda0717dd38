#pragma once
// HTML into a document part, through Qt's HTML reader: paragraphs with
// their formatting, character formats (as text styles of the part's sheet,
// added when no equal one exists), tables, pictures and links. A link
// becomes a link item whose tag the hyperlink handler decides (default: the
// target). Pictures are read only from the page itself (a "data:"
// address), from local files inside the base folder, or from the caller's
// picture handler; the import itself fetches nothing and decodes nothing: a
// picture keeps its bytes (a view draws them).

#include "platform/richtext/RVRtfReader.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QUrl;
class TRVDocument;

// The picture a source of the HTML names: the bytes of a picture of a
// known kind (TRVPictureItem::FormatOf), shown as they come, or an image
// of its own; neither: none. Set, it stands in for the base folder:
// pictures come from it alone.
struct TRVImportedPicture {
    TRVImportedPicture() = default;
    TRVImportedPicture(const QImage& image) : Image(image) {} // NOLINT: an image alone is a picture
    static TRVImportedPicture Bytes(const QByteArray& data) {
        TRVImportedPicture picture;
        picture.Data = data;
        return picture;
    }
    QByteArray Data;
    QImage Image;
};
using TRVImportPictureEvent = std::function<TRVImportedPicture(const QUrl& source)>;

// The most bytes a picture given in the page itself (a "data:" address)
// may hold, as many as a pasted picture's; a larger one is none.
constexpr qsizetype MaxPagePictureBytes = 16 * 1024 * 1024;

// Appends the HTML to the part and normalises it; false when it gave nothing.
bool ImportHtml(TRVDocument& part, const QString& html, const QString& baseFolder,
                const TRVReadHyperlinkEvent& onReadHyperlink = {}, const TRVImportPictureEvent& onImportPicture = {});

// The local file a resource name stands for when it lies inside the base
// folder (links resolved), else empty: other schemes, paths leaving the
// folder and missing files give nothing.
QString LocalResourcePath(const QString& baseFolder, const QUrl& name);
