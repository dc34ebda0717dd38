// The main window's welcome screens: the custom welcome page's Help menu
// item and when the page comes, and the layout welcome screen.

#include "shell/window/Welcome.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/rules/WelcomeRules.h"
#include "shell/uMainReaderForm.h"
#include "shell/window/CustomWelcome.h"
#include "shell/window/uFrmCustomWelcome.h"
#include "shell/window/uFrmWelcome.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QMenu>

using namespace ShellSettings;

// Only references are kept, so the form, settings, actions and layouts all have to outlive this
// object.
TWelcome::TWelcome(TMainReaderForm& form, TTntCustomIniFile& settings, TActionList& actions, TWindowLayouts& layouts)
    : FForm(form), FSettings(settings), FActions(actions), FLayouts(layouts) {}

void TWelcome::ShowCustomWelcome(bool forced) {
    TTntCustomIniFile* welcome = GetWelcomeIni();
    // Without separate welcome settings the program's own settings serve for both, and ChooseTopic
    // then gets the same object twice.
    if (!welcome)
        welcome = &FSettings;
    QAction* item = FActions.Find("mnuCustomWelcome");
    QAction* separator = FActions.Find("sepCustomWelcome");
    if (!item) {
        item = FActions.Add("mnuCustomWelcome", QStringLiteral("Custom Welcome Screen"));
        // The form as context ends the connection when the form is destroyed. The lambda uses this
        // object, so it must exist as long as the item can be triggered.
        QObject::connect(item, &QAction::triggered, &FForm, [this] { mnuCustomWelcomeClick(); });
        separator = FActions.Add("sepCustomWelcome", QString());
        separator->setSeparator(true);
        if (auto* help = FForm.findChild<QMenu*>(QStringLiteral("mnuHelp"))) {
            // Both actions are inserted before the former first entry, which puts the item at the
            // top and the separator right under it. In an empty menu first is null and
            // insertAction appends, giving the same order.
            QAction* first = help->actions().isEmpty() ? nullptr : help->actions().front();
            help->insertAction(first, item);
            help->insertAction(first, separator);
        }
    }
    const QString caption = Config::Read(*welcome, kWelcomeMenu);
    item->setText(caption);
    // Runs on every call, so a changed caption takes effect; an empty one hides the separator too,
    // leaving no stray line at the top of the menu.
    item->setVisible(!caption.isEmpty());
    separator->setVisible(!caption.isEmpty());

    const CustomWelcome::TWelcomeTopic shown =
        CustomWelcome::ChooseTopic(*welcome, FSettings, forced, [](const QString& id) -> TModule* {
            // Without a module manager or an id the lookup yields null instead of failing. The
            // page opens below only if the chosen topic carries a module.
            const TModuleManager* manager = ModuleManager();
            return manager && !id.isEmpty() ? manager->FindModule(id, TModuleKind::Any, false) : nullptr;
        });
    if (shown.Module)
        ShowCustomWelcomePage(FForm, *welcome, *shown.Module, shown.TopicId);
}

void TWelcome::mnuCustomWelcomeClick() {
    ShowCustomWelcome(true);
}

// ---------------------------------------------------------------------------
// The layout welcome screen

namespace {

// The window's layouts as the welcome screen asks for them.
class TWelcomeLayouts final : public IWelcomeLayouts {
public:
    // Passes the screen's three requests straight on to the window's layouts, so the dialog
    // depends on the interface alone.
    explicit TWelcomeLayouts(TWindowLayouts& layouts) : FLayouts(layouts) {}
    QString BuildLayoutText() override { return FLayouts.BuildLayoutText(); }
    void ApplyLayout(const QString& text) override { FLayouts.ApplyLayout(text); }
    void ApplyLayoutById(int id, bool preview) override { FLayouts.ApplyLayoutById(id, preview); }

private:
    TWindowLayouts& FLayouts;
};

} // namespace

void TWelcome::ShowWelcomeScreen(bool firstRun) {
    // Declared before the dialog, which uses it, so that it is destroyed after it.
    TWelcomeLayouts layouts(FLayouts);
    TfrmWelcome screen(layouts, &FForm);
    screen.SetFirstRunMode(firstRun);
    screen.exec();
}

void TWelcome::FirstRun() {
    try {
        // An unset OnDefaultLayouts counts as "no predefined layouts".
        const bool predefined = FLayouts.OnDefaultLayouts && FLayouts.OnDefaultLayouts();
        // The leading "::" picks the global FirstRun(); without it the name would mean this
        // method.
        if (Welcome::ScreenDue(predefined, ::FirstRun(), Config::Read(FSettings, kFirstRun),
                               Config::Read(FSettings, kWelcomeScreenDisplayed))) {
            ShowWelcomeScreen(true);
            // Written only after the screen has closed normally: if showing it throws, the setting
            // is not written.
            Config::Write(FSettings, kWelcomeScreenDisplayed, true);
        }
    } catch (const std::exception&) {
        // The custom page and the reports still follow.
        DebugLogCaught(QStringLiteral("TMainReaderForm.FirstRun"));
    }
    // Outside the try block, so a failure caught above cannot hold back the custom page or the
    // post-start message, which is posted last.
    ShowCustomWelcome(false);
    PostMainMessage(WM_OV_POSTSTARTUP);
}

void TWelcome::cmdWelcomeScreenClick() {
    if (OnShowWelcomeScreen)
        OnShowWelcomeScreen();
    else
        ShowWelcomeScreen(false);
}
