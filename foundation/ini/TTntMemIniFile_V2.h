#pragma once
// An in-memory INI file that follows its file on disk: before every read,
// write, section list or erase it compares the file's time stamp and size
// with those seen at the last load and reloads when either differs. Its changes are
// written through to the file at once.

#include "foundation/ini/TTntMemIniFile.h"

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
    // load or write; 0 when there was no file.
    int64_t FileDate() const { return FStamp.date; }

private:
    // Two writes can share one time stamp, so the size is compared too.
    struct TFileStamp {
        int64_t date = 0;
        int64_t size = -1;
        bool operator==(const TFileStamp&) const = default;
    };
    void ReloadIfChanged();
    TFileStamp ReadFileStamp() const;

    TFileStamp FStamp;
};
