#include "shell/uMainReaderForm.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/GlobalHotKeys.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/MultiDock.h"
#include "shell/LayoutText.h"
#include "shell/api/ShellViews.h"
#include "shell/ovTBXDkPanelsEx.h"
#include "shell/uDockInfoUtil.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QMetaObject>
#include <QSet>
#include <QToolBar>
#include <algorithm>

namespace {

const QString General = QStringLiteral("general");
const QString Prefix = QStringLiteral("tlbx.");
const QString KeyLinkedIds = QStringLiteral("dbv.linked.views.ids");

// The busy state of a factory: hourglass and redraw locks, given back also
// when the factory is left by an exception.
class TBusyGuard {
public:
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
    const QString digits = name.mid(name.lastIndexOf(u'_') + 1);
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return 0;
    return digits.toInt();
}

template <class View>
View* ViewInPanel(const QList<View*>& views, const TDockablePanel& panel) {
    for (View* view : views)
        if (view->Frame() == panel.Client())
            return view;
    return nullptr;
}

} // namespace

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

// What tells the four kinds apart.
struct TMainReaderForm::TKind {
    QString PanelPrefix;     // "_bible_view_dock_"
    QString FramePrefix;     // "_bible_view_"
    TTitleColor Title;
    int Group;
    const char* ColorSwitch; // "use.dock.colors.bible"
    TColor Color;
    TColor Color2;
    QString Template;        // "tlbx.bibleview.template"
    QString DockTemplate;    // "tlbx.bibleview_dock.template"
    std::function<QString(int n)> Caption;
};

namespace {

QString Numbered(const char* key, int n) {
    return GetMessageText(key) + QStringLiteral(" [") + QString::number(n) + u']';
}

} // namespace

TMainReaderForm::TMainReaderForm(TTntCustomIniFile& settings, QWidget* parent)
    : QMainWindow(parent), FSettings(settings) {
    setObjectName(QStringLiteral("MainReaderForm"));
    setWindowTitle(QStringLiteral("Orvanto"));
    TTbxDockablePanelEx::SetClassSettings(&settings);
    ShiftHeld = [] { return GlobalUtils::IsShiftDown(); };

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto makeDock = [](TDockPosition position, const char* name, QWidget* parentWidget) {
        auto* dock = new TMultiDock(position, parentWidget);
        dock->setObjectName(QLatin1String(name));
        return dock;
    };
    mdckTop = makeDock(TDockPosition::dpTop, "mdckTop", central);
    column->addWidget(mdckTop);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);
    mdckLeft = makeDock(TDockPosition::dpLeft, "mdckLeft", central);
    row->addWidget(mdckLeft);
    pnlBibleMain = new QMainWindow(central);
    pnlBibleMain->setWindowFlags(Qt::Widget);
    pnlBibleMain->setObjectName(QStringLiteral("pnlBibleMain"));
    mdckMain = makeDock(TDockPosition::dpClient, "mdckMain", pnlBibleMain);
    pnlBibleMain->setCentralWidget(mdckMain);
    row->addWidget(pnlBibleMain, 1);
    mdckRight = makeDock(TDockPosition::dpRight, "mdckRight", central);
    row->addWidget(mdckRight);
    mdckBottom = makeDock(TDockPosition::dpBottom, "mdckBottom", central);
    column->addWidget(mdckBottom);
    setCentralWidget(central);

    const auto action = [this](const char* name, const QString& text) {
        auto* item = new QAction(text, this);
        item->setObjectName(QLatin1String(name));
        return item;
    };
    actNewBibleView = action("actNewBibleView", QStringLiteral("New bible view"));
    actNewBookView = action("actNewBookView", QStringLiteral("New study view"));
    actNewSearchView = action("actNewSearchView", QStringLiteral("New Bible search view"));
    actNewBookSearchView = action("actNewBookSearchView", QStringLiteral("New Book Search view"));
    actBookSearch = action("actBookSearch", QStringLiteral("Book search"));
    actShowHideDockCaptions = action("actShowHideDockCaptions", QStringLiteral("Show view captions"));
    actShowHideDockCaptions->setCheckable(true);
    actShowHideDockCaptions->setChecked(true);
    mnuViewSearch = action("mnuViewSearch", QStringLiteral("Bible search"));
    mnuViewSearch->setCheckable(true);
    mnuViewBookSearch = action("mnuViewBookSearch", QStringLiteral("Book search"));
    mnuViewBookSearch->setCheckable(true);
    connect(actNewBibleView, &QAction::triggered, this, [this] { NewBibleView(QString(), true); });
    connect(actNewBookView, &QAction::triggered, this, [this] { NewBookView(QString(), true); });
    connect(actNewSearchView, &QAction::triggered, this, [this] { NewSearchView(QString(), true); });
    connect(actNewBookSearchView, &QAction::triggered, this, [this] { NewBookSearchView(QString(), true); });
    connect(actBookSearch, &QAction::triggered, this, [this] { actBookSearchExecute(); });
    // Layouts and dock sites: before any panel is made.
    InitDockSites();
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
    for (IBookView* view : FBookViews)
        view->SetEvents({});
    if (TTbxDockablePanelEx::ClassSettings() == &FSettings)
        TTbxDockablePanelEx::SetClassSettings(nullptr);
}

