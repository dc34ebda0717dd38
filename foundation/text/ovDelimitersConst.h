#pragma once
// The program-wide set of characters that separate words in rich text: the
// C0 controls and the punctuation, symbols and separators of the Basic
// Multilingual Plane as Unicode 4.0.0 classed them, without U+FFFC. One
// string of 3639 UTF-16 code units in ascending order, built once from the
// table that tools/make_delimiters makes from the Unicode character data.
// The book view hands it to its reader and to the marking of search hits.

#include <QString>
#include <QStringView>

// A copy of the string.
QString GetWordDelimiters();
// The character is in the set.
bool IsWordDelimiterChar(QChar ch);
// The character is in the sorted string of delimiters (binary search).
bool IsInDelimiters(QStringView sortedDelimiters, QChar ch);
