/*
 * Implements the book search view: a one-line query box with a menu of what to search, over a tree
 * of modules and their matching topics. Hits arrive through AddResultGroup, which stores the
 * search's parameters and hits in two parallel lists and gives the tree rows indices into them.
 * Focus changes, export and the hover preview find their module and topic through those indices,
 * so tree and lists must be filled and cleared together. The prompt is ordinary text in the query
 * box, recognised by comparing it with FPrompt. Construction builds the controls, translates them
 * and then connects the handlers.
 */
#include "search/views/uFmBookSearch.h"

#include "bibleview/BibleViewShell.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/text/ovDelimitersConst.h"
#include "foundation/ui/EscWatch.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/TopicRenderer.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/FormPopup.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/mark/ovMarkSearch.h"
#include "search/views/BookSearchExport.h"
#include "search/views/SearchViewsSettings.h"
#include "search/views/uFrmBookSearchOptions.h"
#include "search/views/uFrmLibrary.h"
#include "store/TCommentary.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace SearchViewsSettings;

namespace {

// The roles of the results' rows: the group (every row) and the hit (topic
// rows; -1 for a module row); a module row's count text.
constexpr int GroupRole = Qt::UserRole;
constexpr int HitRole = Qt::UserRole + 1;
constexpr int CountTextRole = Qt::UserRole + 2;

// The rows of the results: the module's name in bold and its colour with the
// count after it in black; a selected row darkens its own background.
class TBookSearchRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole row without the base class, since the caption and the count need different
    // fonts and colours on one line. Colours and font come from the roles AddResultGroup sets,
    // with the style option as the fallback.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QColor background = index.data(Qt::BackgroundRole).value<QBrush>().color();
        if (!index.data(Qt::BackgroundRole).isValid())
            background = option.palette.color(QPalette::Base);
        // Each channel loses 20 but stops at 0, so (245, 255, 245) becomes (225, 235, 225) and the
        // row's own tint stays visible when selected.
        if (option.state & QStyle::State_Selected)
            background.setRgb(std::max(0, background.red() - 20), std::max(0, background.green() - 20),
                              std::max(0, background.blue() - 20));
        // The view uses one painter for many rows, so the font and pen changed here are put back
        // at the end.
        painter->save();
        painter->fillRect(option.rect, background);
        QFont font = option.font;
        if (index.data(Qt::FontRole).isValid())
            font = index.data(Qt::FontRole).value<QFont>();
        painter->setFont(font);
        QRect text = option.rect.adjusted(2, 0, 0, 0);
        const QString caption = index.data().toString();
        const QVariant color = index.data(Qt::ForegroundRole);
        painter->setPen(color.isValid() ? color.value<QBrush>().color() : QColor(Qt::black));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, caption);
        const QString count = index.data(CountTextRole).toString();
        if (!count.isEmpty()) {
            // The count starts where the caption ends. The width is measured with the caption's
            // font, so this must come before bold is switched off.
            text.setLeft(text.left() + QFontMetrics(font).horizontalAdvance(caption));
            font.setBold(false);
            painter->setFont(font);
            painter->setPen(Qt::black);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, count);
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(Qt::gray, 1, Qt::DotLine));
            // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
            // the right and bottom edges are pulled in to stay inside the row.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

// Where words end in 8-bit text of a preview, as the book view marks them.
// The font of the query box: the name given, else the user interface's.
QString BookQueryFont(const QString& name) {
    return name.isEmpty() ? QApplication::font().family() : name;
}

} // namespace

// --- Construction -------------------------------------------------------------------------------

TfmBookSearch::TfmBookSearch(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("fmBookSearch"));
    BuildControls();
    // Comes after BuildControls, as the controls to be scaled have to exist.
    GlobalUtils::ScaleToScreenDPI(this);
    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    // The prompt is taken out while FPrompt still holds the old language's text. Once FPrompt is
    // replaced, ShowsPrompt would take the old prompt for a query.
    polTr->BeforeTranslate = [this](TbsPolyglotTranslator&) {
        if (ShowsPrompt())
            SetInputText(QString());
    };
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    // Both callbacks and the manager have to be set by now, so that this first translation already
    // goes through AfterTranslate.
    polTr->Translate();
    WireHandlers();
    // Query and prompt share one font, so the box does not change its typeface when the prompt
    // gives way to typed text.
    TRVTextStyle& query = rvInput->Style().TextStyle(QueryStyle);
    query.FontName = ProgramQueryFont();
    rvInput->Style().TextStyle(PromptStyle).FontName = query.FontName;
    FPrompt = GetMessageText("rc_booksearch_quick");
    ShowPrompt();
}

