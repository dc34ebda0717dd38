#include "modules/download/ovDownloadModules.h"

#include "foundation/text/VersionsDates.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace DownloadModules {

namespace {

// The body made one document: a leading byte-order mark and XML declaration
// dropped, the rest inside a root of our own, since the list is a run of
// elements without one.
QByteArray Wrapped(const std::string& body) {
    QByteArray text = QByteArray::fromStdString(body);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text = text.trimmed();
    const QByteArray trimmed = text;
    if (trimmed.startsWith("<?xml")) {
        const qsizetype end = trimmed.indexOf("?>");
        text = end < 0 ? QByteArray() : trimmed.mid(end + 2);
    }
    return "<ovcatalogue>" + text + "</ovcatalogue>";
}

// The leading decimal digits; 0 when there are none (or too many).
int LeadingNumber(QStringView value) {
    qsizetype n = 0;
    while (n < value.size() && n < 9 && value[n].isDigit() && value[n].unicode() < 128)
        ++n;
    return n == 0 ? 0 : value.left(n).toInt();
}

// The attributes of the current element, names lower-cased.
QList<std::pair<QString, QString>> Attributes(const QXmlStreamReader& xml) {
    QList<std::pair<QString, QString>> result;
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        result.append({attribute.name().toString().toLower(), attribute.value().toString()});
    return result;
}

void ReadModuleAttributes(const QXmlStreamReader& xml, const QString& baseUrl, TDLModuleInfo& info) {
    info.BaseURL = baseUrl;
    for (const auto& [name, value] : Attributes(xml)) {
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
    }
    info.VersionWord = (uint32_t(uint16_t(info.MajorVersion)) << 16) | uint16_t(info.MinorVersion);
}

// Reads every token; the handler may stop the reading with a reason. The
// reason the document is refused, empty when it read whole.
template <class Handler>
QString ReadDocument(const std::string& body, Handler&& handler) {
    const QByteArray document = Wrapped(body);
    if (document == "<ovcatalogue></ovcatalogue>" || QByteArray::fromStdString(body).trimmed().isEmpty())
        return QStringLiteral("empty");
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return QStringLiteral("a document type declaration");
        if (QString stop = handler(xml, token); !stop.isEmpty())
            return stop;
    }
    if (xml.hasError())
        return QStringLiteral("%1 (line %2, column %3)")
            .arg(xml.errorString())
            .arg(xml.lineNumber())
            .arg(xml.columnNumber());
    return {};
}

} // namespace

TDLRepositories ParseRepositories(const std::string& body, int maxEntries) {
    TDLRepositories result;
    int entries = 0;
    const QString refused = ReadDocument(body, [&](QXmlStreamReader& xml, QXmlStreamReader::TokenType token) {
        if (token != QXmlStreamReader::StartElement || xml.name() != u"repository")
            return QString();
        if (maxEntries > 0 && ++entries > maxEntries)
            return QStringLiteral("more than %1 repositories").arg(maxEntries);
        TDLRepository repository;
        bool hasUrl = false, hasDescription = false;
        for (const auto& [name, value] : Attributes(xml)) {
            if (name == u"url" && !value.isEmpty()) {
                repository.URL = value;
                hasUrl = true;
            } else if (name == u"descr" && !value.isEmpty()) {
                repository.Description = value;
                hasDescription = true;
            } else if (name == u"main")
                repository.Main = value == u"1" || value == u"true";
            else if (name == u"version")
                repository.Version = LeadingNumber(value);
        }
        repository.Official = true;
        if (hasUrl && hasDescription)
            result.append(repository);
        return QString();
    });
    return refused.isEmpty() ? result : TDLRepositories();
}

TDLCatalogue ParseCatalogue(const std::string& body, int maxEntries) {
    TDLCatalogue catalogue;
    bool haveBase = false;
    // The package being read: members go to it until its end.
    std::optional<TDLPackage> package;
    int packageDepth = 0, depth = 0, entries = 0;
    bool tooMany = false;
    const QString refused = ReadDocument(body, [&](QXmlStreamReader& xml, QXmlStreamReader::TokenType token) {
        if (token == QXmlStreamReader::EndElement) {
            if (package && depth == packageDepth) {
                if (!package->Members.isEmpty())
                    catalogue.Packages.append(*package);
                package.reset();
            }
            --depth;
            return QString();
        }
        if (token != QXmlStreamReader::StartElement)
            return QString();
        ++depth;
        const QStringView name = xml.name();
        if ((name == u"module" || name == u"package" || name == u"pmodule") && maxEntries > 0 &&
            ++entries > maxEntries) {
            tooMany = true;
            return QStringLiteral("more than %1 modules, packages and members").arg(maxEntries);
        }
        if (name == u"modules" && !haveBase) {
            for (const auto& [attribute, value] : Attributes(xml))
                if (attribute == u"baseurl") {
                    catalogue.BaseURL = value;
                    if (!value.isEmpty() && !value.endsWith(u'/'))
                        catalogue.BaseURL += u'/';
                    haveBase = true;
                }
        } else if (name == u"module") {
            TDLModuleInfo info;
            ReadModuleAttributes(xml, catalogue.BaseURL, info);
            catalogue.Modules.append(info);
        } else if (name == u"package" && !package) {
            package.emplace();
            packageDepth = depth;
            ReadModuleAttributes(xml, {}, *package);
        } else if (name == u"pmodule" && package) {
            TDLModuleInfo member;
            ReadModuleAttributes(xml, {}, member);
            package->Members.append(member);
        }
        return QString();
    });
    if (!refused.isEmpty()) {
        TDLCatalogue none;
        none.Error = refused;
        none.TooMany = tooMany;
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

std::string MessageKeyOf(const QString& text) {
    QString key = QStringLiteral("rc_") + text;
    key.replace(u' ', u'_');
    return key.toStdString();
}

} // namespace DownloadModules
