#include "foundation/ini/TTntMemIniFileEx.h"

#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

// A save that was interrupted left the previous file as the backup copy:
// that copy wins over whatever the file holds.
const QString& RollBackInterruptedSave(const QString& fileName) {
    if (fileName.isEmpty())
        return fileName;
    const QString backup = TTntMemIniFileEx::BackupFileName(fileName);
    if (QFileInfo::exists(backup)) {
        QFile::remove(fileName);
        QFile::rename(backup, fileName);
    }
    return fileName;
}

bool ReplaceNuls(QString& text) {
    if (!text.contains(QChar(0)))
        return false;
    text.replace(QChar(0), QChar(1));
    return true;
}

} // namespace

TTntMemIniFileEx::TTntMemIniFileEx(const QString& fileName)
    : TTntMemIniFile(RollBackInterruptedSave(fileName)) {}

TTntMemIniFileEx::~TTntMemIniFileEx() = default;

QString TTntMemIniFileEx::BackupFileName(const QString& fileName) {
    return fileName + QLatin1String(".$$$");
}

QString TTntMemIniFileEx::ReadString(const QString& section, const QString& ident,
                                     const QString& defaultValue) {
    std::lock_guard guard(FLock);
    return TTntMemIniFile::ReadString(section, ident, defaultValue);
}

void TTntMemIniFileEx::WriteString(const QString& section, const QString& ident, const QString& value) {
    QString s = section, k = ident, v = value;
    if (s.contains(QChar(0)) || k.contains(QChar(0)) || v.contains(QChar(0))) {
        ReplaceNuls(s);
        ReplaceNuls(k);
        ReplaceNuls(v);
    }
    std::lock_guard guard(FLock);
    TTntMemIniFile::WriteString(s, k, v);
}

void TTntMemIniFileEx::ReadSection(const QString& section, TTntStringList& strings) {
    std::lock_guard guard(FLock);
    TTntMemIniFile::ReadSection(section, strings);
}

void TTntMemIniFileEx::ReadSections(TTntStringList& strings) {
    std::lock_guard guard(FLock);
    TTntMemIniFile::ReadSections(strings);
}

void TTntMemIniFileEx::ReadSectionValues(const QString& section, TTntStringList& strings) {
    std::lock_guard guard(FLock);
    TTntMemIniFile::ReadSectionValues(section, strings);
}

void TTntMemIniFileEx::EraseSection(const QString& section) {
    std::lock_guard guard(FLock);
    TTntMemIniFile::EraseSection(section);
}

void TTntMemIniFileEx::DeleteKey(const QString& section, const QString& ident) {
    std::lock_guard guard(FLock);
    TTntMemIniFile::DeleteKey(section, ident);
}

void TTntMemIniFileEx::UpdateFile() {
    std::lock_guard guard(FLock);
    if (FileName().isEmpty())
        return;
    // A copy, not the file moved aside: the file stays in place all through
    // the save, and the writer, replacing it, keeps its permissions. The
    // copy is written whole or not at all, so a roll-back never takes a
    // part of it.
    const QString backup = BackupFileName(FileName());
    if (QFileInfo::exists(FileName()) && !QFileInfo::exists(backup)) {
        try {
            WriteFileAtomically(backup, ReadFileBytes(FileName()));
            QFile::setPermissions(backup, QFile::permissions(FileName()));
        } catch (const std::exception&) {
            // No copy (the disk may be full): the writer alone keeps the
            // file whole.
        }
    }
    // However the save ends, the file is whole (the old one or the new
    // one): the copy is not needed any more.
    struct TRemoveBackup {
        const QString& name;
        ~TRemoveBackup() { QFile::remove(name); }
    } removeBackup{backup};
    TTntMemIniFile::UpdateFile();
}

void TTntMemIniFileEx::WriteDateTimeIso(const QString& section, const QString& ident, TDateTime value,
                                        bool includeTime) {
    QString text = DateOf(value).toString(QStringLiteral("yyyy-MM-dd"));
    if (includeTime)
        text += u' ' + TimeOf(value).toString(QStringLiteral("HH:mm:ss"));
    WriteString(section, ident, text);
}

TDateTime TTntMemIniFileEx::ReadDateTimeIso(const QString& section, const QString& ident,
                                            TDateTime defaultValue) {
    const QString text = ReadString(section, ident, QString());
    if (text.isEmpty())
        return defaultValue;
    try {
        const TDateTime value = GlobalUtils::StrToDateTimeYMD(WideToUTF8(text));
        return value == 0 ? defaultValue : value;
    } catch (const Exception&) {
        return defaultValue;
    }
}

void TTntMemIniFileEx::LoadValues() {
    std::lock_guard guard(FLock);
    TTntMemIniFile::LoadValues();
}

void TTntMemIniFileEx::SetFileName(const QString& fileName, bool reload) {
    std::lock_guard guard(FLock);
    TTntMemIniFile::SetFileName(fileName, reload);
}

void TTntMemIniFileEx::Clear() {
    std::lock_guard guard(FLock);
    TTntMemIniFile::Clear();
}

void TTntMemIniFileEx::GetStrings(TTntStringList& lines) const {
    std::lock_guard guard(FLock);
    TTntMemIniFile::GetStrings(lines);
}

void TTntMemIniFileEx::SetStrings(const TTntStringList& lines) {
    std::lock_guard guard(FLock);
    TTntMemIniFile::SetStrings(lines);
}
