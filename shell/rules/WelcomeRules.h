#pragma once
// The rules of the layout welcome screen that need no window: when it comes
// by itself, which predefined layout each tab stands for, and how a layout's
// description takes the tab's caption.

#include <QString>

namespace Welcome {

// The predefined layouts the three tabs stand for.
inline constexpr int BeginnerLayout = 1;
inline constexpr int BasicLayout = 3;
inline constexpr int DefaultLayout = 4;

// Whether the screen comes by itself at this start: only with predefined
// layouts, on the first start of the settings version or while
// [general] "first.run" is set, and never again once it was displayed.
bool ScreenDue(bool predefinedLayouts, bool firstStartOfVersion, bool firstRunSetting, bool displayed);

// The description with the caption where its one "%s" stands and "%%" as
// one "%". A text that is no such pattern (another "%" sequence, or more
// than one "%s") stays as it is.
QString FormatDescription(const QString& text, const QString& caption);

} // namespace Welcome
