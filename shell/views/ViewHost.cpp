/*
 * Creates, numbers, places, activates and closes the four kinds of views, each in a dockable panel
 * of its own. A TKind record holds what differs between kinds, so the New methods share MakeView,
 * the placement helpers and the templates, and three of the four closing methods share CloseView.
 * A view's state lives in the settings under the name of its frame and its position under the name
 * of its panel, which ties the object names to the stored sections. Closing a view saves its state
 * as a template, which the next new view of that kind takes up and uses up. FRestoring marks that
 * a layout is being applied, and many steps are left out or changed meanwhile.
 */
#include "shell/views/ViewHost.h"

#include "bibleview/BibleViewSettings.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/UiSettings.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/MenuItems.h"
#include "platform/docking/MultiDock.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/layouts/LayoutText.h"
#include "shell/rules/DockSiteRules.h"
#include "shell/views/DockSites.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uDockInfoUtil.h"
#include "shell/views/uFrmDockGuide.h"
#include "store/TModule.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QSet>
#include <algorithm>

using namespace ShellSettings;

namespace {

const QString Prefix = QStringLiteral("tlbx.");
// Marks a panel whose view a layout closed, until it is freed.
const char* const ForgottenPanel = "layoutForgotten";

// The busy state of a factory: hourglass and redraw locks, given back also
// when the factory is left by an exception.
class TBusyGuard {
public:
    // With active false the guard does nothing at either end, so a caller can declare it
    // unconditionally and decide by a flag.
    TBusyGuard(bool active, std::initializer_list<QWidget*> locked) : FActive(active), FLocked(locked) {
        if (!FActive)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QWidget* widget : FLocked)
            Utils::LockRedraw(widget, true);
    }
    ~TBusyGuard() {
        if (!FActive)
            return;
        // The locks go before the cursor, and each lock taken in the constructor is matched by one
        // release here.
        for (QWidget* widget : FLocked)
            Utils::LockRedraw(widget, false);
        QApplication::restoreOverrideCursor();
    }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    bool FActive;
    QList<QWidget*> FLocked;
};

// The positive decimal number after the last "_" of the name, or 0.
int NumberAfterLastUnderscore(const QString& name) {
    // "_bible_view_dock_12" gives "12" and so 12. Without an underscore lastIndexOf is -1, and the
    // whole name is taken as the digits.
    const QString digits = name.mid(name.lastIndexOf(u'_') + 1);
    // Nine digits at most: 999999999 still fits an int, while ten digits could overflow it.
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    // Checked by hand so that signs, spaces and digits of other scripts are refused. "_3a" gives
    // 0, and so does "_0", which makes 0 the single answer for no usable number.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return 0;
    return digits.toInt();
}

template <class View>
View* ViewInPanel(const QList<View*>& views, const TDockablePanel& panel) {
    // View and panel are matched by the panel's client widget. The answer is null for a panel
    // whose view has already left the list.
    for (View* view : views)
        if (view->Frame() == panel.Client())
            return view;
    return nullptr;
}

} // namespace

// What tells the four kinds apart.
struct TViewHost::TKind {
    QString PanelPrefix;     // "_bible_view_dock_"
    QString FramePrefix;     // "_bible_view_"
    TTitleColor Title;
    int Group;
    const Config::TBool* ColorSwitch; // "use.dock.colors.bible"
    TColor Color;
    TColor Color2;
    QString Template;        // "tlbx.bibleview.template"
    QString DockTemplate;    // "tlbx.bibleview_dock.template"
    // A function rather than a text, because the caption may carry the number and is looked up
    // when a panel is made.
    std::function<QString(int n)> Caption;
};

namespace {

QString Numbered(const char* key, int n) {
    return GetMessageText(key) + QStringLiteral(" [") + QString::number(n) + u']';
}

} // namespace

TViewHost::TViewHost(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TDockSites& docks)
    : FWindow(window), FSettings(settings), FActions(actions), FDocks(docks) {
    // Held as a replaceable function, so the key test in FloatIfShiftHeld can be exchanged or
    // emptied from outside.
    ShiftHeld = [] { return GlobalUtils::IsShiftDown(); };
    actions.Add("actNewBibleView", QStringLiteral("New bible view"));
    actions.Add("actNewBookView", QStringLiteral("New study view"));
    actions.Add("actNewSearchView", QStringLiteral("New Bible search view"));
    actions.Add("actNewBookSearchView", QStringLiteral("New Book Search view"));
    actions.Add("actBookSearch", QStringLiteral("Book search"));
    // MakePanel and GeneralDockChanged read this action's check mark, so it has to exist, with its
    // starting state, before the first panel is made.
    QAction* captions = actions.Add("actShowHideDockCaptions", QStringLiteral("Show view captions"));
    captions->setCheckable(true);
    captions->setChecked(true);
    actions.Add("mnuViewSearch", QStringLiteral("Bible search"))->setCheckable(true);
    actions.Add("mnuViewBookSearch", QStringLiteral("Book search"))->setCheckable(true);
    connect(actions.Action("actNewBibleView"), &QAction::triggered, this, [this] { NewBibleView(QString(), true); });
    connect(actions.Action("actNewBookView"), &QAction::triggered, this, [this] { NewBookView(QString(), true); });
    connect(actions.Action("actNewSearchView"), &QAction::triggered, this, [this] { NewSearchView(QString(), true); });
    connect(actions.Action("actNewBookSearchView"), &QAction::triggered, this,
            [this] { NewBookSearchView(QString(), true); });
    connect(actions.Action("actBookSearch"), &QAction::triggered, this, [this] { actBookSearchExecute(); });
    connect(captions, &QAction::triggered, this, [this] { actShowHideDockCaptionsExecute(); });
}

TViewHost::~TViewHost() = default;

// --- The kinds --------------------------------------------------------------------------------

static const TViewHost::TKind& BibleKind() {
    // One static object per kind: ViewNumber finds the right counter by comparing addresses, so a
    // TKind must be passed on by reference and not copied.
    static const TViewHost::TKind kind{QStringLiteral("_bible_view_dock_"),
                                       QStringLiteral("_bible_view_"),
                                       TTitleColor::tcBlue,
                                       2,
                                       &kUseDockColorsBible,
                                       RGB(186, 224, 237),
                                       clNone,
                                       QStringLiteral("tlbx.bibleview.template"),
                                       QStringLiteral("tlbx.bibleview_dock.template"),
                                       [](int) { return GetMessageText("rc_bibleview_title"); }};
    return kind;
}