TfmBookSearch::~TfmBookSearch() {
    // The pop-ups' forms have no owner of their own: they go with the view.
    delete FOptionsForm;
    delete FLibrary;
}

// Creates the controls with their English captions and lays them out. No signals are connected
// here; that is left to WireHandlers.
void TfmBookSearch::BuildControls() {
    pnlTop = Named(new QWidget(this), "pnlTop");
    rvInput = Named(new TRichViewEdit(pnlTop), "rvInput");
    rvInput->SetMargins(2, 2, 2, 2);
    if (auto* area = rvInput->findChild<QAbstractScrollArea*>()) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    TRVStyle& sheet = rvInput->Style();
    // The prompt style is a grey copy of the query style. ShowPrompt addresses it as PromptStyle,
    // so the added style has to land at that index.
    TRVTextStyle prompt = sheet.TextStyle(QueryStyle);
    prompt.Color = TColor(0x808080);
    sheet.AddTextStyle(prompt);
    sheet.ParaStyle(0).Options |= rvpaoNoWrap;
    rvInput->setFixedHeight(24);

    // The button is a child of the input box and lies on top of it, outside the layout, so its
    // place is set by hand.
    cmdSearchWhat = Named(new QToolButton(rvInput), "cmdSearchWhat");
    // Opening the menu must not take the focus from the query; losing it would run rvInputExit.
    cmdSearchWhat->setFocusPolicy(Qt::NoFocus);
    cmdSearchWhat->setAutoRaise(true);
    cmdSearchWhat->setArrowType(Qt::DownArrow);
    cmdSearchWhat->setPopupMode(QToolButton::InstantPopup);
    // The button already shows a down arrow, so the style's own menu mark is hidden.
    cmdSearchWhat->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // Size and position have to be set before the text indent is taken from them: at x 1 with
    // width 14, right() is 14 and the indent becomes 19.
    cmdSearchWhat->setFixedSize(14, 20);
    cmdSearchWhat->move(1, 2);
    // Typed text starts right of the button.
    sheet.ParaStyle(0).LeftIndent = cmdSearchWhat->geometry().right() + 5;

    cmdSearch = Named(new QToolButton(pnlTop), "cmdSearch");
    cmdSearch->setText(QStringLiteral("Search"));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(5);
    top->addWidget(rvInput, 1);
    top->addWidget(cmdSearch);

    tlbxSearch = Named(new QToolBar(this), "tlbxSearch");
    InstallToolbarChevron(tlbxSearch);
    tlbxSearch->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cmdOptions = Named(tlbxSearch->addAction(QStringLiteral("Options")), "cmdOptions");
    cmdExpandAll = Named(tlbxSearch->addAction(QStringLiteral("Expand/Collapse tree nodes")), "cmdExpandAll");
    cmdExpandAll->setCheckable(true);
    cmdClear = Named(tlbxSearch->addAction(QStringLiteral("Clear search results")), "cmdClear");
    cmdNewWindow = Named(tlbxSearch->addAction(QStringLiteral("New book search window")), "cmdNewWindow");
    lblInfo = Named(new QLabel(QStringLiteral("0 matches "), tlbxSearch), "lblInfo");
    tlbxSearch->addWidget(lblInfo);

    vt = Named(new QTreeWidget(this), "vt");
    vt->setHeaderHidden(true);
    vt->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view does not take ownership of a delegate; passing vt as its parent is what deletes it.
    vt->setItemDelegate(new TBookSearchRowDelegate(vt));
    // Without tracking, the tree gets mouse moves just while a button is held, and the hover
    // preview depends on plain moves.
    vt->setMouseTracking(true);
    // Makes the tree emit customContextMenuRequested, which leads to vtContextMenu.
    vt->setContextMenuPolicy(Qt::CustomContextMenu);

    pnlESC = Named(new QWidget(this), "pnlESC");
    lblESC = Named(new QLabel(QStringLiteral("Press ESC to cancel searching"), pnlESC), "lblESC");
    auto* esc = new QHBoxLayout(pnlESC);
    esc->setContentsMargins(4, 2, 4, 2);
    esc->addWidget(lblESC);
    pnlESC->hide();

    popupContext = Named(new QMenu(this), "popupContext");
    cmdExportTopics = Named(popupContext->addAction(QStringLiteral("Export topics...")), "cmdExportTopics");
    cmdExportTopics->setToolTip(QStringLiteral("Export one or more topics to Word, RTF or HTML"));
    cmdCloseView = Named(popupContext->addAction(QStringLiteral("Close this view")), "cmdCloseView");

    popupSearchWhat = Named(new QMenu(this), "popupSearchWhat");
    cmdSWCurMod = Named(popupSearchWhat->addAction(QString()), "cmdSWCurMod");
    popupSearchWhat->addSeparator();
    cmdSWUserSet =
        Named(popupSearchWhat->addAction(QStringLiteral("Select manually the modules to search...")),
              "cmdSWUserSet");
    cmdSWSavedSet = Named(popupSearchWhat->addMenu(QStringLiteral("All modules of a previously saved set")),
                          "cmdSWSavedSet");
    cmdSWSavedLayout =
        Named(popupSearchWhat->addMenu(QStringLiteral("All modules of this set")), "cmdSWSavedLayout");
    cmdSWCurModsOfBKV = Named(popupSearchWhat->addAction(QStringLiteral("All modules of active Book view")),
                              "cmdSWCurModsOfBKV");
    cmdSWAllMods = Named(popupSearchWhat->addAction(QStringLiteral("All modules")), "cmdSWAllMods");
    for (QAction* item : {cmdSWCurMod, cmdSWUserSet, cmdSWCurModsOfBKV, cmdSWAllMods})
        item->setCheckable(true);
    // A submenu is ticked through the action that stands for it in the parent menu.
    cmdSWSavedSet->menuAction()->setCheckable(true);
    cmdSWSavedLayout->menuAction()->setCheckable(true);
    cmdSearchWhat->setMenu(popupSearchWhat);

    fpOptions = Named(new TFormPopup(this), "fpOptions");
    fpLibrary = Named(new TFormPopup(this), "fpLibrary");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(tlbxSearch);
    layout->addWidget(pnlESC);
    // The stretch gives the tree the height that the other three parts leave.
    layout->addWidget(vt, 1);
}

