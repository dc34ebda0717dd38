#pragma once
// The store's settings: where modules are looked for, which are disabled,
// the default Bible, the user's data lists and the per-Bible and per-module
// sections of the program's settings.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace StoreSettings {

using SettingsSections::General;

// Module folders: ";" lists, relative items below the program folder.
inline const Config::TString kVolumeRootPaths{General, "volume.root.paths", QString()};
inline const Config::TString kModuleRootPaths{General, "module.root.paths", QString()};
inline const Config::TString kUserFilePaths{General, "user.file.paths", QString()};
inline const Config::TString kExtraPaths{General, "extra.paths", QString()};
// A portable installation looks in the user's folders too.
inline const Config::TBool kUseAllModsInCompactMode{General, "use.all.mods.in.compact.mode", false};
// The module files disabled at the last start, "|" between them.
inline const Config::TString kDisabledModules{General, "disabled.modules", QString()};
// The default Bible's name.
inline const Config::TString kDefaultVolume{General, "vol.default", QString()};
// Ctrl/Alt picks the Bible of the verse instead of the current one.
inline const Config::TBool kReverseBibleSelectionLogic{General, "reverse.bible.selection.logic", false};
// A list of the known modules is written when on.
inline const Config::TBool kKnownModulesList{General, "known.modules.list", false};

// The user's cross-reference files, "|" between them.
inline const Config::TString kXrefsFilePaths{General, "xrefs.file.paths", QString()};
// One-time steps done: the version 2 data imported, the personal modules made.
inline const Config::TBool kMigratedV2VerseLists{General, "migrated.ov2.vsls", false};
inline const Config::TBool kMigratedV2Highlights{General, "migrated.ov2.bhls", false};
inline const Config::TBool kMigratedV2Footnotes{General, "migrated.ov2.footnotes", false};
inline const Config::TBool kMigratedV2VerseNotes{General, "migrated.ov2.versenotes", false};
inline const Config::TBool kMigratedV2SubjectNotes{General, "migrated.ov2.subjectnotes", false};
inline const Config::TBool kCheckedDefaultPersonalModules{General, "checked.default.personal.modules", false};

// The program's fonts of Greek and Hebrew text.
inline const Config::TString kFontGreekName{General, "font.greek.name", QStringLiteral("Gentium")};
inline const Config::TString kFontHebrewName{General, "font.hebrew.name", QStringLiteral("Cardo")};

// A view's settings section ("%1"; [general] for the program's own).
// The dictionaries of Strong's numbers and of morphology codes.
inline const Config::TStringPattern kViewStrongsDictionary{"%1", "dbv.strongs.dct",
                                                           QStringLiteral("[strong]")};
inline const Config::TStringPattern kViewMorphDictionary{"%1", "dbv.morph.dct", QString()};
// The user's cross-reference sets laid over the text, "|" between them.
inline const Config::TStringPattern kViewXrefsOverlayUserList{"%1", "dbv.xrefs.overlay.userlist", QString()};

// A Bible's section [bible:<name>]: its dictionaries ("_module_default_"
// for the module's own).
inline const Config::TStringPattern kBibleStrongsDictionary{"bible:%1", "strongs.dct",
                                                            QStringLiteral("_module_default_")};
inline const Config::TStringPattern kBibleMorphDictionary{"bible:%1", "morph.dct",
                                                          QStringLiteral("_module_default_")};

// A module's section [module:<id>]: the user's title and abbreviation.
inline const Config::TStringPattern kModuleTitle{"module:%1", "title", QString()};
inline const Config::TStringPattern kModuleAbbreviation{"module:%1", "abbrev", QString()};

} // namespace StoreSettings
