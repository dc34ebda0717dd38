#include "shell/uMainReaderForm.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/ui/uUtilsUI.h"
#include "shell/ActionList.h"
#include "shell/api/ShellViews.h"
#include "shell/format/BibleFormatting.h"
#include "shell/format/Bookmarks.h"
#include "shell/format/HotKeys.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/nav/TopicRouting.h"
#include "shell/nav/ViewEvents.h"
#include "shell/views/DockSites.h"
#include "shell/views/MaximizedView.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uDockInfoUtil.h"
#include "shell/window/Welcome.h"
#include "shell/window/WindowSkins.h"

#include <QToolBar>
#include <algorithm>

namespace {

bool ToolbarSwapFlag = false;

// Marks the formatting toolbars' swap, also when it ends by an exception.
class TToolbarSwap {
public:
    TToolbarSwap() { ToolbarSwapFlag = true; }
    ~TToolbarSwap() { ToolbarSwapFlag = false; }
    TToolbarSwap(const TToolbarSwap&) = delete;
    TToolbarSwap& operator=(const TToolbarSwap&) = delete;
};

} // namespace

bool TMainReaderForm::ToolbarSwapping() {
    return ToolbarSwapFlag;
}

TMainReaderForm::TMainReaderForm(TTntCustomIniFile& settings, QWidget* parent)
    : QMainWindow(parent), FSettings(settings) {
    setObjectName(QStringLiteral("MainReaderForm"));
    setWindowTitle(QStringLiteral("Orvanto"));
    TTbxDockablePanelEx::SetClassSettings(&settings);
    FActions = std::make_unique<TActionList>(*this);
    // The dock sites before any panel is made.
    FDocks = std::make_unique<TDockSites>(*this, *FActions);
    FViews = std::make_unique<TViewHost>(*this, settings, *FActions, *FDocks);
    FMaximized = std::make_unique<TMaximizedView>(*FViews, *FDocks, *FActions);

    FTopics = std::make_unique<TTopicRouting>(settings, *FViews);
    FNav = std::make_unique<TReaderNav>(*this, settings, *FActions, *FViews);
    FTree = std::make_unique<TBibleTreePane>(*this, settings, *FActions, *FViews, *FDocks, *FNav);
    FEvents = std::make_unique<TViewEvents>(*this, settings, *FActions, *FViews, *FNav, *FTopics, *FTree);
    FLayouts = std::make_unique<TWindowLayouts>(*this, settings, *FActions, *FViews, *FNav, *FTree);
    FBookmarks = std::make_unique<TBookmarks>(*this, settings, *FActions, *FNav);
    FHotKeys = std::make_unique<THotKeys>(settings, *FActions);
    FFormatting = std::make_unique<TBibleFormatting>(*this, settings, *FActions, *FViews, *FNav);
    FWelcome = std::make_unique<TWelcome>(*this, settings, *FActions, *FLayouts);
    FSkins = std::make_unique<TWindowSkins>(*this, settings);
    FHotKeys->OnLanguageKey = [this] { ReloadLanguage(); };
    FHotKeys->OnReloadKey = [this] { ReloadBibles(); };

    // What the rooms above the views learn of them.
    FViews->OnBibleViewMade = [this](IBibleView* view) { FEvents->WireBibleView(view); };
    FViews->OnBookViewMade = [this](IBookView* view) { FEvents->WireBookView(view); };
    FViews->OnSearchViewMade = [this](IBibleSearchView* view) { FEvents->WireSearchView(view); };
    FViews->OnBookSearchViewMade = [this](IBookSearchView* view) { FEvents->WireBookSearchView(view); };
    FViews->OnActiveBibleViewChanged = [this] { FTree->FollowActiveBibleView(); };
    FNav->OnBibleFollowed = [this](const TVolumePtr& volume) { FTree->FollowBible(volume); };
    FNav->OnViewTypeFollowed = [this] { FollowBibleFormatting(); };
    FEvents->OnBibleSelectionChanged = [this] { FollowBibleFormatting(); };
    FEvents->OnCopyVerses = [this](int verse) { actCopyVersesExecute(verse); };
    FEvents->OnBookModuleSwitched = [this] { PostBindBookViewActions(true); };
    FViews->OnBibleViewActivated = [this](TTbxDockablePanelEx& panel) {
        PostBindBookViewActions(false);
        SwapFormattingToolbarsForBible(panel);
    };
    FViews->OnBookViewActivated = [this](TTbxDockablePanelEx& panel) {
        PostBindBookViewActions(true);
        SwapFormattingToolbarsForBook(panel);
    };
    // A study view the user made follows the verse the window shows at
    // once, as the active one does from the start (it showed its template's
    // place, or nothing, until the passage changed).
    FViews->OnNewBookViewLoaded = [this](IBookView* view) {
        if (const int verse = FNav->GetCurrentVerse().VerseIndex; verse >= 1)
            view->SyncToVerse(verse);
    };
    FViews->OnBookViewClosing = [this](IBookView*, TDockablePanel& panel) {
        // A view that holds a formatting toolbar gives it back, shown or
        // hidden: the toolbar is the window's and would go with the panel.
        for (QToolBar* toolbar : {tlbxFormat, tlbxFmt})
            if (toolbar && TViewHost::PanelOf(toolbar) == &panel)
                TakeBackFormattingToolbar(toolbar);
    };
    FDocks->OnPanelDocked = [this](TTbxDockablePanelEx& panel) { DockBookFormatToolbar(&panel); };
}

