#pragma once
// The settings object's class: an in-memory INI file whose save never loses
// the file on disk, which keeps NUL characters out of the file, and which
// may be used from several threads.
//
// Saving first copies the file to "<name>.$$$", replaces the file with the
// new content (atomically, keeping its permissions) and then deletes that
// copy. A copy found when the object is created means a save was
// interrupted: it replaces the file before the file is read.
//
// Every operation of the INI interface takes the object's lock, so the GUI
// thread and background readers (the spelling loader) can share it.
// Sections() hands out the inner lists unguarded: GUI thread only.

#include "foundation/ini/TTntMemIniFile.h"

#include <mutex>

class TTntMemIniFileEx : public TTntMemIniFile {
public:
    explicit TTntMemIniFileEx(const QString& fileName);
    ~TTntMemIniFileEx() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) override;
    // A U+0000 in the section, the key or the value would end the text when
    // the file is read back: when any of the three holds one, every U+0000
    // of all three is written as U+0001.
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, TTntStringList& strings) override;
    void ReadSections(TTntStringList& strings) override;
    void ReadSectionValues(const QString& section, TTntStringList& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // The safe save described above; a failure leaves the previous file in
    // place and throws the writer's error, which names the path.
    void UpdateFile() override;

    // "yyyy-mm-dd", with " hh:nn:ss" (24-hour clock) when includeTime is set.
    virtual void WriteDateTimeIso(const QString& section, const QString& ident, TDateTime value,
                                  bool includeTime);
    // Reads what WriteDateTimeIso writes (also "yyyymmdd"); an empty value
    // or one that does not convert gives the default.
    virtual TDateTime ReadDateTimeIso(const QString& section, const QString& ident, TDateTime defaultValue);

    // The in-memory operations of the base class, under the lock.
    void LoadValues();
    void SetFileName(const QString& fileName, bool reload);
    void Clear();
    void GetStrings(TTntStringList& lines) const;
    void SetStrings(const TTntStringList& lines);

    // "<file name>.$$$".
    static QString BackupFileName(const QString& fileName);

private:
    mutable std::recursive_mutex FLock;
};
