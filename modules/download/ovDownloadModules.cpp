#include "modules/download/ovDownloadModules.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/text/pcre5.h"

#include <QUrl>
#include <algorithm>
#include <string_view>

namespace DownloadModules {

namespace {

// The longest tag read, from its "<" to its ">".
constexpr size_t MaxTagBytes = 64 * 1024;

// The patterns the web service's answers are read with (bytes, no UTF-8
// check: the body may hold anything).
// The repository element as <\s*repository\s*([^>]+?)\s*/> reads it, in a
// form whose cost stays linear: there a run of blanks was searched again
// from each of its places (thousands of blanks took seconds and ended as
// too complex). The attribute text read is the same: from the first
// non-blank after the name to the last non-blank before "/>" (one that
// holds only blanks names nothing either way).
const IRegex& RepositoryTag() {
    static const IRegexPtr regex = RegexCreate(R"re(<\s*repository\s*+([^>]*?[^\s>])\s*/>)re");
    return *regex;
}
const IRegex& RepositoryAttribute() {
    static const IRegexPtr regex = RegexCreate(R"re((\w+)="(.+?)")re");
    return *regex;
}
const IRegex& BaseUrlTag() {
    static const IRegexPtr regex = RegexCreate(R"re(<modules[^>]+baseurl\s*=\s*"(.*?)">)re");
    return *regex;
}
const IRegex& ModuleTag() {
    static const IRegexPtr regex = RegexCreate(R"re(<\s*module\s[^>]+>)re");
    return *regex;
}
const IRegex& ModuleAttribute() {
    static const IRegexPtr regex = RegexCreate(R"re((\w+)="(.*?)")re");
    return *regex;
}
const IRegex& PackageTag() {
    static const IRegexPtr regex = RegexCreate(R"re(<\s*package\s([^>]+?)>)re");
    return *regex;
}
const IRegex& PackageEnd() {
    static const IRegexPtr regex = RegexCreate(R"re(<\s*/package\s*>)re");
    return *regex;
}
const IRegex& MemberTag() {
    static const IRegexPtr regex = RegexCreate(R"re(<\s*pmodule\s([^>]+?)>)re");
    return *regex;
}

void LogSkippedTag(std::string_view word, const QString& why) {
    DebugLog(QStringLiteral("A \"%1\" tag of the catalogue was passed over: %2")
                 .arg(QLatin1String(word.data(), qsizetype(word.size())), why));
}

// Each tag pattern matches from a "<" to the next ">" with no ">" between,
// so the text is searched one such stretch at a time (a stretch ends with
// its ">"; one without the word is passed over; no match begins before its
// first "<"): a tag left open costs its own stretch once, never the rest of
// the body again for every later "<". A tag longer than MaxTagBytes, or one
// the patterns give up on as too complex, is passed over with its record.
// found(match, offset of the matched text) returns false to stop.
template <class Found>
void ForEachTag(std::string_view text, std::string_view word, const IRegex& tag, Found&& found) {
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('>', from);
        if (end == std::string_view::npos)
            break;
        const size_t open = text.find('<', from);
        if (open < end && text.substr(open, end + 1 - open).find(word) != std::string_view::npos) {
            if (end + 1 - open > MaxTagBytes) {
                LogSkippedTag(word, QStringLiteral("longer than the bound of %1 bytes").arg(MaxTagBytes));
            } else {
                try {
                    const IMatchPtr match = tag.Match(std::string(text.substr(open, end + 1 - open)));
                    if (match->Success() && !found(*match, open))
                        return;
                } catch (const ERegexException& e) {
                    LogSkippedTag(word, QString::fromUtf8(e.what()));
                }
            }
        }
        from = end + 1;
    }
}

// The leading decimal digits; 0 when there are none (or too many).
int LeadingNumber(QStringView value) {
    qsizetype n = 0;
    while (n < value.size() && n < 9 && value[n].isDigit() && value[n].unicode() < 128)
        ++n;
    return n == 0 ? 0 : value.left(n).toInt();
}

// The attributes of a module, package or member tag, names lower-cased;
// values with "&lt;", "&gt;", "&amp;" and "&quot;" replaced (no other
// entity) and decoded from UTF-8.
void ReadModuleAttributes(const std::string& attributes, const QString& baseUrl, TDLModuleInfo& info) {
    info.BaseURL = baseUrl;
    ModuleAttribute().ForEachMatch(attributes, [&](const IMatchPtr& match) {
        const auto groups = match->Groups();
        const QString name = QString::fromLatin1(groups->Item(1)->Value()).toLower();
        const QString value = QString::fromUtf8(GlobalUtils::DecodeHtmlEntities(groups->Item(2)->Value()));
        if (name == u"identifier")
            info.Identifier = value;
        else if (name == u"type")
            info.Type = value;
        else if (name == u"abbr")
            info.Abbreviation = value;
        else if (name == u"title")
            info.Title = value;
        else if (name == u"author")
            info.Author = value.isEmpty() ? QStringLiteral("[n/a]") : value;
        else if (name == u"lang")
            info.Language = value;
        else if (name == u"url")
            info.URL = ResolveCatalogueURL(value, baseUrl);
        else if (name == u"descrurl")
            info.DescriptionURL = ResolveCatalogueURL(value, baseUrl);
        else if (name == u"vermajor")
            info.MajorVersion = LeadingNumber(value);
        else if (name == u"verminor")
            info.MinorVersion = LeadingNumber(value);
        else if (name == u"verdate")
            info.VersionDate = GlobalUtils::DashedStrToDate(value.toStdString());
        else if (name == u"dlsizekb")
            info.DownloadSizeKB = LeadingNumber(value);
        else if (name == u"size") {
            bool ok = false;
            const qlonglong size = value.trimmed().toLongLong(&ok);
            if (ok && size >= 0)
                info.Size = size;
        } else if (name == u"sha256") {
            const QByteArray sum = value.trimmed().toLatin1();
            if (sum.size() == 64 && QByteArray::fromHex(sum).size() == 32)
                info.Sha256 = sum;
        }
    });
    info.VersionWord = (uint32_t(uint16_t(info.MajorVersion)) << 16) | uint16_t(info.MinorVersion);
}

std::string WithBlanksForLineBreaks(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

TDLRepositories ParseRepositories(const std::string& body, int maxEntries) {
    TDLRepositories result;
    const std::string text = WithBlanksForLineBreaks(body);
    int entries = 0;
    bool refused = false;
    ForEachTag(text, "repository", RepositoryTag(), [&](const IMatch& match, size_t) {
        if (maxEntries > 0 && ++entries > maxEntries) {
            refused = true;
            return false;
        }
        TDLRepository repository;
        repository.Official = true;
        bool hasUrl = false, hasDescription = false;
        // Names as written; values as they are (no entity is replaced).
        RepositoryAttribute().ForEachMatch(match.Groups()->Item(1)->Value(), [&](const IMatchPtr& attribute) {
            const auto groups = attribute->Groups();
            const std::string name = groups->Item(1)->Value();
            const std::string value = groups->Item(2)->Value();
            if (name == "url") {
                repository.URL = QString::fromUtf8(value);
                hasUrl = true;
            } else if (name == "descr") {
                repository.Description = QString::fromLocal8Bit(value);
                hasDescription = true;
            } else if (name == "main") {
                repository.Main = value == "1" || value == "true";
            } else if (name == "version") {
                repository.Version = LeadingNumber(QString::fromLatin1(value));
            }
        });
        if (hasUrl && hasDescription)
            result.append(repository);
        return true;
    });
    return refused ? TDLRepositories() : result;
}

TDLCatalogue ParseCatalogue(const std::string& body, int maxEntries) {
    TDLCatalogue catalogue;
    const std::string text = GlobalUtils::StripUTF8BOM(body);
    if (QByteArray::fromStdString(text).trimmed().isEmpty()) {
        catalogue.Error = QStringLiteral("empty");
        return catalogue;
    }
    int entries = 0;
    const auto counted = [&] { return maxEntries <= 0 || ++entries <= maxEntries; };
    // The base address: the last attribute of the modules start tag.
    ForEachTag(text, "baseurl", BaseUrlTag(), [&](const IMatch& match, size_t) {
        catalogue.BaseURL = QString::fromUtf8(match.Groups()->Item(1)->Value());
        if (!catalogue.BaseURL.isEmpty() && !catalogue.BaseURL.endsWith(u'/'))
            catalogue.BaseURL += u'/';
        return false;
    });
    bool refused = false;
    ForEachTag(text, "module", ModuleTag(), [&](const IMatch& match, size_t) {
        if (!counted())
            return !(refused = true);
        TDLModuleInfo info;
        ReadModuleAttributes(match.Value(), catalogue.BaseURL, info);
        catalogue.Modules.append(info);
        return true;
    });
    // Packages from the first "<packages>" on, each with the members up to
    // its end tag.
    const size_t packages = text.find("<packages>");
    const std::string rest = WithBlanksForLineBreaks(text.substr(packages == std::string::npos ? 0 : packages));
    std::string_view scan(rest);
    while (!refused && !scan.empty()) {
        std::string attributes;
        size_t contentStart = std::string_view::npos;
        ForEachTag(scan, "package", PackageTag(), [&](const IMatch& match, size_t offset) {
            attributes = match.Groups()->Item(1)->Value();
            contentStart = offset + size_t(match.Index() + match.Length());
            return false;
        });
        if (contentStart == std::string_view::npos)
            break;
        const std::string_view afterStart = scan.substr(contentStart);
        size_t contentEnd = std::string_view::npos, packageEnd = 0;
        ForEachTag(afterStart, "package", PackageEnd(), [&](const IMatch& match, size_t offset) {
            contentEnd = offset + size_t(match.Index());
            packageEnd = offset + size_t(match.Index() + match.Length());
            return false;
        });
        // No end tag after this start: none after any later one either.
        if (contentEnd == std::string_view::npos)
            break;
        if (!counted()) {
            refused = true;
            break;
        }
        TDLPackage package;
        try {
            ReadModuleAttributes(attributes, {}, package);
        } catch (const ERegexException& e) {
            LogSkippedTag("package", QString::fromUtf8(e.what()));
            scan = afterStart.substr(packageEnd);
            continue;
        }
        ForEachTag(afterStart.substr(0, contentEnd), "pmodule", MemberTag(), [&](const IMatch& match, size_t) {
            if (!counted())
                return !(refused = true);
            TDLModuleInfo member;
            ReadModuleAttributes(match.Groups()->Item(1)->Value(), {}, member);
            package.Members.append(member);
            return true;
        });
        if (!package.Members.isEmpty())
            catalogue.Packages.append(package);
        scan = afterStart.substr(packageEnd);
    }
    if (refused) {
        TDLCatalogue none;
        none.Error = QStringLiteral("more than %1 modules, packages and members").arg(maxEntries);
        none.TooMany = true;
        return none;
    }
    catalogue.Valid = true;
    return catalogue;
}

QString ResolveCatalogueURL(const QString& value, const QString& baseUrl) {
    QString url = value.trimmed();
    if (url.startsWith(u'/'))
        url.remove(0, 1);
    if (url.startsWith(u"http://", Qt::CaseInsensitive) || url.startsWith(u"https://", Qt::CaseInsensitive))
        return url;
    return baseUrl + url;
}

QString RepositoryListAddress(const QString& address) {
    return address + (address.contains(u'?') ? u'&' : u'?') + QStringLiteral("supportssl=1");
}

QString CatalogueAddress(const QString& repositoryUrl, int lcid, const QString& iso639,
                         const QString& langName, const QString& version) {
    if (repositoryUrl.isEmpty())
        return {};
    auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return repositoryUrl + (repositoryUrl.contains(u'?') ? u'&' : u'?') +
           QStringLiteral("lcid=%1&lngiso639=%2&langname=%3&ver=%4&supportssl=1")
               .arg(lcid)
               .arg(encoded(iso639), encoded(langName), encoded(version));
}

int CatalogueLanguageId(const std::string& langId) {
    bool whole = false;
    const int id = QByteArray::fromStdString(langId).trimmed().toInt(&whole);
    return whole ? id : GetUserDefaultLangID();
}

std::string MessageKeyOf(const QString& text) {
    QString key = QStringLiteral("rc_") + text;
    key.replace(u' ', u'_');
    return key.toStdString();
}

} // namespace DownloadModules