// Connects the controls to their methods. It runs after the first translation, so text changes
// made by that do not reach rvInputChange.
void TfmBookSearch::WireHandlers() {
    rvInput->SetOnChange([this](TRichView*) { rvInputChange(); });
    // The key is passed by reference; setting it to 0 keeps the editor from handling it too. Enter
    // starts the search, and Ctrl+V and Shift+Insert paste through the branch below.
    rvInput->SetOnKeyDown([this](TRichView*, int& key, Qt::KeyboardModifiers modifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            cmdSearchClick();
        } else if ((modifiers & Qt::ControlModifier && key == Qt::Key_V) ||
                   (modifiers & Qt::ShiftModifier && key == Qt::Key_Insert)) {
            // Plain text only: the query takes no formatting.
            key = 0;
            // Clipboard content without text, such as a picture, gives an empty string and changes
            // nothing.
            const QString text = QGuiApplication::clipboard()->text();
            if (!text.isEmpty())
                rvInput->InsertText(text);
        }
    });
    // Entering the box selects the text on focus, but the click that brought the focus then sets
    // the cursor. The selection is therefore made again when the button is released.
    rvInput->SetOnRVMouseUp([this](TRichView*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int) {
        // A click into the box leaves the whole query selected, once.
        if (!FEnteredByClick)
            return;
        FEnteredByClick = false;
        rvInput->SelectAll();
        rvInput->viewport()->update();
    });
    // Focus events arrive at the widget that really holds the keyboard focus, which is the box's
    // focus proxy; wheel events arrive at the viewport. Both are watched by eventFilter.
    if (QWidget* input = rvInput->focusProxy())
        input->installEventFilter(this);
    rvInput->viewport()->installEventFilter(this);
    vt->viewport()->installEventFilter(this);

    connect(cmdSearch, &QToolButton::clicked, this, [this] { cmdSearchClick(); });
    connect(cmdOptions, &QAction::triggered, this, [this] { ShowOptions(); });
    // The triggered signal follows a user's click and not setChecked, so loading the setting does
    // not expand or collapse the tree.
    connect(cmdExpandAll, &QAction::triggered, this, [this](bool on) {
        if (on)
            vt->expandAll();
        else
            vt->collapseAll();
    });
    connect(cmdClear, &QAction::triggered, this, [this] { ClearResults(true); });
    connect(cmdNewWindow, &QAction::triggered, this, [this] {
        if (FEvents.OnNewWindow)
            FEvents.OnNewWindow(this);
    });
    connect(vt, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { vtFocusChanged(row); });
    connect(vt, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { vtContextMenu(at); });
    connect(cmdExportTopics, &QAction::triggered, this, [this] { cmdExportTopicsClick(); });
    connect(cmdCloseView, &QAction::triggered, this, [this] {
        if (FEvents.OnCloseView)
            FEvents.OnCloseView(this);
    });

    connect(popupSearchWhat, &QMenu::aboutToShow, this, [this] { popupSearchWhatPopup(); });
    // The choice is just stored; no search starts from the menu.
    connect(cmdSWCurMod, &QAction::triggered, this, [this] { FSearchWhat = TBookSearchWhat::CurrentModule; });
    connect(cmdSWUserSet, &QAction::triggered, this, [this] { ChooseModulesManually(); });
    connect(cmdSWAllMods, &QAction::triggered, this, [this] { FSearchWhat = TBookSearchWhat::AllModules; });
    connect(cmdSWCurModsOfBKV, &QAction::triggered, this,
            [this] { FSearchWhat = TBookSearchWhat::ActiveViewModules; });
    fpOptions->OnClosePopup = [this](TFormPopup&) { OptionsClosed(); };
    // The stored size is used if there is one, else the size the pop-up was about to take.
    fpLibrary->OnBeforePopup = [](TFormPopup&, QSize& size) {
        size.setWidth(Config::Read(kLibraryPopupWidth, size.width()));
        size.setHeight(Config::Read(kLibraryPopupHeight, size.height()));
    };
    fpLibrary->OnClosePopup = [this](TFormPopup&) { LibraryClosed(); };
}

