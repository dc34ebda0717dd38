/*
 * Keeps the INI content in memory in step with a file that others may change. Each overridden
 * operation first calls ReloadIfChanged, which compares the file's present stamp with FStamp, and
 * then lets the base class do the work in memory. Edits go on to UpdateFile, which saves and takes
 * a new stamp.
 */
#include "foundation/ini/TTntMemIniFile_V2.h"

#include <QDateTime>
#include <QFileInfo>

TTntMemIniFile_V2::TTntMemIniFile_V2(const QString& fileName) : TTntMemIniFile(fileName) {
    FStamp = ReadFileStamp();
}

TTntMemIniFile_V2::TFileStamp TTntMemIniFile_V2::ReadFileStamp() const {
    if (FileName().isEmpty())
        return {};
    const QFileInfo info(FileName());
    // A missing file gives date 0 and size -1, which no existing file matches, not even an empty
    // one. A file that disappears therefore causes a reload, which empties the content.
    if (!info.isFile())
        return {};
    return {info.lastModified().toMSecsSinceEpoch(), info.size()};
}

void TTntMemIniFile_V2::ReloadIfChanged() {
    // The stamp is taken before loading: if the file changes again meanwhile, the older stamp is
    // kept and the next call reloads.
    const TFileStamp stamp = ReadFileStamp();
    if (stamp == FStamp)
        return;
    LoadValues();
    FStamp = stamp;
}

QString TTntMemIniFile_V2::ReadString(const QString& section, const QString& ident, const QString& defaultValue) {
    ReloadIfChanged();
    return TTntMemIniFile::ReadString(section, ident, defaultValue);
}

void TTntMemIniFile_V2::WriteString(const QString& section, const QString& ident, const QString& value) {
    // Without this the save below would overwrite changes made to the file since the last load.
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
        FStamp = {-1, -1};
        throw;
    }
    // Our own write changed the stamp; taking it over spares a reload at the next operation.
    FStamp = ReadFileStamp();
}
