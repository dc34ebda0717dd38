#pragma once
// The web pages and files the main window opens, and the data behind the
// download window and the module-update page.
//
// Opening is allowed for two kinds of address only: pages of the program's
// own web service (its scheme and host) and local files the program wrote
// or found itself (registered with AllowOpeningFile). Anything else is
// refused, so no text from a module or a reply decides what the desktop
// starts.

#include "shell/api/ShellServices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QUrl;
class TModule;
class TVolume;

// The web service's base address (scheme and host, no final "/").
QString WebServiceBase();
// base + path + "?lang=" + language + "&ver=" + version, both percent-encoded.
QString WebServicePage(const QString& path, const QString& language, const QString& version);
// The three pages of the help menu and the update prompt.
QString UpdatePageAddress(const QString& language, const QString& version);
QString OnlineHelpAddress(const QString& language, const QString& version);
QString GetBiblesAddress(const QString& language, const QString& version);
// Where the module-update form is posted.
QString ModuleUpdateFormAddress();
// The maker's online forum and home page.
QString ForumAddress();
QString HomePageAddress();

// A file the program wrote or found may be opened from now on.
void AllowOpeningFile(const QString& path);
// Opens the address (a web page of the service, or an allowed file) with
// the desktop's handler; false when it is refused or the desktop failed.
bool OpenProgramAddress(const QString& address);
bool OpenProgramFile(const QString& path);
// The desktop call behind the two (default QDesktopServices::openUrl); tests
// install one that records. Returns the previous one.
using TProgramUrlOpener = std::function<bool(const QUrl& url)>;
TProgramUrlOpener SetProgramUrlOpener(TProgramUrlOpener opener);

// --- The module-update page ("autopost.html") -------------------------------------

// One posted title: its place in its list (volumes and modules without an
// id keep their place but are not posted), id, version text and title.
struct TPostedTitle {
    int Index = 0;
    QString Id;
    QString Version;
    QString Title;
};

// The self-submitting page in UTF-8: the form posting to the action, one
// hidden field per Bible ("bible<i>"), module ("book<i>") and language
// ("lang<i>") with the value "id=...&ver=...&title=...", and "lngonly". The
// inner values are percent-encoded and the whole value HTML-escaped, so no
// id or title can add markup or fields.
QByteArray BuildAutoPostPage(const QString& action, const QList<TPostedTitle>& bibles,
                             const QList<TPostedTitle>& modules, const QList<TPostedTitle>& languages);

// What the program has installed, as the page posts it: every volume and
// module with an id ("major.minor"), every language file of the folder
// (name without ".lng"; [_main_] "version" and "name", "n/a" when missing).
QList<TPostedTitle> PostedBibles(const std::vector<std::shared_ptr<TVolume>>& volumes);
QList<TPostedTitle> PostedModules(const std::vector<TModule*>& modules);
QList<TPostedTitle> PostedLanguages(const QString& folder, const QStringList& languages);

// --- The installed titles handed to the download window ----------------------------

// What the list is made of: an id (empty: none), a title, the version.
struct TInstalledSource {
    QString Id;
    QString Title;
    int Major = 0;
    int Minor = 0;
};

// Every module and every Bible with an id, sorted by id without regard to
// case (an id listed twice is kept once, the first); a Bible without an id
// whose title is "Tanakh1917" counts as "b206".
QList<TInstalledTitle> BuildInstalledTitles(const QList<TInstalledSource>& modules,
                                            const QList<TInstalledSource>& bibles);
QList<TInstalledTitle> BuildInstalledTitles(const std::vector<TModule*>& modules,
                                            const std::vector<std::shared_ptr<TVolume>>& volumes);
