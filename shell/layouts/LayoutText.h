#pragma once
// Window layouts without widgets: the layout text (the lines of an
// in-memory INI, one text), what makes a text an arrangement at all, the
// order of the layout menus, the default name a new layout is offered, and
// the eight predefined arrangements that "default.layouts.ovm" ships.
//
// Section and key names compare without regard to case, as in every INI
// object of the program; the view sections of a layout are found by a
// case-sensitive prefix test, as the main window names them.

#include "store/TSQLTable.h"

#include <QString>
#include <QStringList>

class TTntCustomIniFile;
class TTntMemIniFile;

namespace LayoutText {

// The panel sections of the four kinds of view: "tlbx." + panel prefix.
extern const QString BibleViewPanels;      // "tlbx._bible_view_dock_"
extern const QString SearchViewPanels;     // "tlbx._search_view_dock_"
extern const QString BookSearchViewPanels; // "tlbx._book_search_view_dock_"
extern const QString BookViewPanels;       // "tlbx._book_view_dock_"

// The INI's lines, each ended by a line break.
QString FromIni(const TTntMemIniFile& ini);
// Replaces the INI's content with the text's lines.
void ToIni(const QString& text, TTntMemIniFile& ini);

// The names of the sections that begin with the text (case-sensitive), in
// the INI's order.
QStringList SectionsStartingWith(TTntCustomIniFile& ini, const QString& start);
// Whether the INI holds the panel section of at least one view: a text
// without one is no arrangement (empty, damaged, or not a layout).
bool HoldsViews(TTntCustomIniFile& ini);

// The user layouts in menu order: by name without regard to case, equal
// names in table order.
TNamedIds MenuOrder(TNamedIds layouts);
// The pattern ("User layout %d") with the first number 1, 2, ... whose
// text equals none of the captions; a pattern without "%d" is used as it
// is, then with " 2", " 3" ... after it.
QString DefaultLayoutName(const QString& pattern, const QStringList& captions);
// The message key of the predefined layout at the 1-based position.
std::string PredefinedCaptionKey(int position);

// The arrangements "default.layouts.ovm" holds, ids 1-8 in this order.
struct TPredefinedLayout {
    QString Name;
    QString Text;
};
QList<TPredefinedLayout> PredefinedLayouts();

} // namespace LayoutText
