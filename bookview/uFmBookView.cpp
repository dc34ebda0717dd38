/*
 * Builds the book view's window and runs its toolbar, module tabs, tab marks and topics tree. The
 * constructor makes the toolbars before the body, because the body places the tab bar and connects
 * commands made with them. Adding or removing a tab goes through ApplyLayout: it commits edits,
 * has SetTabsLayout rebuild the bar, then selects the remembered module again or clears the view.
 * FCurrentModule and FCurrentTopic are shared by tabs, tree and reader, so they change together.
 * Marks are requested for the tabs' modules from a thread and come back to ModuleMarksReady, which
 * stores them by module for the painting code.
 */
#include "bookview/uFmBookView.h"

#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/PrintPreviewService.h"
#include "bibleview/TBibleSearchBox.h"
#include "bookview/BookTabPainting.h"
#include "bookview/BookViewSettings.h"
#include "bookview/TModuleTabBar.h"
#include "bookview/TopicExport.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFrmExportTopics.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/ovDelimitersConst.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/document/uDataMod.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/MultiDock.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

namespace {

namespace S = BookViewSettings;

// The topic selector's width on the toolbar.
constexpr int TopicsMinWidth = 80;
constexpr int TopicsMaxWidth = 150;

// Read on first use, for the rest of the run.
const BookTabPainting::THighlightSettings& HighlightSettings() {
    // The lambda runs once, on the first call. If there is no configuration at that moment, the
    // defaults hold for the rest of the run, and later changes to the settings are not seen here.
    static const BookTabPainting::THighlightSettings settings = [] {
        TTntCustomIniFile* ini = GetConfigIni();
        return ini ? BookTabPainting::THighlightSettings::Read(*ini) : BookTabPainting::THighlightSettings();
    }();
    return settings;
}

// The caption of a module tab: ampersands shown as they are, two blanks
// after it (where the mark's dot goes).
QString TabCaption(const QString& caption) {
    // replace changes a string in place, so it works on a copy. A single ampersand would be taken
    // as a shortcut mark: "Q&A" becomes "Q&&A" plus the two blanks.
    QString text = caption;
    return text.replace(u'&', QLatin1String("&&")) + QStringLiteral("  ");
}

// The sheet of the view's own pages: 0 normal, 1 a link, 2 bold.
TRVStyle MakeDefaultPageStyle() {
    // The font names are left unset here. The constructor gives one face to the whole sheet later,
    // once the application's font can be asked for.
    TRVStyle sheet;
    std::vector<TRVTextStyle>& texts = sheet.TextStyles();
    texts.resize(3);
    texts[0].StyleName = QStringLiteral("Normal");
    texts[1].StyleName = QStringLiteral("Jump");
    texts[1].Jump = true;
    texts[1].Color = RGB(0, 0, 255);
    texts[1].HoverEffects = rvheUnderline;
    texts[2].StyleName = QStringLiteral("Bold");
    texts[2].Style = fsBold;
    return sheet;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------

TFmBookView::TFmBookView(QWidget* parent)
    : QWidget(parent), rvsDyna(std::make_unique<TRVStyle>(MakeBookDefStyle())),
      rvsDefault(std::make_unique<TRVStyle>(MakeDefaultPageStyle())), FLayout(std::make_unique<TTabsLayout>()),
      FMarkThread(std::make_unique<TMarkModulesThread>()) {
    setObjectName(QStringLiteral("fmBookView"));
    FWordDelimiters = GetWordDelimiters();
    // The order counts: CreateBody puts tlbxModules into its column and connects cmdToggleEntries,
    // and both are made by CreateToolbars.
    CreateToolbars();
    CreateBody();
    CreatePictureCommands();

    RvApplyTextEngine(rvsDyna.get());
    RvApplyTextEngine(rvsDefault.get());
    // With no default font name set, the view's own pages take the application's font family.
    const QString face = DefaultFontName().isEmpty() ? QApplication::font().family() : DefaultFontName();
    for (TRVTextStyle& style : rvsDefault->TextStyles())
        style.FontName = face;
    reader->SetStyle(rvsDyna.get());
    reader->SetReadOnly(true);
    // Search marks are drawn over the text.
    reader->SetOnDrawStyleText([](TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo,
                                  int styleNo, const QRect& box, bool selected, bool& doDefault) {
        RVEHelper().DrawSearchMark(sender, painter, part, itemNo, styleNo, box, selected, doDefault);
    });
    // Bookmarks (checkpoints) are marked in an editable topic, or while Ctrl
    // is held.
    reader->SetOptions(reader->Options() | rvoShowCheckpoints);
    reader->SetOnDrawCheckpoint(rvsDynaDrawCheckpoint);
    // A picture whose own size came after the topic was shown (a raster
    // picture without a set size) is fitted to the view as the rest were.
    reader->SetOnPictureSized([this](TRichView*) { AutoResizeImages(true); });
    // Focus moving between the reader and its own children counts as neither entering nor leaving,
    // as both widgets are then inside it. A null `now`, as when the application loses focus,
    // counts as leaving, so changes are saved then too.
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && (now == reader || reader->isAncestorOf(now)) && !(old && (old == reader || reader->isAncestorOf(old))))
            readerEnter();
        // Leaving the reader saves its changes.
        else if (old && (old == reader || reader->isAncestorOf(old)) &&
                 !(now && (now == reader || reader->isAncestorOf(now))))
            readerExit(true);
    });
    // Ctrl+Shift+Up and Down go to the previous and next search mark.
    for (const std::pair<Qt::Key, int>& move : {std::pair{Qt::Key_Up, 38}, {Qt::Key_Down, 40}}) {
        const int code = move.second;
        auto* step = new QAction(this);
        step->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | move.first));
        // The shortcut acts while the focus is in this view or a child of it. With a window-wide
        // context, two open views would both claim the same keys and neither would get them.
        step->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The step is posted, not called, so it runs from the event loop after the key press has
        // been dealt with.
        connect(step, &QAction::triggered, this,
                [this, code] { QApplication::postEvent(this, new TNavSearchMatchEvent(code)); });
        addAction(step);
    }

    connect(cmdHistoryPrev, &QAction::triggered, this, [this] { GoBack(); });
    connect(cmdHistoryNext, &QAction::triggered, this, [this] { GoForward(); });
    connect(cmdZoomIn, &QAction::triggered, this, [this] { cmdZoomInClick(); });
    connect(cmdZoomOut, &QAction::triggered, this, [this] { cmdZoomOutClick(); });
    connect(cmdGrabMode, &QAction::triggered, this, [this] { cmdGrabModeClick(); });
    // The wanted state is worked out anew on each click instead of being toggled: true for a
    // current commentary, false for another kind or with no module.
    connect(cmdShowBCVButtons, &QAction::triggered, this, [this] {
        ShowBCVButtons(FCurrentModule && FCurrentModule->GetModuleKind() == TModuleKind::Commentary);
    });
    // triggered is raised by a user's choice but not by setChecked, so code can set these checks
    // without starting a resize.
    for (QAction* fit : {cmdAutoResizeImages, cmdAutoResizeBoth, cmdAutoResizeWidth, cmdAutoResizeHeight})
        connect(fit, &QAction::triggered, this, [this] { cmdAutoResizeClick(); });
    CreateReaderMenu();
    InstallReaderEvents();
    CreateEditCommands();
    CreateFormatCommands();
    InstallEditorServices();
    // The preview without the Bible's header and footer option.
    PrintPreview = [this](TRichView& printed) {
        TPrintPreviewRequest request;
        request.HeaderFooterFont = PrintStyleFont(printed, 0);
        ShowDocumentPrintPreview(printed, request, this);
    };

    auto* polTr = new TbsPolyglotTranslator(this);
    polTr->SetManager(GetPolyglotManager());
    // The hints of the B, C and V buttons come from the messages.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) {
        static const char* const hints[] = {"rc_bookview_Bbutton_hint", "rc_bookview_Cbutton_hint",
                                            "rc_bookview_Vbutton_hint"};
        // The hints pair with cmdBCV by index, so both lists have to keep the same order.
        for (int i = 0; i < 3; ++i)
            cmdBCV[i]->setToolTip(GetMessageText(hints[i]));
        TranslateFormatCommands();
    };
    // This comes last because AfterTranslate has to be set first, and it touches the B, C and V
    // buttons and the format commands, which must exist by then.
    polTr->Translate();
}