// Loads the prompt in the new language. BeforeTranslate has emptied a box that showed the old one,
// so it is filled again here unless the user is in the box.
void TfmBookSearch::AfterTranslate() {
    FPrompt = GetMessageText("rc_booksearch_quick");
    vt->viewport()->update();
    if (GetInputText().isEmpty() && !rvInput->hasFocus())
        ShowPrompt();
    // The box's hint is the frame's.
    setToolTip(rvInput->toolTip());
    // Cleared after the copy; the other way round the text would be lost.
    rvInput->setToolTip(QString());
}

// --- Settings -----------------------------------------------------------------------------------

void TfmBookSearch::LoadSettings(TTntCustomIniFile& ini) {
    // The section is the view's own FSettingsSection, so it has to be set before loading or
    // saving.
    const QString& section = FSettingsSection;
    if (Config::Read(ini, kBookAlwaysFloating.For(section)))
        if (TDockablePanel* panel = DockablePanelOf(this); panel && panel->Floating())
            panel->SetDockableTo(TDockableTo());
    cmdExpandAll->setChecked(Config::Read(ini, kBookExpandAll.For(section)));
    const int what = Config::Read(ini, kBookSearchWhat.For(section));
    // The number is checked before the cast: 0 to 5 are accepted, and a stored 6 or -1 becomes
    // CurrentModule.
    FSearchWhat = what >= 0 && what <= 5 ? TBookSearchWhat(what) : TBookSearchWhat::CurrentModule;
    FSavedSetName = Config::Read(ini, kBookSavedSet.For(section));
    FLayoutName = Config::Read(ini, kBookLayout.For(section));
    const QString phrase = Config::Read(ini, kPhrase.For(section));
    const QString font = BookQueryFont(Config::Read(ini, kPhraseFont.For(section), DefaultFontName()));
    // Set before the phrase goes into the box, and for both styles, as in the constructor.
    rvInput->Style().TextStyle(QueryStyle).FontName = font;
    rvInput->Style().TextStyle(PromptStyle).FontName = font;
    // With no stored phrase the box keeps what it has, and the prompt is shown if that is nothing
    // and the box has no focus.
    if (!phrase.isEmpty())
        SetInputText(phrase);
    if (!rvInput->hasFocus() && GetInputText().isEmpty())
        ShowPrompt();
    if (rvInput->isVisible())
        rvInput->setFocus();
    const int type = Config::Read(ini, kBookSearchType.For(section));
    // Values outside 0 to 3 become 0, which also keeps the number within the eight-bit field.
    FOptions.SearchType = uint8_t(type >= 0 && type <= 3 ? type : 0);
    FOptions.IgnoreCase = Config::Read(ini, kBookIgnoreCase.For(section));
    FOptions.WholeWords = Config::Read(ini, kBookWholeWords.For(section));
    FOptions.SearchSubjects = Config::Read(ini, kBookSubjects.For(section));
    FOptions.SearchContent = Config::Read(ini, kBookContent.For(section));
}

