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
        const QUrl source(name);
        if (!FRead.contains(source))
            FRead.insert(source, Read(source));
        const TRVImportedPicture& read = FRead[source];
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

    QString FBase;
    const TRVImportPictureEvent& FOnImportPicture;
    QHash<QUrl, TRVImportedPicture> FRead;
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