// --- The kinds --------------------------------------------------------------------------------

static const TMainReaderForm::TKind& BibleKind() {
    static const TMainReaderForm::TKind kind{
        QStringLiteral("_bible_view_dock_"), QStringLiteral("_bible_view_"), TTitleColor::tcBlue, 2,
        "use.dock.colors.bible", RGB(186, 224, 237), clNone, QStringLiteral("tlbx.bibleview.template"),
        QStringLiteral("tlbx.bibleview_dock.template"), [](int) { return GetMessageText("rc_bibleview_title"); }};
    return kind;
}

static const TMainReaderForm::TKind& BookKind() {
    static const TMainReaderForm::TKind kind{
        QStringLiteral("_book_view_dock_"), QStringLiteral("_book_view_"), TTitleColor::tcOrange, 3,
        "use.dock.colors.book", RGB(230, 123, 50), clNone, QStringLiteral("tlbx.bookview.template"),
        QStringLiteral("tlbx.bookview_dock.template"), [](int n) { return Numbered("rc_bookview_title", n); }};
    return kind;
}

static const TMainReaderForm::TKind& SearchKind() {
    static const TMainReaderForm::TKind kind{
        QStringLiteral("_search_view_dock_"), QStringLiteral("_search_view_"), TTitleColor::tcGreen, 1,
        "use.dock.colors.search", RGB(211, 239, 184), RGB(186, 224, 237), QStringLiteral("tlbx.searchview.template"),
        QStringLiteral("tlbx.searchview_dock.template"),
        [](int n) { return FormatMessage(GetMessageText("rc_searchview_title"), {QString::number(n)}); }};
    return kind;
}

static const TMainReaderForm::TKind& BookSearchKind() {
    static const TMainReaderForm::TKind kind{
        QStringLiteral("_book_search_view_dock_"), QStringLiteral("_book_search_view_"), TTitleColor::tcPurple, 4,
        "use.dock.colors.book", RGB(168, 87, 118), RGB(211, 239, 184),
        QStringLiteral("tlbx.booksearchview.template"), QStringLiteral("tlbx.booksearchview_dock.template"),
        [](int n) { return Numbered("rc_booksearchview_title", n); }};
    return kind;
}

// --- Numbering, panels and placement ------------------------------------------------------

