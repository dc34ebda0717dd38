#pragma once
// The Bible search view's rules that need no widget: which Bibles a choice
// names, how they are described, the text a search for a word puts in the
// query box, what the operator buttons make of the query, when the query
// font sizes itself, the preview of a regular expression, and the
// corrections of the numbers the user types.

#include "bibleview/BibleViewSettings.h"
#include "store/TVolumes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class TTntCustomIniFile;
class TVolumeManager;

// Which Bibles a search view searches ("dsv.search.bibles.which").
enum class TSearchBiblesChoice : int {
    Current = 0,  // the current Bible of the active Bible view
    Default = 1,  // the default Bible
    Single = 2,   // one chosen Bible ("dsv.search.bibles.single")
    All = 3,      // every shown Bible
    SavedSet = 4, // a set of [Bibles.Sets] ("dsv.search.bibles.user.set.name")
    Selected = 5, // a free selection ("dsv.search.bibles.set")
};

namespace BibleSearchRules {

// The fixed items at the head of the range list (the whole Bible down to
// "Just current book").
inline constexpr int FixedRangeItems = 15;

// A text as a menu item shows it: "&" doubled, so that it is no accelerator.
QString MenuText(QString text);

inline const QString& SetsSection = BibleViewSettings::kBibleSetsSection;

// The choice a stored number stands for; false for a number outside 0..5.
bool ChoiceOfNumber(int number, TSearchBiblesChoice& choice);

// The Bibles the choice names, read from the view's section and [Bibles.Sets];
// the current Bible's choice names the given one. Empty (or a first entry
// none) when the choice names no installed Bible: the caller falls back to
// the current Bible.
TVolumes ChosenVolumes(TSearchBiblesChoice choice, const TVolumePtr& current, const TVolumeManager& manager,
                       TTntCustomIniFile& ini, const QString& section);

// The short titles joined with ", ".
QString JoinVolumeNames(const TVolumes& volumes);
// What the view says it searches: the caption of "All Bibles" for that
// choice, else the joined short titles.
QString Description(TSearchBiblesChoice choice, const TVolumes& volumes, const QString& allCaption);

// The query a search for the text runs in Boolean mode: a text with a blank
// goes into double quotes, a keyword of the query language gets a leading
// backslash; in regular-expression mode the text as it is.
QString QueryToSearchFor(const QString& text, bool boolean);

// The text a number box keeps when the user leaves it: the fallback for a
// text that is no integer.
QString IntegerTextOr(const QString& text, const QString& fallback);
// The integer of a number box (blanks around it ignored), or the fallback.
int IntegerOr(const QString& text, int fallback);

// --- The query box ---------------------------------------------------------------------------------

// The operator buttons of the Detailed tab, in their order.
enum class TQueryOperator { And, Or, Not, NearV, NearW, Xor, TR, Morph, Parens, Phrase };

struct TQueryEdit {
    QString Text;
    int Caret = 0;
};

// What an operator button makes of the query with the selection (start: its
// left end; length 0 for the caret alone). A blank goes in first when the
// character before the start is none. The pairs wrap the selection (a blank
// after the closing sign) or stand empty with the caret between them; the
// words go in with a blank after them, "m/" without one. The selection is
// never replaced.
TQueryEdit InsertOperator(const QString& text, int start, int length, TQueryOperator op);

// The keywords drawn in the query box (whole words; "m/" also inside one).
const QStringList& QueryKeywords();

// The font names whose faces cover the scripts well enough that the query
// font keeps its size (compared ignoring case, whole names).
bool IsBroadScriptFont(const QString& fontName);
// Whether the query font sizes itself to the text: always when the user
// asked for it, else for complex-script, Greek, CJK or Hebrew text in a font
// that is none of the broad ones.
bool QueryNeedsAutoSize(const QString& text, const QString& fontName, bool always);
// The auto-sized query font: from 10 up while below 30 and the text at that
// size is at most 30 pixels high; a size that reaches 30 goes back to 10.
int AutoQueryFontSize(const std::function<int(int size)>& textHeight);

// A regular expression as the preview shows it: "\" doubled, braces
// escaped (the RTF's own signs).
QString EscapeRegexForPreview(const QString& pattern);
// The preview document of a regular expression: the prefix in the dialog
// font, then the pattern centred, bold, in the font; both written as RTF
// text (code units from 128 as \u escapes). The pattern comes escaped.
std::string BuildRegexPreviewRtf(const QString& prefix, const QString& pattern, const QString& font);

} // namespace BibleSearchRules