static const TViewHost::TKind& BookKind() {
    static const TViewHost::TKind kind{QStringLiteral("_book_view_dock_"),
                                       QStringLiteral("_book_view_"),
                                       TTitleColor::tcOrange,
                                       3,
                                       &kUseDockColorsBook,
                                       RGB(230, 123, 50),
                                       clNone,
                                       QStringLiteral("tlbx.bookview.template"),
                                       QStringLiteral("tlbx.bookview_dock.template"),
                                       [](int n) { return Numbered("rc_bookview_title", n); }};
    return kind;
}

static const TViewHost::TKind& SearchKind() {
    static const TViewHost::TKind kind{
        QStringLiteral("_search_view_dock_"),
        QStringLiteral("_search_view_"),
        TTitleColor::tcGreen,
        1,
        &kUseDockColorsSearch,
        RGB(211, 239, 184),
        RGB(186, 224, 237),
        QStringLiteral("tlbx.searchview.template"),
        QStringLiteral("tlbx.searchview_dock.template"),
        [](int n) { return FormatMessage(GetMessageText("rc_searchview_title"), {QString::number(n)}); }};
    return kind;
}

static const TViewHost::TKind& BookSearchKind() {
    // Book searches have colours of their own but share the colour switch of the book views.
    static const TViewHost::TKind kind{QStringLiteral("_book_search_view_dock_"),
                                       QStringLiteral("_book_search_view_"),
                                       TTitleColor::tcPurple,
                                       4,
                                       &kUseDockColorsBook,
                                       RGB(168, 87, 118),
                                       RGB(211, 239, 184),
                                       QStringLiteral("tlbx.booksearchview.template"),
                                       QStringLiteral("tlbx.booksearchview_dock.template"),
                                       [](int n) { return Numbered("rc_booksearchview_title", n); }};
    return kind;
}

// --- Numbering, panels and placement ------------------------------------------------------

int TViewHost::ViewNumber(const TKind& kind, const QString& name) {
    // A name given by the caller comes from a stored section and must carry its number; otherwise
    // this throws, and RestoreViews reports it and goes on with the next section. An empty name
    // asks for a fresh number.
    if (!name.isEmpty()) {
        const int n = NumberAfterLastUnderscore(name);
        if (n <= 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid view number").arg(name));
        return n;
    }
    // Anything that is not one of the first three kinds falls to the book-search counter, so a
    // fifth kind would need a branch here.
    int& counter = &kind == &BibleKind()  ? FBibleViewCounter
                   : &kind == &BookKind() ? FBookViewCounter
                   : &kind == &SearchKind() ? FSearchViewCounter
                                            : FBookSearchViewCounter;
    // The counter moves first and is tested afterwards. At 4 it tries 5, and if a panel numbered 5
    // was restored from the settings it goes on to 6.
    do
        ++counter;
    while (FWindow.findChild<QObject*>(kind.PanelPrefix + QString::number(counter)));
    return counter;
}

TTbxDockablePanelEx* TViewHost::MakePanel(const TKind& kind, int n, QWidget* owner) {
    auto* panel = new TTbxDockablePanelEx(owner, FDocks.DockSystemMenu());
    panel->SetOwnerForm(&FWindow);
    panel->SetTitleColor(kind.Title);
    panel->SetGroupIndex(kind.Group);
    panel->SetCaption(kind.Caption(n));
    // ViewNumber looks for this name among the window's children, and the position section is
    // built from it, so it has to be unique in the window.
    panel->setObjectName(kind.PanelPrefix + QString::number(n));
    panel->SetMaximizeHandler([this](TTbxDockablePanelEx& p) { MaximizeView(p); });
    panel->SetDblClickUndock(true);
    // Set before the panel is first docked, so that its first placement already passes through
    // GeneralDockChanged.
    panel->OnDockChanged = [this](TDockablePanel& p) { FDocks.GeneralDockChanged(p); };
    panel->SetDockableTo(DockableToAll);
    panel->SetShowCaptionWhenDocked(FActions.Action("actShowHideDockCaptions")->isChecked());
    // The kind's own switch decides, and the general one is passed as its default.
    if (Config::Read(FSettings, *kind.ColorSwitch, Config::Read(FSettings, kUseDockColors))) {
        panel->SetCaptionColor(kind.Color);
        panel->SetCaptionColor2(kind.Color2);
    }
    return panel;
}

void TViewHost::PlaceBibleOrBookPanel(TTbxDockablePanelEx* panel) {
    // The bottom dock leads by up to two panels. With none on the right and one at the bottom, 0 <
    // 0 fails and the new panel goes to the bottom; with two there, 0 < 1 holds and it goes to the
    // right.
    if (FDocks.mdckRight->PanelCount() < FDocks.mdckBottom->PanelCount() - 1) {
        panel->DockTo(FDocks.mdckRight);
        // A count of 1 means that this panel opened the column, so it sets the width: half the
        // centre but at most 300. A centre of 500 gives 250, one of 800 gives 300. Later panels
        // leave the width alone.
        if (FDocks.mdckRight->PanelCount() == 1)
            panel->SetDockedWidth(std::min(FDocks.pnlBibleMain->width() / 2, 300));
    } else {
        panel->DockTo(FDocks.mdckBottom);
    }
}

void TViewHost::PlaceSearchPanel(TTbxDockablePanelEx* panel) {
    // The left column comes first and the right one only catches up: with one panel on the left
    // and none on the right the next goes right, and with equal counts it goes left.
    if (FDocks.mdckRight->PanelCount() < FDocks.mdckLeft->PanelCount()) {
        panel->DockTo(FDocks.mdckRight, 1);
        const int count = FDocks.mdckRight->PanelCount();
        if (count == 1)
            panel->SetDockedWidth(std::min(FDocks.pnlBibleMain->width() / 2, 250));
        // Only the new panel's height is set here, to its share of the column: 600 shared by three
        // panels gives 200. The result is kept at 1 or more in case the dock has no height yet.
        panel->SetDockedHeight(std::max(FDocks.mdckRight->height() / count, 1));
        return;
    }
    panel->DockTo(FDocks.mdckLeft, 1);
    // Counted after docking, so the new panel is included and the division below cannot be by
    // zero.
    const int count = FDocks.mdckLeft->PanelCount();
    if (count == 1)
        panel->SetDockedWidth(std::min(FDocks.pnlBibleMain->width() / 2, 250));
    // Spread evenly: every panel takes an equal share of the column.
    for (TDockablePanel* docked : FDocks.mdckLeft->Panels())
        docked->SetDockedHeight(std::max(FDocks.mdckLeft->height() / count, 1));
}

void TViewHost::ApplyDockTemplate(TTbxDockablePanelEx* panel, const QString& dockTemplate) {
    // The loader works on a whole ini, so the template is copied into a temporary one under this
    // panel's section name. Only that section is in it, which keeps other panels' stored positions
    // out of the load.
    TTntMemIniFile temp{QString()};
    const QString section = Prefix + panel->objectName();
    GlobalUtils::CopyIniSection(temp, dockTemplate, &FSettings, section);
    // Forced to visible, because the template may have been saved from a panel that was hidden at
    // that moment.
    Config::Write(temp, UiSettings::kPositionVisible.Own.For(section), 1);
    LoadDockablePanelPositions(&FWindow, temp, Prefix, 0);
}

void TViewHost::WriteTemplates(TDockablePanel& panel, const QString& viewSection, const TKind& kind) {
    // The view's state must already be saved in viewSection, and the closing methods erase that
    // section afterwards, so this call belongs between the two.
    GlobalUtils::CopyIniSection(FSettings, viewSection, nullptr, kind.Template);
    // The saver writes the positions of the window's panels, not of one. They go to a temporary
    // ini, from which only this panel's section is copied into the settings.
    TTntMemIniFile temp{QString()};
    SaveDockablePanelPositions(&FWindow, temp, Prefix, 0);
    GlobalUtils::CopyIniSection(FSettings, Prefix + panel.objectName(), &temp, kind.DockTemplate);
}

void TViewHost::FloatIfShiftHeld(TTbxDockablePanelEx* panel) {
    if (!ShiftHeld || !ShiftHeld())
        return;
    // The floating panel starts 20 pixels inside the window's top left corner with a third of its
    // size: a window of 1200 by 900 gives 400 by 300.
    const QRect frame = FWindow.frameGeometry();
    panel->SetFloatingRect(QRect(frame.left() + 20, frame.top() + 20, FWindow.width() / 3, FWindow.height() / 3));
    panel->SetFloating(true);
}

void TViewHost::MaximizeView(TTbxDockablePanelEx& panel) {
    // The handler toggles, so calling this for the panel already maximised restores the window.
    // The New methods and BibleViewPanelClose rely on that.
    if (OnMaximizeView)
        OnMaximizeView(panel);
}

TTbxDockablePanelEx* TViewHost::PanelOf(QWidget* frame) {
    // The search starts at the parent, so the frame itself is not considered. The answer is null
    // for a null frame and for one that sits in no such panel.
    for (QWidget* w = frame ? frame->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* panel = qobject_cast<TTbxDockablePanelEx*>(w))
            return panel;
    return nullptr;
}

void TViewHost::ClosePanelOf(QWidget* frame) {
    // The view's own handler is still running: the panel closes after it.
    if (TTbxDockablePanelEx* panel = PanelOf(frame))
        QMetaObject::invokeMethod(panel, &QWidget::close, Qt::QueuedConnection);
}

// --- Bible views ------------------------------------------------------------------------------

QString TViewHost::NewBibleViewId() const {
    // Two views made within one tick would share it: the later one takes
    // the next free number.
    quint64 id = GetTickCount();
    // Ids are compared as text, the form in which the views hold them and the stored links name
    // them.
    const auto taken = [this](const QString& text) {
        return std::any_of(FBibleViews.begin(), FBibleViews.end(), [&](IBibleView* v) { return v->Id() == text; });
    };
    while (taken(QString::number(id)))
        ++id;
    return QString::number(id);
}

void TViewHost::LinkByStoredIds(IBibleView* view) {
    // Links only to views that exist already. A view that comes later is missed here, which is why
    // RestoreViews runs this again for every Bible view once all are loaded.
    const QString section = Prefix + view->Frame()->objectName();
    const QStringList ids = Config::Read(FSettings, BibleViewSettings::kViewLinkedIds.For(section))
                                .split(u',', Qt::SkipEmptyParts);
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        for (IBibleView* other : FBibleViews)
            if (other != view && !id.isEmpty() && other->Id() == id && !view->LinkedViews().contains(other))
                view->AddLinkedView(other);
    }
}

