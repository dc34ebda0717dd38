/*
 * Builds the Bible tree, its dock panel and its toolbar, and keeps the tree on the Bible the
 * reader is using. BuildToolbar registers the commands in the shared action list and Build makes
 * the tree and panel; the two meet in AttachBibleTreeToolbar, which does nothing until both exist.
 * From then on, toolbar commands act on the tree, a picked node goes out through the navigation,
 * and the Follow methods bring in the volume of a view. Handlers look their actions up again by
 * name, so the names given in BuildToolbar must match those used further down.
 */
#include "shell/nav/BibleTreePane.h"

#include "bibleview/TBibleTree.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "platform/docking/MultiDock.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/api/ShellViews.h"
#include "shell/nav/ReaderNav.h"
#include "shell/views/DockSites.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace ShellSettings;

namespace {

// The Bible of the active view, else of the first, else the default one.
TVolumePtr ReferenceVolume(const IBibleView* active, const QList<IBibleView*>& views) {
    // The first view stands in only when no view is active. An active view without a volume does
    // not fall back to the first view but goes straight on to the default Bible.
    if (!active && !views.isEmpty())
        active = views.front();
    if (TVolumePtr volume = active ? active->Volume() : nullptr)
        return volume;
    // The result can be null when there is no volume manager, so callers have to check it.
    TVolumeManager* manager = VolumeManager();
    return manager ? manager->DefaultVolume() : nullptr;
}

} // namespace

// Only keeps the references, so the window, settings, actions, views, docks and navigation must
// outlive the pane. The public pointers stay null until BuildToolbar and Build fill them.
TBibleTreePane::TBibleTreePane(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions,
                               TViewHost& views, TDockSites& docks, TReaderNav& nav)
    : FWindow(window), FSettings(settings), FActions(actions), FViews(views), FDocks(docks), FNav(nav) {}

void TBibleTreePane::BuildToolbar() {
    // Registers the command under its name, which is how the handlers find it later. They run on
    // triggered, which a user's click emits but setChecked does not, so code can set a check mark
    // without running the command.
    const auto action = [this](const char* name, const QString& text, auto slot) {
        QAction* item = FActions.Add(name, text);
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    tlbxBibleTree = new QToolBar(QStringLiteral("Bible tree"), &FWindow);
    tlbxBibleTree->setObjectName(QStringLiteral("tlbxBibleTree"));
    tlbxBibleTree->setIconSize(QSize(16, 16));
    QAction* collapseAll =
        action("cmdCollapseAll", QStringLiteral("Collapse all"), [this] { cmdCollapseAllClick(); });
    QAction* syncTree = action("cmdSyncTree", QStringLiteral("Synchronize"), [this] { cmdSyncTreeClick(); });
    auto* options = new QMenu(QStringLiteral("Options"), &FWindow);
    options->setObjectName(QStringLiteral("cmdBibleTreeOptions"));
    // Full and short names: one of the two stays checked.
    auto* names = new QActionGroup(&FWindow);
    // Without exclusion Qt lets a click uncheck the checked item, or leaves both checked;
    // cmdBibleTreeNamesClick restores the rule that exactly one is checked.
    names->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // The tag is the book name kind that the click hands to SetBookNameKind: 1 for full, 3 for
    // short. Build and AttachBibleTreeToolbar use the same numbers, so they have to change
    // together.
    const auto nameItem = [&](const char* name, const QString& text, int tag) {
        QAction* item = FActions.Add(name, text);
        item->setCheckable(true);
        item->setData(tag);
        names->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { cmdBibleTreeNamesClick(item); });
        options->addAction(item);
    };
    nameItem("cmdBibleTreeNamesDefault", QStringLiteral("Full"), 1);
    nameItem("cmdBibleTreeNamesShort", QStringLiteral("Short"), 3);
    options->addSeparator();
    QAction* showIcons =
        action("cmdBibleTreeShowIcons", QStringLiteral("Show icons"), [this] { cmdBibleTreeShowIconsClick(); });
    showIcons->setCheckable(true);
    // The icons choice is read from the settings here, while the check marks for names and
    // numbering are taken from the tree in AttachBibleTreeToolbar.
    showIcons->setChecked(Config::Read(FSettings, kBibleTreeIcons));
    options->addAction(showIcons);
    options->addSeparator();
    QAction* numberingActive = action("cmdBibleTreeNumberingActive", QStringLiteral("Active"),
                                      [this] { cmdBibleTreeNumberingActiveClick(); });
    numberingActive->setCheckable(true);
    options->addAction(numberingActive);
    auto* formatBox = new QWidget(options);
    auto* formatRow = new QVBoxLayout(formatBox);
    formatRow->setContentsMargins(24, 2, 6, 2);
    auto* formatLabel = new QLabel(QStringLiteral("Format (use \"%d\" and \"%s\"):"), formatBox);
    formatLabel->setObjectName(QStringLiteral("lblBibleTreeNumberingFormat"));
    edtBibleTreeNumberingFormat = new QLineEdit(formatBox);
    edtBibleTreeNumberingFormat->setObjectName(QStringLiteral("edtBibleTreeNumberingFormat"));
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(edtBibleTreeNumberingFormat);
    // A plain menu item cannot hold an edit field, so the label and field are wrapped in a widget
    // action. Typing alone leaves the tree as it is; Return applies the format.
    auto* formatItem = new QWidgetAction(options);
    formatItem->setDefaultWidget(formatBox);
    options->addAction(formatItem);
    connect(edtBibleTreeNumberingFormat, &QLineEdit::returnPressed, this,
            [this] { edtBibleTreeNumberingFormatAcceptText(edtBibleTreeNumberingFormat->text()); });
    options->addAction(action("cmdBibleTreeNumberingFormatRestore", QStringLiteral("Restore default format"),
                              [this] { cmdBibleTreeNumberingFormatRestoreClick(); }));
    tlbxBibleTree->addAction(collapseAll);
    tlbxBibleTree->addAction(syncTree);
    tlbxBibleTree->addAction(options->menuAction());
    // Takes effect only if the tree was built first. In the other order AttachBibleTreeToolbar has
    // to be called again after Build, which does not call it.
    AttachBibleTreeToolbar();
}

