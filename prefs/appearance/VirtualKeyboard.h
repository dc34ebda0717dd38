#pragma once
// The on-screen keyboard's document without widgets: the keys of a Bible's
// letters as links, one per character (a code point: a letter beyond the
// Basic Multilingual Plane is one key), combining marks set apart by
// blanks in a larger type, and the delete and close links on lines of
// their own at the right. Each item carries the decimal code point of its
// character as its tag, "-1" the delete link, "-2" the close link, "0"
// anything else.

#include <QString>
#include <string>

class TRVDocument;
class TRVStyle;

namespace VirtualKeyboard {

// The text styles of the keyboard's sheet.
enum TStyle { KeyStyle = 0, FooterStyle = 1, SpaceStyle = 2, DiacriticStyle = 3 };
// Its paragraph styles.
enum TPara { LeftPara = 0, RightPara = 1 };
constexpr int DeleteCode = -1;
constexpr int CloseCode = -2;

// Replaces the sheet's styles by the keyboard's.
void SetupStyles(TRVStyle& sheet);
// Clears the document and fills it with the letters, NUL starting a new
// line; the key styles take the font (when one is given).
void BuildDocument(TRVDocument& doc, const QString& letters, const QString& fontName);
// The heading: the message text and the Bible's short title in
// parentheses, trimmed.
QString Heading(const QString& shortTitle);
// The code of a clicked item's tag; 0 for items that are no keys and for
// tags that are no number.
int TagCode(const std::string& tag);
// The window's height for a document of that height under the heading,
// kept above the work area's bottom (exclusive), never below 10.
int WindowHeight(int documentHeight, int headingHeight, int windowTop, int workAreaBottom);

} // namespace VirtualKeyboard
