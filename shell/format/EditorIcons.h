#pragma once
// Pictures of the formatting commands, drawn in code at 16 and 32 pixels so
// that they stay sharp on any screen and follow no icon theme.

#include "foundation/base/ovColors.h"
#include "shell/rules/FormattingRules.h"

#include <string_view>

class QIcon;

namespace EditorIcons {

// The picture of a book-editor command by its action's name ("rvActionCut",
// "rvActionAlignLeft", ...), also of the Bible formatting switch
// ("actFmtToggle"); an empty icon for a name it does not know.
QIcon ActionIcon(std::string_view actionName);

// A formatting command's picture: its letter over the colour mark of its
// family; for the colour "none" of a colour family an empty bar framed in
// the button-shadow colour.
QIcon FamilyIcon(FormattingRules::TFamily family, TColor color);

} // namespace EditorIcons
