// The book view's commands around its module tabs: the "Options" menu with
// the saved module sets, the menu of a right-clicked tab (its abbreviation
// and properties), the small module search box, and the tabs kept up to
// date when a module changes.

#include "bibleview/TBibleSearchBox.h"
#include "bookview/BookTabPainting.h"
#include "bookview/TModuleTabBar.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>

namespace {

// The module whose tab was right-clicked last, for every book view (a
// module the manager takes out is forgotten by RemoveModuleTab).
TModule* MenuModuleValue = nullptr;

// Qt reads a single ampersand in menu and tab text as the mark of a shortcut letter and hides it.
// Doubled, it is drawn as one: "R&D" is passed on as "R&&D" and shows as "R&D".
QString DoubledAmpersands(const QString& text) {
    return QString(text).replace(u'&', QLatin1String("&&"));
}

} // namespace

TModule* TFmBookView::MenuModule() {
    return MenuModuleValue;
}

// Compares the address and never looks into the module. If another module is held, it stays, so
// that removing one tab does not disturb a menu opened for a different one.
void TFmBookView::ForgetMenuModule(const TModule* module) {
    if (MenuModuleValue == module)
        MenuModuleValue = nullptr;
}

// Needs cmdOptions with its menu, actBookProperties and edtVol to exist already, since it connects
// to them and uses them without a check.
void TFmBookView::CreateTabCommands() {
    QMenu* options = cmdOptions->menu();
    // The sets are listed afresh at each opening, so one saved or deleted in the meantime shows
    // correctly without any notice to this view.
    connect(options, &QMenu::aboutToShow, this, [this] { cmdOptionsPopup(); });
    connect(actBookProperties, &QAction::triggered, this, [this] { actBookPropertiesExecute(); });

    // The menu of a right-clicked tab.
    popupModule = new QMenu(this);
    popupModule->setObjectName(QStringLiteral("popupModule"));
    lblModuleOptions = popupModule->addAction(QString());
    lblModuleOptions->setObjectName(QStringLiteral("lblModuleOptions"));
    // Disabled because it serves as the heading of the menu. Its text is filled in by
    // tlbxModulesMouseDown before the menu opens.
    lblModuleOptions->setEnabled(false);
    auto* holder = new QWidget(popupModule);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(24, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("Abbreviation:"), holder));
    edtBookAbbrev = new QLineEdit(holder);
    edtBookAbbrev->setObjectName(QStringLiteral("edtBookAbbrev"));
    row->addWidget(edtBookAbbrev);
    auto* abbrevItem = new QWidgetAction(popupModule);
    // From here the widget action owns the holder, and with it the label and the edit box.
    abbrevItem->setDefaultWidget(holder);
    popupModule->addAction(abbrevItem);
    // The menu closes only after an accepted abbreviation. A refused one leaves it open with the
    // text still there to correct.
    connect(edtBookAbbrev, &QLineEdit::returnPressed, this, [this] {
        if (edtBookAbbrevAcceptText(edtBookAbbrev->text()))
            popupModule->close();
    });
    popupModule->addSeparator();
    popupModule->addAction(actBookProperties);
    popupModule->addSeparator();
    // This is the same QMenu object as the one on the bar's button, not a copy. Opening it as a
    // submenu therefore runs cmdOptionsPopup too, which has to tell the two cases apart.
    QAction* repeated = popupModule->addMenu(options);
    repeated->setText(QStringLiteral("Options"));

    // The module search box: a narrow box that widens while it has the focus.
    edtVol->OnEnter = [this](TVerseSelectEdit&) { edtVolEnter(); };
    edtVol->OnExit = [this](TVerseSelectEdit&) { edtVolExit(); };
    // Shared by the two handlers below: the proposals carry just a position in this list, and the
    // list keeps the modules they stand for. Both lambdas hold it, so it lives as long as either
    // of them.
    auto listed = std::make_shared<TModules>();
    edtVol->OnPopulate = [this, listed](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        items.clear();
        *listed = edtVolCandidates(text);
        for (size_t i = 0; i < listed->size(); ++i)
            items.push_back(
                {DistinctModuleCaption(*(*listed)[i], (*listed)[i]->GetCaptionWithAuthor()), int(i)});
    };
    edtVol->OnSelectedItem = [this, listed](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        // A choice after the text was emptied (Escape, the focus gone) is none.
        if (edtVol->text().isEmpty() || index < 0 || size_t(index) >= items.size())
            return;
        // The index counts the proposals, while Value is the position in the module list noted
        // when the box was filled. It is checked against the list as it is now, which a later
        // filling may have made shorter.
        const int value = items[size_t(index)].Value;
        if (value < 0 || size_t(value) >= listed->size())
            return;
        edtVol->clear();
        // Posted rather than called, so the switch of modules, which may move the focus, runs
        // after the box has finished handling the choice. The handler in event() checks again that
        // the module still has a tab.
        QApplication::postEvent(this, new TSelectTabEvent((*listed)[size_t(value)]));
    };
}

