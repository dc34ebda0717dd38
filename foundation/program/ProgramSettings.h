#pragma once
// The running program's own settings: the first-run mark, the crash
// reporter's and the language's values that start-up hands down, the debug
// mode, and the built-in book-tab layouts seeded at start-up.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace ProgramSettings {

using SettingsSections::General;

// Written at the first run: a settings file without it is a first run.
inline const Config::TBool kVersion3{General, "ver.3", false};
// The main window was shown: without it the settings are not saved at exit.
inline const Config::TBool kMainShown{General, "main.shown", false};
inline const Config::TBool kDebug{General, "debug", false};

// The crash reporter: reports sent without asking, from this address, with
// the details (the reporter, below this layer, reads and writes them in the
// settings object it is handed).
inline const Config::TBool kAutoSendBugReport{General, "auto.send.bug.report", false};
inline const Config::TString kContactEmail{General, "contact.email", QString()};
inline const Config::TBool kAutoSendBugReportDetails{General, "auto.send.bug.report.details", false};

// The language file's name, the languages whose book names are recognised
// and the separator of verse spans, handed to the language layer.
inline const Config::TString kLanguage{General, "lang", QString()};
inline const Config::TString kVerseRefLanguages{General, "vref.languages", QString()};
inline const Config::TString kVerseSpanSeparator{General, "verse.span.separator", QStringLiteral("-")};

// A book-tab layout's section "BTL.<name>": virtual (built from
// module kinds) with the kinds it shows, in alphabetical order, visible in
// the list of layouts, its place in that list.
inline const Config::TBoolPattern kLayoutVirtual{"BTL.%1", "btl.virtual", false};
inline const Config::TBoolPattern kLayoutDictionaries{"BTL.%1", "btl.dct", false};
inline const Config::TBoolPattern kLayoutCommentaries{"BTL.%1", "btl.cmt", false};
inline const Config::TBoolPattern kLayoutBooks{"BTL.%1", "btl.book", false};
inline const Config::TBoolPattern kLayoutMedia{"BTL.%1", "btl.media", false};
inline const Config::TBoolPattern kLayoutPlans{"BTL.%1", "btl.plan", false};
inline const Config::TBoolPattern kLayoutOrderAlpha{"BTL.%1", "btl.order.alpha", true};
inline const Config::TBoolPattern kLayoutVisible{"BTL.%1", "visible", true};
inline const Config::TIntPattern kLayoutOrder{"BTL.%1", "order", 0};
// A built-in layout the user deleted: [general] "BTL.<name>.deleted".
inline const Config::TBoolPattern kLayoutDeleted{General, "BTL.%1.deleted", false};

} // namespace ProgramSettings
