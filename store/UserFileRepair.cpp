/*
 * A user database that fails its check is closed, moved aside and salvaged into a side file, which
 * takes the old path only once it is complete. The connection passed in is used up: the caller
 * goes on with the one in the result, which may be none.
 */
#include "store/UserFileRepair.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/sql/SqlRepair.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "store/StartupServices.h"

#include <QFile>

namespace {

void ReportDamage(const char* messageKey, const QStringList& arguments) {
    if (IStartupServices* services = GetStartupServices())
        services->ReportProblem(TStartupProblem::UserFileDamaged,
                                FormatMessage(GetMessageText(messageKey), arguments));
}

} // namespace

TCheckedUserFile CheckUserFile(TSqlConnection connection, const QString& path) {
    TCheckedUserFile result;
    // The first problem already decides the matter, so no more are asked for.
    const std::vector<std::string> problems = sql_integrity_problems(connection.get(), 1);
    if (problems.empty()) {
        result.Connection = std::move(connection);
        return result;
    }
    DebugLog(path + QStringLiteral(" is damaged: ") + QString::fromStdString(problems.front()));
    // Closed before the file moves: the copy is the file as it was.
    connection.reset();
    const QString kept = GlobalUtils::DamagedCopyName(path);
    QFile file(path);
    if (!file.rename(kept)) {
        // Nothing else can be done for it here: the file is used as it is.
        ReportDamage("rc_userfile_damaged_notkept", {path, file.errorString()});
        result.Connection = sql_open(path);
        return result;
    }
    // Set before the salvage, so it holds even when nothing can be read.
    result.Replaced = true;
    // Made beside it, then put in its place whole.
    const QString made = path + QStringLiteral(".salvage");
    // A file left by an interrupted run must not mix with the new one.
    QFile::remove(made);
    try {
        if (sql_salvage(kept, made).Tables == 0)
            throw Exception("no table could be read");
        // QFile::rename never overwrites; the path is free because the damaged file has left it.
        if (!QFile::rename(made, path))
            throw EFileError(QStringLiteral("Cannot create file \"%1\"").arg(path));
        result.Connection = sql_open(path);
    } catch (const std::exception&) {
        DebugLogCaught(path + QStringLiteral(" could not be salvaged"));
        QFile::remove(made);
        result.Connection.reset();
        ReportDamage("rc_userfile_damaged_lost", {path, kept});
        return result;
    }
    ReportDamage("rc_userfile_damaged", {path, kept});
    return result;
}
