#pragma once
// Snippets: named pieces of text kept in [Snippets] of the settings
// (description = insert value) and inserted into a book view's editor with
// their escapes ("\n", "\r", "\t") and date-time placeholders ("%dd.mm%")
// expanded. "MRU.1".."MRU.3" of the same section name the three snippets
// inserted last, most recent first. No widgets here: the dialog
// (uFrmSnippets) and the book view's menu build on it.

#include "bookview/BookViewSettings.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TTntCustomIniFile;

namespace Snippets {

// The section of the snippets (BookViewSettings::kSnippet and kSnippetRecent).
inline const QString& Section = BookViewSettings::kSnippet.Section();
constexpr int MaxSnippets = 50;

// The date-time format language of the placeholders, with the regional
// settings of the locale: "yy"/"yyyy", "m".."mmmm", "d".."dddddd" (5: the
// short date, 6: the long date), "h"/"hh", "n"/"nn", "s"/"ss", "t"/"tt"
// (short and long time), "am/pm", "a/p", "ampm" (a twelve-hour clock then),
// "/" and ":" the regional separators; letters are matched in any case,
// every other character is copied.
QString FormatDateTime(const QString& format, const QDateTime& when, const QLocale& locale = QLocale());

// The insert value made ready to insert: the escapes replaced ("\n" by a
// carriage return and line feed, "\r" by a line feed, "\t" by a tab), then
// every "%...%" (shortest match) formatted with the date and time, each
// match's text replaced wherever it occurs. A lone "%" stays.
QString ExpandSnippet(const QString& value, const QDateTime& when, const QLocale& locale = QLocale());

// A key of the section that is no snippet: "pos." or "mru." at its start,
// in any case.
bool IsReservedKey(const QString& key);
// Whether a description can be stored as a key: not empty, no "=", "[",
// "]" nor control character, not a reserved start, no blanks around it.
bool IsValidDescription(const QString& description);

// The snippets (description, value) sorted without regard to case,
// reserved keys left out.
std::vector<std::pair<QString, QString>> LoadSnippets(TTntCustomIniFile& ini);

// The recent list: with a description, it goes first and the still
// existing entries follow (each once, three at most); without one, only the
// entries naming deleted snippets (or empty) are removed.
void UpdateRecent(TTntCustomIniFile& ini, const QString& description = {});
// The three recent entries ("MRU.1".."MRU.3"), empty where none.
QStringList RecentSnippets(TTntCustomIniFile& ini);

// The text of a recent-snippet menu entry (its "1. " prefix already taken
// away): "Current_Date", "Current_Time", "Current_DateTime" give the date,
// time or both in the short formats; any other name starting with
// "current" (any case) gives the name itself; else the snippet's value.
QString RecentEntryText(TTntCustomIniFile& ini, const QString& name, const QDateTime& when,
                        const QLocale& locale = QLocale());

} // namespace Snippets
