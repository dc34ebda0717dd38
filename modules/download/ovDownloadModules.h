#pragma once
// The repository catalogue: the official list of repositories and a
// repository's catalogue of modules and packages, as the web service sends
// them. The answers are plain text scanned with the program's regular
// expressions, not parsed as XML: every element that matches is read and a
// malformed one is passed over (a bare "&", an HTML entity or a tag left
// open spoils at most its own record). Element names are matched as
// written (lower case); nothing is expanded: in a catalogue's values only
// "&lt;", "&gt;", "&amp;" and "&quot;" are replaced, the repository list's
// values are taken as they are. A tag is read up to its first ">". The
// requests' addresses are built here too, their query values
// percent-encoded.

#include "foundation/base/ovDateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

struct TDLRepository {
    QString URL;
    // Shown to the user; also the key by which the active one is remembered.
    QString Description;
    bool Main = false;
    // From the official list; the user's own are not.
    bool Official = false;
    int Version = 0;
};
using TDLRepositories = QList<TDLRepository>;

struct TDLModuleInfo {
    QString Identifier;
    QString Type;
    QString Abbreviation;
    QString Title;
    // "[n/a]" when absent or empty.
    QString Author = QStringLiteral("[n/a]");
    QString Language;
    // Resolved against the catalogue's base address.
    QString URL;
    QString DescriptionURL;
    int MajorVersion = 0;
    int MinorVersion = 0;
    // Major in the high 16 bits, minor in the low 16 bits.
    uint32_t VersionWord = 0;
    // 0 when missing or malformed.
    TDateTime VersionDate = 0;
    int DownloadSizeKB = 0;
    // Optional "size" (bytes) and "sha256": checked after the download.
    std::optional<int64_t> Size;
    QByteArray Sha256;
    // The catalogue's base address (empty for packages and their members).
    QString BaseURL;
};
using TDLModuleInfos = QList<TDLModuleInfo>;

struct TDLPackage : TDLModuleInfo {
    TDLModuleInfos Members;
};
using TDLPackages = QList<TDLPackage>;

struct TDLCatalogue {
    // False when the body was empty or listed more than the bound.
    bool Valid = false;
    // Why it is not valid, for the debug log.
    QString Error;
    // Not valid for listing more entries than the bound allows.
    bool TooMany = false;
    // With a trailing "/" when not empty.
    QString BaseURL;
    TDLModuleInfos Modules;
    // Packages with at least one member.
    TDLPackages Packages;
};

namespace DownloadModules {

// The self-closing repository elements of the official list, in body
// order; one without url or descr is skipped. Nothing for a body with more
// than maxEntries repository elements (0: no bound).
TDLRepositories ParseRepositories(const std::string& body, int maxEntries = 0);
// A leading UTF-8 byte-order mark is dropped first. A body that lists more
// than maxEntries modules, packages and package members together (0: no
// bound) is refused as a whole, read no further.
TDLCatalogue ParseCatalogue(const std::string& body, int maxEntries = 0);

// Trimmed, one leading "/" dropped; an "http://" or "https://" address (any
// case) as it stands, anything else behind the base address.
QString ResolveCatalogueURL(const QString& value, const QString& baseUrl);
// The official list's address with "supportssl=1" appended.
QString RepositoryListAddress(const QString& address);
// The repository's address with "lcid", "lngiso639", "langname", "ver" and
// "supportssl=1" appended, each value percent-encoded; empty when the
// repository has no address.
QString CatalogueAddress(const QString& repositoryUrl, int lcid, const QString& iso639,
                         const QString& langName, const QString& version);

// The "lcid" of the catalogue request: the current language file's
// [_main_] "langid" when it is a whole number, else the desktop's language
// (GetUserDefaultLangID).
int CatalogueLanguageId(const std::string& langId);

// "rc_" + the text with every blank replaced by "_": the key under which
// the language file may translate a type or an official description.
std::string MessageKeyOf(const QString& text);

} // namespace DownloadModules