// Needs a volume manager with a default Bible, and the actions actShowHideDockCaptions and
// actViewBibleTree already registered, since all of them are used at once.
void TBibleTreePane::Build() {
    // Books, chapters and verses of the default Bible's testaments; a node
    // shows in the active Bible view.
    auto* tree = new TfmBibleTree;
    tree->setObjectName(QStringLiteral("fmBibleTree"));
    const bool fullNames = Config::Read(FSettings, kBibleTreeFullBookNames);
    // The setting is a yes or no, the tree wants a kind: true gives 1 (full), false gives 3
    // (short).
    tree->SetBookNameKind(fullNames ? 1 : 3);
    tree->SetUseCaptionFormat(Config::Read(FSettings, kBibleTreeNumberingActive));
    tree->SetCaptionFormat(Config::Read(FSettings, kBibleTreeNumberingFormat));
    tree->OnShowBCV = [this](TfmBibleTree&, TBCV bcv) { FNav.BibleTreeShowBCV(bcv); };
    const TVolumePtr volume = VolumeManager()->DefaultVolume();
    tree->SetVolume(volume);
    // The testaments are numbered as the tree's modes (0 Old, 1 New, 2 both).
    tree->SetTreeMode(volume->GetTestaments(), true);
    // Published only after names, format, volume and mode are set, so the methods that test
    // fmBibleTree skip a half-prepared tree.
    fmBibleTree = tree;

    BibleTreePanel = new TTbxDockablePanelEx(&FWindow, FDocks.DockSystemMenu());
    BibleTreePanel->SetOwnerForm(&FWindow);
    BibleTreePanel->setObjectName(QStringLiteral("_dck_panel_bible_tree"));
    BibleTreePanel->SetTitleColor(TTitleColor::tcYellow);
    BibleTreePanel->SetCaption(GetMessageText("rc_bibletreeview_title"));
    BibleTreePanel->SetCaptionColor(RGB(234, 232, 162));
    BibleTreePanel->SetGroupIndex(0);
    BibleTreePanel->SetDockableTo(TDockableToFlag::dtLeft | TDockableToFlag::dtRight | TDockableToFlag::dtTop |
                                  TDockableToFlag::dtBottom);
    BibleTreePanel->SetShowCaptionWhenDocked(FActions.Action("actShowHideDockCaptions")->isChecked());
    BibleTreePanel->SetClient(tree);
    // Set before DockTo below, so a change raised by the first docking already reaches the dock
    // sites.
    BibleTreePanel->OnDockChanged = [this](TDockablePanel& p) { FDocks.GeneralDockChanged(p); };
    FViews.SetBibleTreePanel(BibleTreePanel);
    // Closing the panel by its own button unchecks the View action, which in turn runs the toggled
    // handler below; its hidden test keeps it from hiding the panel twice.
    BibleTreePanel->OnClose = [this](TDockablePanel&) { FActions.Action("actViewBibleTree")->setChecked(false); };
    BibleTreePanel->DockTo(FDocks.mdckLeft);
    BibleTreePanel->SetDockedWidth(180);
    connect(FActions.Action("actViewBibleTree"), &QAction::toggled, this, [this](bool on) {
        if (!BibleTreePanel)
            return;
        if (on && BibleTreePanel->isHidden()) {
            // A panel that is docked or floating reappears where it was; only one with no place at
            // all is put back on the left.
            if (!BibleTreePanel->CurrentDock() && !BibleTreePanel->Floating())
                BibleTreePanel->DockTo(FDocks.mdckLeft);
            BibleTreePanel->show();
        } else if (!on && !BibleTreePanel->isHidden()) {
            BibleTreePanel->hide();
        }
    });
}

