#pragma once
// The About window's rules without widgets: the rows of its credits and
// file lists from the language files and the known files, the sorting of
// both lists by a column, and what a click in its viewer opens.

#include <QString>
#include <QStringList>
#include <vector>

namespace AboutRules {

// A list row: its cells (caption first) and the index it was made with.
struct TRow {
    QStringList Cells;
    int Index = 0;
};

// The sort state both sortable lists share: the last clicked column and its
// direction.
struct TSortState {
    int Column = -1;
    bool Ascending = true;
    // The column's header was clicked: the same column again reverses the
    // direction, another one sorts ascending.
    void Click(int column);
};

// Sorts by the column's text, comparing UTF-16 code units (case matters);
// rows without that cell sort as empty. Equal rows keep their order.
void SortRows(std::vector<TRow>& rows, int column, bool ascending);

// A language file's [_main_] values as the credits list shows them: its
// "name" and "credits" (UTF-8), the file as the language's name with ".lng"
// and " (ver. <version>)" when the file gives a version.
struct TLanguageCredit {
    QString Name;
    QString FileName;
    QString Credits;
    QString Version;
};
TLanguageCredit ReadLanguageCredit(const QString& folder, const QString& language);
// The path of a language's file in the folder.
QString LanguageFilePath(const QString& folder, const QString& language);

// Credits rows (language, file, credits) of the languages in their order.
std::vector<TRow> CreditRows(const QString& folder, const QStringList& languages);
// File rows (file, type, path): the known files (name, extension with its
// dot, folder), then the languages ("<name> (ver. v)", ".lng", full path).
std::vector<TRow> FileRows(const QStringList& knownFiles, const QString& folder,
                           const QStringList& languages);

// The address in a viewer item's link target or text: from a scheme of 1 to
// 10 letters or digits and ":" (optionally "//"), or from "www", to the end
// of the text, trimmed; empty when the text has none.
QString LinkInText(const QString& text);
// Opens the address of the text as a web or mail link (only those); false
// when it has none or it is refused.
bool OpenLinkInText(const QString& text);

} // namespace AboutRules
