#pragma once
// The languages that modules and language files may name: 77 rows of
// three-letter code and display name, whose index is also the index of the
// language's flag, and the pairs of three-letter and two-letter ISO 639
// codes through which other spellings of a code find their row.

#include <QString>
#include <QStringView>

class QImage;

struct TLangRec {
    const char16_t* Code; // three letters, except "br"
    const char16_t* Name;
    int FlagIndex;
};

inline constexpr int LanguageCount = 77;

// Row index 0..76 (ERangeError outside).
const TLangRec& LanguageRow(int index);

// The row of a code (any case), -1 when none. With aliases a two-letter code
// is looked up through the pairs whose two-letter code it is, and a
// three-letter code that is no row through the two-letter code of its pairs;
// the pairs are tried in their order and the first row found wins.
int LanguageCodeToIndex(QStringView code, bool allowAliases);
// The flag of the language (aliases allowed), -1 when unknown.
int LanguageFlagIndex(QStringView code);
// The display name; the code itself when unknown.
QString LanguageName(QStringView code);
// The first row whose display name equals the name, letters A to Z compared
// without case; -1 when none.
int LanguageIndexByName(QStringView name);

// The flag of row index as a 16 x 11 picture, drawn here; a null image
// outside 0..76.
QImage LanguageFlag(int index);
