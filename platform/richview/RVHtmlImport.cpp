#include "platform/richview/RVHtmlImport.h"

#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVTextDocMap.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTextDocument>
#include <QUrl>
#include <utility>

namespace {

// A document that loads pictures from the base folder only, or from the
// caller's pictures.
class TLocalHtmlDocument : public QTextDocument {
public:
    TLocalHtmlDocument(const QString& baseFolder, const TRVImportPictureEvent& onImportPicture)
        : FBase(baseFolder), FOnImportPicture(onImportPicture) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource)
            return {};
        if (FOnImportPicture) {
            // Each source is asked for once (layout asks again).
            if (FRefused.contains(name))
                return {};
            const QImage picture = FOnImportPicture(name);
            if (picture.isNull()) {
                FRefused.insert(name);
                return {};
            }
            addResource(type, name, picture);
            return picture;
        }
        const QString path = LocalResourcePath(FBase, name);
        if (path.isEmpty())
            return {};
        const QImage image = PictureHelper::DecodeFile(path);
        return image.isNull() ? QVariant() : QVariant(image);
    }

private:
    QString FBase;
    const TRVImportPictureEvent& FOnImportPicture;
    QSet<QUrl> FRefused;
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
    TLocalHtmlDocument doc(baseFolder, onImportPicture);
    const TRVTextStyle& normal = std::as_const(part.Style()).TextStyle(0);
    QFont font = QGuiApplication::font();
    font.setPointSizeF(RVQt::ZoomedPointSize(part.Style(), normal.SizeDouble));
    doc.setDefaultFont(font);
    doc.setHtml(html);
    const int before = part.ItemCount();
    TRVReadOptions options;
    options.OnReadHyperlink = onReadHyperlink;
    ReadTextDocument(doc, part, options, nullptr);
    part.Normalize();
    return part.ItemCount() > before;
}
