#pragma once
// The rules of the main window's bookmarks, Bible-text formatting and book
// formatting toolbar, without widgets.

#include "foundation/base/ovColors.h"
#include "foundation/program/Settings.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <string>

namespace FormattingRules {

// --- Bookmarks ---------------------------------------------------------------------------------
// The slots' verse indexes (0: empty), by slot number 0..9.
using TBookmarkSlots = std::array<int, 10>;
// The first empty slot in the order 1, 2, ..., 9, 0; -1 when all are filled.
int FirstEmptySlot(const TBookmarkSlots& slots);
// The first slot (in the order 0..9) that holds the verse; -1 for none.
int SlotHolding(const TBookmarkSlots& slots, int verseIndex);

// --- Bible-text formatting ---------------------------------------------------------------------
// The store's kinds of formatting.
enum TFormatKind { fkUnderline = 1, fkBackColor = 2, fkForeColor = 3, fkBold = 4, fkItalic = 5 };
// The value that removes a kind, also a colour's "none".
inline constexpr const char* NoValue = "_tag_no_value_";
// The families of colour commands.
enum class TFamily { Back, Fore, Underline, Dashed, Dotted };
TFormatKind KindOf(TFamily family);
// "#RRGGBB", or NoValue for clNone.
std::string ColorValue(TColor color);
// The value stored for the family's colour: the colour for highlight and
// text colour, thickness and style before it for the underlines.
std::string FamilyValue(TFamily family, TColor color);
// The setting of the family's current colour ([general]) with its default;
// its key also names the family's last-used list.
const Config::TInt& FamilySetting(TFamily family);

// --- Recent colours ---------------------------------------------------------------------------
// The colour moved to the front (inserted when new).
void MoveToFront(QList<TColor>& colors, TColor color);

// --- The book formatting toolbar --------------------------------------------------------------
// What the module of the bound book view allows.
struct TBookToolbarState {
    bool EditItemsVisible;   // cut, paste, painter, fonts, sizes, lists, indents, link, picture, grow/shrink, super/subscript
    bool HyperlinkEnabled;
    bool StyleItemsEnabled;  // bold, italic, underline, the alignments
    bool ColorButtonsEnabled;
    bool JustifyVisible;
};
TBookToolbarState BookToolbarState(bool userModule, bool readingPlan, bool bidiUnspecified);

// A size typed into the size box: clamped to 1..1638; none when the text is
// no integer.
std::optional<int> TypedFontSize(const QString& text);

} // namespace FormattingRules