int TMainReaderForm::ViewNumber(const TKind& kind, const QString& name) {
    if (!name.isEmpty()) {
        const int n = NumberAfterLastUnderscore(name);
        if (n <= 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid view number").arg(name));
        return n;
    }
    int& counter = &kind == &BibleKind()  ? FBibleViewCounter
                   : &kind == &BookKind() ? FBookViewCounter
                   : &kind == &SearchKind() ? FSearchViewCounter
                                            : FBookSearchViewCounter;
    do
        ++counter;
    while (findChild<QObject*>(kind.PanelPrefix + QString::number(counter)));
    return counter;
}

TTbxDockablePanelEx* TMainReaderForm::MakePanel(const TKind& kind, int n, QWidget* owner) {
    auto* panel = new TTbxDockablePanelEx(owner, DockSystemMenu);
    panel->SetOwnerForm(this);
    panel->SetTitleColor(kind.Title);
    panel->SetGroupIndex(kind.Group);
    panel->SetCaption(kind.Caption(n));
    panel->setObjectName(kind.PanelPrefix + QString::number(n));
    panel->SetMaximizeHandler([this](TTbxDockablePanelEx& p) { MaximizeView(p); });
    panel->SetDblClickUndock(true);
    panel->OnDockChanged = [this](TDockablePanel& p) {
        if (OnGeneralDockChanged)
            OnGeneralDockChanged(p);
    };
    panel->SetDockableTo(DockableToAll);
    panel->SetShowCaptionWhenDocked(actShowHideDockCaptions->isChecked());
    if (FSettings.ReadBool(General, QLatin1String(kind.ColorSwitch),
                           FSettings.ReadBool(General, QStringLiteral("use.dock.colors"), true))) {
        panel->SetCaptionColor(kind.Color);
        panel->SetCaptionColor2(kind.Color2);
    }
    return panel;
}

void TMainReaderForm::PlaceBibleOrBookPanel(TTbxDockablePanelEx* panel) {
    if (mdckRight->PanelCount() < mdckBottom->PanelCount() - 1) {
        panel->DockTo(mdckRight);
        if (mdckRight->PanelCount() == 1)
            panel->SetDockedWidth(std::min(pnlBibleMain->width() / 2, 300));
    } else {
        panel->DockTo(mdckBottom);
    }
}

void TMainReaderForm::PlaceSearchPanel(TTbxDockablePanelEx* panel) {
    if (mdckRight->PanelCount() < mdckLeft->PanelCount()) {
        panel->DockTo(mdckRight, 1);
        const int count = mdckRight->PanelCount();
        if (count == 1)
            panel->SetDockedWidth(std::min(pnlBibleMain->width() / 2, 250));
        panel->SetDockedHeight(std::max(mdckRight->height() / count, 1));
        return;
    }
    panel->DockTo(mdckLeft, 1);
    const int count = mdckLeft->PanelCount();
    if (count == 1)
        panel->SetDockedWidth(std::min(pnlBibleMain->width() / 2, 250));
    // Spread evenly: every panel takes an equal share of the column.
    for (TDockablePanel* docked : mdckLeft->Panels())
        docked->SetDockedHeight(std::max(mdckLeft->height() / count, 1));
}

void TMainReaderForm::ApplyDockTemplate(TTbxDockablePanelEx* panel, const QString& dockTemplate) {
    TTntMemIniFile temp{QString()};
    const QString section = Prefix + panel->objectName();
    GlobalUtils::CopyIniSection(temp, dockTemplate, &FSettings, section);
    temp.WriteInteger(section, QStringLiteral("Visible"), 1);
    LoadDockablePanelPositions(this, temp, Prefix, 0);
}

void TMainReaderForm::WriteTemplates(TDockablePanel& panel, const QString& viewSection, const TKind& kind) {
    GlobalUtils::CopyIniSection(FSettings, viewSection, nullptr, kind.Template);
    TTntMemIniFile temp{QString()};
    SaveDockablePanelPositions(this, temp, Prefix, 0);
    GlobalUtils::CopyIniSection(FSettings, Prefix + panel.objectName(), &temp, kind.DockTemplate);
}

void TMainReaderForm::FloatIfShiftHeld(TTbxDockablePanelEx* panel) {
    if (!ShiftHeld || !ShiftHeld())
        return;
    const QRect frame = frameGeometry();
    panel->SetFloatingRect(QRect(frame.left() + 20, frame.top() + 20, width() / 3, height() / 3));
    panel->SetFloating(true);
}

void TMainReaderForm::MaximizeView(TTbxDockablePanelEx& panel) {
    if (OnMaximizeView)
        OnMaximizeView(panel);
}

TTbxDockablePanelEx* TMainReaderForm::PanelOf(QWidget* frame) {
    for (QWidget* w = frame ? frame->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* panel = qobject_cast<TTbxDockablePanelEx*>(w))
            return panel;
    return nullptr;
}

// --- Bible views ------------------------------------------------------------------------------

QString TMainReaderForm::NewBibleViewId() const {
    // Two views made within one tick would share it: the later one takes
    // the next free number.
    quint64 id = GetTickCount();
    const auto taken = [this](const QString& text) {
        return std::any_of(FBibleViews.begin(), FBibleViews.end(), [&](IBibleView* v) { return v->Id() == text; });
    };
    while (taken(QString::number(id)))
        ++id;
    return QString::number(id);
}

void TMainReaderForm::LinkByStoredIds(IBibleView* view) {
    const QString section = Prefix + view->Frame()->objectName();
    const QStringList ids = FSettings.ReadString(section, KeyLinkedIds, QString()).split(u',', Qt::SkipEmptyParts);
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        for (IBibleView* other : FBibleViews)
            if (other != view && !id.isEmpty() && other->Id() == id && !view->LinkedViews().contains(other))
                view->AddLinkedView(other);
    }
}