void TViewHost::UpdateSyncActions(bool checkToo) {
    // Synchronising needs a partner, so with a single Bible view the command is disabled.
    const bool several = FBibleViews.size() > 1;
    for (IBibleView* view : FBibleViews) {
        view->SetSyncEnabled(several);
        // Done after a close, when RemoveLinkedView may have taken a view's last partner: linking
        // then shows as unchecked even if it was on.
        if (checkToo)
            view->SetSyncChecked(view->LinkingOn() && !view->LinkedViews().isEmpty());
    }
}

template <class View>
View* TViewHost::MakeView(const TKind& kind, const QString& name, QWidget* owner,
                                const std::function<View*(QWidget*)>& factory, QList<View*>& views,
                                TTbxDockablePanelEx*& panel) {
    // The number comes first because a bad name throws here, before a panel or a view has been
    // made.
    const int n = ViewNumber(kind, name);
    panel = MakePanel(kind, n, owner);
    View* view = factory(owner);
    QWidget* frame = view->Frame();
    view->SetViewNumber(n);
    frame->setObjectName(kind.FramePrefix + QString::number(n));
    frame->setFocusPolicy(Qt::NoFocus);
    // In the list before the panel gets its client: ViewInPanel needs both, so until SetClient the
    // panel's handlers find no view for it.
    views.append(view);
    panel->SetClient(frame);
    return view;
}

QString TViewHost::CopyViewTemplates(const TKind& kind, TTbxDockablePanelEx* panel, const QString& fallback) {
    // The section is named after the frame, so the panel must have its client by now. The name is
    // returned for the caller to load from.
    const QString section = Prefix + panel->Client()->objectName();
    // The template left by the last closed view wins over the fallback, which names the section of
    // a view still open.
    const QString source = FSettings.SectionExists(kind.Template) ? kind.Template : fallback;
    // Whatever an earlier view of the same name left behind is removed, so its keys do not mix
    // with the copied ones.
    FSettings.EraseSection(section);
    if (!source.isEmpty())
        GlobalUtils::CopyIniSection(FSettings, source, nullptr, section);
    if (FSettings.SectionExists(kind.DockTemplate))
        ApplyDockTemplate(panel, kind.DockTemplate);
    // A template serves one new view. The next one made before another close has to start from the
    // fallback or from defaults.
    FSettings.EraseSection(kind.Template);
    FSettings.EraseSection(kind.DockTemplate);
    return section;
}

void TViewHost::PlaceSearchKindPanel(const TKind& kind, TTbxDockablePanelEx* panel, bool isNew) {
    // Both halves of the template are needed. If one is missing, or the view is being restored,
    // the panel gets the standard place and an existing half stays in the settings.
    if (!isNew || !FSettings.SectionExists(kind.Template) || !FSettings.SectionExists(kind.DockTemplate)) {
        PlaceSearchPanel(panel);
        return;
    }
    // The panel needs a dock before the template is applied; the stored position may then move it
    // elsewhere.
    panel->DockTo(FDocks.mdckLeft, 1);
    CopyViewTemplates(kind, panel, QString());
}

