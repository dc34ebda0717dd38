#pragma once
// The settings of verse copies: the copy settings of section "CopyVerses",
// the predefined copy formats that the copy dialog offers, and the named
// sets of settings kept in sections "CopyVerses:0", "CopyVerses:1", ...
//
// Every pattern ("header.pat", "footer.pat", "before", "after", "chapter")
// is written wrapped in double quotes and read through the quote stripper,
// so that its leading and trailing blanks survive the settings file; a bare
// value written by an older version reads the same.

#include <QString>
#include <QStringList>
#include <vector>

class TTntCustomIniFile;

inline constexpr char CopyVersesSection[] = "CopyVerses";

struct TCopyVerseSettings {
    int Style = 1; // position in the format box; the last position is the custom entry
    bool Header = false;
    QString HeaderPattern = QStringLiteral("%r (%t)%n");
    bool Footer = false;
    QString FooterPattern = QStringLiteral(" (%r, %t)");
    QString Before = QStringLiteral("%b %c:%v ");
    QString After = QStringLiteral("%n");
    QString Chapter;
    bool ShortNames = true; // "alias" 3; full names 1
    int FontSize = 10;
    int HeaderRelSize = 1;
    int FooterRelSize = -2;
    bool AsTextOnly = false;
    bool RefsOnly = false;
    bool BoldNonVerse = true;
    bool NoStep4ForSingleVerse = false;

    // The book-name form handed to the copy-text renderer.
    int NameForm() const { return ShortNames ? 3 : 1; }
    bool operator==(const TCopyVerseSettings&) const = default;
};

// The settings of the section; footerDefault is the default of "footer"
// (the immediate copy of one range shows the footer unless told not to).
TCopyVerseSettings ReadCopyVerseSettings(TTntCustomIniFile& ini,
                                         const QString& section = QLatin1String(CopyVersesSection),
                                         bool footerDefault = false);
void WriteCopyVerseSettings(TTntCustomIniFile& ini, const QString& section, const TCopyVerseSettings& settings);

// ---- Predefined formats ---------------------------------------------------

// A format pattern holds the before, after and chapter patterns and an
// options piece, separated by "|".
struct TCopyFormatPattern {
    QString Before, After, Chapter;
    // The options piece holds "refsonly=1".
    bool RefsOnly = false;
    bool operator==(const TCopyFormatPattern&) const = default;
};

// Split at every "|": an empty piece before a "|" counts, a trailing "|"
// adds no piece, each piece loses one pair of surrounding quotes, missing
// pieces are empty.
TCopyFormatPattern SplitCopyFormatPattern(const QString& pattern);

// The English names of the format box (16, the last the custom entry) and
// the patterns behind all but the last; a language file may replace both.
QStringList DefaultCopyFormatNames();
QStringList DefaultCopyFormatPatterns();

// The entry of the format box that the three patterns make: the position of
// the pattern (compared ignoring case) whose before and after, and chapter
// when not empty, are these, when that position is below the entry count;
// else the last entry (custom).
int MatchCopyFormat(const QStringList& patterns, int entryCount, const QString& before, const QString& after,
                    const QString& chapter);

// ---- Named sets -----------------------------------------------------------

struct TCopyVerseSets {
    QString Name;
    TCopyVerseSettings Settings;
};
using TCopyVerseSetsArray = std::vector<TCopyVerseSets>;

// Sorted by name ignoring case (names that differ only in case keep their
// order).
TCopyVerseSetsArray SortCopyVerseSets(TCopyVerseSetsArray sets);
// Removes the set; the ones behind it move up. ERangeError outside.
void DeleteCopyVerseSet(TCopyVerseSetsArray& sets, int index);
// The position of the set of the name compared ignoring case; -1 for none.
int FindCopyVerseSet(const TCopyVerseSetsArray& sets, const QString& name);
// The entry a step button selects among count entries: right the next,
// left the previous, wrapping at both ends; from no selection (-1) the
// step starts at the first entry. -1 when there are none.
int StepCopyVerseSet(int count, int current, bool right);

// Every section whose name begins with "CopyVerses:" (ignoring case), as
// one set each, sorted.
TCopyVerseSetsArray ReadCopyVerseSets(TTntCustomIniFile& ini);
// Erases those sections and writes set i to "CopyVerses:i".
void WriteCopyVerseSets(TTntCustomIniFile& ini, const TCopyVerseSetsArray& sets);
