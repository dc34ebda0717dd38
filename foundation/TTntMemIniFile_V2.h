#pragma once
// An in-memory INI file that follows its file on disk: before every read,
// write, section list or erase it compares the file's time stamp with the
// one seen at the last load and reloads when they differ. Its changes are
// written through to the file at once.

#include "foundation/TTntMemIniFile.h"

#include <cstdint>

class TTntMemIniFile_V2 : public TTntMemIniFile {
public:
    explicit TTntMemIniFile_V2(const QString& fileName);

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, TTntStringList& strings) override;
    void ReadSections(TTntStringList& strings) override;
    void ReadSectionValues(const QString& section, TTntStringList& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;

    // The file's modification time (ms since the epoch) seen at the last
    // load or write; 0 when the file could not be opened.
    int64_t FileDate() const { return FFileDate; }

private:
    void ReloadIfChanged();
    int64_t ReadFileDate() const;

    int64_t FFileDate = 0;
};
