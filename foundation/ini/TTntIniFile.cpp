/*
 * Wraps a TTntMemIniFile_V2 and forwards each section and key operation to it, adding two things:
 * values are cut to MaxValueLength on reading, and a file error during a write or section erase
 * becomes an EIniFileException naming the file.
 */
#include "foundation/ini/TTntIniFile.h"

#include "foundation/ini/TTntMemIniFile_V2.h"
#include "foundation/text/TTntStringList.h"

TTntIniFile::TTntIniFile(const QString& fileName)
    : TTntCustomIniFile(fileName), FIni(std::make_unique<TTntMemIniFile_V2>(fileName)) {}

TTntIniFile::~TTntIniFile() = default;

template <typename Change>
void TTntIniFile::WriteChecked(Change change) {
    // Translates only EFileError; any other exception passes through unchanged.
    try {
        change();
    } catch (const EFileError&) {
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FileName()));
    }
}

QString TTntIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) {
    // The cut applies to the default as well. WriteString passes values on whole, so the limit
    // shows only on reading.
    return FIni->ReadString(section, ident, defaultValue).left(MaxValueLength);
}

void TTntIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    WriteChecked([&] { FIni->WriteString(section, ident, value); });
}

void TTntIniFile::ReadSection(const QString& section, TTntStringList& strings) {
    FIni->ReadSection(section, strings);
}

void TTntIniFile::ReadSections(TTntStringList& strings) {
    FIni->ReadSections(strings);
}

void TTntIniFile::ReadSectionValues(const QString& section, TTntStringList& strings) {
    // One read of the section (one look at the file), each value cut as
    // ReadString cuts it.
    TTntStringList lines;
    FIni->ReadSectionValues(section, lines);
    strings.BeginUpdate();
    strings.Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        // The name and "=" do not count towards the limit: with "=" at index 4, up to 5 + 2047 =
        // 2052 characters remain.
        strings.Add(eq < 0 ? lines[i] : lines[i].left(eq + 1 + MaxValueLength));
    }
    strings.EndUpdate();
}

void TTntIniFile::EraseSection(const QString& section) {
    WriteChecked([&] { FIni->EraseSection(section); });
}

void TTntIniFile::DeleteKey(const QString& section, const QString& ident) {
    try {
        FIni->DeleteKey(section, ident);
    } catch (const EFileError&) {
    }
}

void TTntIniFile::UpdateFile() {}
