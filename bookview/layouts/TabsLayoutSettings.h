#pragma once
// The settings of the book-tab layouts. A layout lives in a section of its
// own, whatever the section's name ("BTL." and a name for the book views'
// named layouts, "SETS." and a name for the book search's sets, or a view's
// own section): "%1" is that section. Its keys begin with "btl."; "visible"
// and "order" place it in the list of layouts.

#include "foundation/program/ProgramSettings.h"
#include "foundation/program/Settings.h"

namespace TabsLayoutSettings {

// The keys of a layout begin with it.
inline const QString KeyPrefix = QStringLiteral("btl.");

// A virtual layout: its items are made from the installed modules of its
// kinds. These and the list's keys are declared with the start-up's
// seeding of the built-in layouts (foundation/program).
inline const auto& kVirtual = ProgramSettings::kLayoutVirtual;
// The kinds a virtual layout takes.
inline const auto& kKindDictionaries = ProgramSettings::kLayoutDictionaries;
inline const auto& kKindCommentaries = ProgramSettings::kLayoutCommentaries;
inline const auto& kKindBooks = ProgramSettings::kLayoutBooks;
inline const auto& kKindMedia = ProgramSettings::kLayoutMedia;
inline const auto& kKindReadingPlans = ProgramSettings::kLayoutPlans;
// The modules of a virtual layout in the module manager's order; false:
// one kind after the other.
inline const auto& kOrderAlpha = ProgramSettings::kLayoutOrderAlpha;

// The items of an explicit layout, "%2" their index from 0: the id, the id
// of the group it stands in, a group's caption, shown or not, the module.
inline const Config::TStringPattern kItemId{"%1", "btl.%2.id", QString()};
inline const Config::TStringPattern kItemParentId{"%1", "btl.%2.pid", QString()};
inline const Config::TStringPattern kItemCaption{"%1", "btl.%2.caption", QString()};
inline const Config::TBoolPattern kItemVisible{"%1", "btl.%2.visible", true};
inline const Config::TStringPattern kItemModuleId{"%1", "btl.%2.modid", QString()};

// The layout in the list of layouts: shown in the menus, and its place.
inline const auto& kListVisible = ProgramSettings::kLayoutVisible;
inline const auto& kListOrder = ProgramSettings::kLayoutOrder;

} // namespace TabsLayoutSettings
