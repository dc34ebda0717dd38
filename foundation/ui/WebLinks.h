#pragma once
// Addresses that text from modules and downloaded pages may open on the
// desktop. Only web pages and mail go out: "http" and "https" with a host,
// "mailto" with an address, and a text beginning with "www" (a web page).
// Everything else (files, programs, other schemes that a desktop hands to
// some handler) is refused, since the text, not the user, decides what would
// be started.

#include <QUrl>
#include <functional>

class QString;

namespace GlobalUtils {

// The URL the trimmed address opens as ("www..." as "http://www..."); an
// empty URL when it is refused.
QUrl WebLinkUrl(const QString& address);

// Opens the address in the desktop's browser or mail program. False when it
// is refused (nothing is started) or the desktop could not open it.
bool OpenWebLink(const QString& address);

// The desktop call behind OpenWebLink, handed only allowed URLs (default:
// QDesktopServices::openUrl); tests install one that records. Returns the
// previous one.
using TUrlOpener = std::function<bool(const QUrl& url)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);

} // namespace GlobalUtils
