#pragma once
// TfmHtmlBrowser: the pane that shows a module's description page in the
// download window. The page is fetched by the HTTP component and shown
// read-only; the page itself loads nothing: every picture shows as a
// placeholder at once and is fetched by the HTTP component into a temporary
// file, decoded by the picture helper without waiting, which replaces the
// placeholders of its location; the file is deleted once read.
// A placeholder takes the size the page gives the picture (50 x 50 when it
// gives none). Style sheets and other resources are not loaded. While a page
// loads, a turning picture shows under the message. A link opens when any
// mouse button is released over it (or on Enter), in the desktop's browser
// only through GlobalUtils::OpenWebLink (web pages and mail); a link
// without a scheme gets BaseURL in front, unless it begins with "www". The
// page and each picture are downloaded within the bounds given (by default
// those declared for description pages): a larger or slower one fails like
// any other.

#include "modules/download/uFrmFetchWait.h"
#include "platform/metafile/PictureHelper.h"

#include <QHash>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

class THTTPGet;

class TfmHtmlBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TfmHtmlBrowser(QWidget* parent = nullptr);
    ~TfmHtmlBrowser() override;

    // Empty: clears the pane. Otherwise shows the loading state and fetches
    // the page (an address without "http://" or "https://" stays loading).
    void ShowPage(const QString& address);
    // Replaces the pane's content by an HTML fragment (UTF-8).
    void ShowHtmlText(const std::string& html);

    QString BaseURL;
    // Where pictures are fetched to (default the system's temporary folder).
    void SetTempFolder(const QString& folder) { FTempFolder = folder; }
    void SetCertificateAuthorities(const QString& file) { FCertificateAuthorities = file; }
    void SetBounds(const TFetchBounds& bounds) { FBounds = bounds; }

    // The page's scheme and host with "/", and its folder with "/".
    const QString& PageRoot() const { return FPageRoot; }
    const QString& PageFolder() const { return FPageFolder; }
    // A picture's location as the page writes it, made an address.
    QString ResolvePictureLocation(const QString& location) const;
    // The temporary file a picture goes to: the folder, a number, "dlimgfile"
    // and the location's extension without its query.
    static QString PictureFileName(const QString& folder, uint32_t number, const QString& location);
    // What a clicked link target opens (before OpenWebLink's own check).
    QString LinkAddress(const QString& target) const;
    // Pictures still on their way: fetched, or decoded by the picture
    // helper.
    int PendingPictures() const { return int(FPictures.size() + FDecoding.size()); }
    // The loading picture's name in the document, and whether it turns.
    static QUrl LoadingPicture();
    bool IsLoading() const { return FLoading.isActive(); }
    // The size a picture of the location has in the page (0 where the page
    // gives none).
    QSize PictureSizeInPage(const QString& location) const;
    // The size a picture of that size of its own is asked at where the page
    // gives it that size (a side 0: not given): the page's, a side it
    // leaves out in the picture's proportions, else its own; within a
    // drawing's bounds (PictureHelper::BoundedSize); empty for an unknown
    // size.
    static QSize PictureSizeShown(QSize own, QSize page);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowMessage(const QString& text, bool loading);
    void NextLoadingFrame();
    void OpenLink(const QString& target);
    void PageArrived(const std::string& html);
    void PictureArrived(THTTPGet* transfer, const QString& location, const QString& fileName);

    QString FAddress;
    QString FPageRoot;
    QString FPageFolder;
    QString FTempFolder;
    QString FCertificateAuthorities;
    TFetchBounds FBounds;
    QPointer<THTTPGet> FPage;
    // Pictures being fetched, by location.
    QHash<QString, THTTPGet*> FPictures;
    // Pictures fetched and being decoded, by location; wanted while the
    // page they came for shows.
    QHash<QString, PictureHelper::TTicket> FDecoding;
    QTimer FLoading;
    int FLoadingFrame = 0;
    // A mouse button is being released: the link is opened there.
    bool FReleasing = false;
};