void TfmBookSearch::SaveSettings(TTntCustomIniFile& ini) {
    const QString& section = FSettingsSection;
    if (TDockablePanel* panel = DockablePanelOf(this))
        Config::Write(ini, kBookAlwaysFloating.For(section), panel->DockableTo() == TDockableTo());
    Config::Write(ini, kBookExpandAll.For(section), cmdExpandAll->isChecked());
    Config::Write(ini, kBookSearchWhat.For(section), int(FSearchWhat));
    Config::Write(ini, kBookSavedSet.For(section), FSavedSetName);
    Config::Write(ini, kBookLayout.For(section), FLayoutName);
    // Written empty first, so that a phrase saved earlier does not come back when the box now
    // shows the prompt. The stored font is left alone in that case.
    Config::Write(ini, kPhrase.For(section), QString());
    if (!ShowsPrompt()) {
        Config::Write(ini, kPhrase.For(section), GetInputText());
        Config::Write(ini, kPhraseFont.For(section), rvInput->Style().TextStyle(QueryStyle).FontName);
    }
    Config::Write(ini, kBookSearchType.For(section), FOptions.SearchType);
    Config::Write(ini, kBookIgnoreCase.For(section), FOptions.IgnoreCase);
    Config::Write(ini, kBookWholeWords.For(section), FOptions.WholeWords);
    Config::Write(ini, kBookSubjects.For(section), FOptions.SearchSubjects);
    Config::Write(ini, kBookContent.For(section), FOptions.SearchContent);
}

// --- The query box ------------------------------------------------------------------------------