// ---- Layouts ------------------------------------------------------------------------------------

void TFmBookView::cmdOptionsPopup() {
    QMenu* options = cmdOptions->menu();
    // The entries between the label and the separator after it go.
    const QList<QAction*> items = options->actions();
    // Finds the label that heads the sets. If it is missing, the loop below removes nothing and
    // the new entries are appended at the end of the menu.
    int at = 0;
    while (at < items.size() && items[at]->objectName() != QStringLiteral("lblLayouts"))
        ++at;
    // The separator that ends the sets is the place to insert before. Null, when there is none,
    // makes insertAction append.
    QAction* after = nullptr;
    for (int i = at + 1; i < items.size(); ++i) {
        if (items[i]->isSeparator()) {
            after = items[i];
            break;
        }
        options->removeAction(items[i]);
        // removeAction only takes the entry out of the menu. Its deletion waits for the event
        // loop, so nothing still working with the action is left with a dangling pointer.
        items[i]->deleteLater();
    }
    QList<TLayoutListEntry> layouts;
    if (TTntMemIniFileEx* ini = GetConfigIni()) {
        try {
            layouts = TTabsLayout::ListLayouts(*ini, true, TTabsLayout::LayoutPrefix);
        } catch (const std::exception&) {
            // A failure leaves the list empty or as it was, and the menu opens with its fixed
            // commands still usable.
            DebugLogCaught(QStringLiteral("Book view: listing the module sets"));
        }
    }
    const QString shown = GetLayoutCaption();
    for (const TLayoutListEntry& entry : layouts) {
        if (!entry.Visible)
            continue;
        auto* item = new QAction(DoubledAmpersands(entry.Name), options);
        item->setObjectName(QStringLiteral("cmbLayoutsItem"));
        item->setCheckable(true);
        // A view whose layout has no caption checks no entry, even if a stored name were empty
        // too.
        item->setChecked(!shown.isEmpty() && entry.Name == shown);
        // The plain name is copied into the handler, because the entry belongs to a list that ends
        // with this method and the item's own text has its ampersands doubled.
        const QString name = entry.Name;
        connect(item, &QAction::triggered, this, [this, name] { cmdLayoutClick(name); });
        options->insertAction(after, item);
    }
    // From the bar's own button the commands act on the module shown.
    if (!popupModule->isVisible())
        MenuModuleValue = FCurrentModule;
    actBookProperties->setEnabled(FCurrentModule != nullptr);
    if (cmdDeleteModule)
        cmdDeleteModule->setEnabled(FCurrentModule != nullptr);
}

void TFmBookView::cmdLayoutClick(const QString& name) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    // The set is read into a new layout and applied only when reading succeeded, so a damaged
    // entry leaves the present tabs untouched.
    auto layout = std::make_unique<TTabsLayout>();
    try {
        layout->LoadFromIni(*ini, TTabsLayout::LayoutPrefix + name, TTabsLayout::LayoutPrefix);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: reading a module set"));
        return;
    }
    ApplyLayout(std::move(layout));
    // Reports the module and topic that stand after the new tabs are in place. Topic 0 is reported
    // with an empty caption.
    TopicChanged(FCurrentModule, FCurrentTopic);
}

void TFmBookView::ReloadLayoutIfShown(const QString& name) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini || name.isEmpty() || FLayout->Name() != name)
        return;
    try {
        auto layout = std::make_unique<TTabsLayout>();
        layout->LoadFromIni(*ini, TTabsLayout::LayoutPrefix + name, TTabsLayout::LayoutPrefix);
        // A set that now reads as empty is not applied, and the view keeps the tabs it has.
        if (!layout->Items().empty())
            ApplyLayout(std::move(layout));
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: reading a module set again"));
    }
}

