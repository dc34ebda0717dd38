// The main window's side of the custom welcome page: the Help menu's item
// and when the page comes.

#include "foundation/ini/TTntCustomIniFile.h"
#include "shell/CustomWelcome.h"
#include "shell/uFrmCustomWelcome.h"
#include "shell/uMainReaderForm.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QMenu>

void TMainReaderForm::ShowCustomWelcome(bool forced) {
    TTntCustomIniFile* welcome = GetWelcomeIni();
    if (!welcome)
        welcome = &FSettings;
    if (!mnuCustomWelcome) {
        mnuCustomWelcome = new QAction(QStringLiteral("Custom Welcome Screen"), this);
        mnuCustomWelcome->setObjectName(QStringLiteral("mnuCustomWelcome"));
        connect(mnuCustomWelcome, &QAction::triggered, this, [this] { mnuCustomWelcomeClick(); });
        sepCustomWelcome = new QAction(this);
        sepCustomWelcome->setObjectName(QStringLiteral("sepCustomWelcome"));
        sepCustomWelcome->setSeparator(true);
        if (auto* help = findChild<QMenu*>(QStringLiteral("mnuHelp"))) {
            QAction* first = help->actions().isEmpty() ? nullptr : help->actions().front();
            help->insertAction(first, mnuCustomWelcome);
            help->insertAction(first, sepCustomWelcome);
        }
    }
    const QString caption = welcome->ReadString(QStringLiteral("welcome"), QStringLiteral("menu"), QString());
    mnuCustomWelcome->setText(caption);
    mnuCustomWelcome->setVisible(!caption.isEmpty());
    sepCustomWelcome->setVisible(!caption.isEmpty());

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
