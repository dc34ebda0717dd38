#include "platform/richview/RVHtmlImport.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVTextDocMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QHash>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The biggest picture file the import reads: the larger of the kinds'
// bounds (a metafile's, a raster picture's).
constexpr qint64 MaxPictureFile = std::max<qint64>(Metafile::MaxBytes, PictureHelper::MaxRasterBytes);

// A document that loads no pictures: the import reads their bytes itself
// (a layout of this document would decode them here).
class TLocalHtmlDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The pictures of the HTML by their names: from the caller's handler, or
// the files of the base folder, each asked for once.
class TImportedPictures {
public:
    TImportedPictures(const QString& baseFolder, const TRVImportPictureEvent& onImportPicture)
        : FBase(baseFolder), FOnImportPicture(onImportPicture) {}

    std::unique_ptr<TRVPictureItem> Picture(const QString& name) {
        // A picture given in the page itself (a "data:" address) is its
        // bytes: read here, never from the lookup or a file.
        const bool inPage = name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
        const QUrl source = inPage ? QUrl() : QUrl(name);
        if (inPage && !FInPage.contains(name))
            FInPage.insert(name, InPage(name));
        else if (!inPage && !FRead.contains(source))
            FRead.insert(source, Read(source));
        const TRVImportedPicture& read = inPage ? FInPage[name] : FRead[source];
        if (!read.Data.isEmpty()) {
            auto picture = std::make_unique<TRVPictureItem>();
            if (picture->LoadFromData(read.Data, TRVPictureItem::FormatOf(read.Data)))
                return picture;
        } else if (!read.Image.isNull()) {
            return std::make_unique<TRVPictureItem>(read.Image);
        }
        return nullptr;
    }

private:
    TRVImportedPicture Read(const QUrl& source) const {
        if (FOnImportPicture)
            return FOnImportPicture(source);
        const QString path = LocalResourcePath(FBase, source);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.read(MaxPictureFile + 1);
        return data.size() > MaxPictureFile ? TRVImportedPicture() : TRVImportedPicture::Bytes(data);
    }

    // The bytes of a "data:" address (base64, or percent-encoded), at most
    // MaxPagePictureBytes; none when it is malformed or larger. Its media
    // type is not believed: the bytes say what they are.
    static TRVImportedPicture InPage(const QString& address) {
        const qsizetype comma = address.indexOf(QLatin1Char(','));
        if (comma < 0 || address.size() - comma - 1 > 3 * MaxPagePictureBytes + 64) // each byte at most %hh
            return {};
        const QString header = address.left(comma);
        QByteArray payload = address.mid(comma + 1).toLatin1();
        QByteArray data;
        if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
            // Percent-escapes and line breaks that pages put in it.
            payload = QByteArray::fromPercentEncoding(payload);
            payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; });
            const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return {};
            data = *decoded;
        } else {
            data = QByteArray::fromPercentEncoding(payload);
        }
        if (data.isEmpty() || data.size() > MaxPagePictureBytes)
            return {};
        return TRVImportedPicture::Bytes(data);
    }

    QString FBase;
    const TRVImportPictureEvent& FOnImportPicture;
    QHash<QUrl, TRVImportedPicture> FRead;
    QHash<QString, TRVImportedPicture> FInPage; // by the address
};

} // namespace

QString LocalResourcePath(const QString& baseFolder, const QUrl& name) {
    if (baseFolder.isEmpty() || (!name.scheme().isEmpty() && !name.isLocalFile()) || !name.host().isEmpty())
        return {};
    const QString path = name.isLocalFile() ? name.toLocalFile() : name.path();
    if (path.isEmpty())
        return {};
    const QString base = QFileInfo(baseFolder).canonicalFilePath();
    if (base.isEmpty())
        return {};
    const QString full = QFileInfo(QDir::isAbsolutePath(path) ? path : QDir(base).filePath(path)).canonicalFilePath();
    if (full.isEmpty() || !full.startsWith(base + QLatin1Char('/')))
        return {};
    return full;
}

bool ImportHtml(TRVDocument& part, const QString& html, const QString& baseFolder,
                const TRVReadHyperlinkEvent& onReadHyperlink, const TRVImportPictureEvent& onImportPicture) {
    TLocalHtmlDocument doc;
    TImportedPictures pictures(baseFolder, onImportPicture);
    const TRVTextStyle& normal = std::as_const(part.Style()).TextStyle(0);
    QFont font = QGuiApplication::font();
    font.setPointSizeF(RVQt::ZoomedPointSize(part.Style(), normal.SizeDouble));
    doc.setDefaultFont(font);
    doc.setHtml(html);
    const int before = part.ItemCount();
    TRVReadOptions options;
    options.OnReadHyperlink = onReadHyperlink;
    options.OnPicture = [&pictures](const QString& name) { return pictures.Picture(name); };
    ReadTextDocument(doc, part, options, nullptr);
    part.Normalize();
    return part.ItemCount() > before;
}
