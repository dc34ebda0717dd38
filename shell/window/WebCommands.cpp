/*
 * Builds the addresses and the self-posting page the main window opens, gathers the installed
 * titles for them, and guards the way to the desktop. Both opening functions first check their
 * argument, then go through the one replaceable opener; files are checked against a process-wide,
 * mutex-guarded set, so a file has to be registered with AllowOpeningFile before OpenProgramFile
 * accepts it. The Posted... functions read the stores and language files into the titles that
 * BuildAutoPostPage writes as hidden fields. The installed-titles list is built separately, with
 * duplicates removed and versions packed into one number.
 */
#include "shell/window/WebCommands.h"

#include "foundation/program/uUtils.h"
#include "foundation/text/TextUtils.h"
#include "store/TModule.h"
#include "store/TVolume.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <mutex>

namespace {

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

// Set up on the first call. The stored function is never empty, because SetProgramUrlOpener puts
// the desktop opener in place of an empty one; callers can therefore invoke it without a check.
TProgramUrlOpener& Opener() {
    static TProgramUrlOpener opener = OpenWithDesktop;
    return opener;
}

std::mutex& AllowedLock() {
    static std::mutex lock;
    return lock;
}
QSet<QString>& AllowedFiles() {
    static QSet<QString> files;
    return files;
}

// Percent-encoding leaves only ASCII, so reading the bytes as Latin-1 loses nothing. "a&b" becomes
// "a%26b" and cannot start a new parameter.
QString Encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Every character that could end the attribute or start markup.
QString AttributeEscaped(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': text += QStringLiteral("&amp;"); break;
        case u'<': text += QStringLiteral("&lt;"); break;
        case u'>': text += QStringLiteral("&gt;"); break;
        case u'"': text += QStringLiteral("&quot;"); break;
        case u'\'': text += QStringLiteral("&#39;"); break;
        default: text += c;
        }
    }
    return text;
}

QString HiddenField(const QString& name, const TPostedTitle& title) {
    // Two layers of escaping: the parts are percent-encoded here so that "&" and "=" inside a
    // title stay data, then the joined value is HTML-escaped, which turns the separating "&" into
    // "&amp;" until the browser reads the attribute.
    const QString value = QStringLiteral("id=") + Encoded(title.Id) + QStringLiteral("&ver=") + Encoded(title.Version) +
                          QStringLiteral("&title=") + Encoded(title.Title);
    // The value must be filled in last: arg() searches the text built so far for place markers,
    // and an encoded blank ("%20") in the value would count as one.
    return QStringLiteral("<input type=hidden name=\"%1%2\" value=\"%3\">")
        .arg(name)
        .arg(title.Index)
        .arg(AttributeEscaped(value));
}

QString VersionText(int major, int minor) {
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

} // namespace

QString WebServiceBase() {
    return QStringLiteral("https://www.orvanto.org");
}

QString WebServicePage(const QString& path, const QString& language, const QString& version) {
    return WebServiceBase() + path + QStringLiteral("?lang=") + Encoded(language) + QStringLiteral("&ver=") +
           Encoded(version);
}

QString ForumAddress() { return WebServiceBase() + QStringLiteral("/forum/"); }

QString HomePageAddress() { return WebServiceBase() + QStringLiteral("/"); }

QString UpdatePageAddress(const QString& language, const QString& version) {
    return WebServicePage(QStringLiteral("/app/update/"), language, version);
}

QString OnlineHelpAddress(const QString& language, const QString& version) {
    return WebServicePage(QStringLiteral("/app/onlinehelp/"), language, version);
}

QString GetBiblesAddress(const QString& language, const QString& version) {
    return WebServicePage(QStringLiteral("/app/getbibles/"), language, version);
}

QString ModuleUpdateFormAddress() {
    return WebServiceBase() + QStringLiteral("/app/updatemodules/index.php");
}

void AllowOpeningFile(const QString& path) {
    // The canonical path resolves links and "..", so different spellings of one file compare
    // equal. It is empty for a file that does not exist, so registering a file before it is
    // written has no effect.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    std::lock_guard guard(AllowedLock());
    AllowedFiles().insert(canonical);
}

bool OpenProgramAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // The address is compared by its parsed parts, not as a text prefix, so a host that merely
    // begins like the service's does not pass. The base names no port, so its port() is -1 and an
    // address that spells out a port is refused, even the default one.
    const QUrl base(WebServiceBase());
    if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port() ||
        !url.userInfo().isEmpty())
        return false;
    return Opener()(url);
}

bool OpenProgramFile(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    {
        // The lock covers only the lookup; it is released before the desktop call, which may take
        // a while, so other threads can go on registering files.
        std::lock_guard guard(AllowedLock());
        if (canonical.isEmpty() || !AllowedFiles().contains(canonical))
            return false;
    }
    // Opens the canonical path that was looked up, not the spelling the caller passed.
    return Opener()(QUrl::fromLocalFile(canonical));
}

TProgramUrlOpener SetProgramUrlOpener(TProgramUrlOpener opener) {
    // An empty opener brings the desktop one back. The previous opener is returned so that a
    // caller can restore it later.
    return std::exchange(Opener(), opener ? std::move(opener) : TProgramUrlOpener(OpenWithDesktop));
}