TMainReaderForm::~TMainReaderForm() {
    if (OnUnregisterHotKeys)
        OnUnregisterHotKeys();
    // The panels go with the window; nothing may reach the views meanwhile.
    for (TTbxDockablePanelEx* panel : TTbxDockablePanelEx::AllViewPanels()) {
        if (panel->OwnerForm() != this)
            continue;
        panel->OnActivate = nullptr;
        panel->OnClose = nullptr;
        panel->OnCloseQuery = nullptr;
        panel->OnDockChanged = nullptr;
    }
    // Nor may the views reach the window, whose members go first.
    for (IBookView* view : FViews->BookViews())
        view->SetEvents({});
    if (TTbxDockablePanelEx::ClassSettings() == &FSettings)
        TTbxDockablePanelEx::SetClassSettings(nullptr);
}

void TMainReaderForm::FollowBibleFormatting() {
    if (FActions->Find("actFmtToggle"))
        FFormatting->actFmtToggleExecute(false);
}

// --- The formatting toolbars ------------------------------------------------------------------

void TMainReaderForm::SwapFormattingToolbarsForBible(TTbxDockablePanelEx& panel) {
    // The book toolbar lent to a floating book view comes home before the
    // Bible toolbar takes its place there: hidden in the view, it went
    // with the view's panel when that closed.
    TakeBackFormattingToolbar(tlbxFormat);
    if (!tlbxFormat || !tlbxFmt || (tlbxFmt->isHidden() && tlbxFormat->isHidden()))
        return;
    if (!tlbxFmt->isHidden()) {
        tlbxFormat->hide();
        return;
    }
    // The Bible toolbar takes the book toolbar's place.
    TToolbarSwap swap;
    if (auto* host = qobject_cast<QMainWindow*>(tlbxFormat->parentWidget())) {
        Utils::LockRedraw(host, true);
        host->insertToolBar(tlbxFormat, tlbxFmt);
        tlbxFmt->show();
        tlbxFormat->hide();
        Utils::LockRedraw(host, false);
    }
    DockBookFormatToolbar(&panel);
}

void TMainReaderForm::SwapFormattingToolbarsForBook(TTbxDockablePanelEx& panel) {
    TToolbarSwap swap;
    if (tlbxFormat && tlbxFmt) {
        if (!tlbxFormat->isHidden()) {
            tlbxFmt->hide();
        } else if (!tlbxFmt->isHidden()) {
            // The book toolbar takes the Bible toolbar's place.
            if (auto* host = qobject_cast<QMainWindow*>(tlbxFmt->parentWidget())) {
                Utils::LockRedraw(host, true);
                host->insertToolBar(tlbxFmt, tlbxFormat);
                tlbxFormat->show();
                tlbxFmt->hide();
                Utils::LockRedraw(host, false);
            }
        }
    }
    DockBookFormatToolbar(&panel);
}

void TMainReaderForm::DockBookFormatToolbar(TTbxDockablePanelEx* panel) {
    IBookView* active = FViews->ActiveBookView();
    if (!active)
        return;
    QToolBar* toolbar = tlbxFormat && !tlbxFormat->isHidden() ? tlbxFormat
                        : tlbxFmt && !tlbxFmt->isHidden()     ? tlbxFmt
                                                              : nullptr;
    if (!toolbar)
        return;
    auto* current = qobject_cast<QMainWindow*>(toolbar->parentWidget());
    TTbxDockablePanelEx* holder = TViewHost::PanelOf(toolbar);
    const QList<IBookView*>& books = FViews->BookViews();
    const bool holdsBookView =
        panel && std::any_of(books.begin(), books.end(), [panel](IBookView* view) {
            return view->Frame() == panel->Client();
        });
    if (panel && toolbar == tlbxFormat && panel->Floating() && holdsBookView) {
        if (current && !holder) {
            FFormatToolbarHome = current;
            FFormatToolbarArea = current->toolBarArea(toolbar);
        }
        if (QMainWindow* viewDock = active->TopDock(); viewDock && viewDock != current) {
            viewDock->addToolBar(Qt::TopToolBarArea, toolbar);
            toolbar->setMovable(false);
            toolbar->setFloatable(false);
            toolbar->show();
        }
    } else if (holder) {
        TakeBackFormattingToolbar(toolbar);
    }
}

void TMainReaderForm::TakeBackFormattingToolbar(QToolBar* toolbar) {
    if (!toolbar || !TViewHost::PanelOf(toolbar))
        return;
    const bool shown = !toolbar->isHidden();
    QMainWindow* home = FFormatToolbarHome ? FFormatToolbarHome.data() : this;
    // Where the other formatting toolbar waits at home is where this one
    // stood before it was lent.
    QToolBar* other = toolbar == tlbxFormat ? tlbxFmt : tlbxFormat;
    if (other && other->parentWidget() == home && !other->isFloating())
        home->insertToolBar(other, toolbar);
    else
        home->addToolBar(FFormatToolbarHome ? FFormatToolbarArea : Qt::TopToolBarArea, toolbar);
    toolbar->setMovable(true);
    toolbar->setFloatable(true);
    toolbar->setVisible(shown);
}
