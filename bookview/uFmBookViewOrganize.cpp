// The book view's "Organize...": the customisation dialog of its module tabs.

#include "bookview/uFmBookView.h"
#include "bookview/uFrmCustomizeTabs.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/FormUtils.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
QPointer<TfrmCustomizeBookTabs> CustomizeTabsInstance;
}

void TFmBookView::cmdOrganizeClick() {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    if (!CustomizeTabsInstance) {
        CustomizeTabsInstance = new TfrmCustomizeBookTabs(*ini, ApplicationMainForm());
        qAddPostRoutine([] { delete CustomizeTabsInstance.data(); });
    }
    TfrmCustomizeBookTabs& dialog = *CustomizeTabsInstance;
    dialog.LoadLayout(TabsLayout());
    if (dialog.exec() == QDialog::Accepted) {
        if (std::unique_ptr<TTabsLayout> layout = dialog.GetResultLayout()) {
            const QString name = dialog.GetSavedName();
            layout->SetName(name);
            if (!name.isEmpty() && FEvents.OnLayoutNamed)
                FEvents.OnLayoutNamed(this, name);
            // As a set chosen from the menu: the tab shown kept when it can
            // be, the caption naming the set.
            ApplyLayout(std::move(layout));
            TopicChanged(FCurrentModule, FCurrentTopic);
        }
    }
    dialog.ClearLayouts();
}