void TMainReaderForm::UpdateSyncActions(bool checkToo) {
    const bool several = FBibleViews.size() > 1;
    for (IBibleView* view : FBibleViews) {
        view->SetSyncEnabled(several);
        if (checkToo)
            view->SetSyncChecked(view->LinkingOn() && !view->LinkedViews().isEmpty());
    }
}

template <class View>
View* TMainReaderForm::MakeView(const TKind& kind, const QString& name, QWidget* owner,
                                const std::function<View*(QWidget*)>& factory, QList<View*>& views,
                                TTbxDockablePanelEx*& panel) {
    const int n = ViewNumber(kind, name);
    panel = MakePanel(kind, n, owner);
    View* view = factory(owner);
    QWidget* frame = view->Frame();
    view->SetViewNumber(n);
    frame->setObjectName(kind.FramePrefix + QString::number(n));
    frame->setFocusPolicy(Qt::NoFocus);
    views.append(view);
    panel->SetClient(frame);
    return view;
}

QString TMainReaderForm::CopyViewTemplates(const TKind& kind, TTbxDockablePanelEx* panel, const QString& fallback) {
    const QString section = Prefix + panel->Client()->objectName();
    const QString source = FSettings.SectionExists(kind.Template) ? kind.Template : fallback;
    FSettings.EraseSection(section);
    if (!source.isEmpty())
        GlobalUtils::CopyIniSection(FSettings, source, nullptr, section);
    if (FSettings.SectionExists(kind.DockTemplate))
        ApplyDockTemplate(panel, kind.DockTemplate);
    FSettings.EraseSection(kind.Template);
    FSettings.EraseSection(kind.DockTemplate);
    return section;
}

void TMainReaderForm::PlaceSearchKindPanel(const TKind& kind, TTbxDockablePanelEx* panel, bool isNew) {
    if (!isNew || !FSettings.SectionExists(kind.Template) || !FSettings.SectionExists(kind.DockTemplate)) {
        PlaceSearchPanel(panel);
        return;
    }
    panel->DockTo(mdckLeft, 1);
    CopyViewTemplates(kind, panel, QString());
}

template <class View, class Keep>
void TMainReaderForm::CloseView(TDockablePanel& panel, QList<View*>& views, View*& active, Keep keep) {
    View* closed = ViewInPanel(views, panel);
    if (!closed) {
        ForgetPanel(panel, true);
        return;
    }
    const QString section = Prefix + closed->Frame()->objectName();
    ActivateNext(views, closed, active);
    const bool free = keep(closed, section);
    FSettings.EraseSection(section);
    FSettings.EraseSection(Prefix + panel.objectName());
    if (active == closed)
        active = nullptr;
    ForgetPanel(panel, free);
}

