#pragma once
// The reader of language files: an in-memory INI file over the file's bytes
// (UTF-8 in practice; decoding is left to the callers). Lines are trimmed,
// ";" lines skipped, sections and keys compare without regard to case, and
// spaces around the first "=" are removed. No byte-order mark is recognised:
// a UTF-8 mark belongs to the first line.
//
// Changes are remembered in Modified. On destruction a modified file is
// written back; a read-only one is not, and a message box says so.

#include "foundation/base/TObject.h"

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TTntMemIniFile;

class TbsINIFile : public TObject {
public:
    // Throws EFOpenError when the file exists but cannot be read.
    explicit TbsINIFile(const QString& fileName);
    ~TbsINIFile() override;
    TbsINIFile(const TbsINIFile&) = delete;
    TbsINIFile& operator=(const TbsINIFile&) = delete;

    const QString& FileName() const { return FFileName; }
    bool Modified() const { return FModified; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;
    void ReadSection(std::string_view section, std::vector<std::string>& names) const;
    void ReadSections(std::vector<std::string>& names) const;
    void ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const;
    // All lines of the section as stored, each followed by CR LF.
    std::string ReadSectionText(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;

    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view ident);
    void EraseSection(std::string_view section);
    // Writes the content as bytes, lines ended by CR LF; throws EFCreateError.
    void UpdateFile();

private:
    QString FFileName;
    // The bytes held one per UTF-16 code unit (Latin-1), so the wide INI
    // class does the parsing; its hashes upper-case bytes 0xE0..0xFE as the
    // system's 8-bit upper-casing did.
    std::unique_ptr<TTntMemIniFile> FIni;
    bool FModified = false;
};