QString TfmBookSearch::GetInputText() const {
    // Line breaks are removed, not replaced by spaces, so text pasted over two lines is joined:
    // "a" and "b" give "ab". The prompt is returned as well; callers ask ShowsPrompt to tell it
    // from a query.
    QString text = SaveText(rvInput->Document());
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// Replaces the box's content in the query style. Format has to follow, as changing the document
// alone does not lay it out.
void TfmBookSearch::SetInputText(const QString& text) {
    rvInput->Clear();
    rvInput->Document().AddNL(text, QueryStyle, 0);
    rvInput->Format();
}

// Puts the prompt into the same document a query uses, so GetInputText returns it until
// rvInputEnter or rvInputChange takes it out.
void TfmBookSearch::ShowPrompt() {
    rvInput->Clear();
    rvInput->Document().AddNL(FPrompt, PromptStyle, 0);
    rvInput->Format();
}

bool TfmBookSearch::ShowsPrompt() const {
    // Compares the text and not its style, so a query typed exactly like the prompt counts as the
    // prompt. An empty FPrompt gives false, or an empty box would match it.
    return !FPrompt.isEmpty() && GetInputText() == FPrompt;
}

// Selects an existing query so that typing replaces it; otherwise the prompt is put back, unless
// the user is already in the box.
void TfmBookSearch::FocusInput() {
    if (!GetInputText().isEmpty() && !ShowsPrompt())
        rvInput->SelectAll();
    else if (!rvInput->hasFocus())
        ShowPrompt();
    if (rvInput->isVisible())
        rvInput->setFocus();
}

// Called when the box gets the focus. The prompt is emptied; a real query is selected as a whole.
void TfmBookSearch::rvInputEnter() {
    if (ShowsPrompt()) {
        SetInputText(QString());
        return;
    }
    rvInput->SelectAll();
    const QPoint at = rvInput->mapFromGlobal(QCursor::pos());
    // Remembers that a left click inside the box brought the focus, for the mouse-up handler.
    // Focus that came by keyboard or from code leaves the flag false.
    FEnteredByClick = (QGuiApplication::mouseButtons() & Qt::LeftButton) && rvInput->rect().contains(at);
}

void TfmBookSearch::rvInputExit() {
    // A box holding nothing but spaces counts as empty and gets the prompt back.
    if (GetInputText().trimmed().isEmpty())
        ShowPrompt();
}

void TfmBookSearch::rvInputChange() {
    // Typed into the prompt: the prompt goes.
    const QString text = GetInputText();
    // Catches text added after the prompt: with the prompt "Find", "Findx" becomes "x". The size
    // test leaves the bare prompt alone, so the replacement does not run when the prompt itself is
    // put in.
    if (!FPrompt.isEmpty() && text.size() > FPrompt.size() && text.startsWith(FPrompt)) {
        SetInputText(text.mid(FPrompt.size()));
        // Replacing the text moves the cursor, so it is put at the end, where typing goes on.
        if (auto* edit = rvInput->findChild<QTextEdit*>())
            edit->moveCursor(QTextCursor::End);
    }
}

// Watches focus, wheel and mouse-move events of the inner widgets. All but the wheel are passed
// on, so the editor and the tree still handle them.
bool TfmBookSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rvInput->focusProxy()) {
        if (event->type() == QEvent::FocusIn)
            rvInputEnter();
        else if (event->type() == QEvent::FocusOut)
            rvInputExit();
    } else if (watched == rvInput->viewport() && event->type() == QEvent::Wheel) {
        return true; // the one-line box does not scroll
    } else if (watched == vt->viewport() && event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        PreviewRowAt(mouse->position().toPoint(), mouse->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}

// Entry for a search started from code: it replaces the query and takes the same path as the
// button.
void TfmBookSearch::SearchFor(const QString& text) {
    SetInputText(text);
    cmdSearchClick();
}

// --- Results ------------------------------------------------------------------------------------

void TfmBookSearch::SetInfo(const QString& text) {
    lblInfo->setText(text);
}

// Empties the tree and both lists together, since the rows hold indices into them, and tells the
// listener that no topic is shown. A clearing by the user also empties the query and takes the
// focus to it.
void TfmBookSearch::ClearResults(bool byUser) {
    // Goes first, while the lists its rows refer to still exist.
    vt->clear();
    FResultParams.clear();
    FResultGroups.clear();
    if (FEvents.OnShowTopic)
        FEvents.OnShowTopic(this, nullptr, nullptr, QString(), 0);
    if (byUser) {
        SetInputText(QString());
        if (rvInput->isVisible())
            rvInput->setFocus();
    }
}

// The results keep plain pointers to modules, so this has to be called before a searched module is
// destroyed. One match clears the results of the other modules too, as removing a single group
// would shift the later indices.
void TfmBookSearch::ClearIfModuleSearched(TModule* module) {
    for (const auto& params : FResultParams)
        if (params->Module == module) {
            ClearResults(true);
            // The loop must stop here: ClearResults has emptied the list it walks through.
            return;
        }
}

// Adds one module with its hits as a group at the end of the tree. The hits are taken over; the
// module is just pointed to and has to outlive the group.
void TfmBookSearch::AddResultGroup(TModule* module, TSearchRecs hits) {
    // The size before adding is the new group's index in both lists, which therefore have to grow
    // together, once per call.
    const int group = int(FResultGroups.size());
    auto params = std::make_unique<TSearchParams>();
    params->Module = module;
    // The options and words are copied, so the group keeps the ones it was added with. The preview
    // marks words by this copy even after the options have changed.
    params->SearchType = FOptions.SearchType;
    params->IgnoreCase = FOptions.IgnoreCase;
    params->WholeWords = FOptions.WholeWords;
    params->SearchSubjects = FOptions.SearchSubjects;
    params->SearchContent = FOptions.SearchContent;
    params->Words = FWords;
    FResultParams.push_back(std::move(params));

    const bool commentary = dynamic_cast<TCommentary*>(module) != nullptr;
    const QColor odd = ToQColor(Utils::SetColorLuminance(TColor(clBtnFace), 235));
    vt->setUpdatesEnabled(false);
    // Closes the earlier groups, so that just the new one is left open when the button is off.
    if (!cmdExpandAll->isChecked())
        vt->collapseAll();
    auto* root = new QTreeWidgetItem(vt);
    root->setData(0, GroupRole, group);
    // The -1 marks a module row; vtFocusChanged and PreviewRowAt leave such rows alone.
    root->setData(0, HitRole, -1);
    root->setText(0, module->Abbreviation());
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    // A kind outside this span gets no colour of its own, and the delegate then draws the name in
    // black. The test relies on the order of the enumeration.
    const TModuleKind kind = module->GetModuleKind();
    if (kind >= TModuleKind::Book && kind <= TModuleKind::ReadingPlan)
        root->setForeground(0, ToQColor(module->GetKindColor()));
    // Kept in its own role and not in the caption, so that the delegate can draw it without bold.
    root->setData(0, CountTextRole,
                  FormatMessage(GetMessageText("rc_booksearch_matchcount"), {QString::number(hits.size())}));
    if (group % 2 == 1)
        root->setBackground(0, odd);
    // The rows are built outside the tree and added in one step, which spares the tree an update
    // for each hit.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(hits.size()));
    for (int i = 0; i < int(hits.size()); ++i) {
        auto* row = new QTreeWidgetItem;
        row->setData(0, GroupRole, group);
        row->setData(0, HitRole, i);
        row->setText(0, module->GetTopicCaption(hits[size_t(i)].TopicId));
        bool oldTestament = false;
        if (commentary) {
            const TBCVR range = module->GetTopicVerseRange(hits[size_t(i)].TopicId);
            // Books 1 to 39 count as Old Testament, so 39 is drawn green and 40 dark red. The
            // first verse of the topic's range decides, even if the range goes further.
            oldTestament = BCVBook(range.First) < 40;
            row->setForeground(0, oldTestament ? QColor(0, 102, 0) : QColor(128, 0, 0));
        }
        // Rows 1, 3, 5 and so on are shaded; in a commentary the shade is a light tint of the
        // row's text colour.
        if (i % 2 == 1)
            row->setBackground(0, !commentary    ? odd
                                  : oldTestament ? QColor(245, 255, 245)
                                                 : QColor(255, 249, 249));
        rows << row;
    }
    root->addChildren(rows);
    root->setExpanded(true);
    vt->setUpdatesEnabled(true);
    // Moved last, because the count and the captions above still read the hits.
    FResultGroups.push_back(std::move(hits));
    vt->viewport()->update();
}

// Shows the topic of the row that became current. A null row, as after clearing, and module rows
// are ignored, and so are indices beyond the stored groups or hits.
void TfmBookSearch::vtFocusChanged(QTreeWidgetItem* row) {
    if (!row)
        return;
    const int group = row->data(0, GroupRole).toInt();
    const int hit = row->data(0, HitRole).toInt();
    if (hit < 0 || group < 0 || group >= int(FResultGroups.size()) ||
        hit >= int(FResultGroups[size_t(group)].size()))
        return;
    // A preview still on screen is put away, as the topic itself is about to be shown.
    if (IHoverPopup* hover = ExistingHoverPopup(); hover && hover->PopupVisible())
        hover->HidePopup(300);
    const TSearchParams* params = FResultParams[size_t(group)].get();
    if (FEvents.OnShowTopic)
        FEvents.OnShowTopic(this, params->Module, params, QString(),
                            FResultGroups[size_t(group)][size_t(hit)].TopicId);
}

void TfmBookSearch::vtContextMenu(const QPoint& at) {
    // Read from the messages at each opening, so the caption follows the current language.
    cmdCloseView->setText(GetMessageText("rc_main_mnu_closeview"));
    // Export needs both a registered exporter and a selected row.
    cmdExportTopics->setEnabled(TopicExporter() != nullptr && !vt->selectedItems().isEmpty());
    popupContext->popup(vt->viewport()->mapToGlobal(at) + QPoint(3, 3));
}

// Fills two parallel lists: topicIds[i] holds the topics chosen from modules[i]. Earlier content
// of both is dropped.
void TfmBookSearch::SelectedTopics(TModules& modules, std::vector<std::vector<int>>& topicIds) const {
    modules.clear();
    topicIds.clear();
    const auto add = [&](int group, int hit) {
        TModule* module = FResultParams[size_t(group)]->Module;
        // A new entry starts when the module differs from the last one, so neighbouring groups of
        // one module are merged: groups of A, A, B give two entries, while A, B, A give three.
        if (modules.empty() || modules.back() != module) {
            modules.push_back(module);
            topicIds.emplace_back();
        }
        topicIds.back().push_back(FResultGroups[size_t(group)][size_t(hit)].TopicId);
    };
    // In tree order: a module row stands for all of its topics.
    for (int g = 0; g < vt->topLevelItemCount(); ++g) {
        QTreeWidgetItem* root = vt->topLevelItem(g);
        const int group = root->data(0, GroupRole).toInt();
        // Each child is tested once for either reason, so a topic selected together with its
        // module row is not added twice.
        for (int h = 0; h < root->childCount(); ++h)
            if (root->isSelected() || root->child(h)->isSelected())
                add(group, root->child(h)->data(0, HitRole).toInt());
    }
}

void TfmBookSearch::cmdExportTopicsClick() {
    ITopicExporter* exporter = TopicExporter();
    if (!exporter)
        return;
    TModules modules;
    std::vector<std::vector<int>> ids;
    // The selection is gathered anew at the click, and nothing is exported if it yields no topics,
    // as for a module row without hits.
    SelectedTopics(modules, ids);
    if (!modules.empty())
        exporter->Execute(this, modules, ids, false);
}

// Runs on each mouse move over the tree, so the cheap tests come first and the topic is loaded
// just when the row under the pointer needs a new preview.
void TfmBookSearch::PreviewRowAt(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    const int mode = Config::Read(kBookPreviewMode);
    // Mode 1 previews on plain movement, mode 2 while Ctrl is held; other values show nothing.
    if (!(mode == 1 || (mode == 2 && (modifiers & Qt::ControlModifier))))
        return;
    if (!Config::Read(kBookPreviewTips))
        return;
    QTreeWidgetItem* row = vt->itemAt(at);
    if (!row || row->data(0, HitRole).toInt() < 0)
        return;
    const int group = row->data(0, GroupRole).toInt();
    const int hit = row->data(0, HitRole).toInt();
    const TSearchParams& params = *FResultParams[size_t(group)];
    const int id = FResultGroups[size_t(group)][size_t(hit)].TopicId;
    IHoverPopup* popup = SharedHoverPopup();
    THoverContent* content = popup ? popup->Content() : nullptr;
    // Stops when this topic is already the pop-up's content, or small moves within a row would
    // load it again and again. The module is compared too, since an id alone does not tell topics
    // of two modules apart.
    if (!content || !popup->CanShow() || (content->Key == id && content->Module == params.Module))
        return;
    TRichView* reader = popup->PrepareContent(THoverContentKind::Book);
    if (!reader)
        return;
    // Recorded before loading, for the comparison above; the volume is reset because this content
    // belongs to a module and not to a volume.
    content->Key = id;
    content->Module = params.Module;
    content->Volume.reset();
    RvBookUtil::TTopicLoad load;
    load.Fonts = RvBibleUtil::ReadTopicFonts();
    load.Module = params.Module;
    load.TopicId = id;
    if (!RvBookUtil::LoadTopic(reader->Document(), load))
        return;
    content->Anchor = QString::fromStdString(params.Module->GetTopicAnchor(id));
    // Marks the group's own words with its own options. This has to come after loading and before
    // Format, which lays out the marked document.
    for (const QString& word : params.Words)
        MarkSearchMatches(word, params.WholeWords, params.IgnoreCase, reader->Document(),
                          GetWordDelimiters());
    reader->Format();
    // A link clicked in the preview goes to the active book view.
    QPointer<TfmBookSearch> self = this;
    // The pop-up is shared and can outlive this view, so the handler holds a guarded pointer that
    // turns null when the view is destroyed. The book view is asked for at the click, not now, and
    // without one the click does nothing.
    popup->SetLinkHandler([self](TRichView* sender, int linkId) {
        if (!self || !self->FEvents.OnGetBookView)
            return;
        IBookView* view = self->FEvents.OnGetBookView(self);
        TRichView* reader = view ? view->Editor() : nullptr;
        if (reader && reader->OnJump())
            reader->OnJump()(sender, linkId);
    });
    // Shown last, when the content is complete; the returns above leave without opening it.
    popup->PopupAtCursor(vt);
}

// Gives callers the view as an interface, so they need not know the class. The owner becomes the
// widget's parent and deletes it; with a null owner the caller has to.
IBookSearchView* MakeBookSearchView(QWidget* owner) {
    return new TfmBookSearch(owner);
}
