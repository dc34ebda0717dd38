/*
 * Parses INI text into lists kept in memory, answers lookups and edits there, and turns the lists
 * back into text for saving. FSections has one line per section name, and the object attached to
 * that line is the section's own list of lines. Loading passes the file's bytes through
 * DecodeIniText and SetStrings, which opens sections with AddSection; saving runs GetStrings and
 * writes the result. Edits change memory alone, so they reach the disk when UpdateFile is called.
 */
#include "foundation/ini/TTntMemIniFile.h"

#include "foundation/base/FileIO.h"
#include "foundation/text/TextUtils.h"

#include <QFileInfo>

TTntMemIniFile::TTntMemIniFile(const QString& fileName) : TTntCustomIniFile(fileName) {
    // Set before loading: AddSection hands over its lists as raw pointers, and deleting or
    // clearing a section name has to free the list attached to it.
    FSections.SetOwnsObjects(true);
    LoadValues();
}

TTntMemIniFile::~TTntMemIniFile() = default;

QString TTntMemIniFile::DecodeIniText(const std::string& bytes) {
    QString text = DecodeTextFileBytes(bytes, CP_ACP);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

bool TTntMemIniFile::LooksDamaged(const std::string& bytes) {
    const TDecodedTextFile decoded = DecodeTextFile(bytes, CP_ACP);
    if (!decoded.valid || decoded.text.contains(QChar(0)))
        return true;
    // The last line that is not blank, split as the reader splits lines.
    TTntStringList lines;
    lines.SetText(decoded.text);
    for (int i = lines.Count() - 1; i >= 0; --i) {
        const QStringView line = TrimBlanks(lines[i]);
        if (line.isEmpty())
            continue;
        // A cut header such as "[Main" counts as damage, while "[Main]" as the last line does not.
        if (line[0] == u'[')
            return line.back() != u']';
        // A last line "Colo", cut from "Color=red", is damage; "Color=" passes, since an empty
        // value is legal.
        return line[0] != u';' && line[0] != u'#' && !line.contains(u'=');
    }
    // No line held any text, so an empty file counts as undamaged.
    return false;
}

void TTntMemIniFile::LoadValues() {
    // A missing file is no error but means empty content, so a reload after the file was deleted
    // drops the values read earlier.
    if (FileName().isEmpty() || !QFileInfo::exists(FileName())) {
        Clear();
        return;
    }
    TTntStringList lines;
    lines.SetText(DecodeIniText(ReadFileBytes(FileName())));
    SetStrings(lines);
}

void TTntMemIniFile::SetFileName(const QString& fileName, bool reload) {
    // Without a reload the sections in memory stay as they are, and the next UpdateFile writes
    // them under the new name.
    StoreFileName(fileName);
    if (reload)
        LoadValues();
}

void TTntMemIniFile::Clear() {
    FSections.Clear();
}

TTntHashedStringList* TTntMemIniFile::AddSection(const QString& name) {
    auto section = std::make_unique<TTntHashedStringList>();
    TTntHashedStringList* result = section.get();
    // Ownership passes to FSections here; the returned pointer is valid until the section is
    // deleted or the content cleared.
    FSections.AddObject(name, section.release());
    return result;
}

TTntHashedStringList* TTntMemIniFile::FindSection(const QString& section) const {
    const int i = FSections.IndexOf(section);
    return i < 0 ? nullptr : static_cast<TTntHashedStringList*>(FSections.Objects(i));
}

void TTntMemIniFile::GetStrings(TTntStringList& lines) const {
    lines.BeginUpdate();
    lines.Clear();
    for (int i = 0; i < FSections.Count(); ++i) {
        lines.Add(u'[' + FSections[i] + u']');
        const auto* section = static_cast<const TTntHashedStringList*>(FSections.Objects(i));
        for (int j = 0; j < section->Count(); ++j)
            lines.Add((*section)[j]);
        lines.Add(QString());
    }
    lines.EndUpdate();
}

void TTntMemIniFile::SetStrings(const TTntStringList& lines) {
    Clear();
    TTntHashedStringList* section = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const QStringView line = TrimBlanks(lines[i]);
        // Just ";" marks a comment here. A "#" line inside a section is stored like other lines
        // and so survives a save.
        if (line.isEmpty() || line[0] == u';')
            continue;
        // "[ Main ]" opens the section "Main" and "[]" one with an empty name. A header without
        // its "]" falls through and is stored as a plain line of the section before it.
        if (line[0] == u'[' && line.back() == u']' && line.size() >= 2) {
            section = AddSection(TrimBlanks(line.mid(1, line.size() - 2)).toString());
            continue;
        }
        if (!section)
            continue;
        // The first "=" splits the line, so "a = b = c" is stored as "a=b = c". ReadString relies
        // on there being no blank between name and "=".
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            section->Add(TrimBlanks(line.left(eq)) + u'=' + TrimBlanks(line.mid(eq + 1)));
        else
            section->Add(line.toString());
    }
}

QString TTntMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) {
    const TTntHashedStringList* lines = FindSection(section);
    if (!lines)
        return defaultValue;
    const int i = lines->IndexOfName(ident);
    if (i < 0)
        return defaultValue;
    // The value starts right after the name and its "=": for ident "color" and the line
    // "Color=red", position 5 + 1 = 6 gives "red".
    return (*lines)[i].mid(ident.size() + 1);
}

void TTntMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    TTntHashedStringList* lines = FindSection(section);
    if (!lines)
        lines = AddSection(section);
    // The value is stored as given. Blanks at its ends last until the text is parsed again, when
    // SetStrings trims them.
    const QString line = ident + u'=' + value;
    const int i = lines->IndexOfName(ident);
    // Replacing the line in place keeps the key's position in the section; a new key goes to the
    // end.
    if (i >= 0)
        lines->SetStrings(i, line);
    else
        lines->Add(line);
}

void TTntMemIniFile::ReadSection(const QString& section, TTntStringList& strings) {
    strings.BeginUpdate();
    strings.Clear();
    if (const TTntHashedStringList* lines = FindSection(section))
        for (int i = 0; i < lines->Count(); ++i)
            strings.Add(lines->Names(i));
    strings.EndUpdate();
}

void TTntMemIniFile::ReadSections(TTntStringList& strings) {
    strings.BeginUpdate();
    strings.Clear();
    for (int i = 0; i < FSections.Count(); ++i)
        strings.Add(FSections[i]);
    strings.EndUpdate();
}

void TTntMemIniFile::ReadSectionValues(const QString& section, TTntStringList& strings) {
    strings.BeginUpdate();
    strings.Clear();
    if (const TTntHashedStringList* lines = FindSection(section))
        for (int i = 0; i < lines->Count(); ++i)
            strings.Add((*lines)[i]);
    strings.EndUpdate();
}

void TTntMemIniFile::EraseSection(const QString& section) {
    // One call removes one occurrence. When a header is repeated, lookups then find one that
    // remains.
    const int i = FSections.IndexOf(section);
    if (i >= 0)
        FSections.Delete(i);
}

void TTntMemIniFile::DeleteKey(const QString& section, const QString& ident) {
    TTntHashedStringList* lines = FindSection(section);
    if (!lines)
        return;
    const int i = lines->IndexOfName(ident);
    if (i >= 0)
        lines->Delete(i);
}

void TTntMemIniFile::UpdateFile() {
    if (FileName().isEmpty())
        return;
    TTntStringList lines;
    GetStrings(lines);
    lines.SaveToFile(FileName(), TTntTextEncoding::Utf16LE);
}
