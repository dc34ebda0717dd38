/*
 * Checks an address with WebLinkUrl and hands the resulting URL to a replaceable opener; a refused
 * address comes back as an empty URL and goes no further.
 */
#include "foundation/ui/WebLinks.h"

#include <QDesktopServices>
#include <QString>
#include <utility>

namespace GlobalUtils {

namespace {

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

TUrlOpener& UrlOpener() {
    static TUrlOpener opener = OpenWithDesktop;
    return opener;
}

} // namespace

QUrl WebLinkUrl(const QString& address) {
    QString text = address.trimmed();
    if (text.startsWith(QLatin1String("www"), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    // "http:page" has the right scheme but no host and is refused.
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    return web || mail ? url : QUrl();
}

bool OpenWebLink(const QString& address) {
    const QUrl url = WebLinkUrl(address);
    if (url.isEmpty())
        return false;
    // A copy, so the running function survives a call to SetUrlOpener.
    const TUrlOpener opener = UrlOpener();
    return opener(url);
}

TUrlOpener SetUrlOpener(TUrlOpener opener) {
    // An empty opener restores the desktop call, so the stored one can always be called.
    return std::exchange(UrlOpener(), opener ? std::move(opener) : TUrlOpener(OpenWithDesktop));
}

} // namespace GlobalUtils
