#pragma once
// The font families installed on the system, as the font pickers list them
// and as a Bible's "font" property is checked against. Families whose own
// name is not plain ASCII are listed under their US-English family name from
// the font's 'name' table, so that names written in modules and settings
// match whatever language the desktop runs in.

#include "foundation/base/TObject.h"

#include <QStringList>
#include <functional>

class QByteArray;
class TTntStringList;

// Carried by each family of the font list. Both names stay empty when the
// family is listed under its own name.
class TFontData : public TObject {
public:
    QString LocalName;   // the family's name as the system reports it
    QString EnglishName; // the name it is listed under
};

namespace FontUtils {

// The program-wide font list: "Default" (the pseudo face of the user
// interface font) and every installed family, sorted without regard to case,
// each family with a TFontData. Built on the first call (and again only while
// it is empty) and kept until the end; callers copy or search it. GUI thread.
const TTntStringList& GetFontNames();

// Fills the list from the faces as the system reports them, in that order:
// "Default" first; a leading "@" dropped; a face that is not plain ASCII
// listed under englishName(face) when that is not empty and differs from it;
// a face equal (without regard to case) to the last one added skipped; then
// sorted. The list owns the TFontData it gets.
void BuildFontList(TTntStringList& list, const QStringList& faces,
                   const std::function<QString(const QString& face)>& englishName);

// Letters, digits, blank and hyphen only.
bool IsPlainAsciiName(const QString& name);

// The first US-English (1033) family name (id 1) of the Windows platform (3)
// in a TrueType 'name' table, or empty. Only what lies within the table is
// read: records or strings reaching beyond it are skipped.
QString EnglishFamilyNameFromTable(const QByteArray& nameTable);

// EnglishFamilyNameFromTable of the font the face resolves to.
QString EnglishFamilyName(const QString& face);

// True when an installed family has that face name (without regard to case;
// the whole name counts, however long) and its font is a symbol font: its
// 'cmap' table maps characters through a Windows symbol subtable (platform
// 3, encoding 0), which is what puts a font in the symbol character set.
bool IsSymbolFont(const QString& face);

// Whether a TrueType 'cmap' table has a Windows symbol subtable. Only what
// lies within the table is read.
bool HasSymbolCmap(const QByteArray& cmapTable);

} // namespace FontUtils
