#pragma once
// An INI file held whole in memory, with hashed section and key lookups.
//
// Reading takes the encoding from the first bytes (FF FE UTF-16LE, FE FF
// UTF-16BE, EF BB BF UTF-8, otherwise UTF-8 when the bytes are well-formed
// UTF-8, else the system code page); lines end at CR, LF, CR LF or U+2028
// and a NUL ends the text. Writing gives FF FE and UTF-16LE text, every line
// followed by CR LF: per section "[name]", its lines in stored order, then
// one empty line.
//
// Names compare without regard to case. A repeated section header or key is
// kept and written back, but reads and writes go to its last occurrence.

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/TTntHashedStringList.h"

class TTntMemIniFile : public TTntCustomIniFile {
public:
    // Loads the file when the name is not empty and the file exists; throws
    // EFOpenError when it exists but cannot be read.
    explicit TTntMemIniFile(const QString& fileName);
    ~TTntMemIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, TTntStringList& strings) override;
    void ReadSections(TTntStringList& strings) override;
    void ReadSectionValues(const QString& section, TTntStringList& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // Writes the whole content to FileName (safely: a failure leaves the old
    // file whole and throws EFCreateError). Nothing is written for an empty
    // name, and nothing when the object is destroyed.
    void UpdateFile() override;

    void LoadValues();
    void SetFileName(const QString& fileName, bool reload);
    void Clear();
    // The whole content as lines: "[name]", the section's lines, "" per
    // section.
    void GetStrings(TTntStringList& lines) const;
    // Replaces the content: lines trimmed, empty and ";" lines skipped,
    // "[name]" opens a section, lines before the first section dropped,
    // spaces around the first "=" removed.
    void SetStrings(const TTntStringList& lines);
    // Always appends a new empty section, even when the name exists.
    TTntHashedStringList* AddSection(const QString& name);

    bool CaseSensitive() const { return false; }
    // Section names; each line's object is that section's list of lines.
    const TTntHashedStringList& Sections() const { return FSections; }

    // The file's text decoded by its byte-order mark (DecodeTextFile), cut
    // at the first NUL.
    static QString DecodeIniText(const std::string& bytes);
    // Whether the file's bytes show what a cut or a broken write leaves and
    // a person's editor does not: a NUL, text not valid in its encoding (an
    // odd byte count in UTF-16, a malformed sequence), or a last line that
    // cannot be whole (a "[section" without its "]", a line without "="
    // that is no ";" or "#" comment). A missing final line end, blanks and
    // blank lines at the end and sections without keys are no damage.
    static bool LooksDamaged(const std::string& bytes);

private:
    TTntHashedStringList* FindSection(const QString& section) const;

    TTntHashedStringList FSections;
};
