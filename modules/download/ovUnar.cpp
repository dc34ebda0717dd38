/*
 * Reads archives through two programs: lsar lists and tests them and answers in JSON, unar writes
 * an entry's data to its standard output. List runs lsar until the names can be read or the
 * password questions end, and ParseListing turns the answer into entries. Each entry keeps lsar's
 * index, which OpenEntry and Test take instead of a path. An index holds only for the same archive
 * read with the same -nr switch, so the runs here all pass it.
 */
#include "modules/download/ovUnar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace Unar {

namespace {

// A listing larger than this is no archive of modules.
constexpr qint64 MaxLsarListing = 64 * 1024 * 1024;
// lsar's error number for a password it needs or that is wrong.
constexpr int LsarPasswordError = 15;

// An empty password adds no switch at all, so the first run in List goes without one.
QStringList PasswordArguments(const QString& password) {
    if (password.isEmpty())
        return {};
    return {QStringLiteral("-p"), password};
}

// A missing key reads as 0 and so as not set. Only numbers count: a JSON true would also give 0.
bool Flag(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toInteger() != 0;
}

// The Unix kind of file in a mode, when the mode says one: a plain file,
// or something else.
bool PlainMode(const QJsonValue& mode) {
    if (!mode.isDouble())
        return true;
    // The mask keeps the file-kind bits: 0100644 gives 0100000, a plain file, while 0120777 gives
    // 0120000, a symbolic link. A bare 0644 gives 0, which names no kind and passes as plain.
    const qint64 kind = mode.toInteger() & 0170000;
    return kind == 0 || kind == 0100000;
}

// Text that is no JSON object gives an empty object, so callers need no separate error path:
// ParseListing then finds no entries and error 0, and ParseTest reports damage.
QJsonObject LsarDocument(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

const ArchiveTool::TProgram& Lister() {
    static const ArchiveTool::TProgram program{{QStringLiteral("lsar")}, QStringLiteral("unar")};
    return program;
}

const ArchiveTool::TProgram& Extractor() {
    static const ArchiveTool::TProgram program{{QStringLiteral("unar")}, QStringLiteral("unar")};
    return program;
}

QList<ArchiveTool::TEntry> ParseListing(const QByteArray& json, QString* type, int* error) {
    QList<ArchiveTool::TEntry> entries;
    const QJsonObject document = LsarDocument(json);
    if (type)
        *type = document.value(QLatin1String("lsarFormatName")).toString();
    if (error)
        *error = int(document.value(QLatin1String("lsarError")).toInteger());
    for (const QJsonValue& value : document.value(QLatin1String("lsarContents")).toArray()) {
        const QJsonObject item = value.toObject();
        const QJsonValue name = item.value(QLatin1String("XADFileName"));
        const QJsonValue index = item.value(QLatin1String("XADIndex"));
        // An entry without a name or a usable index is left out, since the index is what a later
        // run selects it by.
        if (!name.isString() || name.toString().isEmpty() || !index.isDouble() || index.toInteger() < 0)
            continue;
        ArchiveTool::TEntry entry;
        entry.Path = name.toString();
        entry.Index = index.toInteger();
        entry.PlainFile = !Flag(item, "XADIsDirectory") && !Flag(item, "XADIsLink") &&
                          !Flag(item, "XADIsHardLink") && !Flag(item, "XADIsCharacterDevice") &&
                          !Flag(item, "XADIsBlockDevice") && !Flag(item, "XADIsFIFO") &&
                          !Flag(item, "XADIsResourceFork") &&
                          PlainMode(item.value(QLatin1String("XADPosixPermissions")));
        entry.Encrypted = Flag(item, "XADIsEncrypted");
        const QJsonValue size = item.value(QLatin1String("XADFileSize"));
        // A number that is no whole number, such as 12.5, falls back to -1 here and leaves the
        // entry unsized with Size 0.
        entry.Sized = size.isDouble() && size.toInteger(-1) >= 0;
        entry.Size = entry.Sized ? size.toInteger() : 0;
        ArchiveTool::ReadTime(item.value(QLatin1String("XADLastModificationDate")).toString(), entry);
        entries.append(entry);
    }
    return entries;
}

ArchiveTool::TListing List(const QString& archivePath, const TArchivePasswordCallback& password,
                           const ArchiveTool::TWait& wait) {
    ArchiveTool::TListing listing;
    listing.Program = Lister().Name();
    const QString lister = Lister().Path();
    if (lister.isEmpty()) {
        listing.Status = ArchiveTool::TListStatus::Missing;
        return listing;
    }
    QString answer;
    ArchiveTool::TPasswordQuestions questions(password, archivePath);
    // Each turn starts lsar afresh with the latest answer, which is empty the first time. The loop
    // is left only by a return.
    for (;;) {
        QStringList arguments{QStringLiteral("-j"), QStringLiteral("-nr")};
        arguments += PasswordArguments(answer);
        arguments += {QStringLiteral("--"), archivePath};
        const ArchiveTool::TRun run = ArchiveTool::Run(lister, arguments, {}, wait, MaxLsarListing);
        if (run.End == ArchiveTool::TRunEnd::Cancelled) {
            listing.Status = ArchiveTool::TListStatus::Cancelled;
            return listing;
        }
        if (run.End == ArchiveTool::TRunEnd::Silent) {
            listing.Status = ArchiveTool::TListStatus::Silent;
            return listing;
        }
        int error = 0;
        // Parsed before success is judged, because the password error is reported inside the JSON
        // of a run that failed.
        QList<ArchiveTool::TEntry> entries = ParseListing(run.Output, &listing.Type, &error);
        // Error 0 alone proves nothing, as unreadable output gives it too; the exit code must
        // agree.
        if (run.Succeeded() && error == 0) {
            listing.Entries = std::move(entries);
            listing.Password = answer;
            listing.Status = ArchiveTool::TListStatus::Listed;
            return listing;
        }
        // A password is asked for only when lsar names it as the cause, by number or in its
        // messages. Other failures return with the status the listing was created with.
        if (run.End != ArchiveTool::TRunEnd::Finished ||
            (error != LsarPasswordError && !run.Messages.contains("requires a password")))
            return listing;
        // The names are encrypted: the password first.
        listing.NeedsPassword = true;
        // Fills in the answer for the next turn; when there is none, the questions tell which
        // status to report.
        if (!questions.Next(answer)) {
            listing.Status = questions.Ended();
            return listing;
        }
    }
}

// The index must come from List for the same archive. With -i unar takes the last argument as an
// index and not as a name, so odd or repeated names cannot select the wrong entry; "-o -" sends
// the data to standard output.
std::unique_ptr<ArchiveTool::TStream> OpenEntry(const QString& archivePath, int64_t index,
                                                const QString& password, int silenceMs) {
    QStringList arguments{QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-nr"),
                          QStringLiteral("-i")};
    arguments += PasswordArguments(password);
    arguments += {QStringLiteral("--"), archivePath, QString::number(index)};
    return std::make_unique<ArchiveTool::TStream>(Extractor().Path(), arguments, QByteArray(), silenceMs);
}

TCheck ParseTest(const QByteArray& json) {
    const QJsonArray contents = LsarDocument(json).value(QLatin1String("lsarContents")).toArray();
    // Test asks about one index, so one result is expected. None, as after unreadable output, or
    // several count as damage.
    if (contents.size() != 1)
        return TCheck::Damaged;
    const QString result = contents[0].toObject().value(QLatin1String("lsarTestResult")).toString();
    // An entry whose format stores no checksum has nothing to fail against and passes. Results not
    // named here count as damage.
    if (result == u"ok" || result == u"no_checksum")
        return TCheck::Ok;
    return result == u"wrong_password" ? TCheck::WrongPassword : TCheck::Damaged;
}

// Has lsar check one entry's data and reads the verdict from its JSON. A cancelled or silent run
// gets its own value, so a check that was cut short is not reported as a damaged archive.
TCheck Test(const QString& archivePath, int64_t index, const QString& password,
            const ArchiveTool::TWait& wait) {
    const QString lister = Lister().Path();
    if (lister.isEmpty())
        return TCheck::Missing;
    QStringList arguments{QStringLiteral("-t"), QStringLiteral("-j"), QStringLiteral("-nr"),
                          QStringLiteral("-i")};
    arguments += PasswordArguments(password);
    arguments += {QStringLiteral("--"), archivePath, QString::number(index)};
    const ArchiveTool::TRun run = ArchiveTool::Run(lister, arguments, {}, wait, MaxLsarListing);
    if (run.End == ArchiveTool::TRunEnd::Cancelled)
        return TCheck::Cancelled;
    if (run.End == ArchiveTool::TRunEnd::Silent)
        return TCheck::Silent;
    // lsar ends with 1 when the test failed: its answer tells why.
    if (run.End != ArchiveTool::TRunEnd::Finished)
        return TCheck::Damaged;
    return ParseTest(run.Output);
}

} // namespace Unar