// The common path for closing book, search and book-search views. The caller's keep saves what is
// to be kept and answers whether the panel may be freed. It has to run before the sections are
// erased, because the templates are copied from them.
template <class View, class Keep>
void TViewHost::CloseView(TDockablePanel& panel, QList<View*>& views, View*& active, Keep keep) {
    View* closed = ViewInPanel(views, panel);
    // The view is no longer listed, for instance on a second close, so only the panel is left to
    // clean up.
    if (!closed) {
        ForgetPanel(panel, true);
        return;
    }
    const QString section = Prefix + closed->Frame()->objectName();
    // Takes the closed view out of the list and activates its neighbour, whose activation handler
    // normally sets the active pointer.
    ActivateNext(views, closed, active);
    const bool free = keep(closed, section);
    FSettings.EraseSection(section);
    FSettings.EraseSection(Prefix + panel.objectName());
    // The pointer still names the closed view when the neighbour's activation did not change it,
    // as for books while restoring, where that handler returns early. It must not outlive the
    // view.
    if (active == closed)
        active = nullptr;
    ForgetPanel(panel, free);
}

IBibleView* TViewHost::NewBibleView(const QString& name, bool isNew) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.BibleView)
        return nullptr;
    const TKind& kind = BibleKind();
    // The new panel is to be placed in the normal docks, so a maximised view is put back first,
    // and the pending events are handled before panels are counted and sizes read. A layout being
    // restored leaves this out.
    if (!FRestoring && FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(!FRestoring, {FDocks.mdckBottom, FDocks.mdckRight});
    TTbxDockablePanelEx* panel = nullptr;
    IBibleView* view = MakeView(kind, name, &FWindow, factories.BibleView, FBibleViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { BibleViewPanelClose(p); };
    panel->OnCloseQuery = [this](TDockablePanel& p) { return BibleViewPanelCloseQuery(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { BibleViewPanelActivate(p); };
    // The listeners get the view before it is docked and before its state is loaded, so they can
    // connect to it in time for both.
    if (OnBibleViewMade)
        OnBibleViewMade(view);
    // MakeView keeps the number to itself, so it is read back from the frame's name. The Bible
    // caption has no number; the tooltip adds it, as in "title [2]".
    const int n = NumberAfterLastUnderscore(view->Frame()->objectName());
    view->Frame()->setToolTip(QStringLiteral("%1 [%2]").arg(kind.Caption(n)).arg(n));

    // Restored Bible views all start in the middle dock. Otherwise only the first panel there
    // does, and later ones are spread over the right and bottom docks.
    if (FRestoring || FDocks.mdckMain->PanelCount() == 0)
        panel->DockTo(FDocks.mdckMain);
    else
        PlaceBibleOrBookPanel(panel);

    if (isNew) {
        QString fallback;
        // Without a template the new view becomes a copy of the active one. That view's current
        // state is saved to its own section first, since the stored one may be out of date.
        if (!FSettings.SectionExists(kind.Template) && FActiveBibleView) {
            fallback = Prefix + FActiveBibleView->Frame()->objectName();
            FActiveBibleView->SaveState(FSettings, fallback);
        }
        view->LoadState(FSettings, CopyViewTemplates(kind, panel, fallback));
        panel->SetActive(true);
        // The id is set after LoadState, so that nothing read from the copied state can leave two
        // views with the same one.
        view->SetId(NewBibleViewId());
    }
    // Both calls need the view in the list and its state loaded. For a restored view that comes
    // later, and RestoreViews links again then.
    LinkByStoredIds(view);
    UpdateSyncActions(false);
    FloatIfShiftHeld(panel);
    return view;
}

bool TViewHost::BibleViewPanelCloseQuery(TDockablePanel& panel) {
    IBibleView* view = ViewInPanel(FBibleViews, panel);
    // A panel without a listed view has nothing to save and may close.
    return !view || view->AskToSave();
}

template <class View>
void TViewHost::ActivateNext(QList<View*>& views, View* closed, View*& active) {
    // Read before the removal, because the neighbour is found from the old place.
    const int index = int(views.indexOf(closed));
    views.removeAt(index);
    if (views.isEmpty()) {
        active = nullptr;
        return;
    }
    // The view that moved into the gap comes next, or the last one if the end was closed. Closing
    // index 2 of three leaves two, and min(2, 1) picks index 1; closing index 0 picks the new
    // index 0.
    View* next = views[std::min(index, int(views.size()) - 1)];
    if (TTbxDockablePanelEx* panel = PanelOf(next->Frame()))
        panel->SetActive(true);
}

void TViewHost::ForgetPanel(TDockablePanel& panel, bool free) {
    // These pointers are dropped even when the panel itself is kept, since it is no longer an open
    // view.
    if (FActivePanel == &panel)
        FActivePanel = nullptr;
    if (FMaximizedPanel == &panel)
        FMaximizedPanel = nullptr;
    if (!free)
        return;
    // The panel lives on until the event loop deletes it. Its handlers are cleared so that nothing
    // in between reaches a view that has been closed.
    if (auto* ex = qobject_cast<TTbxDockablePanelEx*>(&panel)) {
        ex->OnActivate = nullptr;
        ex->OnClose = nullptr;
        ex->OnCloseQuery = nullptr;
    }
    panel.deleteLater();
}

void TViewHost::BibleViewPanelClose(TDockablePanel& panel) {
    // Restored before the view goes, so that the side docks and the hidden panels come back and
    // the template records the panel's normal position.
    if (!FRestoring && FMaximizedPanel == &panel)
        MaximizeView(*FMaximizedPanel);
    IBibleView* closed = ViewInPanel(FBibleViews, panel);
    if (!closed) {
        ForgetPanel(panel, true);
        return;
    }
    const QString section = Prefix + closed->Frame()->objectName();
    // Noted before the pointer moves on. It decides below whether the listeners hear of a new
    // active view.
    const bool wasActive = closed == FActiveBibleView;
    FBibleViews.removeOne(closed);
    if (wasActive) {
        // Unlike ActivateNext, this takes the first remaining view and not the neighbour.
        FActiveBibleView = FBibleViews.isEmpty() ? nullptr : FBibleViews.first();
        if (FActiveBibleView) {
            try {
                FActiveBibleView->SetActive(true);
                if (TTbxDockablePanelEx* next = PanelOf(FActiveBibleView->Frame()))
                    next->SetActive(true);
            } catch (const std::exception&) {
                // The next view stays as it is; it is still the active one.
            }
        }
    }
    if (!FRestoring) {
        // Saving, copying to the template and erasing the section below have to follow in this
        // order. A close while restoring leaves no template behind.
        closed->SaveState(FSettings, section);
        WriteTemplates(panel, section, BibleKind());
    }
    // The views hold plain pointers to each other, so each drops the closed one before its panel
    // is handed over for deletion.
    for (IBibleView* view : FBibleViews)
        view->RemoveLinkedView(closed);
    // Runs when the links are already gone, so the check marks are based on the partners that
    // remain.
    if (!FRestoring)
        UpdateSyncActions(true);
    FSettings.EraseSection(section);
    FSettings.EraseSection(Prefix + panel.objectName());
    ForgetPanel(panel, true);
    // The last Bible view is gone and the title falls back to the bare name. Otherwise the
    // listeners are told only if the active view changed.
    if (!FActiveBibleView)
        FWindow.setWindowTitle(QStringLiteral("Orvanto"));
    else if (wasActive && OnActiveBibleViewChanged)
        OnActiveBibleViewChanged();
}

void TViewHost::BibleViewPanelActivate(TTbxDockablePanelEx& panel) {
    // The Bible-view events fan the change out further; here the window
    // learns which view is active.
    FActivePanel = &panel;
    IBibleView* view = ViewInPanel(FBibleViews, panel);
    // Other panels can be activated too; they count as the active panel but leave the active Bible
    // view alone.
    if (!view)
        return;
    FActiveBibleView = view;
    if (OnActiveBibleViewChanged)
        OnActiveBibleViewChanged();
    // While a layout is restored the active view is recorded and its change announced, but the
    // view itself is not activated.
    if (FRestoring)
        return;
    // Asked only of a view that is not active yet, so an activation that began in the view is not
    // sent back to it.
    if (!view->Active())
        view->SetActive(true);
    if (OnBibleViewActivated)
        OnBibleViewActivated(panel);
}

// --- Book views ----------------------------------------------------------------------------------

IBookView* TViewHost::NewBookView(const QString& name, bool isNew, QWidget* owner, TMultiDock* dock) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.BookView)
        return nullptr;
    const TKind& kind = BookKind();
    // The docks must be back in their normal state before the new panel is placed by their panel
    // counts.
    if (FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(true, {FDocks.mdckBottom, FDocks.mdckRight});
    // A new view starts from the one active before it, which its own panel
    // takes the place of below.
    IBookView* before = FActiveBookView;
    TTbxDockablePanelEx* panel = nullptr;
    IBookView* view = MakeView(kind, name, owner ? owner : &FWindow, factories.BookView, FBookViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { BookViewPanelClose(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { BookViewPanelActivate(p); };
    if (OnBookViewMade)
        OnBookViewMade(view);
    // Leaves the new view's panel as the one active panel among the book views.
    for (IBookView* other : FBookViews)
        if (TTbxDockablePanelEx* p = PanelOf(other->Frame()))
            p->SetActive(other == view);

    // A dock named by the caller wins. After that an empty middle dock is filled, and only then
    // are the panels balanced between right and bottom.
    if (dock)
        panel->DockTo(dock);
    else if (FDocks.mdckMain->PanelCount() == 0)
        panel->DockTo(FDocks.mdckMain);
    else
        PlaceBibleOrBookPanel(panel);

    if (isNew) {
        QString fallback;
        // The earlier view is held as a plain pointer while the factory and the listeners run, so
        // it is used only if it is still in the list.
        if (!FSettings.SectionExists(kind.Template) && before && FBookViews.contains(before)) {
            fallback = Prefix + before->Frame()->objectName();
            before->SaveSettings(FSettings, fallback);
        }
        view->LoadSettings(FSettings, CopyViewTemplates(kind, panel, fallback));
        panel->SetActive(true);
        if (OnNewBookViewLoaded)
            OnNewBookViewLoaded(view);
    }
    FloatIfShiftHeld(panel);
    // Set at the end, so it holds whatever the handlers did on the way. While restoring,
    // BookViewPanelActivate returns at once and this line alone sets it.
    FActiveBookView = view;
    return view;
}

void TViewHost::BookViewPanelClose(TDockablePanel& panel) {
    // The listeners are told while the view is still listed and its panel complete; CloseView
    // takes both apart.
    if (IBookView* closing = ViewInPanel(FBookViews, panel); closing && OnBookViewClosing)
        OnBookViewClosing(closing, panel);
    CloseView(panel, FBookViews, FActiveBookView, [this, &panel](IBookView* closed, const QString& section) {
        if (closed->IsWelcomePage())
            return false; // the page keeps its panel and frees it
        if (FRestoring) {
            // No settings are written while restoring, so edits still pending in the view are
            // committed here before it goes.
            closed->CommitEdits();
        } else {
            closed->SaveSettings(FSettings, section);
            WriteTemplates(panel, section, BookKind());
        }
        return true;
    });
}

void TViewHost::BookViewPanelActivate(TTbxDockablePanelEx& panel) {
    if (FRestoring)
        return;
    IBookView* view = ViewInPanel(FBookViews, panel);
    // Set before the test for a view, so a panel that has none yet still counts as the active one.
    FActivePanel = &panel;
    if (!view)
        return;
    IBookView* previous = FActiveBookView;
    FActiveBookView = view;
    QWidget* focus = QApplication::focusWidget();
    // The keyboard follows only if it was inside the view just left. Focus in a toolbar field or
    // another panel stays where it is.
    if (focus && previous && previous != view && previous->Frame()->isAncestorOf(focus))
        view->FocusReader();
    if (OnBookViewActivated)
        OnBookViewActivated(panel);
}

// --- Bible-search views -----------------------------------------------------------------------

IBibleSearchView* TViewHost::NewSearchView(const QString& name, bool isNew) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.SearchView)
        return nullptr;
    const TKind& kind = SearchKind();
    if (FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(true, {FDocks.mdckLeft, FDocks.mdckRight});
    TTbxDockablePanelEx* panel = nullptr;
    IBibleSearchView* view = MakeView(kind, name, &FWindow, factories.SearchView, FSearchViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { SearchPanelClose(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { SearchPanelActivate(p); };
    if (OnSearchViewMade)
        OnSearchViewMade(view);
    // Has to come before LoadSettings: for a new view with templates this call fills the very
    // section that is read next.
    PlaceSearchKindPanel(kind, panel, isNew);
    view->LoadSettings(FSettings, Prefix + view->Frame()->objectName());
    // Exactly one of the search panels is left active, the new one.
    for (IBibleSearchView* other : FSearchViews)
        if (TTbxDockablePanelEx* p = PanelOf(other->Frame()))
            p->SetActive(other == view);
    FloatIfShiftHeld(panel);
    FActiveSearchView = view;
    return view;
}

void TViewHost::SearchPanelClose(TDockablePanel& panel) {
    CloseView(panel, FSearchViews, FActiveSearchView, [this, &panel](IBibleSearchView* closed, const QString& section) {
        if (!FRestoring) {
            closed->SaveSettings(FSettings, section);
            WriteTemplates(panel, section, SearchKind());
        }
        return true;
    });
}

void TViewHost::SearchPanelActivate(TTbxDockablePanelEx& panel) {
    FActivePanel = &panel;
    if (IBibleSearchView* view = ViewInPanel(FSearchViews, panel))
        FActiveSearchView = view;
}

// --- Book-search views ------------------------------------------------------------------------

IBookSearchView* TViewHost::NewBookSearchView(const QString& name, bool isNew) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.BookSearchView)
        return nullptr;
    const TKind& kind = BookSearchKind();
    if (FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(true, {FDocks.mdckLeft, FDocks.mdckRight});
    TTbxDockablePanelEx* panel = nullptr;
    IBookSearchView* view = MakeView(kind, name, &FWindow, factories.BookSearchView, FBookSearchViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { BookSearchPanelClose(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { BookSearchPanelActivate(p); };
    if (OnBookSearchViewMade)
        OnBookSearchViewMade(view);
    // A book-search view keeps the name of its section, since its LoadSettings and SaveSettings
    // are given none. It must be set before either is called.
    view->SetSettingsSection(Prefix + view->Frame()->objectName());
    // Used twice, because docking the panel and loading the settings in between can shift the
    // active state to another panel.
    const auto activateOnlyNew = [&] {
        for (IBookSearchView* other : FBookSearchViews)
            if (TTbxDockablePanelEx* p = PanelOf(other->Frame()))
                p->SetActive(other == view);
    };
    activateOnlyNew();
    PlaceSearchKindPanel(kind, panel, isNew);
    // A restored view is not loaded here; RestoreViews does it as soon as this method returns.
    if (isNew)
        view->LoadSettings(FSettings);
    activateOnlyNew();
    FloatIfShiftHeld(panel);
    FActiveBookSearchView = view;
    return view;
}

void TViewHost::BookSearchPanelClose(TDockablePanel& panel) {
    CloseView(panel, FBookSearchViews, FActiveBookSearchView,
              [this, &panel](IBookSearchView* closed, const QString& section) {
                  if (!FRestoring) {
                      // Writes to the section set when the view was made, which is the same one
                      // WriteTemplates copies from.
                      closed->SaveSettings(FSettings);
                      WriteTemplates(panel, section, BookSearchKind());
                  }
                  return true;
              });
}

void TViewHost::BookSearchPanelActivate(TTbxDockablePanelEx& panel) {
    FActivePanel = &panel;
    if (IBookSearchView* view = ViewInPanel(FBookSearchViews, panel))
        FActiveBookSearchView = view;
}

// --- Commands ------------------------------------------------------------------------------------

void TViewHost::actBookSearchExecute() {
    // The command reuses an open book-search view, the active one or else the first. With Ctrl
    // held, or with none open, it makes a new one.
    if (!GlobalUtils::IsCtrlDown() && !FBookSearchViews.isEmpty()) {
        IBookSearchView* view = FActiveBookSearchView ? FActiveBookSearchView : FBookSearchViews.first();
        view->StartSearch();
        return;
    }
    NewBookSearchView(QString(), true);
}

void TViewHost::mnuViewPopup() {
    // The check marks stand for the first view of each kind. With no view of the kind, or one
    // outside a panel, the item is unchecked.
    const auto firstShown = [](auto& views) {
        TTbxDockablePanelEx* panel = views.isEmpty() ? nullptr : PanelOf(views.first()->Frame());
        return panel && panel->Shown();
    };
    FActions.Action("mnuViewSearch")->setChecked(firstShown(FSearchViews));
    FActions.Action("mnuViewBookSearch")->setChecked(firstShown(FBookSearchViews));
}

// --- Activation by name --------------------------------------------------------------------------

namespace {

// For a Bible view this exact overload is preferred to the template below, which does nothing.
// ActivateByName can so treat all kinds alike, though only Bible views have an active state of
// their own here.
void SetOwnActive(IBibleView* view, bool active) {
    view->SetActive(active);
}
template <class View>
void SetOwnActive(View*, bool) {}

} // namespace

template <class View>
void TViewHost::ActivateByName(const QList<View*>& views, const QString& name) {
    try {
        bool found = false;
        for (View* view : views) {
            if (view->Frame()->objectName() != name)
                continue;
            found = true;
            SetOwnActive(view, true);
            if (TTbxDockablePanelEx* panel = PanelOf(view->Frame()))
                panel->SetActive(true);
        }
        // With no view of that name the first one is made active in itself, but its panel is not
        // brought forward. For the kinds without a state of their own nothing happens.
        if (!found && !views.isEmpty())
            SetOwnActive(views.first(), true);
    } catch (const std::exception&) {
        // Activation by name is a convenience of layouts; a view that
        // refuses keeps the active one.
    }
}

// The template is defined only in this source file, so these overloads are the way in for callers
// elsewhere, one for each kind.
void TViewHost::ActivateViewByName(const QList<IBibleView*>& views, const QString& name) {
    ActivateByName(views, name);
}
void TViewHost::ActivateViewByName(const QList<IBookView*>& views, const QString& name) {
    ActivateByName(views, name);
}
void TViewHost::ActivateViewByName(const QList<IBibleSearchView*>& views, const QString& name) {
    ActivateByName(views, name);
}
void TViewHost::ActivateViewByName(const QList<IBookSearchView*>& views, const QString& name) {
    ActivateByName(views, name);
}

void TViewHost::ActivateBibleViewPanel() {
    if (FActiveBibleView)
        if (TTbxDockablePanelEx* panel = PanelOf(FActiveBibleView->Frame()))
            panel->SetActive(true);
}

// --- Restoring ----------------------------------------------------------------------------------

void TViewHost::RestoreViews() {
    // A section whose number is damaged or taken is left in the file and
    // skipped: one bad section must not cost the user the other views.
    const auto restorable = [](const QString& section, QSet<int>& numbers) {
        const int n = NumberAfterLastUnderscore(section);
        if (n <= 0) {
            DebugLog(QStringLiteral("Skipped view section [%1]: no view number").arg(section));
            return false;
        }
        // Numbers are compared, not names: sections ending in _3 and _03 both mean view 3, and the
        // second is skipped. Two views of one number would share their names and thereby their
        // settings.
        if (numbers.contains(n)) {
            DebugLog(QStringLiteral("Skipped view section [%1]: view number %2 taken").arg(section).arg(n));
            return false;
        }
        numbers.insert(n);
        return true;
    };
    const auto restoreKind = [&](const TKind& kind, int& counter, bool visibleOnly, const auto& make) {
        // A restored view brings its own number and leaves the counter at 0. Views made later
        // count up from 1, and ViewNumber steps over those in use.
        counter = 0;
        QSet<int> numbers;
        for (const QString& section : LayoutText::SectionsStartingWith(FSettings, Prefix + kind.PanelPrefix)) {
            if (visibleOnly && !Config::Read(FSettings, UiSettings::kPositionVisible.Own.For(section), 0))
                continue;
            if (!restorable(section, numbers))
                continue;
            try {
                // Cuts off the prefix, so that "tlbx._bible_view_dock_2" becomes the panel name
                // "_bible_view_dock_2", from which ViewNumber reads 2.
                make(section.mid(Prefix.size()));
            } catch (const std::exception& e) {
                CrashReporter::ReportException(QString::fromUtf8(e.what()));
            }
        }
    };

    restoreKind(BibleKind(), FBibleViewCounter, true, [this](const QString& name) { NewBibleView(name, false); });
    // The states are loaded in a pass of their own once all Bible views exist, and one that fails
    // does not stop the rest.
    for (IBibleView* view : FBibleViews) {
        try {
            view->LoadState(FSettings, Prefix + view->Frame()->objectName());
        } catch (const std::exception& e) {
            CrashReporter::ReportException(QString::fromUtf8(e.what()));
        }
    }
    DebugLog(QStringLiteral("Created Bible views"));
    // A third pass, because links are found by id and a view may name one that was created or
    // loaded after it.
    for (IBibleView* view : FBibleViews)
        LinkByStoredIds(view);
    DebugLog(QStringLiteral("Re-linked Bible views"));

    restoreKind(SearchKind(), FSearchViewCounter, false, [this](const QString& name) { NewSearchView(name, false); });
    const QString oldSearch = QStringLiteral("tlbx.dckPnlSearch");
    // If this section is marked visible it yields one search view, but only when none was restored
    // above. Erasing it keeps that from happening again at the next start.
    if (Config::Read(FSettings, UiSettings::kPositionVisible.Own.For(oldSearch), 0)) {
        if (FSearchViews.isEmpty())
            NewSearchView(QString(), false);
        FSettings.EraseSection(oldSearch);
    }
    DebugLog(QStringLiteral("Created search views"));

    restoreKind(BookSearchKind(), FBookSearchViewCounter, false, [this](const QString& name) {
        if (IBookSearchView* view = NewBookSearchView(name, false))
            view->LoadSettings(FSettings);
    });
    if (FBookSearchViews.isEmpty())
        FActiveBookSearchView = nullptr;
    DebugLog(QStringLiteral("Created book search view"));

    restoreKind(BookKind(), FBookViewCounter, false,
                [this](const QString& name) { NewBookView(name, false, nullptr, nullptr); });
    DebugLog(QStringLiteral("Created book views"));
}

// --- Layouts --------------------------------------------------------------------------------------

bool TViewHost::Forgotten(const QObject* panel) {
    // A property that was not set reads as false, so only panels marked by CloseAllViews count as
    // forgotten.
    return panel->property(ForgottenPanel).toBool();
}

void TViewHost::CloseAllViews() {
    // Each view gets one attempt, over a list taken before the first close:
    // a view whose close fails leaves the window's lists all the same.
    const auto closeKind = [this](auto& views, auto& activeView, auto closeOne) {
        const auto snapshot = views;
        // From last to first, so a close takes the end of the live list and the views before it
        // keep their places.
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
            auto* view = *it;
            TTbxDockablePanelEx* panel = PanelOf(view->Frame());
            bool failed = false;
            try {
                if (panel)
                    closeOne(*panel);
            } catch (const std::exception& e) {
                DebugLog(QStringLiteral("Layout, closing a view: ") + QString::fromUtf8(e.what()));
                failed = true;
            }
            // A handler that ran through has already taken the view out and dealt with the panel.
            // If it is still listed, or the close threw, the removal is finished here.
            if (views.removeAll(view) > 0 || failed) {
                if (activeView == view)
                    activeView = nullptr;
                if (panel)
                    ForgetPanel(*panel, true);
            }
            if (panel) {
                // Its name goes with it: the layout's panel of that name is
                // a new one.
                panel->setProperty(ForgottenPanel, true);
                // Deletion is only queued, so until it happens the panel is still a child of the
                // window. With its old name, ViewNumber would take that number for used.
                panel->setObjectName(QString());
                panel->hide();
            }
        }
    };
    // The close handlers are called directly instead of closing the panels, so OnCloseQuery does
    // not run and the user is not asked to save.
    closeKind(FBibleViews, FActiveBibleView, [this](TTbxDockablePanelEx& p) { BibleViewPanelClose(p); });
    closeKind(FSearchViews, FActiveSearchView, [this](TTbxDockablePanelEx& p) { SearchPanelClose(p); });
    closeKind(FBookSearchViews, FActiveBookSearchView, [this](TTbxDockablePanelEx& p) { BookSearchPanelClose(p); });
    closeKind(FBookViews, FActiveBookView, [this](TTbxDockablePanelEx& p) { BookViewPanelClose(p); });
    // As at start, a new view takes the first number no view of its kind
    // has: the numbers go on from the layout's views, not from those before.
    FBibleViewCounter = FBookViewCounter = FSearchViewCounter = FBookSearchViewCounter = 0;
}

void TViewHost::TakeActiveViews(const QString& bible, const QString& book, const QString& search,
                                const QString& bookSearch) {
    const auto take = [](const auto& views, auto*& active, const QString& name) {
        // A name that matches nothing leaves the present active view. Only if there is none does
        // the first of the list take its place.
        for (auto* view : views)
            if (view->Frame()->objectName() == name)
                active = view;
        if (!active && !views.isEmpty())
            active = views.first();
    };
    take(FBibleViews, FActiveBibleView, bible);
    take(FBookViews, FActiveBookView, book);
    take(FSearchViews, FActiveSearchView, search);
    take(FBookSearchViews, FActiveBookSearchView, bookSearch);
}

// --- Captions ------------------------------------------------------------------------------------

void TViewHost::SetBibleTreePanel(TTbxDockablePanelEx* panel) {
    FBibleTreePanel = panel;
}

void TViewHost::actShowHideDockCaptionsExecute() {
    // A layout being applied holds the window's drawing already.
    const bool lock = !FRestoring;
    if (lock)
        Utils::LockRedraw(&FWindow, true);
    const bool show = FActions.Action("actShowHideDockCaptions")->isChecked();
    const auto apply = [show](IShellView* view) {
        TTbxDockablePanelEx* panel = PanelOf(view->Frame());
        if (!panel)
            return;
        // A floating panel keeps its caption and only notes the choice for when it docks again. A
        // docked one changes at once.
        if (panel->Floating())
            panel->SetShowCaptionWhenDocked(show);
        else
            panel->SetCaptionVisible(show);
        panel->update();
    };
    for (IBibleView* view : FBibleViews)
        apply(view);
    for (IBibleSearchView* view : FSearchViews)
        apply(view);
    for (IBookView* view : FBookViews)
        apply(view);
    for (IBookSearchView* view : FBookSearchViews)
        apply(view);
    if (FBibleTreePanel && !FBibleTreePanel->Floating())
        FBibleTreePanel->SetShowCaptionWhenDocked(show);
    if (lock)
        Utils::LockRedraw(&FWindow, false);
}

// --- Window > Close ------------------------------------------------------------------------------

void TViewHost::BuildWindowCloseMenu(QMenuBar& menuBar) {
    // Built once. The entries are not made here but in cmdWindowClosePopup each time the menu
    // opens.
    if (cmdWindowClose)
        return;
    auto* window = FWindow.findChild<QMenu*>(QStringLiteral("mnuWindow"));
    if (!window) {
        window = new QMenu(QStringLiteral("&Window"), &menuBar);
        window->setObjectName(QStringLiteral("mnuWindow"));
        auto* help = FWindow.findChild<QMenu*>(QStringLiteral("mnuHelp"));
        // Goes before Help if there is such a menu. Without one the null position puts it at the
        // end of the bar.
        menuBar.insertMenu(help ? help->menuAction() : nullptr, window);
    }
    cmdWindowClose = window->addMenu(QStringLiteral("Close"));
    cmdWindowClose->setObjectName(QStringLiteral("cmdWindowClose"));
    connect(cmdWindowClose, &QMenu::aboutToShow, this, [this] { cmdWindowClosePopup(); });
    connect(cmdWindowClose, &QMenu::aboutToHide, this, [this] { cmdWindowCloseClosePopup(); });
}

void TViewHost::cmdWindowClosePopup() {
    if (!cmdWindowClose)
        return;
    for (QAction* action : cmdWindowClose->actions()) {
        cmdWindowClose->removeAction(action);
        // Only actions owned by the menu are deleted, and not at once, since one of them may still
        // be handling its signal.
        if (action->parent() == cmdWindowClose)
            action->deleteLater();
    }
    // Two lists per group, filled in step: WindowCloseEntries sees only the captions and answers
    // with a group and an index, which then find the panel at the same place in the second list.
    QList<QStringList> captions(4);
    QList<QList<TTbxDockablePanelEx*>> panels(4);
    const auto collect = [&](int group, IShellView* view) {
        TTbxDockablePanelEx* panel = PanelOf(view->Frame());
        if (!panel)
            return;
        captions[group] << panel->Caption();
        panels[group] << panel;
    };
    for (IBibleView* view : FBibleViews)
        collect(DockRules::cgBible, view);
    for (IBookView* view : FBookViews)
        collect(DockRules::cgBook, view);
    for (IBibleSearchView* view : FSearchViews)
        collect(DockRules::cgSearch, view);
    for (IBookSearchView* view : FBookSearchViews)
        collect(DockRules::cgBookSearch, view);
    const bool tree = FBibleTreePanel && !FBibleTreePanel->isHidden();
    const QString treeCaption = FBibleTreePanel ? FBibleTreePanel->Caption() : QString();
    for (const DockRules::TCloseEntry& entry : DockRules::WindowCloseEntries(captions, tree, treeCaption)) {
        if (entry.Separator) {
            cmdWindowClose->addSeparator();
            continue;
        }
        QString text = entry.Caption;
        // Qt shows what follows the tab in the menu's shortcut column. It is display text only and
        // binds no key.
        if (!entry.ShortcutText.isEmpty())
            text += u'\t' + entry.ShortcutText;
        QAction* item = cmdWindowClose->addAction(text);
        // The tree is tested first because its group has no place among the four lists.
        TTbxDockablePanelEx* panel = entry.Group == DockRules::cgBibleTree ? FBibleTreePanel.data()
                                                                          : panels[entry.Group][entry.Index];
        SetItemObject(item, panel);
        // Moving over an entry marks the panel it would close by showing the guide on the panel's
        // screen area; closing the menu hides it again.
        ConnectItemSelect(item, [](QAction& selected) {
            if (auto* p = qobject_cast<QWidget*>(ItemObject(&selected)))
                TfrmDockGuide::Instance()->ShowAt(ScreenRectOf(p));
        });
        const bool isTree = entry.Group == DockRules::cgBibleTree;
        connect(item, &QAction::triggered, this, [this, item, isTree] {
            // The tree panel is not closed directly. Its command is unchecked, so the View menu's
            // mark agrees with what is shown.
            if (isTree) {
                FActions.Action("actViewBibleTree")->setChecked(false);
                return;
            }
            if (auto* p = qobject_cast<QWidget*>(ItemObject(item)))
                p->close();
        });
    }
}

void TViewHost::cmdWindowCloseClosePopup() {
    // Asks only for a guide that is already there, so closing the menu does not create one just to
    // hide it.
    if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
        guide->HideGuide();
}

// --- View infos ----------------------------------------------------------------------------------

intptr_t TViewHost::GetViewInfos(int kind, TViewInfos* fill) {
    // Meant to be called twice: with a null fill it returns the number of views, and with a vector
    // of that size it fills in frames and captions. Kind 0 means Bible views, and an unknown kind
    // gives 0.
    QList<IShellView*> views;
    if (kind == 0) {
        for (IBibleView* view : FBibleViews)
            views << view;
    } else if (kind == 1) {
        // For this kind only the count is available; a call with a vector fills nothing and
        // returns 0.
        return fill ? 0 : intptr_t(FBookViews.size());
    } else if (kind == 2) {
        for (IBookView* view : FBookViews) {
            TModule* module = view->CurrentModule();
            // Kind 2 takes only book views that show a user module with a topic open, so its count
            // can be smaller than that of kind 1.
            if (module && module->GetIsUserModule() && view->CurrentTopicId() != 0)
                views << view;
        }
    } else {
        return 0;
    }
    if (!fill)
        return intptr_t(views.size());
    // Bounded by both sizes, since the views may have changed between the calls. With five views
    // and room for three, three are filled and the result is still 5.
    for (size_t i = 0; i < size_t(views.size()) && i < fill->size(); ++i) {
        QWidget* frame = views[qsizetype(i)]->Frame();
        TTbxDockablePanelEx* panel = PanelOf(frame);
        (*fill)[i] = TViewInfo{frame, panel ? panel->Caption() : QString()};
    }
    return intptr_t(views.size());
}
