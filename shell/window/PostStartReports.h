#pragma once
// The texts of the reports the main window gives once it is on screen:
// modules that could not be opened, and modules new since the last run.
// Widget-free; the main window asks the questions (uMainReaderFormMessages).

#include <QString>
#include <QStringList>
#include <vector>

class QObject;
class TTntCustomIniFile;
struct TFailedModule;

// "rc_modfail_err", one line per module ("    - " path, and " (error: "
// text ")" when it has an error text), then "rc_modfail_sendbug" and
// "rc_modfail_suppress"; lines end with CR.
QString FailedModulesReportText(const std::vector<TFailedModule>& failed);

// "rc_newmods_list", the captions of at most six modules ("  - " caption),
// "rc_new_mods_list_more" after the sixth, then "rc_new_mods_make_sure" and
// "rc_new_mods_choose"; lines end with CR.
QString NewModulesReportText(const QStringList& captions);

// The report of modules that could not be opened, asked with Yes and No:
// nothing when none failed or when [general] "failed.modules.paths" holds
// this very list of paths (the user asked to suppress it); Yes stores the
// list there, No deletes the key. Errors are logged, never raised.
void ReportFailedModules(const std::vector<TFailedModule>& failed, TTntCustomIniFile& settings, QObject* owner);
