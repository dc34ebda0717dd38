/*
 * Answers questions about bookmark slots, formatting colours and font sizes from the values passed
 * in, holding no state of its own. A colour command's family leads to its stored kind through
 * KindOf, to its stored text through FamilyValue and to its current colour's setting through
 * FamilySetting. MoveToFront alone changes its argument, the caller's list.
 */
#include "shell/rules/FormattingRules.h"

#include "foundation/text/MarkupEscapes.h"
#include "shell/rules/ShellRulesSettings.h"

#include <algorithm>

namespace FormattingRules {

int FirstEmptySlot(const TBookmarkSlots& slots) {
    for (int i = 1; i <= 10; ++i) {
        const int slot = i % 10;
        if (slots[slot] <= 0)
            return slot;
    }
    return -1;
}

int SlotHolding(const TBookmarkSlots& slots, int verseIndex) {
    // The test for > 0 keeps a verseIndex of 0 from matching an empty slot.
    for (int slot = 0; slot < 10; ++slot)
        if (slots[slot] > 0 && slots[slot] == verseIndex)
            return slot;
    return -1;
}

TFormatKind KindOf(TFamily family) {
    switch (family) {
    case TFamily::Back:
        return fkBackColor;
    case TFamily::Fore:
        return fkForeColor;
    // The three underline families share one kind; only the text from FamilyValue tells them
    // apart.
    default:
        return fkUnderline;
    }
}

std::string ColorValue(TColor color) {
    if (color == clNone)
        return NoValue;
    return ColorToHtmlHex(color).toStdString();
}

std::string FamilyValue(TFamily family, TColor color) {
    const std::string colour = ColorValue(color);
    switch (family) {
    case TFamily::Underline:
        return "2px solid " + colour;
    case TFamily::Dashed:
        return "2px dashed " + colour;
    case TFamily::Dotted:
        return "3px dotted " + colour;
    default:
        return colour;
    }
}

const Config::TInt& FamilySetting(TFamily family) {
    using namespace ShellRulesSettings;
    switch (family) {
    case TFamily::Back:
        return kFmtBackColor;
    case TFamily::Fore:
        return kFmtForeColor;
    case TFamily::Underline:
        return kFmtUnderlineColor;
    case TFamily::Dashed:
        return kFmtDashedColor;
    case TFamily::Dotted:
        break;
    }
    return kFmtDottedColor;
}

void MoveToFront(QList<TColor>& colors, TColor color) {
    colors.removeAll(color);
    colors.prepend(color);
}

TBookToolbarState BookToolbarState(bool userModule, bool readingPlan, bool bidiUnspecified) {
    // Filled by position: the fields are all bool, so reordering them in the struct would still
    // compile but swap their meanings.
    return {userModule, userModule, !readingPlan, !readingPlan, bidiUnspecified};
}

std::optional<int> TypedFontSize(const QString& text) {
    bool ok = false;
    // Parsed in 64 bits so that 99999999999 clamps to 1638 instead of failing; 0 becomes 1, and
    // 12.5 gives none.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int(std::clamp<qlonglong>(value, 1, 1638));
}

} // namespace FormattingRules
