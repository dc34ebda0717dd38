/*
 * Offers a byte-string interface over the wide INI class by mapping every byte to one character
 * and back. The constructor reads the file and feeds its lines to FIni; the readers convert their
 * arguments with Bytes and their text results with ToBytes. Edits set FModified, and the
 * destructor uses that flag to decide whether an existing file is written back. FIni is created
 * with an empty file name, so it does no file access of its own.
 */
#include "foundation/ini/TbsINIFile.h"

#include "foundation/base/FileIO.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ini/TTntMemIniFile.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// Byte 0xC3 becomes U+00C3, so a UTF-8 "é" (C3 A9) is held as two characters and comes back
// unchanged through ToBytes.
QString Bytes(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Exact for characters up to U+00FF, which is all FIni holds, since its text came in through
// Bytes.
std::string ToBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

void ToByteLines(const TTntStringList& list, std::vector<std::string>& out) {
    out.clear();
    out.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(ToBytes(list[i]));
}

} // namespace

TbsINIFile::TbsINIFile(const QString& fileName) : FFileName(fileName), FIni(std::make_unique<TTntMemIniFile>(QString())) {
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    std::string bytes = ReadFileBytes(fileName);
    // The text ends at the first NUL, the rule DecodeIniText follows, but applied to the raw bytes
    // because no decoding may take place here.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    TTntStringList lines;
    lines.SetText(Bytes(bytes));
    // Filled directly and not through the writers below, so a file just loaded counts as
    // unmodified.
    FIni->SetStrings(lines);
}

TbsINIFile::~TbsINIFile() {
    // Never throws: a file that cannot be written keeps its old content.
    try {
        const QFileInfo info(FFileName);
        if (FFileName.isEmpty())
            return;
        if (info.exists()) {
            if (GlobalUtils::IsFileReadOnly(FFileName)) {
                // A fixed text: this runs while the language file itself is
                // being replaced, so no message lookup may happen here.
                if (FModified)
                    ShowMessageBox(QStringLiteral("File \"%1\" is read-only").arg(FFileName));
                return;
            }
            if (FModified)
                UpdateFile();
        } else if (FIni->Sections().Count() > 0) {
            // There is no file on disk: having a section in memory is reason enough to create it,
            // whatever FModified says.
            UpdateFile();
        }
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so the error goes to stderr.
        std::fprintf(stderr, "%s\n", e.what());
    }
}

std::string TbsINIFile::ReadString(std::string_view section, std::string_view ident,
                                   std::string_view defaultValue) const {
    return ToBytes(FIni->ReadString(Bytes(section), Bytes(ident), Bytes(defaultValue)));
}

int TbsINIFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const {
    return FIni->ReadInteger(Bytes(section), Bytes(ident), defaultValue);
}

bool TbsINIFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const {
    return FIni->ReadBool(Bytes(section), Bytes(ident), defaultValue);
}

void TbsINIFile::ReadSection(std::string_view section, std::vector<std::string>& names) const {
    TTntStringList list;
    FIni->ReadSection(Bytes(section), list);
    ToByteLines(list, names);
}

void TbsINIFile::ReadSections(std::vector<std::string>& names) const {
    TTntStringList list;
    FIni->ReadSections(list);
    ToByteLines(list, names);
}

void TbsINIFile::ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const {
    TTntStringList list;
    FIni->ReadSectionValues(Bytes(section), list);
    ToByteLines(list, lines);
}

std::string TbsINIFile::ReadSectionText(std::string_view section) const {
    TTntStringList list;
    FIni->ReadSectionValues(Bytes(section), list);
    return ToBytes(list.Text());
}

bool TbsINIFile::SectionExists(std::string_view section) const {
    return FIni->SectionExists(Bytes(section));
}

bool TbsINIFile::ValueExists(std::string_view section, std::string_view ident) const {
    return FIni->ValueExists(Bytes(section), Bytes(ident));
}

void TbsINIFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    FIni->WriteString(Bytes(section), Bytes(ident), Bytes(value));
    FModified = true;
}

void TbsINIFile::DeleteKey(std::string_view section, std::string_view ident) {
    // The flag is set below even when the key did not exist, so the file is then written back all
    // the same.
    FIni->DeleteKey(Bytes(section), Bytes(ident));
    FModified = true;
}

void TbsINIFile::EraseSection(std::string_view section) {
    FIni->EraseSection(Bytes(section));
    FModified = true;
}

void TbsINIFile::UpdateFile() {
    TTntStringList lines;
    FIni->GetStrings(lines);
    WriteFileAtomically(FFileName, ToBytes(lines.Text()));
    // Cleared after the write has succeeded: if it throws, the flag stays set and the destructor
    // tries again.
    FModified = false;
}
