/*
 * Builds the texts of two start-up reports and carries out the dialog for one of them.
 * ReportFailedModules joins the failed paths into one string, compares it with the stored one, and
 * by the user's answer stores or deletes it, which decides whether the next call asks again. The
 * new modules' text is only built here; showing it is left to the caller.
 */
#include "shell/window/PostStartReports.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "shell/ShellSettings.h"
#include "store/TModuleManager.h"

using namespace ShellSettings;

namespace {

constexpr int ListedNewModules = 6;
const QChar CR = u'\r';

} // namespace

QString FailedModulesReportText(const std::vector<TFailedModule>& failed) {
    QString text = GetMessageText("rc_modfail_err") + CR;
    for (const TFailedModule& module : failed) {
        text += QStringLiteral("    - ") + module.Path;
        if (!module.Error.isEmpty())
            text += QStringLiteral(" (") + GetMessageText("rc_modfail_err_errorword") + QStringLiteral(": ") +
                    module.Error + u')';
        text += CR;
    }
    return text + CR + GetMessageText("rc_modfail_sendbug") + CR + CR + GetMessageText("rc_modfail_suppress");
}

QString NewModulesReportText(const QStringList& captions) {
    QString text = GetMessageText("rc_newmods_list") + CR;
    for (int i = 0; i < captions.size(); ++i) {
        text += QStringLiteral("  - %1").arg(captions[i]) + CR;
        // The index starts at 0, so 5 is the sixth caption; the break leaves out those after it.
        if (i == ListedNewModules - 1) {
            text += GetMessageText("rc_new_mods_list_more") + CR;
            break;
        }
    }
    return text + CR + GetMessageText("rc_new_mods_make_sure") + CR + CR + CR + GetMessageText("rc_new_mods_choose");
}

void ReportFailedModules(const std::vector<TFailedModule>& failed, TTntCustomIniFile& settings,
                         QObject* owner) {
    try {
        QStringList paths;
        for (const TFailedModule& module : failed)
            paths << module.Path;
        // Paths a.ovm and b.ovm give "a.ovm|b.ovm". The order counts, so the same modules in
        // another order are reported again, whereas a changed error text alone is not. With no
        // failures the string is empty and the stored list stays as it is.
        const QString text = paths.join(u'|');
        if (text.isEmpty() || text == Config::Read(settings, kFailedModulesPaths))
            return;
        if (AppMessageBox(FailedModulesReportText(failed), MB_YESNO | MB_ICONWARNING, owner) == IDYES)
            Config::Write(settings, kFailedModulesPaths, text);
        else
            Config::Delete(settings, kFailedModulesPaths);
    } catch (const std::exception&) {
        // Covers the settings access as well as the message box, so a failure in either does not
        // reach the caller.
        DebugLogCaught(QStringLiteral("Failed modules report"));
    }
}
