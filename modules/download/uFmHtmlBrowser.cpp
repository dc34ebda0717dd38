#include "modules/download/uFmHtmlBrowser.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/WebLinks.h"
#include "modules/download/DownloadSettings.h"
#include "platform/http/HTTPGet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

QImage Placeholder(int width, int height) {
    QImage image(width > 0 ? width : 50, height > 0 ? height : 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

} // namespace

TfmHtmlBrowser::TfmHtmlBrowser(QWidget* parent)
    : QTextBrowser(parent),
      FTempFolder(QDir::tempPath()), FBounds{int64_t(DownloadSettings::kDescriptionMaxKB.Default()) * 1024,
                                             std::chrono::seconds(
                                                 DownloadSettings::kDescriptionTimeout.Default())} {
    setObjectName(QStringLiteral("fmHtmlBrowser"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { GlobalUtils::OpenWebLink(LinkAddress(url.toString())); });
}

TfmHtmlBrowser::~TfmHtmlBrowser() {
    // Transfers are children: destroying them detaches their events; their
    // files are written only whole, and removed here when they arrived.
    for (THTTPGet* transfer : std::as_const(FPictures))
        transfer->OnDoneFile = nullptr;
}

void TfmHtmlBrowser::ShowMessage(const QString& text, bool loading) {
    QString html = QStringLiteral("<p align=\"center\" style=\"color:#aaaaaa\"><br>%1<br></p>")
                       .arg(text.toHtmlEscaped());
    if (loading)
        html += QStringLiteral("<p align=\"center\" style=\"color:#aaaaaa\">&#8987;</p>");
    document()->clear();
    setHtml(html);
}

void TfmHtmlBrowser::ShowHtmlText(const std::string& html) {
    document()->clear();
    setHtml(QString::fromUtf8(html));
}

void TfmHtmlBrowser::ShowPage(const QString& address) {
    if (FPage) {
        FPage->OnDoneString = nullptr;
        FPage->OnError = nullptr;
        FPage->Cancel();
    }
    if (address.isEmpty()) {
        FAddress.clear();
        document()->clear();
        clear();
        return;
    }
    ShowMessage(GetMessageText("rc_html_loadinfo"), true);
    FAddress = address;
    static const QRegularExpression root(QStringLiteral("(https?://[^/+]+)"));
    static const QRegularExpression folder(QStringLiteral("(https?://.*?/)(?:[^/]+$)"));
    FPageRoot = root.match(address).captured(1);
    if (FPageRoot.isEmpty())
        return;
    FPageFolder = folder.match(address).captured(1);
    if (FPageFolder.isEmpty() || FPageFolder.size() <= FPageRoot.size())
        FPageFolder = FPageRoot;
    if (!FPageRoot.endsWith(u'/'))
        FPageRoot += u'/';
    if (!FPageFolder.endsWith(u'/'))
        FPageFolder += u'/';
    auto* transfer = new THTTPGet(this);
    transfer->SetCertificateAuthorities(FCertificateAuthorities);
    DownloadModules::ApplyFetchBounds(*transfer, FBounds);
    transfer->SetURL(address.toStdString());
    transfer->OnDoneString = [this](THTTPGet*, const std::string& html) { PageArrived(html); };
    transfer->OnError = [this](THTTPGet*) { ShowMessage(GetMessageText("rc_html_loaderr"), false); };
    FPage = transfer;
    transfer->DownloadToString();
}

void TfmHtmlBrowser::PageArrived(const std::string& html) {
    const std::unique_ptr<QBuffer> stream = GlobalUtils::HtmlTextToStream(html);
    document()->clear();
    QFont font = this->font();
    font.setPointSize(10);
    document()->setDefaultFont(font);
    setHtml(stream ? QString::fromUtf8(stream->data()) : QString());
}

QString TfmHtmlBrowser::ResolvePictureLocation(const QString& location) const {
    const QString trimmed = location.trimmed();
    if (trimmed.startsWith(u"http://", Qt::CaseInsensitive) ||
        trimmed.startsWith(u"https://", Qt::CaseInsensitive))
        return trimmed;
    if (trimmed.startsWith(u'/'))
        return FPageRoot + trimmed.mid(1);
    return FPageFolder + trimmed;
}

QString TfmHtmlBrowser::PictureFileName(const QString& folder, uint32_t number, const QString& location) {
    QString name = location.section(u'?', 0, 0).section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    QString extension = dot < 0 ? QString() : name.mid(dot);
    extension.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]")), QStringLiteral("_"));
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path + QString::number(number) + QStringLiteral("dlimgfile") + extension;
}

QVariant TfmHtmlBrowser::loadResource(int type, const QUrl& name) {
    // Nothing is read by the page itself: pictures come by the HTTP
    // component, everything else not at all.
    if (type != QTextDocument::ImageResource)
        return {};
    const QString location = name.toString();
    if (!FPageRoot.isEmpty() && !FPictures.contains(location)) {
        auto* transfer = new THTTPGet(this);
        const QString fileName =
            PictureFileName(FTempFolder, QRandomGenerator::global()->bounded(2000000000u), location);
        transfer->SetCertificateAuthorities(FCertificateAuthorities);
        DownloadModules::ApplyFetchBounds(*transfer, FBounds);
        transfer->SetURL(ResolvePictureLocation(location).toStdString());
        transfer->SetFileName(fileName);
        transfer->OnDoneFile = [this, location](THTTPGet* sender, const QString& file, int64_t) {
            PictureArrived(sender, location, file);
        };
        transfer->OnError = [this, location](THTTPGet* sender) {
            FPictures.remove(location);
            sender->deleteLater();
        };
        FPictures.insert(location, transfer);
        transfer->DownloadToFile();
    }
    return Placeholder(50, 50);
}

void TfmHtmlBrowser::PictureArrived(THTTPGet* transfer, const QString& location, const QString& fileName) {
    FPictures.remove(location);
    transfer->deleteLater();
    QImageReader reader(fileName);
    const QImage image = reader.read();
    QFile::remove(fileName);
    if (image.isNull())
        return;
    // Every place that names the location takes it at the next layout.
    document()->addResource(QTextDocument::ImageResource, QUrl(location), image);
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

QString TfmHtmlBrowser::LinkAddress(const QString& target) const {
    QString link = target;
    static const QRegularExpression scheme(QStringLiteral("^(\\w+://).*$"));
    // A "www" target is a web address of its own: the base would spoil it.
    if (!scheme.match(link).hasMatch() && !BaseURL.isEmpty() &&
        !link.trimmed().startsWith(u"www", Qt::CaseInsensitive))
        link = BaseURL + link;
    static const QRegularExpression found(QStringLiteral("([a-zA-Z0-9]{1,10}://.*)|(www.*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = found.match(link);
    if (match.hasMatch())
        link = match.captured(0);
    return link.trimmed();
}
