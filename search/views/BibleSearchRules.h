#pragma once
// The Bible search view's rules that need no widget: which Bibles a choice
// names, how they are described, the text a search for a word puts in the
// query box, and the corrections of the numbers the user types.

#include "store/TVolumes.h"

#include <QString>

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

inline const QString KeyWhich = QStringLiteral("dsv.search.bibles.which");
inline const QString KeySingle = QStringLiteral("dsv.search.bibles.single");
inline const QString KeySet = QStringLiteral("dsv.search.bibles.set");
inline const QString KeySetName = QStringLiteral("dsv.search.bibles.user.set.name");
inline const QString SetsSection = QStringLiteral("Bibles.Sets");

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

} // namespace BibleSearchRules