void TBibleTreePane::AttachBibleTreeToolbar() {
    if (!fmBibleTree || !tlbxBibleTree)
        return;
    // Any kind other than 3 counts as full, so one of the two items ends up checked. The tree is
    // the source here and the toolbar copies its state.
    const bool shortNames = fmBibleTree->BookNameKind() == 3;
    FActions.Action("cmdBibleTreeNamesShort")->setChecked(shortNames);
    FActions.Action("cmdBibleTreeNamesDefault")->setChecked(!shortNames);
    FActions.Action("cmdBibleTreeNumberingActive")->setChecked(fmBibleTree->UseCaptionFormat());
    edtBibleTreeNumberingFormat->setText(fmBibleTree->CaptionFormat());
    if (auto* layout = qobject_cast<QVBoxLayout*>(fmBibleTree->layout()))
        layout->insertWidget(0, tlbxBibleTree);
}

// --- Following the views ------------------------------------------------------------------------

void TBibleTreePane::FollowActiveBibleView() {
    // Changes the volume only, not which testaments are shown; FollowBible does both. With no
    // volume to be found the tree keeps the one it has.
    if (!fmBibleTree)
        return;
    if (TVolumePtr volume = ReferenceVolume(FViews.ActiveBibleView(), FViews.BibleViews()))
        fmBibleTree->SetVolume(volume);
}

void TBibleTreePane::FollowBible(const TVolumePtr& volume) {
    if (!fmBibleTree)
        return;
    if (!volume) {
        // Without a single Bible the tree shows both testaments, still from its last volume.
        fmBibleTree->SetTreeMode(2);
        return;
    }
    fmBibleTree->SetVolume(volume);
    // Only a failure to read the testaments is absorbed: the new volume is already set and the
    // previous mode stays. An exception from SetVolume above would reach the caller.
    try {
        fmBibleTree->SetTreeMode(volume->GetTestaments());
    } catch (const std::exception&) {
        // The tree keeps its books.
    }
}

// --- The toolbar ---------------------------------------------------------------------------------

void TBibleTreePane::cmdCollapseAllClick() {
    if (fmBibleTree)
        fmBibleTree->Tree().collapseAll();
}

void TBibleTreePane::cmdSyncTreeClick() {
    // A verse index of 0 or less means there is no verse to select, and the tree is left alone.
    const int verse = FNav.GetCurrentVerse().VerseIndex;
    if (fmBibleTree && verse > 0)
        fmBibleTree->SelectReference(VerseIndexToBCV(verse));
}

void TBibleTreePane::cmdBibleTreeNamesClick(QAction* item) {
    // Qt has already toggled the clicked item. Clicking Full while Short is checked leaves both
    // checked, and Short is cleared; clicking Full while it is checked leaves neither, and Full is
    // checked again.
    QAction* full = FActions.Action("cmdBibleTreeNamesDefault");
    QAction* brief = FActions.Action("cmdBibleTreeNamesShort");
    if (!full->isChecked() && !brief->isChecked())
        item->setChecked(true);
    (item == full ? brief : full)->setChecked(false);
    if (fmBibleTree)
        fmBibleTree->SetBookNameKind(item->data().toInt());
}

void TBibleTreePane::cmdBibleTreeShowIconsClick() {
    // The tree has no icons of its own yet; the choice is kept.
    Config::Write(FSettings, kBibleTreeIcons, FActions.Action("cmdBibleTreeShowIcons")->isChecked());
}

void TBibleTreePane::cmdBibleTreeNumberingActiveClick() {
    if (fmBibleTree)
        fmBibleTree->SetUseCaptionFormat(FActions.Action("cmdBibleTreeNumberingActive")->isChecked());
}

void TBibleTreePane::edtBibleTreeNumberingFormatAcceptText(const QString& text) {
    // Puts the text in the field too, for callers that pass one not typed there.
    edtBibleTreeNumberingFormat->setText(text);
    if (fmBibleTree)
        fmBibleTree->SetCaptionFormat(text);
    // Entering a format also turns numbering on. setChecked does not emit triggered, so the
    // handler is called directly to pass the new state to the tree.
    if (QAction* active = FActions.Action("cmdBibleTreeNumberingActive"); !active->isChecked()) {
        active->setChecked(true);
        cmdBibleTreeNumberingActiveClick();
    }
}

// Resets the format in both the field and the tree but, unlike accepting a typed format, leaves
// numbering on or off as it was.
void TBibleTreePane::cmdBibleTreeNumberingFormatRestoreClick() {
    edtBibleTreeNumberingFormat->setText(kBibleTreeNumberingFormat.Default());
    if (fmBibleTree)
        fmBibleTree->SetCaptionFormat(kBibleTreeNumberingFormat.Default());
}