// ---- The module menu ----------------------------------------------------------------------------

bool TFmBookView::tlbxModulesMouseDown(QAction* item, const QPoint& globalPos) {
    // The module shown is the fallback: it stays the menu's module when the click hits no tab, or
    // a group with no checked tab inside.
    MenuModuleValue = FCurrentModule;
    const TTabItem* tab = FindTabItem(item);
    TModule* module = tab ? tab->Module : nullptr;
    if (tab && tab->Group) {
        // The group stands for its checked tab, however deep.
        const auto index = [this](const TTabItem* of) { return int(of - FTabItems.data()); };
        // Collects the positions of the clicked group and of the groups nested in it. One forward
        // pass is enough as long as a group stands before its members: with group 3, group 4 whose
        // parent is 3 and a checked tab 5 whose parent is 4, the list grows to 3, 4 and tab 5
        // gives the module.
        std::vector<int> groups{index(tab)};
        for (size_t i = size_t(index(tab)) + 1; i < FTabItems.size() && !module; ++i) {
            const TTabItem& candidate = FTabItems[i];
            if (std::find(groups.begin(), groups.end(), candidate.Parent) == groups.end())
                continue;
            if (candidate.Group)
                groups.push_back(int(i));
            else if (candidate.Module && candidate.Action->isChecked())
                module = candidate.Module;
        }
    }
    if (!tab || !module)
        return false;
    MenuModuleValue = module;
    PrepareDevotionalItems(module);
    lblModuleOptions->setText(
        FormatMessage(GetMessageText("rc_bookview_optionsfor"), {DoubledAmpersands(module->Abbreviation())}));
    // The edit box gets the abbreviation as it is, since a line edit shows ampersands literally,
    // unlike the label above.
    edtBookAbbrev->setText(module->Abbreviation());
    actBookProperties->setEnabled(true);
    if (cmdDeleteModule)
        cmdDeleteModule->setEnabled(true);
    // popup() returns at once, so the module must stay remembered in MenuModuleValue for the
    // commands chosen later.
    popupModule->popup(globalPos + QPoint(0, 5));
    return true;
}

// Returns true only when the module took the new text. Empty text, no menu module, a refusal and
// an exception while storing it all give false, and then no display is refreshed.
bool TFmBookView::edtBookAbbrevAcceptText(const QString& text) {
    TModule* module = MenuModuleValue;
    if (text.isEmpty() || !module)
        return false;
    try {
        if (!module->SetAbbreviation(text))
            return false;
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: a module's abbreviation"));
        return false;
    }
    // With a listener, spreading the change is left to it. Without one, this view refreshes its
    // own tab and topic.
    if (FEvents.OnModuleChanged)
        FEvents.OnModuleChanged(this, module);
    else
        RefreshModuleDisplay(module);
    return true;
}

void TFmBookView::actBookPropertiesExecute() {
    TModule* module = MenuModuleValue;
    if (!module)
        return;
    CommitEdits();
    // These three values are noted before the dialog so they can be compared afterwards. They
    // decide whether the second event is needed.
    const bool hidden = module->ShowHiddenTopics();
    const QString font = module->GetSubjectsFont();
    const int size = module->GetSubjectsFontSize();
    ModuleManagement().ShowModuleProperties(window(), module);
    // The dialog may have closed any way: what it changed is shown.
    if (FEvents.OnModuleChanged)
        FEvents.OnModuleChanged(this, module);
    // The topic and module are the ones already shown, so without dtForce the call would do
    // nothing. The other flags keep the redisplay out of the history and skip the question about
    // unsaved edits.
    if (FCurrentModule && FCurrentTopic != 0)
        DisplayTopic(FCurrentTopic, FCurrentModule, dtNoHistory | dtForce | dtKeepEdits);
    if ((hidden != module->ShowHiddenTopics() || font != module->GetSubjectsFont() ||
         size != module->GetSubjectsFontSize()) &&
        FEvents.OnModulePropsChanged)
        FEvents.OnModulePropsChanged(this, module);
}

