#include "modules/download/uFmHtmlBrowser.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/DrawnPicture.h"
#include "foundation/ui/WebLinks.h"
#include "modules/download/DownloadSettings.h"
#include "platform/http/HTTPGet.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Larger places are drawn by scaling: the placeholder's own bitmap needs no
// more.
constexpr int MaxPlaceholderSide = 4096;

// A side as the page gives it, within the bitmap's bound (0 for none, or
// for what is no number).
int PlaceholderSide(double side) {
    if (side >= MaxPlaceholderSide)
        return MaxPlaceholderSide;
    return side > 0 ? qRound(side) : 0;
}

// The page's size for the picture; 50 x 50 when either side is 0 or less.
QImage Placeholder(QSize size) {
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(50, 50);
    size = size.boundedTo(QSize(MaxPlaceholderSide, MaxPlaceholderSide));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

constexpr int LoadingSpokes = 12;

// One frame of the loading picture: spokes around a circle, the darkest
// one a step further at every frame.
QImage LoadingFrame(int frame) {
    return DrawnPicture::Image(QSize(32, 32), [frame](QPainter& painter) {
        painter.translate(16, 16);
        for (int spoke = 0; spoke < LoadingSpokes; ++spoke) {
            const int age = (frame - spoke + LoadingSpokes) % LoadingSpokes;
            painter.setPen(QPen(QColor(110, 110, 110, 255 - age * 18), 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -8), QPointF(0, -14));
            painter.rotate(360.0 / LoadingSpokes);
        }
    });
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
    // A click opens its link at the release (mouseReleaseEvent); this is
    // the keyboard's way.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!FReleasing)
            OpenLink(url.toString());
    });
    FLoading.setInterval(80);
    connect(&FLoading, &QTimer::timeout, this, &TfmHtmlBrowser::NextLoadingFrame);
}

QUrl TfmHtmlBrowser::LoadingPicture() {
    return QUrl(QStringLiteral("orvanto-loading:"));
}

void TfmHtmlBrowser::NextLoadingFrame() {
    FLoadingFrame = (FLoadingFrame + 1) % LoadingSpokes;
    document()->addResource(QTextDocument::ImageResource, LoadingPicture(), LoadingFrame(FLoadingFrame));
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

void TfmHtmlBrowser::OpenLink(const QString& target) {
    GlobalUtils::OpenWebLink(LinkAddress(target));
}

void TfmHtmlBrowser::mouseReleaseEvent(QMouseEvent* event) {
    const QString target = anchorAt(event->position().toPoint());
    FReleasing = true;
    QTextBrowser::mouseReleaseEvent(event);
    FReleasing = false;
    if (!target.isEmpty())
        OpenLink(target);
}

void TfmHtmlBrowser::contextMenuEvent(QContextMenuEvent* event) {
    // Over a link the right button opens it when released.
    if (event->reason() == QContextMenuEvent::Mouse && !anchorAt(event->pos()).isEmpty()) {
        event->accept();
        return;
    }
    QTextBrowser::contextMenuEvent(event);
}

TfmHtmlBrowser::~TfmHtmlBrowser() {
    // Transfers are children: destroying them detaches their events; their
    // files are written only whole, and removed here when they arrived.
    for (THTTPGet* transfer : std::as_const(FPictures))
        transfer->OnDoneFile = nullptr;
}

void TfmHtmlBrowser::ShowMessage(const QString& text, bool loading) {
    FLoading.stop();
    FDecoding.clear(); // the pictures of the page before are given up
    QString html = QStringLiteral("<p align=\"center\" style=\"color:#aaaaaa\"><br>%1<br></p>")
                       .arg(text.toHtmlEscaped());
    document()->clear();
    if (loading) {
        FLoadingFrame = 0;
        document()->addResource(QTextDocument::ImageResource, LoadingPicture(), LoadingFrame(0));
        html += QStringLiteral("<p align=\"center\"><img src=\"%1\"></p>").arg(LoadingPicture().toString());
        FLoading.start();
    }
    setHtml(html);
}

void TfmHtmlBrowser::ShowHtmlText(const std::string& html) {
    FLoading.stop();
    FDecoding.clear(); // the pictures of the page before are given up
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
        FLoading.stop();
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
    FLoading.stop();
    FDecoding.clear(); // the pictures of the page before are given up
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
    if (name == LoadingPicture())
        return LoadingFrame(FLoadingFrame);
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
    return Placeholder(PictureSizeInPage(location));
}

QSize TfmHtmlBrowser::PictureSizeInPage(const QString& location) const {
    // Every block, those of tables among them, in document order.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            if (image.name() == location)
                return QSize(PlaceholderSide(image.width()), PlaceholderSide(image.height()));
        }
    return {};
}

void TfmHtmlBrowser::PictureArrived(THTTPGet* transfer, const QString& location, const QString& fileName) {
    FPictures.remove(location);
    transfer->deleteLater();
    QFile file(fileName);
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = file.open(QIODevice::ReadOnly) ? file.read(PictureHelper::MaxRasterBytes + 1) : QByteArray();
    ask.Format = QFileInfo(fileName).suffix().toLower().toLatin1();
    file.close();
    QFile::remove(fileName);
    // Decoded by the picture helper, without waiting; given up when another
    // page or text is shown.
    const auto came = [this, location](const PictureHelper::TAnswer& answer) {
        FDecoding.remove(location);
        if (answer.Image.isNull())
            return;
        // Every place that names the location takes it at the next layout.
        document()->addResource(QTextDocument::ImageResource, QUrl(location), answer.Image);
        document()->markContentsDirty(0, document()->characterCount());
        viewport()->update();
    };
    // Its own size alone first (a pixel, its header read), then the picture
    // at the size the page shows it: its pixels never come whole (a picture
    // of 10000 x 10000 was refused, one of 8000 x 8000 came as 244 MB).
    const PictureHelper::TAsk own = PictureHelper::OwnSizeAsk(ask);
    const auto sized = [this, location, ask, came](const PictureHelper::TAnswer& answer) {
        PictureHelper::TAsk shown = ask;
        shown.Size = PictureSizeShown(answer.Natural, PictureSizeInPage(location));
        if (answer.Image.isNull() || shown.Size.isEmpty()) {
            came(PictureHelper::TAnswer{});
            return;
        }
        if (PictureHelper::TTicket ticket = Metafile::Drawings().FindOrAskFor(shown, this, came))
            FDecoding.insert(location, std::move(ticket));
    };
    if (PictureHelper::TTicket ticket = Metafile::Drawings().FindOrAskFor(own, this, sized))
        FDecoding.insert(location, std::move(ticket));
}

QSize TfmHtmlBrowser::PictureSizeShown(QSize own, QSize page) {
    if (!own.isValid() || own.isEmpty())
        return {};
    // The page's sides, the one it leaves out in the picture's proportions
    // (as the page is laid out); neither: the picture's own.
    QSize shown = own;
    if (page.width() > 0 && page.height() > 0)
        shown = page;
    else if (page.width() > 0)
        shown = QSize(page.width(), std::max(1, qRound(double(own.height()) * page.width() / own.width())));
    else if (page.height() > 0)
        shown = QSize(std::max(1, qRound(double(own.width()) * page.height() / own.height())), page.height());
    return PictureHelper::BoundedSize(shown);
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
