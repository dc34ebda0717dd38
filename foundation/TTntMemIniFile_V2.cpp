/*
 * Keeps an INI file's values in memory in step with the file on disk, which others may change too.
 * Operations first call ReloadIfChanged, which compares a stamp of the file with FFileDate; those
 * that modify then save through UpdateFile. Reloading before a change matters because otherwise
 * the save could write outdated values over someone else's.
 */
#include "foundation/TTntMemIniFile_V2.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

TTntMemIniFile_V2::TTntMemIniFile_V2(const QString& fileName) : TTntMemIniFile(fileName) {
    FFileDate = ReadFileDate();
}

int64_t TTntMemIniFile_V2::ReadFileDate() const {
    QFile file(FileName());
    // An unnamed or unreadable file has the stamp 0, so a file that appears or vanishes later also
    // counts as changed.
    if (FileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // Size is mixed in because two writes can share one time stamp.
    const QFileInfo info(file);
    // Present-day milliseconds stay below bit 44, so the shifted size does not disturb the time
    // bits.
    return info.lastModified().toMSecsSinceEpoch() ^ (int64_t(info.size()) << 44);
}

void TTntMemIniFile_V2::ReloadIfChanged() {
    const int64_t date = ReadFileDate();
    if (date == FFileDate)
        return;
    LoadValues();
    // Keeps the stamp taken before loading: if the file changes during the load, the next
    // comparison still sees a difference.
    FFileDate = date;
}

QString TTntMemIniFile_V2::ReadString(const QString& section, const QString& ident, const QString& defaultValue) {
    ReloadIfChanged();
    return TTntMemIniFile::ReadString(section, ident, defaultValue);
}

void TTntMemIniFile_V2::WriteString(const QString& section, const QString& ident, const QString& value) {
    ReloadIfChanged();
    TTntMemIniFile::WriteString(section, ident, value);
    UpdateFile();
}

void TTntMemIniFile_V2::ReadSection(const QString& section, TTntStringList& strings) {
    ReloadIfChanged();
    TTntMemIniFile::ReadSection(section, strings);
}

void TTntMemIniFile_V2::ReadSections(TTntStringList& strings) {
    ReloadIfChanged();
    TTntMemIniFile::ReadSections(strings);
}

void TTntMemIniFile_V2::ReadSectionValues(const QString& section, TTntStringList& strings) {
    ReloadIfChanged();
    TTntMemIniFile::ReadSectionValues(section, strings);
}

void TTntMemIniFile_V2::EraseSection(const QString& section) {
    ReloadIfChanged();
    TTntMemIniFile::EraseSection(section);
    UpdateFile();
}

void TTntMemIniFile_V2::DeleteKey(const QString& section, const QString& ident) {
    ReloadIfChanged();
    TTntMemIniFile::DeleteKey(section, ident);
    UpdateFile();
}

void TTntMemIniFile_V2::UpdateFile() {
    try {
        TTntMemIniFile::UpdateFile();
    } catch (...) {
        // The change did not reach the file: the next operation reloads it.
        FFileDate = -1;
        throw;
    }
    // Takes the stamp of the file just written, so that our own save does not cause a reload.
    FFileDate = ReadFileDate();
}
