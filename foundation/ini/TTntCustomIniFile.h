#pragma once
// The base of the wide-string INI classes: two string operations made
// abstract, and typed reads and writes built once on top of them, so a
// subclass changes them all by overriding ReadString and WriteString.

#include "foundation/base/TObject.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/base/ovExceptions.h"

#include <QString>

class QIODevice;
class TTntStringList;

// A write to an INI file that the file refused ("Unable to write to %s").
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TTntCustomIniFile : public TObject {
public:
    explicit TTntCustomIniFile(QString fileName) : FFileName(std::move(fileName)) {}

    const QString& FileName() const { return FFileName; }

    virtual QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) = 0;
    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;

    // Decimal; "0x"/"0X" (when longer than two characters) or "$" followed
    // by hexadecimal digits read as hexadecimal; no number gives the default.
    virtual int ReadInteger(const QString& section, const QString& ident, int defaultValue);
    virtual void WriteInteger(const QString& section, const QString& ident, int value);
    // "0"/"1"; read as an integer, any non-zero number is true.
    virtual bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
    virtual void WriteBool(const QString& section, const QString& ident, bool value);
    // Two upper-case hexadecimal digits per byte. Reading writes the bytes at
    // the device's current position and puts the position back; answers the
    // number of bytes, 0 for an empty or missing value.
    virtual int ReadBinaryStream(const QString& section, const QString& ident, QIODevice& stream);
    // Regional date and time forms; an empty value or one that does not
    // convert gives the default.
    virtual TDateTime ReadDate(const QString& section, const QString& ident, TDateTime defaultValue);
    virtual TDateTime ReadDateTime(const QString& section, const QString& ident, TDateTime defaultValue);
    virtual double ReadFloat(const QString& section, const QString& ident, double defaultValue);
    virtual TDateTime ReadTime(const QString& section, const QString& ident, TDateTime defaultValue);
    // Writes the bytes from the device's current position to its end.
    virtual void WriteBinaryStream(const QString& section, const QString& ident, QIODevice& stream);
    virtual void WriteDate(const QString& section, const QString& ident, TDateTime value);
    virtual void WriteDateTime(const QString& section, const QString& ident, TDateTime value);
    virtual void WriteFloat(const QString& section, const QString& ident, double value);
    virtual void WriteTime(const QString& section, const QString& ident, TDateTime value);

    virtual void ReadSection(const QString& section, TTntStringList& strings) = 0;
    virtual void ReadSections(TTntStringList& strings) = 0;
    virtual void ReadSectionValues(const QString& section, TTntStringList& strings) = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    virtual void UpdateFile() = 0;

    // True when ReadSection yields at least one name (a header standing
    // alone counts as absent).
    bool SectionExists(const QString& section);
    // The key is among ReadSection's names, compared without regard to case.
    bool ValueExists(const QString& section, const QString& ident);

protected:
    void StoreFileName(const QString& fileName) { FFileName = fileName; }

private:
    QString FFileName;
};

// The integer reading rule of ReadInteger; false when the text is no number.
bool TryIniStrToInt(const QString& text, int& value);

namespace GlobalUtils {

// Replaces the target section with the key lines ("name=value") of the
// source section, in their order; the source object defaults to the target.
// Nothing changes when the source section does not exist, nor when source
// and target are the same section of the same object.
void CopyIniSection(TTntCustomIniFile& target, const QString& sourceSection, TTntCustomIniFile* source,
                    const QString& targetSection);

} // namespace GlobalUtils