// --- The module-update page -----------------------------------------------------------

QByteArray BuildAutoPostPage(const QString& action, const QList<TPostedTitle>& bibles,
                             const QList<TPostedTitle>& modules, const QList<TPostedTitle>& languages) {
    QStringList lines;
    for (const TPostedTitle& title : bibles)
        lines << HiddenField(QStringLiteral("bible"), title);
    for (const TPostedTitle& title : modules)
        lines << HiddenField(QStringLiteral("book"), title);
    for (const TPostedTitle& title : languages)
        lines << HiddenField(QStringLiteral("lang"), title);
    lines << QStringLiteral("<input type=hidden name=\"lngonly\" value=\"1\">");
    // The form submits itself as soon as the page has loaded. The action is escaped like the field
    // values because it too stands inside a quoted attribute.
    const QString head = QStringLiteral("<html><body onload=\"autopost.submit();\">") +
                         QStringLiteral("<form name=autopost method=post action=\"%1\">").arg(AttributeEscaped(action));
    return (head + lines.join(QStringLiteral("\r\n")) + QStringLiteral("</form></body></html>")).toUtf8();
}

QList<TPostedTitle> PostedBibles(const TVolumes& volumes) {
    QList<TPostedTitle> titles;
    for (size_t i = 0; i < volumes.size(); ++i) {
        const TVolume& volume = *volumes[i];
        // Skipping does not renumber: if the second of three volumes has no id, the fields are
        // "bible0" and "bible2".
        if (volume.Id().isEmpty())
            continue;
        const TBibleProperties& properties = volume.Properties();
        titles.append({int(i), volume.Id(), VersionText(properties.VersionMajor(), properties.VersionMinor()),
                       volume.ShortTitle()});
    }
    return titles;
}

QList<TPostedTitle> PostedModules(const TModules& modules) {
    QList<TPostedTitle> titles;
    for (size_t i = 0; i < modules.size(); ++i) {
        const TModule& module = *modules[i];
        if (!module.HasId())
            continue;
        titles.append({int(i), module.Id(), VersionText(module.VersionMajor(), module.VersionMinor()), module.Title()});
    }
    return titles;
}

QList<TPostedTitle> PostedLanguages(const QString& folder, const QStringList& languages) {
    QList<TPostedTitle> titles;
    for (int i = 0; i < languages.size(); ++i) {
        const QString file = QDir(folder).filePath(languages[i] + QStringLiteral(".lng"));
        // Each key falls back on its own to "n/a", so a language file lacking only its version is
        // still posted with its name. Quotes are stripped from the raw bytes before they are
        // decoded as UTF-8.
        const auto value = [&](const char* key) {
            return QString::fromUtf8(GlobalUtils::StripQuotes(Utils::ReadIniFileValue(file, "_main_", key, "n/a")));
        };
        titles.append({i, languages[i], value("version"), value("name")});
    }
    return titles;
}

// --- Installed titles -------------------------------------------------------------------

QList<TInstalledTitle> BuildInstalledTitles(const QList<TInstalledSource>& modules,
                                            const QList<TInstalledSource>& bibles) {
    QList<TInstalledTitle> titles;
    QSet<QString> seen;
    // Ids are compared case-folded but stored as first spelled. Modules are added before Bibles,
    // so a module wins over a Bible with the same id.
    const auto add = [&](const QString& id, const TInstalledSource& source) {
        if (id.isEmpty() || seen.contains(id.toCaseFolded()))
            return;
        seen.insert(id.toCaseFolded());
        // Major goes into the upper 16 bits, minor into the lower: version 2.5 gives 2 * 65536 + 5
        // = 131077. Comparing two such numbers compares major first, as long as minor stays below
        // 65536.
        titles.append({id, uint32_t(source.Major) * 65536u + uint32_t(source.Minor)});
    };
    for (const TInstalledSource& module : modules)
        add(module.Id, module);
    for (const TInstalledSource& bible : bibles)
        add(bible.Id.isEmpty() && bible.Title == QLatin1String("Tanakh1917") ? QStringLiteral("b206") : bible.Id, bible);
    // The order is that of text, not of numbers: "b10" comes before "b2".
    std::stable_sort(titles.begin(), titles.end(), [](const TInstalledTitle& a, const TInstalledTitle& b) {
        return QString::compare(a.Id, b.Id, Qt::CaseInsensitive) < 0;
    });
    return titles;
}

QList<TInstalledTitle> BuildInstalledTitles(const TModules& modules, const TVolumes& volumes) {
    // Only copies the needed values out of the stores; the rules for duplicates and missing ids
    // stay in the overload above, which needs no store.
    QList<TInstalledSource> moduleSources, bibleSources;
    for (const TModule* module : modules)
        moduleSources.append({module->Id(), module->Title(), module->VersionMajor(), module->VersionMinor()});
    for (const TVolumePtr& volume : volumes)
        bibleSources.append({volume->Id(), volume->ShortTitle(), volume->Properties().VersionMajor(),
                             volume->Properties().VersionMinor()});
    return BuildInstalledTitles(moduleSources, bibleSources);
}
