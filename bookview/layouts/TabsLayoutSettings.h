#pragma once
// The settings of the book-tab layouts. A layout lives in a section of its
// own, whatever the section's name ("BTL." and a name for the book views'
// named layouts, "SETS." and a name for the book search's sets, or a view's
// own section): "%1" is that section. Its keys begin with "btl."; "visible"
// and "order" place it in the list of layouts.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace TabsLayoutSettings {

// The keys of a layout begin with it.
inline const QString KeyPrefix = QStringLiteral("btl.");

// A virtual layout: its items are made from the installed modules of its
// kinds.
inline const Config::TBoolPattern kVirtual{"%1", "btl.virtual", false};
// The kinds a virtual layout takes.
inline const Config::TBoolPattern kKindDictionaries{"%1", "btl.dct", false};
inline const Config::TBoolPattern kKindCommentaries{"%1", "btl.cmt", false};
inline const Config::TBoolPattern kKindBooks{"%1", "btl.book", false};
inline const Config::TBoolPattern kKindMedia{"%1", "btl.media", false};
inline const Config::TBoolPattern kKindReadingPlans{"%1", "btl.plan", false};
// The modules of a virtual layout in the module manager's order; false:
// one kind after the other.
inline const Config::TBoolPattern kOrderAlpha{"%1", "btl.order.alpha", true};

// The items of an explicit layout, "%2" their index from 0: the id, the id
// of the group it stands in, a group's caption, shown or not, the module.
inline const Config::TStringPattern kItemId{"%1", "btl.%2.id", QString()};
inline const Config::TStringPattern kItemParentId{"%1", "btl.%2.pid", QString()};
inline const Config::TStringPattern kItemCaption{"%1", "btl.%2.caption", QString()};
inline const Config::TBoolPattern kItemVisible{"%1", "btl.%2.visible", true};
inline const Config::TStringPattern kItemModuleId{"%1", "btl.%2.modid", QString()};

// The layout in the list of layouts: shown in the menus, and its place.
inline const Config::TBoolPattern kListVisible{"%1", "visible", true};
inline const Config::TIntPattern kListOrder{"%1", "order", 0};

// A built-in layout the user deleted, "%1" its section: start-up does not
// make it again.
inline const Config::TBoolPattern kBuiltInDeleted{SettingsSections::General, "%1.deleted", false};

} // namespace TabsLayoutSettings
