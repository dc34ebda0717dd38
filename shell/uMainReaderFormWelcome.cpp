// The main window's side of the custom welcome page: the Help menu's item
// and when the page comes.

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "shell/ActionList.h"
#include "shell/CustomWelcome.h"
#include "shell/api/MainMessages.h"
#include "shell/rules/WelcomeRules.h"
#include "shell/uFrmCustomWelcome.h"
#include "shell/uFrmWelcome.h"
#include "shell/uMainReaderForm.h"
#include "shell/layouts/WindowLayouts.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QMenu>

// Callers may run this as often as they like: FirstRun calls it with forced false, the menu item
// with true. The first run creates the menu entries, and each later one only refreshes their text
// and visibility from the ini. When GetWelcomeIni gives null, the program's settings serve as the
// source instead.
void TMainReaderForm::ShowCustomWelcome(bool forced) {
    TTntCustomIniFile* welcome = GetWelcomeIni();
    if (!welcome)
        welcome = &FSettings;
    QAction* item = FActions->Find("mnuCustomWelcome");
    QAction* separator = FActions->Find("sepCustomWelcome");
    // The two actions are made together, so finding the item means that the separator found above
    // is valid too.
    if (!item) {
        item = FActions->Add("mnuCustomWelcome", QStringLiteral("Custom Welcome Screen"));
        connect(item, &QAction::triggered, this, [this] { mnuCustomWelcomeClick(); });
        separator = FActions->Add("sepCustomWelcome", QString());
        separator->setSeparator(true);
        if (auto* help = findChild<QMenu*>(QStringLiteral("mnuHelp"))) {
            // Both are inserted before the same action, so the item ends up on top with the
            // separator below it. For an empty menu the null position makes insertAction append,
            // which gives the same order.
            QAction* first = help->actions().isEmpty() ? nullptr : help->actions().front();
            help->insertAction(first, item);
            help->insertAction(first, separator);
        }
    }
    const QString caption = welcome->ReadString(QStringLiteral("welcome"), QStringLiteral("menu"), QString());
    item->setText(caption);
    item->setVisible(!caption.isEmpty());
    separator->setVisible(!caption.isEmpty());

    // The lookup answers null for an empty id or while there is no module manager, and no page is
    // shown unless a module came back.
    const CustomWelcome::TWelcomeTopic shown =
        CustomWelcome::ChooseTopic(*welcome, FSettings, forced, [](const QString& id) -> TModule* {
            const TModuleManager* manager = ModuleManager();
            return manager && !id.isEmpty() ? manager->FindModule(id, TModuleKind::Any, false) : nullptr;
        });
    if (shown.Module)
        ShowCustomWelcomePage(*this, *welcome, *shown.Module, shown.TopicId);
}

void TMainReaderForm::mnuCustomWelcomeClick() {
    ShowCustomWelcome(true);
}

// ---------------------------------------------------------------------------
// The layout welcome screen

namespace {

// The window's layouts as the welcome screen asks for them.
class TWelcomeLayouts final : public IWelcomeLayouts {
public:
    explicit TWelcomeLayouts(TMainReaderForm& form) : FForm(form) {}
    QString BuildLayoutText() override { return FForm.Layouts().BuildLayoutText(); }
    void ApplyLayout(const QString& text) override { FForm.Layouts().ApplyLayout(text); }
    void ApplyLayoutById(int id, bool preview) override { FForm.Layouts().ApplyLayoutById(id, preview); }

private:
    TMainReaderForm& FForm;
};

const QString GeneralSection = QStringLiteral("general");

} // namespace

void TMainReaderForm::ShowWelcomeScreen(bool firstRun) {
    // The adapter is declared before the dialog, so it is destroyed after it and the dialog's
    // reference stays valid throughout exec.
    TWelcomeLayouts layouts(*this);
    TfrmWelcome screen(layouts, this);
    screen.SetFirstRunMode(firstRun);
    screen.exec();
}

void TMainReaderForm::FirstRun() {
    try {
        const bool predefined = FLayouts->OnDefaultLayouts && FLayouts->OnDefaultLayouts();
        // The leading :: picks the global function; a plain FirstRun() would call this method
        // again.
        if (Welcome::ScreenDue(predefined, ::FirstRun(), FSettings.ReadBool(GeneralSection, QStringLiteral("first.run"), false),
                               FSettings.ReadBool(GeneralSection, QStringLiteral("welcome.screen.displayed"), false))) {
            ShowWelcomeScreen(true);
            // Written only after the modal screen has returned, so a screen that throws leaves the
            // flag unset.
            FSettings.WriteBool(GeneralSection, QStringLiteral("welcome.screen.displayed"), true);
        }
    } catch (const std::exception&) {
        // The custom page and the reports still follow.
        DebugLogCaught(QStringLiteral("TMainReaderForm.FirstRun"));
    }
    ShowCustomWelcome(false);
    PostMainMessage(WM_OV_POSTSTARTUP);
}