// ---- Tabs of a changed module -------------------------------------------------------------------

void TFmBookView::UpdateModuleTab(TModule* module) {
    // The layout keeps the plain abbreviation. The doubling of ampersands below is for the actions
    // alone.
    FLayout->SetModuleCaption(module, module->Abbreviation());
    // The loop goes on after a match because a module can have more than one tab.
    for (const TTabItem& item : FTabItems) {
        if (item.Module != module)
            continue;
        const QString caption = DoubledAmpersands(module->Abbreviation()) + QStringLiteral("  ");
        item.Action->setText(caption);
        item.Action->setIconText(caption);
        // A user's module gets its picture even if it has devotions as well. Any other module gets
        // an empty icon, which also clears one set earlier.
        item.Action->setIcon(
            module->GetIsUserModule() ? QIcon(QPixmap::fromImage(BookTabPainting::TabPicture(0)))
            : module->HasDevotions()  ? QIcon(QPixmap::fromImage(BookTabPainting::TabPicture(1)))
                                      : QIcon());
    }
    if (tlbxModules->isVisible())
        tlbxModules->Relayout();
}

void TFmBookView::RefreshModuleDisplay(TModule* module) {
    if (!module)
        return;
    UpdateModuleTab(module);
    if (module != FCurrentModule)
        return;
    if (FCurrentTopic != 0)
        DisplayTopic(FCurrentTopic, module, dtNoHistory | dtForce | dtKeepEdits);
    UpdateModuleCommands(module);
}

void TFmBookView::ReloadModuleTopics(TModule* module) {
    if (!module)
        return;
    const bool shownHere = module == FCurrentModule;
    // The trees let go before the list goes.
    if (shownHere)
        fmTopics->LoadModule(nullptr);
    if (fmPopupTopics->Module() == module)
        fmPopupTopics->LoadModule(nullptr);
    try {
        module->UnloadTopics();
        // The list is read again in the order stored for the module. If this fails, the steps
        // below still run and bring the view in line with what the module now holds.
        module->LoadTopicList(StoredOrder(*module));
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: reading a module's topics again"));
    }
    if (!shownHere)
        return;
    // The topic shown may be missing from the new list. Then the view goes on with no current
    // topic instead of an id that leads nowhere.
    if (FCurrentTopic != 0 && !module->TopicExists(FCurrentTopic))
        FCurrentTopic = 0;
    // A negative FShownOrder means no order is noted yet, and the hierarchy is taken. The topic is
    // selected after this, once the tree has its order.
    SetTopicsOrder(FShownOrder >= 0 ? FShownOrder : TopicHierarchyLevel, true);
    fmTopics->SelectTopic(FCurrentTopic);
}

// ---- The module search box ----------------------------------------------------------------------

TModules TFmBookView::edtVolCandidates(const QString& text) const {
    // Proposes only modules that have a tab here, so a choice can be carried out by selecting a
    // tab.
    return BookViewRules::ModuleCandidates(GetTabModules(), text);
}

void TFmBookView::edtVolEnter() {
    edtVol->clear();
    edtVol->repaint();
    // A crowded bar takes long to lay out: then the box takes its width at once.
    const int limit = FTabItems.size() < 101 ? 100 : 0;
    BibleSearch::AnimateWidth(TBibleSearchBox::RestWidth + 1, TBibleSearchBox::WideWidth,
                              TBibleSearchBox::WideWidth, limit, [this](int width) {
                                  edtVol->setFixedWidth(width);
                                  edtVol->repaint();
                              });
}

void TFmBookView::edtVolExit() {
    // The text goes before the popup closes: OnSelectedItem ignores a choice made while the box is
    // empty, so leaving the box cannot switch modules.
    edtVol->clear();
    edtVol->ClosePopup();
    edtVol->repaint();
    // The same threshold as on entering: with 100 tabs the limit is 100, with 101 it is 0.
    const int limit = FTabItems.size() < 101 ? 100 : 0;
    BibleSearch::AnimateWidth(TBibleSearchBox::WideWidth - 1, TBibleSearchBox::RestWidth,
                              TBibleSearchBox::RestWidth, limit, [this](int width) {
                                  edtVol->setFixedWidth(width);
                                  edtVol->repaint();
                              });
}
