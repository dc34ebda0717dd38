#pragma once
// An INI file read and written straight through to disk, with the value
// limits of the system's profile functions: a value reads back cut to 2,047
// characters. Every change is on disk when the call returns; a change the
// file refuses throws EIniFileException ("Unable to write to %s"), except
// DeleteKey, whose failure is ignored.

#include "foundation/ini/TTntCustomIniFile.h"

#include <memory>

class TTntMemIniFile_V2;

class TTntIniFile : public TTntCustomIniFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit TTntIniFile(const QString& fileName);
    ~TTntIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, TTntStringList& strings) override;
    void ReadSections(TTntStringList& strings) override;
    void ReadSectionValues(const QString& section, TTntStringList& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // Nothing is pending: every change was written when it was made.
    void UpdateFile() override;

private:
    template <typename Change>
    void WriteChecked(Change change);

    std::unique_ptr<TTntMemIniFile_V2> FIni;
};