IBibleView* TMainReaderForm::NewBibleView(const QString& name, bool isNew) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.BibleView)
        return nullptr;
    const TKind& kind = BibleKind();
    if (!FRestoring && FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(!FRestoring, {mdckBottom, mdckRight});
    TTbxDockablePanelEx* panel = nullptr;
    IBibleView* view = MakeView(kind, name, this, factories.BibleView, FBibleViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { BibleViewPanelClose(p); };
    panel->OnCloseQuery = [this](TDockablePanel& p) { return BibleViewPanelCloseQuery(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { BibleViewPanelActivate(p); };
    WireBibleView(view);
    const int n = NumberAfterLastUnderscore(view->Frame()->objectName());
    view->Frame()->setToolTip(QStringLiteral("%1 [%2]").arg(kind.Caption(n)).arg(n));

    if (FRestoring || mdckMain->PanelCount() == 0)
        panel->DockTo(mdckMain);
    else
        PlaceBibleOrBookPanel(panel);

    if (isNew) {
        QString fallback;
        if (!FSettings.SectionExists(kind.Template) && FActiveBibleView) {
            fallback = Prefix + FActiveBibleView->Frame()->objectName();
            FActiveBibleView->SaveState(FSettings, fallback);
        }
        view->LoadState(FSettings, CopyViewTemplates(kind, panel, fallback));
        panel->SetActive(true);
        view->SetId(NewBibleViewId());
    }
    LinkByStoredIds(view);
    UpdateSyncActions(false);
    FloatIfShiftHeld(panel);
    return view;
}

bool TMainReaderForm::BibleViewPanelCloseQuery(TDockablePanel& panel) {
    IBibleView* view = ViewInPanel(FBibleViews, panel);
    return !view || view->AskToSave();
}

template <class View>
void TMainReaderForm::ActivateNext(QList<View*>& views, View* closed, View*& active) {
    const int index = int(views.indexOf(closed));
    views.removeAt(index);
    if (views.isEmpty()) {
        active = nullptr;
        return;
    }
    View* next = views[std::min(index, int(views.size()) - 1)];
    if (TTbxDockablePanelEx* panel = PanelOf(next->Frame()))
        panel->SetActive(true);
}

void TMainReaderForm::ForgetPanel(TDockablePanel& panel, bool free) {
    if (FActivePanel == &panel)
        FActivePanel = nullptr;
    if (FMaximizedPanel == &panel)
        FMaximizedPanel = nullptr;
    if (!free)
        return;
    if (auto* ex = qobject_cast<TTbxDockablePanelEx*>(&panel)) {
        ex->OnActivate = nullptr;
        ex->OnClose = nullptr;
        ex->OnCloseQuery = nullptr;
    }
    panel.deleteLater();
}

void TMainReaderForm::BibleViewPanelClose(TDockablePanel& panel) {
    if (!FRestoring && FMaximizedPanel == &panel)
        MaximizeView(*FMaximizedPanel);
    IBibleView* closed = ViewInPanel(FBibleViews, panel);
    if (!closed) {
        ForgetPanel(panel, true);
        return;
    }
    const QString section = Prefix + closed->Frame()->objectName();
    const bool wasActive = closed == FActiveBibleView;
    FBibleViews.removeOne(closed);
    if (wasActive) {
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
        closed->SaveState(FSettings, section);
        WriteTemplates(panel, section, BibleKind());
    }
    for (IBibleView* view : FBibleViews)
        view->RemoveLinkedView(closed);
    if (!FRestoring)
        UpdateSyncActions(true);
    FSettings.EraseSection(section);
    FSettings.EraseSection(Prefix + panel.objectName());
    ForgetPanel(panel, true);
    if (!FActiveBibleView)
        setWindowTitle(QStringLiteral("Orvanto"));
    else if (wasActive)
        UpdateBibleTreeVolume();
}

void TMainReaderForm::BibleViewPanelActivate(TTbxDockablePanelEx& panel) {
    // The Bible-view events fan the change out further; here the window
    // learns which view is active.
    FActivePanel = &panel;
    IBibleView* view = ViewInPanel(FBibleViews, panel);
    if (!view)
        return;
    FActiveBibleView = view;
    UpdateBibleTreeVolume();
    if (FRestoring)
        return;
    FLastActiveBibleViewPanel = &panel;
    if (!view->Active())
        view->SetActive(true);
    PostBindBookViewActions(false);
    SwapFormattingToolbarsForBible(panel);
}

void TMainReaderForm::SwapFormattingToolbarsForBible(TTbxDockablePanelEx& panel) {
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

// --- Book views ----------------------------------------------------------------------------------

IBookView* TMainReaderForm::NewBookView(const QString& name, bool isNew, QWidget* owner, TMultiDock* dock) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.BookView)
        return nullptr;
    const TKind& kind = BookKind();
    if (FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(true, {mdckBottom, mdckRight});
    TTbxDockablePanelEx* panel = nullptr;
    IBookView* view = MakeView(kind, name, owner ? owner : this, factories.BookView, FBookViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { BookViewPanelClose(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { BookViewPanelActivate(p); };
    WireBookView(view);
    for (IBookView* other : FBookViews)
        if (TTbxDockablePanelEx* p = PanelOf(other->Frame()))
            p->SetActive(other == view);

    if (dock)
        panel->DockTo(dock);
    else if (mdckMain->PanelCount() == 0)
        panel->DockTo(mdckMain);
    else
        PlaceBibleOrBookPanel(panel);

    if (isNew) {
        QString fallback;
        if (!FSettings.SectionExists(kind.Template) && FActiveBookView && FActiveBookView != view) {
            fallback = Prefix + FActiveBookView->Frame()->objectName();
            FActiveBookView->SaveSettings(FSettings, fallback);
        }
        view->LoadSettings(FSettings, CopyViewTemplates(kind, panel, fallback));
        panel->SetActive(true);
    }
    FloatIfShiftHeld(panel);
    FActiveBookView = view;
    return view;
}

void TMainReaderForm::BookViewPanelClose(TDockablePanel& panel) {
    // A floating view that holds the book formatting toolbar gives it back.
    IBookView* closing = ViewInPanel(FBookViews, panel);
    if (closing && tlbxFormat && !tlbxFormat->isHidden() && panel.Floating() && closing->TopDock() &&
        tlbxFormat->parentWidget() == closing->TopDock())
        DockBookFormatToolbar(nullptr);
    CloseView(panel, FBookViews, FActiveBookView, [this, &panel](IBookView* closed, const QString& section) {
        if (closed->IsWelcomePage())
            return false; // the page keeps its panel and frees it
        if (FRestoring) {
            closed->CommitEdits();
        } else {
            closed->SaveSettings(FSettings, section);
            WriteTemplates(panel, section, BookKind());
        }
        return true;
    });
}

void TMainReaderForm::BookViewPanelActivate(TTbxDockablePanelEx& panel) {
    if (FRestoring)
        return;
    IBookView* view = ViewInPanel(FBookViews, panel);
    FActivePanel = &panel;
    if (!view)
        return;
    IBookView* previous = FActiveBookView;
    FActiveBookView = view;
    QWidget* focus = QApplication::focusWidget();
    if (focus && previous && previous != view && previous->Frame()->isAncestorOf(focus))
        view->FocusReader();
    PostBindBookViewActions(true);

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
    if (!FActiveBookView)
        return;
    QToolBar* toolbar = tlbxFormat && !tlbxFormat->isHidden() ? tlbxFormat
                        : tlbxFmt && !tlbxFmt->isHidden()     ? tlbxFmt
                                                              : nullptr;
    if (!toolbar)
        return;
    auto* current = qobject_cast<QMainWindow*>(toolbar->parentWidget());
    TTbxDockablePanelEx* holder = PanelOf(toolbar);
    const bool holdsBookView = panel && ViewInPanel(FBookViews, *panel);
    if (panel && toolbar == tlbxFormat && panel->Floating() && holdsBookView) {
        if (current && !holder) {
            FFormatToolbarHome = current;
            FFormatToolbarArea = current->toolBarArea(toolbar);
        }
        if (QMainWindow* viewDock = FActiveBookView->TopDock(); viewDock && viewDock != current) {
            viewDock->addToolBar(Qt::TopToolBarArea, toolbar);
            toolbar->setMovable(false);
            toolbar->setFloatable(false);
            toolbar->show();
        }
    } else if (holder) {
        QMainWindow* home = FFormatToolbarHome ? FFormatToolbarHome.data() : this;
        home->addToolBar(FFormatToolbarHome ? FFormatToolbarArea : Qt::TopToolBarArea, toolbar);
        toolbar->setMovable(true);
        toolbar->setFloatable(true);
        toolbar->show();
    }
}

// --- Bible-search views -----------------------------------------------------------------------

IBibleSearchView* TMainReaderForm::NewSearchView(const QString& name, bool isNew) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.SearchView)
        return nullptr;
    const TKind& kind = SearchKind();
    if (FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(true, {mdckLeft, mdckRight});
    TTbxDockablePanelEx* panel = nullptr;
    IBibleSearchView* view = MakeView(kind, name, this, factories.SearchView, FSearchViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { SearchPanelClose(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { SearchPanelActivate(p); };
    WireSearchView(view);
    PlaceSearchKindPanel(kind, panel, isNew);
    view->LoadSettings(FSettings, Prefix + view->Frame()->objectName());
    for (IBibleSearchView* other : FSearchViews)
        if (TTbxDockablePanelEx* p = PanelOf(other->Frame()))
            p->SetActive(other == view);
    FloatIfShiftHeld(panel);
    FActiveSearchView = view;
    return view;
}

void TMainReaderForm::SearchPanelClose(TDockablePanel& panel) {
    CloseView(panel, FSearchViews, FActiveSearchView, [this, &panel](IBibleSearchView* closed, const QString& section) {
        if (!FRestoring) {
            closed->SaveSettings(FSettings, section);
            WriteTemplates(panel, section, SearchKind());
        }
        return true;
    });
}

void TMainReaderForm::SearchPanelActivate(TTbxDockablePanelEx& panel) {
    FActivePanel = &panel;
    if (IBibleSearchView* view = ViewInPanel(FSearchViews, panel))
        FActiveSearchView = view;
}

// --- Book-search views ------------------------------------------------------------------------

IBookSearchView* TMainReaderForm::NewBookSearchView(const QString& name, bool isNew) {
    const TViewFactories& factories = ViewFactories();
    if (!factories.BookSearchView)
        return nullptr;
    const TKind& kind = BookSearchKind();
    if (FMaximizedPanel) {
        MaximizeView(*FMaximizedPanel);
        QCoreApplication::processEvents();
    }
    TBusyGuard busy(true, {mdckLeft, mdckRight});
    TTbxDockablePanelEx* panel = nullptr;
    IBookSearchView* view = MakeView(kind, name, this, factories.BookSearchView, FBookSearchViews, panel);
    panel->OnClose = [this](TDockablePanel& p) { BookSearchPanelClose(p); };
    panel->OnActivate = [this](TTbxDockablePanelEx& p) { BookSearchPanelActivate(p); };
    WireBookSearchView(view);
    view->SetSettingsSection(Prefix + view->Frame()->objectName());
    const auto activateOnlyNew = [&] {
        for (IBookSearchView* other : FBookSearchViews)
            if (TTbxDockablePanelEx* p = PanelOf(other->Frame()))
                p->SetActive(other == view);
    };
    activateOnlyNew();
    PlaceSearchKindPanel(kind, panel, isNew);
    if (isNew)
        view->LoadSettings(FSettings);
    activateOnlyNew();
    FloatIfShiftHeld(panel);
    FActiveBookSearchView = view;
    return view;
}

void TMainReaderForm::BookSearchPanelClose(TDockablePanel& panel) {
    CloseView(panel, FBookSearchViews, FActiveBookSearchView,
              [this, &panel](IBookSearchView* closed, const QString& section) {
                  if (!FRestoring) {
                      closed->SaveSettings(FSettings);
                      WriteTemplates(panel, section, BookSearchKind());
                  }
                  return true;
              });
}

void TMainReaderForm::BookSearchPanelActivate(TTbxDockablePanelEx& panel) {
    FActivePanel = &panel;
    if (IBookSearchView* view = ViewInPanel(FBookSearchViews, panel))
        FActiveBookSearchView = view;
}

// --- Commands ------------------------------------------------------------------------------------

void TMainReaderForm::actBookSearchExecute() {
    if (!GlobalUtils::IsCtrlDown() && !FBookSearchViews.isEmpty()) {
        IBookSearchView* view = FActiveBookSearchView ? FActiveBookSearchView : FBookSearchViews.first();
        view->StartSearch();
        return;
    }
    NewBookSearchView(QString(), true);
}

void TMainReaderForm::mnuViewPopup() {
    const auto firstShown = [](auto& views) {
        TTbxDockablePanelEx* panel = views.isEmpty() ? nullptr : PanelOf(views.first()->Frame());
        return panel && panel->Shown();
    };
    mnuViewSearch->setChecked(firstShown(FSearchViews));
    mnuViewBookSearch->setChecked(firstShown(FBookSearchViews));
}

// --- Activation by name --------------------------------------------------------------------------

namespace {

void SetOwnActive(IBibleView* view, bool active) {
    view->SetActive(active);
}
template <class View>
void SetOwnActive(View*, bool) {}

} // namespace

template <class View>
void TMainReaderForm::ActivateByName(const QList<View*>& views, const QString& name) {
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
        if (!found && !views.isEmpty())
            SetOwnActive(views.first(), true);
    } catch (const std::exception&) {
        // Activation by name is a convenience of layouts; a view that
        // refuses keeps the active one.
    }
}

void TMainReaderForm::ActivateViewByName(const QList<IBibleView*>& views, const QString& name) {
    ActivateByName(views, name);
}
void TMainReaderForm::ActivateViewByName(const QList<IBookView*>& views, const QString& name) {
    ActivateByName(views, name);
}
void TMainReaderForm::ActivateViewByName(const QList<IBibleSearchView*>& views, const QString& name) {
    ActivateByName(views, name);
}
void TMainReaderForm::ActivateViewByName(const QList<IBookSearchView*>& views, const QString& name) {
    ActivateByName(views, name);
}

// --- Restoring ----------------------------------------------------------------------------------

void TMainReaderForm::RestoreViews() {
    // A section whose number is damaged or taken is left in the file and
    // skipped: one bad section must not cost the user the other views.
    const auto restorable = [](const QString& section, QSet<int>& numbers) {
        const int n = NumberAfterLastUnderscore(section);
        if (n <= 0) {
            DebugLog(QStringLiteral("Skipped view section [%1]: no view number").arg(section));
            return false;
        }
        if (numbers.contains(n)) {
            DebugLog(QStringLiteral("Skipped view section [%1]: view number %2 taken").arg(section).arg(n));
            return false;
        }
        numbers.insert(n);
        return true;
    };
    const auto restoreKind = [&](const TKind& kind, int& counter, bool visibleOnly, const auto& make) {
        counter = 0;
        QSet<int> numbers;
        for (const QString& section : LayoutText::SectionsStartingWith(FSettings, Prefix + kind.PanelPrefix)) {
            if (visibleOnly && !FSettings.ReadBool(section, QStringLiteral("Visible"), false))
                continue;
            if (!restorable(section, numbers))
                continue;
            try {
                make(section.mid(Prefix.size()));
            } catch (const std::exception& e) {
                CrashReporter::ReportException(QString::fromUtf8(e.what()));
            }
        }
    };

    restoreKind(BibleKind(), FBibleViewCounter, true, [this](const QString& name) { NewBibleView(name, false); });
    for (IBibleView* view : FBibleViews) {
        try {
            view->LoadState(FSettings, Prefix + view->Frame()->objectName());
        } catch (const std::exception& e) {
            CrashReporter::ReportException(QString::fromUtf8(e.what()));
        }
    }
    for (IBibleView* view : FBibleViews)
        LinkByStoredIds(view);

    restoreKind(SearchKind(), FSearchViewCounter, false, [this](const QString& name) { NewSearchView(name, false); });
    const QString oldSearch = QStringLiteral("tlbx.dckPnlSearch");
    if (FSettings.ReadBool(oldSearch, QStringLiteral("Visible"), false)) {
        if (FSearchViews.isEmpty())
            NewSearchView(QString(), false);
        FSettings.EraseSection(oldSearch);
    }

    restoreKind(BookSearchKind(), FBookSearchViewCounter, false, [this](const QString& name) {
        if (IBookSearchView* view = NewBookSearchView(name, false))
            view->LoadSettings(FSettings);
    });
    if (FBookSearchViews.isEmpty())
        FActiveBookSearchView = nullptr;

    restoreKind(BookKind(), FBookViewCounter, false,
                [this](const QString& name) { NewBookView(name, false, nullptr, nullptr); });
}