// The host's OnModuleSwitched handler runs inside this body, while the view's members and child
// widgets still exist; they are destroyed after it. The mark thread is the exception, since it is
// gone by then.
TFmBookView::~TFmBookView() {
    // The reader's focus is no longer followed while the parts go.
    disconnect(FFocusConnection);
    // First of all, so that no marks reach a view on its way out.
    FMarkThread.reset();
    if (FCurrentModule && FEvents.OnModuleSwitched)
        FEvents.OnModuleSwitched(this, FCurrentModule);
}

// The action is a child of the view and is destroyed with it. Its check is set before a caller can
// connect anything, so the starting state runs no handler.
QAction* TFmBookView::Command(const char* name, const QString& caption, bool checkable, bool checked) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    action->setChecked(checked);
    return action;
}

// Makes the main toolbar, the commands on it, and the module tab bar with its options menu. The
// tab bar has no parent yet: it gets one when CreateBody puts it into a layout.
void TFmBookView::CreateToolbars() {
    dckTop = new QMainWindow(this);
    dckTop->setObjectName(QStringLiteral("dckTop"));
    // A QMainWindow is a top-level window even when it has a parent. This flag makes it a plain
    // child, so its toolbar areas can be used inside the view.
    dckTop->setWindowFlags(Qt::Widget);
    tlbxMain = new QToolBar(dckTop);
    tlbxMain->setObjectName(QStringLiteral("tlbxMain"));
    tlbxMain->setIconSize(QSize(16, 16));
    dckTop->addToolBar(Qt::TopToolBarArea, tlbxMain);
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    const auto glyph = [](const char* text) { return BibleViewPainting::TextIcon(QString::fromUtf8(text)); };

    // Editing: its menu's commands come with the topic editing's part.
    cmdEditModule = Command("cmdEditModule", QStringLiteral("Edit"));
    cmdEditModule->setIcon(glyph("\u270E"));
    mnuEdit = new QMenu(this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    cmdEditModule->setMenu(mnuEdit);
    cmdEditModule->setVisible(false);
    tlbxMain->addAction(cmdEditModule);

    cmdHistoryPrev = Command("cmdHistoryPrev", QStringLiteral("Go back"));
    cmdHistoryPrev->setIcon(icon(QStyle::SP_ArrowBack));
    cmdHistoryNext = Command("cmdHistoryNext", QStringLiteral("Go forward"));
    cmdHistoryNext->setIcon(icon(QStyle::SP_ArrowForward));
    cmdHistoryPrev->setEnabled(false);
    cmdHistoryNext->setEnabled(false);
    cmdToggleEntries = Command("cmdToggleEntries", QStringLiteral("Show/hide topics"), true, true);
    cmdToggleEntries->setIcon(glyph("\u2630"));
    cmdCalendar = Command("cmdCalendar", QStringLiteral("Calendar"));
    cmdCalendar->setIcon(glyph("\u25A6"));
    cmdCalendar->setToolTip(QStringLiteral("Calendar readings for devotional "));
    tlbxMain->addActions({cmdHistoryPrev, cmdHistoryNext, cmdToggleEntries, cmdCalendar});

    CreateTopicSelector();
    // This is a starting width; tlbxMainResize works it out again whenever the toolbar changes
    // size.
    edtTopics->setFixedWidth(TopicsMinWidth);
    tlbxMain->addWidget(edtTopics);

    cmdPrevEntry = Command("cmdPrevEntry", QStringLiteral("Previous topic"));
    cmdPrevEntry->setIcon(icon(QStyle::SP_ArrowUp));
    cmdNextEntry = Command("cmdNextEntry", QStringLiteral("Next topic"));
    cmdNextEntry->setIcon(icon(QStyle::SP_ArrowDown));
    cmdPrint = Command("cmdPrint", QStringLiteral("Print"));
    cmdPrint->setIcon(glyph("P"));
    // Ctrl+P reaches it through the reader's keys.
    connect(cmdPrint, &QAction::triggered, this, [this] { cmdPrintClick(); });
    cmdNewWindow = Command("cmdNewWindow", QStringLiteral("Create new window"));
    cmdNewWindow->setIcon(glyph("\u25A3"));
    connect(cmdNewWindow, &QAction::triggered, this, [this] {
        if (FEvents.OnNewWindow)
            FEvents.OnNewWindow(this);
    });
    cmdZoomIn = Command("cmdZoomIn", QStringLiteral("Increase font size"));
    cmdZoomIn->setIcon(glyph("+"));
    cmdZoomOut = Command("cmdZoomOut", QStringLiteral("Decrease font size"));
    cmdZoomOut->setIcon(glyph("\u2212"));
    cmdGrabMode = Command("cmdGrabMode", QStringLiteral("Grab mode"), true);
    cmdGrabMode->setIcon(glyph("\u2195"));
    tlbxMain->addActions({cmdPrevEntry, cmdNextEntry, cmdPrint, cmdNewWindow, cmdZoomIn, cmdZoomOut, cmdGrabMode});
    connect(cmdPrevEntry, &QAction::triggered, this, [this] { cmdPrevEntryClick(); });
    connect(cmdNextEntry, &QAction::triggered, this, [this] { cmdNextEntryClick(); });

    // Linking: each item only toggles; the view reads them when it follows.
    cmdLink = Command("cmdLink", QStringLiteral("Link options"), true, true);
    cmdLink->setIcon(glyph("\u21C4"));
    cmdLinkCmt = Command("cmdLinkCmt", QStringLiteral("Link commentaries"), true, true);
    cmdLinkDct = Command("cmdLinkDct", QStringLiteral("Link dictionaries/books"), true, true);
    cmdLinkEvenIfInactive = Command("cmdLinkEvenIfInactive", QStringLiteral("Link this view even if inactive"), true, true);
    auto* linkMenu = new QMenu(this);
    linkMenu->addActions({cmdLinkCmt, cmdLinkDct, cmdLinkEvenIfInactive});
    cmdLink->setMenu(linkMenu);
    connect(cmdLink, &QAction::triggered, this, [this] { cmdLinkClick(); });

    cmdAutoResizeImages = Command("cmdAutoResizeImages", QStringLiteral("Auto-resize images"), true, true);
    cmdAutoResizeImages->setIcon(glyph("\u21F2"));
    auto* resizeMenu = new QMenu(this);
    cmdAutoResizeBoth = Command("cmdAutoResizeBoth", QStringLiteral("Fit view"), true, true);
    cmdAutoResizeWidth = Command("cmdAutoResizeWidth", QStringLiteral("Fit width"), true);
    cmdAutoResizeHeight = Command("cmdAutoResizeHeight", QStringLiteral("Fit height"), true);
    // An action group is exclusive by default, so choosing one fit clears the other two. "Fit
    // view" starts checked.
    auto* fits = new QActionGroup(this);
    for (QAction* fit : {cmdAutoResizeBoth, cmdAutoResizeWidth, cmdAutoResizeHeight})
        resizeMenu->addAction(fits->addAction(fit));
    cmdAutoResizeImages->setMenu(resizeMenu);
    cmdNavSearchMatch = Command("cmdNavSearchMatch", QStringLiteral("Next/previous search match"));
    cmdNavSearchMatch->setIcon(glyph("\u21E3"));
    cmdNavSearchMatch->setEnabled(false);
    // Shift held on the button goes back.
    connect(cmdNavSearchMatch, &QAction::triggered, this,
            [this] { NavSearchMatch(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    tlbxMain->addActions({cmdLink, cmdAutoResizeImages, cmdNavSearchMatch});
    // widgetForAction finds a button only once the action is on the toolbar, so this follows the
    // addActions calls. With InstantPopup a press on Edit just opens its menu; MenuButtonPopup
    // keeps the click for the command itself and opens the menu from the arrow.
    for (QAction* action : {cmdEditModule, cmdLink, cmdAutoResizeImages})
        if (auto* button = qobject_cast<QToolButton*>(tlbxMain->widgetForAction(action)))
            button->setPopupMode(action == cmdEditModule ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    InstallToolbarIconPainter(tlbxMain);
    InstallToolbarChevron(tlbxMain);
    // The filter is what brings the toolbar's resize events to eventFilter, and from there to
    // tlbxMainResize.
    tlbxMain->installEventFilter(this);

    actClose = Command("actClose", QStringLiteral("Close this view"));
    connect(actClose, &QAction::triggered, this, [this] {
        if (FEvents.OnCloseRequest)
            FEvents.OnCloseRequest(this);
    });
    actBookProperties = Command("actBookProperties", QStringLiteral("Module properties..."));
    actBookProperties->setEnabled(false);
    addAction(actClose);

    // The module tabs; first the options and the module search box.
    tlbxModules = new TModuleTabBar;
    QFont menuFont = QApplication::font("QMenu");
    tlbxModules->setFont(menuFont);
    cmdOptions = new QToolButton;
    cmdOptions->setObjectName(QStringLiteral("cmdOptions"));
    cmdOptions->setAutoRaise(true);
    cmdOptions->setIcon(glyph("\u2630"));
    cmdOptions->setToolTip(QStringLiteral("Options"));
    cmdOptions->setPopupMode(QToolButton::InstantPopup);
    auto* optionsMenu = new QMenu(cmdOptions);
    auto* lblLayouts = optionsMenu->addAction(QStringLiteral("Module sets"));
    lblLayouts->setObjectName(QStringLiteral("lblLayouts"));
    // A disabled entry serves as the heading of the module sets.
    lblLayouts->setEnabled(false);
    optionsMenu->addSeparator();
    QAction* cmdOrganize = Command("cmdOrganize", QStringLiteral("Organize..."));
    connect(cmdOrganize, &QAction::triggered, this, [this] { cmdOrganizeClick(); });
    optionsMenu->addAction(cmdOrganize);
    cmdTabsInMultipleRows = Command("cmdTabsInMultipleRows", QStringLiteral("Tabs in multiple rows"), true, true);
    // toggled, unlike triggered, is raised by setChecked too, so the bar also follows when code
    // changes this option.
    connect(cmdTabsInMultipleRows, &QAction::toggled, this, [this](bool on) { tlbxModules->SetWrapping(on); });
    cmdMoveChevronItems =
        Command("cmdMoveChevronItems", QStringLiteral("Move used items (when in single row)"), true, true);
    connect(cmdMoveChevronItems, &QAction::toggled, this, [this](bool on) { tlbxModules->SetChevronMoveItems(on); });
    cmdFuzzyMatching = Command("cmdFuzzyMatching", QStringLiteral("Fuzzy matching for topics"), true, true);
    // The fuzzy flag is read when marks are requested, so the last word and verse range are sent
    // again for the new choice to show on the tabs.
    connect(cmdFuzzyMatching, &QAction::triggered, this, [this] { RequestModuleMarks(FCurrentWord, FCurrentVerse); });
    cmdHighlightButtons = Command("cmdHighlightButtons",
                                  QStringLiteral("Highlight buttons' background for matching modules"), true, true);
    connect(cmdHighlightButtons, &QAction::triggered, this, [this] { tlbxModules->update(); });
    QMenu* barOptions = optionsMenu->addMenu(QStringLiteral("Options"));
    barOptions->menuAction()->setObjectName(QStringLiteral("cmdBarOptions"));
    barOptions->addActions({cmdTabsInMultipleRows, cmdMoveChevronItems, cmdFuzzyMatching, cmdHighlightButtons});
    optionsMenu->addAction(actBookProperties);
    CreateSettingsCommands(optionsMenu);
    cmdOptions->setMenu(optionsMenu);
    tlbxModules->AddWidget(cmdOptions);
    // The Bible view's search box, its candidates the view's modules.
    edtVol = new TBibleSearchBox(nullptr, {}, nullptr);
    edtVol->setToolTip(QStringLiteral("Search for a Book module (SHIFT+F2)"));
    edtVol->setContextMenuPolicy(Qt::NoContextMenu);
    edtVol->setFont(menuFont);
    // This is the second of the bar's two fixed items. SetTabsLayout removes the items from index
    // 2 on, so another fixed widget added here would need that number raised, or it would vanish
    // with the first rebuild.
    tlbxModules->AddWidget(edtVol);
    tlbxModules->DrawTabItem = [this](QPainter& p, const TTabPaintItem& item, TTabPaintStage stage) {
        DrawTabItem(p, item, stage);
    };
    tlbxModules->DrawTabCaption = [this](QAction* action) { return TabCaptionColor(action); };
    tlbxModules->DrawTabHint = [this](QAction* action) { return TabHint(action); };
    // The setting is read at each call and not kept, so a change takes effect without a rebuild of
    // the bar.
    tlbxModules->ShowHints = [] { return Config::Read(S::kShowTabHints); };
    CreateTabCommands();
    CreateCalendarCommands();
}

// Stacks the tab bar over a body in which four docks surround the reader. The stretch of 1 gives
// the reader the room that the docks leave. The topics panel, its context menu and its options
// menu are made here too, and the panel starts in the left dock.
void TFmBookView::CreateBody() {
    auto* central = new QWidget(dckTop);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tlbxModules);

    reader = new TRichViewEditEx;
    reader->setObjectName(QStringLiteral("reader"));
    mcdckBookLeft = new TMultiDock(TDockPosition::dpLeft);
    mcdckBookTop = new TMultiDock(TDockPosition::dpTop);
    mcdckBookBottom = new TMultiDock(TDockPosition::dpBottom);
    mcdckBookRight = new TMultiDock(TDockPosition::dpRight);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(mcdckBookTop);
    middle->addWidget(reader, 1);
    middle->addWidget(mcdckBookBottom);
    body->addWidget(mcdckBookLeft);
    body->addLayout(middle, 1);
    body->addWidget(mcdckBookRight);
    column->addLayout(body, 1);
    dckTop->setCentralWidget(central);

    const std::pair<TMultiDock*, const char*> docks[] = {{mcdckBookLeft, "mcdckBookLeft"},
                                                         {mcdckBookTop, "mcdckBookTop"},
                                                         {mcdckBookBottom, "mcdckBookBottom"},
                                                         {mcdckBookRight, "mcdckBookRight"}};
    for (const auto& [dock, name] : docks) {
        dock->setObjectName(QLatin1String(name));
        // Only the topics, and only within this view.
        dock->OnRequestDock = [this](TMultiDock& target, TDockablePanel& panel, const QPoint&) {
            // Comparing addresses is what keeps another view's topics panel out: it has the same
            // class and object name but is a different object.
            return &panel == dckPnlBookContents && DockAcceptsPanel(&panel, &target);
        };
    }

    dckPnlBookContents = MakeViewPanel(this);
    dckPnlBookContents->setObjectName(QStringLiteral("dckPnlBookContents"));
    dckPnlBookContents->SetOwnerForm(this);
    dckPnlBookContents->SetCaption(QStringLiteral("Topics"));
    const QFont menuFont = QApplication::font("QMenu");
    dckPnlBookContents->CaptionToolbar()->setFont(menuFont);
    // The caption bar fits the menu font but is at least 19 high: a text height of 15 gives 23,
    // while one of 10 gives 18 and is raised to 19.
    dckPnlBookContents->CaptionBar()->setFixedHeight(
        std::max(19, QFontMetrics(menuFont).boundingRect(QStringLiteral("Wq")).height() + 8));
    fmTopics = new TfmBookTopics;
    fmTopics->SetHostReader(reader);
    fmTopics->OnDnDOccured = [this](TfmBookTopics* frame, TfmBookTopics* source, TfmBookTopics* target,
                                    TModule* sourceModule, TModule* targetModule) {
        TopicsDropped(frame, source, target, sourceModule, targetModule);
    };
    // With auto-expand on, a click on a node with children opens it or shuts it again. The topic
    // is activated in either case, so the click also shows its text.
    connect(fmTopics->vt, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (cmdTreeAutoExpand->isChecked() && fmTopics->Model()->hasChildren(index))
            fmTopics->vt->setExpanded(index, !fmTopics->vt->isExpanded(index));
        TopicActivated();
    });
    // Both objects are watched because a scroll area gets its key events itself and its mouse
    // events through the viewport; eventFilter needs both.
    fmTopics->vt->installEventFilter(this);
    fmTopics->vt->viewport()->installEventFilter(this);
    mnuTree = new QMenu(this);
    mnuTree->setObjectName(QStringLiteral("mnuTree"));
    lblTreeTopic = mnuTree->addAction(QString());
    lblTreeTopic->setObjectName(QStringLiteral("lblTreeTopic"));
    lblTreeTopic->setEnabled(false);
    mnuTree->addSeparator();
    cmdTreeFind = mnuTree->addAction(QString());
    cmdTreeFind->setObjectName(QStringLiteral("cmdTreeFind"));
    // FMenuWord was set by TreeContextMenu when it opened this menu on a real topic. For a group
    // or an empty spot the item is hidden, so an older word cannot be sent from there.
    connect(cmdTreeFind, &QAction::triggered, this, [this] {
        if (FEvents.OnFind)
            FEvents.OnFind(this, FMenuWord, FCurrentModule);
    });
    mnuTreeLookup = mnuTree->addMenu(QString());
    mnuTreeLookup->menuAction()->setObjectName(QStringLiteral("cmdTreeLookup"));
    connect(mnuTreeLookup, &QMenu::aboutToShow, this, [this] { cmdLookupPopup(mnuTreeLookup); });
    cmdTreeFindInBible = mnuTree->addAction(QString());
    cmdTreeFindInBible->setObjectName(QStringLiteral("cmdTreeFindInBible"));
    connect(cmdTreeFindInBible, &QAction::triggered, this, [this] {
        if (FEvents.OnFindInBible)
            FEvents.OnFindInBible(this, FMenuWord);
    });
    mnuTree->addSeparator();
    actExportTopics = mnuTree->addAction(QStringLiteral("Export topics..."));
    actExportTopics->setObjectName(QStringLiteral("actExportTopics"));
    actExportTopics->setToolTip(QStringLiteral("Export one or more topics to Word, RTF or HTML"));
    connect(actExportTopics, &QAction::triggered, this, [this] { actExportTopicsExecute(); });
    // The export command calls this member, so another function can take the dialog's place. If it
    // is empty, actExportTopicsExecute does nothing.
    ExportTopics = &TFrmExportTopics::Execute;
    dckPnlBookContents->SetClient(fmTopics);
    auto* cmdTreeOptions = new QAction(BibleViewPainting::TextIcon(QStringLiteral("\u2026")),
                                       QStringLiteral("Options"), dckPnlBookContents);
    cmdTreeOptions->setObjectName(QStringLiteral("cmdTreeOptions"));
    auto* treeMenu = new QMenu(this);
    mnuTreeOptions = treeMenu;
    CreateTreeOptions(treeMenu);
    QAction* cmdTreeClose = treeMenu->addAction(QStringLiteral("Hide topics"));
    cmdTreeClose->setObjectName(QStringLiteral("cmdTreeClose"));
    connect(cmdTreeClose, &QAction::triggered, this, [this] { cmdToggleEntries->setChecked(false); });
    cmdTreeShowPopup = Command("cmdTreeShowPopup", QStringLiteral("Show popup when mouse hovers over a topic"), true);
    // Off means mode 2, not 0: pop-ups still appear while Ctrl is held.
    connect(cmdTreeShowPopup, &QAction::toggled, this, [this](bool on) { fmTopics->SetHoverMode(on ? 1 : 2); });
    cmdTreeAutoExpand = Command("cmdTreeAutoExpand", QStringLiteral("Auto-expand nodes on click"), true);
    // CreateTreeOptions has filled the menu already. Inserting before cmdTreeClose, and then a
    // separator before it, keeps "Hide topics" last in a section of its own.
    treeMenu->insertActions(cmdTreeClose, {cmdTreeShowPopup, cmdTreeAutoExpand});
    treeMenu->insertSeparator(cmdTreeClose);
    cmdTreeOptions->setMenu(treeMenu);
    QToolBar* caption = dckPnlBookContents->CaptionToolbar();
    // value(0) gives null for an empty toolbar, and insertAction then appends, so this works with
    // or without other buttons in the caption.
    caption->insertAction(caption->actions().value(0), cmdTreeOptions);
    if (auto* button = qobject_cast<QToolButton*>(caption->widgetForAction(cmdTreeOptions)))
        button->setPopupMode(QToolButton::InstantPopup);
    dckPnlBookContents->SetDockedWidth(152);
    dckPnlBookContents->SetDockedHeight(300);
    dckPnlBookContents->DockTo(mcdckBookLeft);
    // The panel's own close button, the "Hide topics" item and the toolbar button all change
    // cmdToggleEntries. Its toggled signal then runs cmdToggleEntriesClick, so button and panel
    // stay in step.
    dckPnlBookContents->OnClose = [this](TDockablePanel&) { cmdToggleEntries->setChecked(false); };
    connect(cmdToggleEntries, &QAction::toggled, this, [this](bool on) { cmdToggleEntriesClick(on); });

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(dckTop);
}

// The constructor starts with an empty layout and builds no tabs from it. Passing null makes
// SetTabsLayout build the flat layout, so the returned view has its tab items. The view is a Qt
// child of `owner`.
IBookView* MakeBookView(QWidget* owner) {
    auto* view = new TFmBookView(owner);
    view->SetTabsLayout(nullptr);
    return view;
}

// ---- The main window's calls --------------------------------------------------------------

void TFmBookView::FocusReader() {
    reader->setFocus();
}

// FReadOnlyView also stops TreeContextMenu from opening the tree's menu; the reader's own menu is
// turned off by the policy set here.
void TFmBookView::MarkAsWelcomePage() {
    FReadOnlyView = true;
    reader->SetReadOnly(true);
    reader->setContextMenuPolicy(Qt::NoContextMenu);
}

QList<TModule*> TFmBookView::TabModules() const {
    const TModules modules = GetTabModules();
    return QList<TModule*>(modules.begin(), modules.end());
}

QString TFmBookView::LayoutCaption() const {
    return FLayout->Name().isEmpty() ? QString() : TTabsLayout::LocalizeLayoutName(FLayout->Name());
}

TRichViewEdit* TFmBookView::Editor() const {
    return reader;
}

// ---- Tabs -------------------------------------------------------------------------------

bool TFmBookView::CanAddModuleTabs() const {
    return !FLayout->IsVirtual();
}

// Gives the module a tab if it has none and selects it. A virtual layout takes its tabs from
// module kinds, so nothing is inserted there: it is rebuilt, and the result is false when the
// layout does not list the module's kind. In an ordinary layout the new tab goes first, and the
// result is true even if the tab was there before.
bool TFmBookView::TryAddModuleTab(TModule* module) {
    if (!module)
        return false;
    bool added = true;
    if (FLayout->IsVirtual()) {
        added = RebuildVirtualLayoutFor(module);
    } else if (!HasTabForModule(module)) {
        std::unique_ptr<TTabsLayout> layout = FLayout->Clone();
        layout->Insert(0, TTabsLayout::NewItem(module->Id(), QString(), true, module->Abbreviation(), module));
        ApplyLayout(std::move(layout));
    }
    // This follows the rebuild because ApplyLayout selects the module that was current before, or
    // clears the view.
    SelectTab(module);
    return added;
}

// Builds the same virtual layout again, so that its tabs are listed anew. Kinds is a set of bits,
// and a module whose bit is missing gets no rebuild, just false. BuildVirtual is not given the
// name, so that is copied separately. Everything is read from FLayout before ApplyLayout replaces
// it.
bool TFmBookView::RebuildVirtualLayoutFor(TModule* module) {
    if (!module || !FLayout->IsVirtual() || !(FLayout->Kinds() & ModuleKindBit(module->GetModuleKind())))
        return false;
    auto layout = std::make_unique<TTabsLayout>();
    layout->BuildVirtual(FLayout->Kinds(), FLayout->TypeOrder());
    layout->SetName(FLayout->Name());
    ApplyLayout(std::move(layout));
    return true;
}

// Drops the references this view holds to a module that is about to go: mark thread, menu, marks,
// last topics, history, tabs and current module. The module must still be alive during the call,
// since ClearCurrentModule may ask it to unload its topics.
void TFmBookView::RemoveModuleTab(TModule* module) {
    if (!module)
        return;
    // Before anything else: the thread may be reading it now.
    FMarkThread->ForgetModule(module);
    ForgetMenuModule(module);
    FModuleMarks.remove(module);
    FLastTopics.remove(module);
    // No entry may lead to a module that is gone.
    FHistory.Forget(module);
    UpdateHistoryButtons();
    if (HasTabForModule(module)) {
        std::unique_ptr<TTabsLayout> layout;
        if (FLayout->IsVirtual()) {
            layout = std::make_unique<TTabsLayout>();
            layout->BuildVirtual(FLayout->Kinds(), FLayout->TypeOrder());
            layout->SetName(FLayout->Name());
        } else {
            layout = FLayout->Clone();
            layout->SetName(FLayout->Name());
        }
        // The manager may list it still: it goes from the tabs all the same.
        layout->DropModule(module);
        ApplyLayout(std::move(layout));
    }
    // This catches a module that is current or displayed without having a tab. If ApplyLayout has
    // cleared the view already, both fields are null and the test fails.
    if (module == FCurrentModule || module == FDisplayedModule)
        ClearCurrentModule();
}

// Leaves one tab, for this module. ApplyLayout selects it again only if it was the current tab
// before; otherwise the view ends up cleared, and selecting the module is left to the caller.
void TFmBookView::SetSingleModuleLayout(TModule* module) {
    if (!module)
        return;
    auto layout = std::make_unique<TTabsLayout>();
    layout->Add(TTabsLayout::NewItem(module->Id(), QString(), true, module->Abbreviation(), module));
    ApplyLayout(std::move(layout));
}

// Puts a new layout in place and keeps the current module if it still has a tab. Edits are
// committed first, because both ways on from here replace what the reader shows. At the end the
// last word and verse range are sent again, so the new tabs get their marks.
void TFmBookView::ApplyLayout(std::unique_ptr<TTabsLayout> layout) {
    CommitEdits();
    // `checked` points into FTabItems, which SetTabsLayout empties. The module is therefore copied
    // out of it before the rebuild and looked up again afterwards.
    const TTabItem* checked = FindTabItem(FCurrentTabItem);
    TModule* remembered = checked ? checked->Module : nullptr;
    SetTabsLayout(std::move(layout));
    if (remembered && HasTabForModule(remembered)) {
        // The same topic shown again is no new visit.
        const QScopedValueRollback navigating(FNavigating, true);
        FForceReselect = true;
        SelectTab(remembered);
        FForceReselect = false;
    } else {
        ClearCurrentModule();
    }
    RequestModuleMarks(FCurrentWord, FCurrentVerse);
}

// Returns the view to having no module: tree, selector, reader and the four current and displayed
// fields are reset together. It saves nothing itself; ApplyLayout commits the edits before it
// comes here.
void TFmBookView::ClearCurrentModule() {
    // The tree lets go of the module before its topics go.
    fmTopics->LoadModule(nullptr);
    if (FCurrentModule)
        FCurrentModule->UnloadTopics();
    FCurrentModule = nullptr;
    FCurrentTopic = 0;
    FDisplayedModule = nullptr;
    FDisplayedTopic = 0;
    edtTopics->SetTextEx(QString());
    ShowBCVButtons(false);
    HidePictureButton();
    reader->Clear();
    reader->Format();
}

// Takes over the layout, or builds the flat one for null, and makes the bar's items anew. Pointers
// from FindTabItem and the old tab actions must not be kept across this call. It selects no tab;
// that is left to the caller. Painting is off during the rebuild, so no half-made bar shows.
void TFmBookView::SetTabsLayout(std::unique_ptr<TTabsLayout> layout) {
    tlbxModules->setUpdatesEnabled(false);
    // The first two items are the options button and the module search box, which stay.
    tlbxModules->RemoveItemsFrom(2);
    // A menu may be the one that asked for the new bar: its parts go later.
    for (const QPointer<TTabMenu>& menu : std::as_const(FTabMenus))
        if (menu) {
            // deleteLater waits for the event loop, so an open menu is hidden first; it would stay
            // on the screen until then.
            menu->hide();
            menu->deleteLater();
        }
    FTabMenus.clear();
    if (FTabObjects)
        FTabObjects->deleteLater();
    // The tab actions are children of this object, so deleting the old one removes the whole set.
    // That too is deferred, because the click being handled may come from one of those actions.
    FTabObjects = new QObject(this);
    FTabItems.clear();
    FCurrentTabItem = nullptr;

    if (layout) {
        FLayout = std::move(layout);
    } else {
        FLayout = std::make_unique<TTabsLayout>();
        FLayout->BuildFlat(0);
    }
    BuildTabItems();
    cmdCalendar->setVisible(false);
    tlbxModules->setUpdatesEnabled(true);
    if (tlbxModules->isVisible())
        tlbxModules->Relayout();
}

// Makes the action for one tab, group or heading. It belongs to FTabObjects and so lasts until the
// next SetTabsLayout. Without a module it gets no picture and no click handler.
QAction* TFmBookView::NewTabAction(const QString& caption, TModule* module, bool bold) {
    auto* action = new QAction(caption, FTabObjects);
    // A bar button takes this text as it stands (its doubled ampersands and
    // the blanks where the mark's dot goes).
    action->setIconText(caption);
    QFont font = tlbxModules->font();
    font.setBold(bold);
    action->setFont(font);
    if (module) {
        // The user module's picture comes first: a user module that also has devotions gets
        // picture 0, not 1.
        if (module->GetIsUserModule())
            action->setIcon(QIcon(QPixmap::fromImage(BookTabPainting::TabPicture(0))));
        else if (module->HasDevotions())
            action->setIcon(QIcon(QPixmap::fromImage(BookTabPainting::TabPicture(1))));
        connect(action, &QAction::triggered, this, [this, action] { ModuleTabClick(action); });
    }
    return action;
}

// Groups become drop-down buttons (menus within a menu), leaves tabs.
void TFmBookView::BuildTabItems() {
    // `menus` grows in step with FTabItems, so Parent is an index into both, and a parent has to
    // be listed before its children. Say tab A (parent -1), group G (-1) and tab B (parent 1) come
    // in that order: when B's turn comes, menus holds null and G's menu, and menus[1] is where B
    // goes.
    std::vector<TTabMenu*> menus;
    for (const TShownTabItem& shown : FLayout->ShownItems()) {
        const TTabLayoutRec& item = FLayout->Items()[size_t(shown.Item)];
        TTabMenu* menu = shown.Parent >= 0 ? menus[size_t(shown.Parent)] : nullptr;
        TTabMenu* submenu = nullptr;
        QAction* action = nullptr;
        if (shown.Group) {
            // No dot is drawn for a group, so the blanks that TabCaption adds for it are trimmed
            // off again.
            action = NewTabAction(TabCaption(item.Caption).trimmed(), nullptr, true);
            submenu = tlbxModules->NewMenu();
            FTabMenus.append(submenu);
            action->setMenu(submenu);
        } else {
            // A leaf without a module is a heading and is bold like a group. UpdateTabFonts skips
            // items without a module, so it stays bold.
            action = NewTabAction(TabCaption(item.Caption), item.Module, !item.Module);
        }
        action->setCheckable(true);
        // A group is stored with a null module whatever its layout item holds, so that searches by
        // module find real tabs and not groups.
        FTabItems.push_back({action, shown.Group ? nullptr : item.Module, shown.Parent, shown.Group});
        menus.push_back(submenu);
        if (menu)
            menu->addAction(action);
        else if (shown.Group)
            tlbxModules->AddGroup(action, submenu);
        else
            tlbxModules->AddModuleTab(action);
        // A right click on it opens the module menu.
        if (QToolButton* button = menu ? nullptr : tlbxModules->TabButton(action))
            button->installEventFilter(this);
        // Entries inside a menu have no button to watch. The menu is watched instead, and
        // eventFilter asks it which action lies under the mouse.
        if (submenu)
            submenu->installEventFilter(this);
    }
}

// The pointer leads into FTabItems and is good until the next SetTabsLayout. Null comes back for a
// null action and for one that is not a tab, such as the options button's.
const TFmBookView::TTabItem* TFmBookView::FindTabItem(const QAction* action) const {
    if (!action)
        return nullptr;
    for (const TTabItem& item : FTabItems)
        if (item.Action == action)
            return &item;
    return nullptr;
}

std::vector<const TFmBookView::TTabItem*> TFmBookView::ListTabItems(bool onlyModuleTabs) const {
    std::vector<const TTabItem*> items;
    for (const TTabItem& item : FTabItems)
        if (!onlyModuleTabs || item.Module)
            items.push_back(&item);
    return items;
}

// Gives the modules in tab order, each once, though a module may have tabs in more than one group.
TModules TFmBookView::GetTabModules() const {
    TModules modules;
    for (const TTabItem& item : FTabItems)
        if (item.Module && !ModuleInArray(item.Module, modules))
            modules.push_back(item.Module);
    return modules;
}

bool TFmBookView::HasTabForModule(const TModule* module) const {
    return module && std::any_of(FTabItems.begin(), FTabItems.end(),
                                 [module](const TTabItem& item) { return item.Module == module; });
}

// Selects the module's first tab by the same path as a user's click. The test for a null module
// matters: groups and headings store null, so a null argument would otherwise match one of them.
bool TFmBookView::SelectTab(TModule* module) {
    const auto first = std::find_if(FTabItems.begin(), FTabItems.end(),
                                    [module](const TTabItem& item) { return module && item.Module == module; });
    if (first == FTabItems.end())
        return false;
    ModuleTabClick(first->Action);
    return true;
}

// Checks one tab together with the groups above it and clears the rest. `item` decides if it is a
// known tab; otherwise the last tab of `module` is taken, and if there is none either, everything
// stays unchecked.
void TFmBookView::CheckModuleTab(TModule* module, QAction* item) {
    for (const TTabItem& tab : FTabItems)
        tab.Action->setChecked(false);
    const TTabItem* tab = FindTabItem(item);
    if (!tab)
        for (const TTabItem& candidate : FTabItems)
            if (module && candidate.Module == module)
                tab = &candidate;
    if (!tab)
        return;
    const TTabItem* top = tab;
    // Climbs from the tab to the bar. For a tab with Parent 1 it checks the tab, then item 1, and
    // stops there if that one's Parent is -1. `top` is then the item that sits on the bar itself,
    // the one that can be scrolled into view.
    for (const TTabItem* up = tab; up; up = up->Parent >= 0 ? &FTabItems[size_t(up->Parent)] : nullptr) {
        up->Action->setChecked(true);
        top = up;
    }
    tlbxModules->ScrollIntoView(top->Action);
}

// ---- Marks --------------------------------------------------------------------------------

void TFmBookView::RequestModuleMarks(const QString& word, const TBCVR& range) {
    if (FMarksSuppressed)
        return;
    TModules modules;
    // Devotional modules are left out unless they ask to be synchronised. They lose any earlier
    // mark as well, since ModuleMarksReady replaces the whole set.
    for (TModule* module : GetTabModules())
        if (!module->HasDevotions() || module->DevotionForceSync())
            modules.push_back(module);
    // The answer comes later, when the view may be gone. The QPointer is null by then and the
    // answer is dropped.
    const QPointer<TFmBookView> view(this);
    FMarkThread->Request(
        modules, word,
        [view](const TModules& marked, const TMarkedStyles& marks) {
            if (view)
                view->ModuleMarksReady(marked, marks);
        },
        cmdFuzzyMatching->isChecked(), range);
}

// Replaces the old marks as a whole. The two lists pair by index, and the loop ends with the
// shorter one, so an incomplete answer leaves the remaining modules unmarked. The marks have to be
// stored before UpdateTabFonts, which reads them through ModuleMark.
void TFmBookView::ModuleMarksReady(const TModules& modules, const TMarkedStyles& marks) {
    FModuleMarks.clear();
    for (size_t i = 0; i < modules.size() && i < marks.size(); ++i)
        FModuleMarks.insert(modules[i], marks[i]);
    UpdateTabFonts();
    Utils::LockRedraw(tlbxModules, true);
    Utils::LockRedraw(tlbxModules, false);
    if (OnMarksShown)
        OnMarksShown();
}

TMarkedStyle TFmBookView::ModuleMark(const TModule* module) const {
    return FModuleMarks.value(module, TMarkedStyle::msNone);
}

// An exact match makes the tab bold; a fuzzy one does not. The font is set only where the weight
// changes, since a new font makes the action report a change to the bar.
void TFmBookView::UpdateTabFonts() {
    for (const TTabItem& item : FTabItems) {
        if (!item.Module)
            continue;
        QFont font = item.Action->font();
        const bool bold = ModuleMark(item.Module) == TMarkedStyle::msExact;
        if (font.bold() != bold) {
            font.setBold(bold);
            item.Action->setFont(font);
        }
    }
}

// Judges the theme by the bar's text colour: dark text means a light background. The kind colours
// and highlights are picked to suit.
bool TFmBookView::DarkText() const {
    return GlobalUtils::IsDarkColor(FromQColor(tlbxModules->palette().color(QPalette::ButtonText)));
}

QColor TFmBookView::TabCaptionColor(QAction* action) const {
    const TTabItem* tab = FindTabItem(action);
    if (!tab || !tab->Module)
        return {};
    return ToQColor(BookTabPainting::KindColor(tab->Module->GetModuleKind(), DarkText()));
}

// A group has no module of its own. While it is checked it shows the hint of the checked module
// tab, searched for among all items; this relies on CheckModuleTab leaving a single path checked,
// so that the tab found lies in this group.
QString TFmBookView::TabHint(QAction* action) const {
    if (!Config::Read(S::kShowTabHints))
        return {};
    const TTabItem* tab = FindTabItem(action);
    if (!tab)
        return {};
    TModule* module = tab->Module;
    if (tab->Group && action->isChecked())
        for (const TTabItem& item : FTabItems)
            if (item.Module && item.Action->isChecked()) {
                module = item.Module;
                break;
            }
    return module ? GlobalUtils::WordWrapText(module->GetTooltipText(), 600) : QString();
}

// Called in stages for each item. The Back stage paints the separator and the highlight; in the
// other case the dot and the underline are drawn. Items that are not tabs are left alone.
void TFmBookView::DrawTabItem(QPainter& painter, const TTabPaintItem& item, TTabPaintStage stage) const {
    const TTabItem* tab = FindTabItem(item.Action);
    if (!tab)
        return;
    const TMarkedStyle mark = tab->Module ? ModuleMark(tab->Module) : TMarkedStyle::msNone;
    const bool marked = mark != TMarkedStyle::msNone;
    if (stage == TTabPaintStage::Back) {
        // The separator stays 3 pixels clear of both ends: an item 24 high gets a line of 18. The
        // max keeps an item lower than 6 from giving a negative height.
        if (!item.InMenu)
            painter.fillRect(QRect(item.Rect.right(), item.Rect.top() + 3, 1, std::max(0, item.Rect.height() - 6)),
                             tlbxModules->palette().color(QPalette::Mid));
        if (marked && cmdHighlightButtons->isChecked()) {
            // In a menu just the caption's width is highlighted, starting 20 pixels in; on the bar
            // it is the whole tab.
            const QRect area = item.InMenu ? QRect(item.Rect.left() + 20, item.Rect.top(), item.CaptionWidth,
                                                   item.Rect.height())
                                           : item.Rect;
            BookTabPainting::DrawHighlight(painter, area, mark == TMarkedStyle::msFuzzy, DarkText(),
                                           HighlightSettings());
        }
        return;
    }
    // Past this line tab->Module cannot be null, because an item without a module has the mark
    // msNone. The code below depends on that.
    if (!marked)
        return;
    const TModuleKind kind = tab->Module->GetModuleKind();
    const QImage& dot = BookTabPainting::DotPicture(BookTabPainting::DotIndex(kind, mark));
    // QRect::right() is the last column inside the rectangle, hence the + 1. With right at 99 and
    // a dot 8 wide, x is 89: the dot covers 89 to 96 and three columns stay free.
    painter.drawImage(QPoint(item.Rect.right() - 3 - dot.width() + 1,
                             item.Rect.top() + (item.Rect.height() - dot.height()) / 2),
                      dot);
    BookTabPainting::DrawUnderline(painter, item.Rect, BookTabPainting::KindColor(kind, DarkText()),
                                   FromQColor(item.Background), item.InMenu ? item.CaptionWidth : -1);
}

// ---- Topics tree and order -------------------------------------------------------------------

void TFmBookView::CreateTreeOptions(QMenu* menu) {
    cmdExpandAll = Command("cmdExpandAll", QStringLiteral("Expand tree"), true, false);
    cmdCollapseAll = Command("cmdCollapseAll", QStringLiteral("Collapse tree"), true, true);
    // The two commands are not in an action group, and a click has already flipped the clicked
    // one, so choosing a checked command again would clear it. Both checks are therefore set
    // outright. RebuildTopicsTree reads cmdExpandAll to open or close the new tree.
    connect(cmdExpandAll, &QAction::triggered, this, [this] {
        fmTopics->ExpandAll();
        cmdExpandAll->setChecked(true);
        cmdCollapseAll->setChecked(false);
    });
    connect(cmdCollapseAll, &QAction::triggered, this, [this] {
        fmTopics->CollapseAll();
        cmdExpandAll->setChecked(false);
        cmdCollapseAll->setChecked(true);
    });
    cmdCmtFlat = Command("cmdCmtFlat", QStringLiteral("Show as list"), true, true);
    cmdCmtAsTree = Command("cmdCmtAsTree", QStringLiteral("Show as tree"), true);
    cmdCmtAsFullTree =
        Command("cmdCmtAsFullTree", QStringLiteral("Show as tree, replacing missing nodes"), true);
    auto* orders = new QActionGroup(this);
    for (QAction* item : {cmdCmtFlat, cmdCmtAsTree, cmdCmtAsFullTree}) {
        orders->addAction(item);
        // The setChecked calls in cmdTreeOptionsPopup do not raise triggered, so merely opening
        // the menu reorders nothing.
        connect(item, &QAction::triggered, this, [this] { cmdAlphaTreeClick(); });
    }
    // The initials to group on, in the menu itself.
    auto* holder = new QWidget(menu);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(24, 2, 6, 2);
    auto* label = new QLabel(QStringLiteral("Show as tree, grouping on initials:"), holder);
    label->setObjectName(QStringLiteral("lblDctAsTree"));
    spnDctAsTree = new QSpinBox(holder);
    spnDctAsTree->setObjectName(QStringLiteral("spnDctAsTree"));
    spnDctAsTree->setRange(0, 3);
    row->addWidget(label);
    row->addWidget(spnDctAsTree);
    spnDctAsTreeItem = new QWidgetAction(menu);
    spnDctAsTreeItem->setObjectName(QStringLiteral("spnDctAsTreeItem"));
    spnDctAsTreeItem->setDefaultWidget(holder);
    // The options are refreshed after the change because the new level decides whether expanding
    // and collapsing are enabled, and because the module may have refused the level. The refresh
    // sets the box with its signals blocked, so this does not call itself.
    connect(spnDctAsTree, &QSpinBox::valueChanged, this, [this] {
        cmdAlphaTreeClick();
        cmdTreeOptionsPopup();
    });
    menu->addActions({cmdExpandAll, cmdCollapseAll});
    menu->addSeparator();
    menu->addActions({cmdCmtFlat, cmdCmtAsTree, cmdCmtAsFullTree, spnDctAsTreeItem});
    menu->addSeparator();
    connect(menu, &QMenu::aboutToShow, this, [this] { cmdTreeOptionsPopup(); });
}

namespace {

// Books and modules whose topics have parents keep their hierarchy.
bool KeepsHierarchy(const TModule& module) {
    return dynamic_cast<const TBook*>(&module) || module.HasHierarchy();
}

} // namespace

// Gives the level to start the module with. A stored value outside 0 to TopicHierarchyLevel, such
// as -1, counts as 0. A book ignores what is stored and gets TopicHierarchyLevel.
int TFmBookView::StoredOrder(const TModule& module) const {
    int order = Config::Read(S::kTopicsOrder.For(module.Id()));
    if (order < 0 || order > TopicHierarchyLevel)
        order = 0;
    return dynamic_cast<const TBook*>(&module) ? TopicHierarchyLevel : order;
}

// Sets the level of the current module, rebuilds the tree and stores the choice. A module that
// keeps a hierarchy gets TopicHierarchyLevel whatever was asked for.
void TFmBookView::SetTopicsOrder(int order, bool force) {
    TModule* module = FCurrentModule;
    if (!module)
        return;
    Utils::TWaitCursor wait;
    if (KeepsHierarchy(*module))
        order = TopicHierarchyLevel;
    // The tree is also made anew when it is empty or shows another module, even if the level is
    // right already. Without `force` and without one of these reasons nothing is rebuilt or
    // stored.
    if (force || module->AlphaTreeLevel() != order || fmTopics->Model()->rowCount() == 0 ||
        fmTopics->Module() != module) {
        Utils::ShowStatusText(GetMessageText("rc_bookview_buildingtree"));
        module->SetAlphaTreeLevel(order);
        // What the module took: a hierarchy refuses the groups.
        FShownOrder = module->AlphaTreeLevel();
        RebuildTopicsTree(module);
        // The level asked for is stored, while FShownOrder holds the one the module took; the two
        // can differ.
        Config::Write(S::kTopicsOrder.For(module->Id()), order);
    }
    Utils::RestoreStatusText();
}

// The level belongs to the module, so it can change without this view taking part; FShownOrder
// tells what the tree here was built with. `force` is needed because the module already has the
// new level, and SetTopicsOrder would see no difference. A null module means whichever is current.
void TFmBookView::SyncTopicsOrder(TModule* module) {
    if (FCurrentModule && (!module || module == FCurrentModule) &&
        FCurrentModule->AlphaTreeLevel() != FShownOrder)
        SetTopicsOrder(FCurrentModule->AlphaTreeLevel(), true);
}

// The argument is not used: the tree follows FCurrentModule. Nodes opened or closed by hand do not
// survive, as the whole tree is expanded or collapsed to match the menu's check.
void TFmBookView::RebuildTopicsTree(TModule* /*module*/) {
    if (!FCurrentModule) {
        fmTopics->LoadModule(nullptr);
        return;
    }
    fmTopics->LoadModule(FCurrentModule);
    FShownOrder = FCurrentModule->AlphaTreeLevel();
    if (cmdExpandAll->isChecked())
        fmTopics->ExpandAll();
    else
        fmTopics->CollapseAll();
}

// Reads the wanted level from the menu: for a commentary 0 as a list, 1 as a tree, 2 as a full
// tree, and for other modules the number in the box. An unchanged level ends here. The event is
// raised after SetTopicsOrder, so a listener finds the new level in the module.
void TFmBookView::cmdAlphaTreeClick() {
    TModule* module = FCurrentModule;
    if (!module)
        return;
    const int order = module->GetModuleKind() == TModuleKind::Commentary ? (cmdCmtAsFullTree->isChecked() ? 2
                                                                            : cmdCmtAsTree->isChecked()   ? 1
                                                                                                          : 0)
                                                                         : spnDctAsTree->value();
    if (order == module->AlphaTreeLevel())
        return;
    SetTopicsOrder(order, false);
    if (FEvents.OnTopicsOrderChanged)
        FEvents.OnTopicsOrderChanged(this, module);
}

// Brings the menu into line with the current module. It runs when the menu opens and after a
// change in the box. Level 0 is a flat list, with nothing to expand or collapse.
void TFmBookView::cmdTreeOptionsPopup() {
    TModule* module = FCurrentModule;
    const int level = module ? module->AlphaTreeLevel() : 0;
    cmdExpandAll->setEnabled(module && level != 0);
    cmdCollapseAll->setEnabled(module && level != 0);
    const bool commentary = module && module->GetModuleKind() == TModuleKind::Commentary;
    for (QAction* item : {cmdCmtFlat, cmdCmtAsTree, cmdCmtAsFullTree})
        item->setVisible(commentary);
    if (commentary)
        (level == 2 ? cmdCmtAsFullTree : level == 1 ? cmdCmtAsTree : cmdCmtFlat)->setChecked(true);
    {
        // Unblocked, setValue would raise valueChanged and lead to cmdAlphaTreeClick. A level
        // above 3 is shown as 3, and that clamped number would then be applied to the module.
        const QSignalBlocker blocker(spnDctAsTree);
        spnDctAsTree->setValue(std::clamp(level, 0, 3));
    }
    // Grouping on initials is offered where there is no other structure: not for commentaries or
    // hierarchies, and for a module that is no dictionary only if its topics are not a tree.
    spnDctAsTreeItem->setVisible(
        module && !commentary && !module->HasHierarchy() &&
        (module->GetModuleKind() == TModuleKind::Dictionary || !module->IsTopicTree()));
}

// Runs after a click or a key release in the tree. A positive id other than the shown one is
// displayed. Groups have negative ids, so a group, like the topic already shown, goes on to the
// marks, which are then requested for the displayed topic's caption.
void TFmBookView::TopicActivated() {
    const int id = fmTopics->FocusedTopic();
    if (!FCurrentModule || fmTopics->Module() != FCurrentModule || id == 0)
        return;
    if (IHoverPopup* popup = ExistingHoverPopup())
        popup->HidePopup(300);
    if (id > 0 && id != FCurrentTopic) {
        DisplayTopic(id, FCurrentModule, dtSetWord);
        return;
    }
    // The topic shown already: the tabs are marked for its caption, once.
    const QString caption = FCurrentTopic != 0 ? FCurrentModule->GetTopicCaption(FCurrentTopic) : QString();
    // FMarkedCaption remembers the last caption sent from here, so repeated clicks on the same
    // topic do not start the same request again.
    if (!caption.isEmpty() && !FCurrentModule->IsVerseBound() && caption != FMarkedCaption) {
        FMarkedCaption = caption;
        RequestModuleMarks(caption, TBCVR());
    }
}

// Takes viewport coordinates. It settles the selection, sets up the items for the row under the
// mouse and then opens the menu.
void TFmBookView::TreeContextMenu(const QPoint& pos) {
    TModule* module = FCurrentModule;
    if (!module || FReadOnlyView || fmTopics->Module() != module)
        return;
    const QModelIndex index = fmTopics->vt->indexAt(pos);
    const int id = TTopicsModel::TopicId(index);
    // A right click on a selected row keeps a multiple selection, so that the export can act on
    // all of it. A click on an unselected row selects that row alone and shows its topic.
    if (index.isValid() && !fmTopics->vt->selectionModel()->isSelected(index)) {
        fmTopics->vt->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        if (id > 0 && id != FCurrentTopic)
            DisplayTopic(id, module, dtSetWord);
    }
    // Find and lookup act on the caption of a real topic of a module that
    // keeps subjects.
    const bool real = id > 0 && dynamic_cast<TDictionary*>(module) && !module->IsGroupTopic(id);
    const QString caption = real ? module->GetTopicCaption(id) : QString();
    if (real)
        FMenuWord = caption;
    // The texts are set even when the caption is empty, as the same flag hides these items. The
    // export item stays visible in either case.
    lblTreeTopic->setVisible(real);
    lblTreeTopic->setText(BookViewRules::MenuCaption(u'[' + caption + u']'));
    cmdTreeFind->setVisible(real);
    cmdTreeFind->setText(
        BookViewRules::MenuCaption(FormatMessage(GetMessageText("rc_bookview_find"), {caption})));
    cmdTreeFindInBible->setVisible(real);
    cmdTreeFindInBible->setText(
        BookViewRules::MenuCaption(FormatMessage(GetMessageText("rc_bookview_findinbible"), {caption})));
    mnuTreeLookup->menuAction()->setVisible(real);
    mnuTreeLookup->setTitle(
        BookViewRules::MenuCaption(FormatMessage(GetMessageText("rc_bookview_lookup"), {caption})));
    // A reading plan gets no menu, though the selection above has already been changed for it.
    if (module->GetModuleKind() != TModuleKind::ReadingPlan)
        mnuTree->popup(fmTopics->vt->viewport()->mapToGlobal(pos + QPoint(3, 3)));
}

void TFmBookView::actExportTopicsExecute() {
    if (!FCurrentModule || !ExportTopics)
        return;
    const QList<int> selected = fmTopics->SelectedTopics();
    // A group node stands for the topics under it.
    const std::vector<int> ids =
        TopicExport::WithGroupsExpanded(*FCurrentModule, std::vector<int>(selected.begin(), selected.end()));
    ExportTopics(this, {FCurrentModule}, {ids}, true);
}

// Brings the view up to date after the module's topics changed; views showing another module
// ignore the call. With `withoutTree` it only empties the reader if the shown topic is gone.
void TFmBookView::RefreshTopicsOfModule(TModule* module, bool withoutTree) {
    if (!module || module != FCurrentModule)
        return;
    if (FCurrentTopic != 0 && !module->TopicExists(FCurrentTopic)) {
        FCurrentTopic = 0;
        FDisplayedTopic = 0;
        reader->Clear();
        reader->Format();
    }
    if (withoutTree)
        return;
    // The tree asks the module for every row: after a change it is made
    // anew even while hidden, so it never shows rows the module lost.
    const int offset = fmTopics->vt->verticalScrollBar()->value();
    RebuildTopicsTree(module);
    fmTopics->vt->verticalScrollBar()->setValue(offset);
    // FCurrentTopic is 0 if the topic has gone, and SelectTopic then does nothing. The scroll
    // offset is put back first, so a topic to be selected can still be scrolled to afterwards.
    fmTopics->SelectTopic(FCurrentTopic);
}

void TFmBookView::TopicsDropped(TfmBookTopics* /*frame*/, TfmBookTopics* source, TfmBookTopics* target,
                                TModule* sourceModule, TModule* targetModule) {
    // The views that own the trees, by type.
    const auto owner = [](QWidget* widget) -> TFmBookView* {
        // The search starts at the widget itself and climbs its parents. It gives null for a null
        // widget or for a tree outside a book view, which is why the results are tested below.
        for (; widget; widget = widget->parentWidget())
            if (auto* view = qobject_cast<TFmBookView*>(widget))
                return view;
        return nullptr;
    };
    TFmBookView* sourceView = owner(source);
    TFmBookView* targetView = owner(target);
    // When the same module was dragged between two views, both trees list it and both are rebuilt
    // here.
    if (sourceModule == targetModule && sourceView && targetView && sourceView != targetView) {
        sourceView->RefreshTopicsOfModule(sourceModule, false);
        targetView->RefreshTopicsOfModule(sourceModule, false);
    }
    // The module is listed once when source and target are the same, so a listener does not handle
    // it twice.
    QList<TModule*> modules{sourceModule};
    if (targetModule != sourceModule)
        modules.push_back(targetModule);
    if (FEvents.OnTopicsChanged)
        FEvents.OnTopicsChanged(sourceView ? sourceView : this, modules, {sourceView, targetView});
    // A move may have taken the source's shown topic away. This last step empties the reader in
    // that case and leaves the tree alone.
    if (sourceView)
        sourceView->RefreshTopicsOfModule(sourceModule, true);
}

// ---- Toolbar ----------------------------------------------------------------------------

// The topic selector takes what the other items leave, within its limits.
void TFmBookView::tlbxMainResize() {
    int used = 0;
    for (QAction* action : tlbxMain->actions()) {
        QWidget* widget = tlbxMain->widgetForAction(action);
        // QToolBar::addWidget wraps a widget in a QWidgetAction, so this test leaves such items
        // out of the sum, the topic selector among them.
        if (!widget || !action->isVisible() || qobject_cast<QWidgetAction*>(action) || widget == edtTopics)
            continue;
        used += widget->sizeHint().width();
    }
    const int free = tlbxMain->width() - used;
    // The selector leaves 8 pixels spare and stays within 80 to 150: 120 free gives 112, 300 free
    // gives 150, and below 88 it stays at 80.
    edtTopics->setFixedWidth(std::min(TopicsMaxWidth, free >= TopicsMinWidth + 8 ? free - 8 : TopicsMinWidth));
}

// Serves the toolbar, the tab buttons and menus, and the tree with its viewport. Returning true
// keeps the event from its widget. The earlier handlers get the event first, so the order of the
// tests decides who takes it. Events already arrive during construction, which is why reader and
// fmTopics are tested.
bool TFmBookView::eventFilter(QObject* watched, QEvent* event) {
    if (reader && watched == reader->viewport() && event->type() == QEvent::Resize)
        readerResize();
    if (reader && ReaderEventFilter(watched, event))
        return true;
    if (TopicsPopupEvent(watched, event))
        return true;
    if (ZoomButtonReleased(watched, event))
        return true;
    if (watched == tlbxMain && event->type() == QEvent::Resize)
        tlbxMainResize();
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // A module tab of the bar or of a group's menu.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QAction* item = nullptr;
        if (auto* button = qobject_cast<QToolButton*>(watched); button && tlbxModules->isAncestorOf(button))
            item = button->defaultAction();
        else if (auto* menu = qobject_cast<TTabMenu*>(watched); menu && FTabMenus.contains(menu))
            item = menu->actionAt(mouse->position().toPoint());
        // The options button sits on the bar too but is no tab, so FindTabItem leaves its right
        // click alone.
        if (item && FindTabItem(item)) {
            // A group's menu is itself an open pop-up, so it is closed before the module menu is
            // opened.
            if (auto* menu = qobject_cast<QMenu*>(watched))
                menu->close();
            tlbxModulesMouseDown(item, mouse->globalPosition().toPoint());
            return true;
        }
    }
    // The toolbars' buttons are watched before the tree is made.
    if (!fmTopics)
        return QWidget::eventFilter(watched, event);
    if (watched == fmTopics->vt->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Taking the press away from the tree stops it from changing the selection on its own, and
        // leaves that to TreeContextMenu.
        TreeContextMenu(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    if (watched == fmTopics->vt && event->type() == QEvent::KeyPress) {
        // Shift+Delete and Ctrl+Shift+Delete delete the selected topics;
        // Delete alone deletes nothing.
        const auto* key = static_cast<QKeyEvent*>(event);
        // The mask drops the keypad flag, so Delete on the number pad works the same.
        const Qt::KeyboardModifiers held =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_Delete) {
            // Ctrl+Shift+Alt is accepted too. Whatever is held, the key press is swallowed, so the
            // tree does not act on Delete itself.
            if (held == Qt::ShiftModifier || held == (Qt::ShiftModifier | Qt::ControlModifier) ||
                held == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                actDeleteSelTopicsExecute();
            return true;
        }
    }
    if (watched == fmTopics->vt && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Topics are shown when the key is let go: holding an arrow key sends auto-repeated
        // releases, which are skipped, and just the topic it stops on is loaded. Alt's own release
        // can come with no modifier left, so it is ruled out by key.
        if (key->modifiers() == Qt::NoModifier && key->key() != Qt::Key_Alt && !key->isAutoRepeat() &&
            fmTopics->SelectedTopics().size() == 1)
            TopicActivated();
    }
    return QWidget::eventFilter(watched, event);
}
