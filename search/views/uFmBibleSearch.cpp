/*
 * Builds the Bible search view and routes its input between a tab bar, three stacked pages and the
 * code that parses and runs the query. One header with the query box and one footer with the
 * parsed query serve both the Fast and the Detailed page, moving to whichever is opened. The
 * constructor builds the widgets, translates them and only then wires the signals, so default
 * states fire no handler. Query and option changes lead to rvInputChange; Return, the Search
 * button and SearchFor lead to cmdDetailedSearchClick. Mouse, wheel, focus and Esc events of child
 * widgets arrive through eventFilter.
 */
#include "search/views/uFmBibleSearch.h"

#include "bibleview/BibleViewShell.h"
#include "bibleview/ParallelSetChooser.h"
#include "bibleview/TDraggedVerses.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/docking/FormPopup.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/SearchResultsTree.h"
#include "search/views/uFrmDefineRanges.h"
#include "shell/api/ShellServices.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The comma text of the first 15 items of the range list, as the English
// language file has them.
const QString EnglishRangeItems = QStringLiteral(
    "\"Entire Bible\",\"Old Testament\",\"  Pentateuch (OT)\",\"  Historical (OT)\",\"  Wisdom (OT)\","
    "\"  Major Prophets (OT)\",\"  Minor Prophets (OT)\",\"New Testament\",\"  Gospels && Acts (NT)\","
    "\"  Paul's Epistles (NT)\",\"  General Epistles && Revelation (NT)\",\"  Synoptic Gospels (NT)\","
    "\"  Johannine Writings (NT)\",\"  Luke's Writings: Gospel && Acts (NT)\",\"Just current book\"");

// The button inside the query box that opens the Bible choice: the style's
// own button with two green arrows drawn over its centre.
class TSearchWhatButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // The base class paints first, so the hover and pressed looks stay and the arrows land on top
    // of them. Antialiasing is off to keep triangles of a few pixels sharp.
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        const QPoint centre = rect().center();
        // Draws a triangle that points down, twice size wide and size high. Size 4 gives the
        // corners (-4, -2), (4, -2) and (0, 2) around c; with an odd size the integer division
        // leaves the extra pixel below the centre.
        const auto arrow = [&painter](QPoint c, int size, QColor color) {
            const QPoint points[] = {c + QPoint(-size, -size / 2), c + QPoint(size, -size / 2),
                                     c + QPoint(0, size - size / 2)};
            painter.setBrush(color);
            painter.drawPolygon(points, 3);
        };
        arrow(centre, 4, QColor(13, 125, 0));
        // Size 2 reaches from -1 to 1 in height; moved down by one it covers 0 to 2, so its tip
        // meets the tip of the dark arrow, two pixels below the centre, and the lighter green lies
        // inside the darker one.
        arrow(centre + QPoint(0, 1), 2, QColor(19, 196, 0));
    }
};

// A page that scrolls when the view is smaller than its controls.
QScrollArea* ScrollPage(QWidget* parent, const char* name) {
    // The page comes back empty. The caller hands its content to setWidget, which takes ownership,
    // so the content can be built without a parent. Being resizable, the content also grows to
    // fill a view larger than its controls need.
    auto* page = Named(new QScrollArea(parent), name);
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    return page;
}

// The English captions of a comma text as the language files write them: a
// doubled ampersand stands for one (a list item has no accelerator).
QStringList RangeItemCaptions(const QString& commaText) {
    // The list is split first and the ampersands are replaced item by item, so "Gospels && Acts
    // (NT)" becomes "Gospels & Acts (NT)". The order of the items is kept, because the range list
    // is addressed by index.
    TTntStringList items;
    items.SetCommaText(commaText);
    QStringList captions;
    for (int i = 0; i < items.Count(); ++i)
        captions << QString(items[i]).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return captions;
}

} // namespace

// --- Construction -------------------------------------------------------------------------------

TfmBibleSearch::TfmBibleSearch(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("fmBibleSearch"));
    // The keyboard state, the Bible selection list and the modal run of the range dialog are
    // reached through function members that can be replaced. They get their defaults before
    // anything below could call them.
    KeyState = [] { return QGuiApplication::keyboardModifiers(); };
    CreateSelectBibles = []() -> std::unique_ptr<ISelectBibles> {
        // Without a volume manager the selection list is made from an empty set of volumes, so a
        // null manager is never dereferenced.
        TVolumeManager* manager = VolumeManager();
        return MakeSelectBibles(manager ? manager->Volumes() : TVolumes());
    };
    ExecDefineRanges = [](TfrmDefineRanges& dialog) { return dialog.exec() == QDialog::Accepted; };

    tabs = Named(new QTabBar(this), "tabs");
    tabs->addTab(QStringLiteral("Fa&st"));
    tabs->addTab(QStringLiteral("&Detailed"));
    tabs->addTab(QStringLiteral("&Options"));
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    pages = Named(new QStackedWidget(this), "pages");
    // The order matters. BuildFast lays out pnlHeader and pnlFooter, so the header comes first.
    // BuildDetailed installs this view as event filter on its links, and eventFilter reads vt in
    // its first comparisons, so the tree of BuildFast has to exist by then.
    BuildHeader();
    BuildFast();
    BuildDetailed();
    BuildOptions();
    BuildSearchWhat();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs);
    layout->addWidget(pages, 1);
    GlobalUtils::ScaleToScreenDPI(this);

    // The history is shared by the views of the program, so it is read from the configuration only
    // while it is still empty; a second view must not load it over entries that an earlier one has
    // added.
    if (SharedSearchHistory().empty())
        if (TTntMemIniFileEx* ini = GetConfigIni())
            SearchHistory::Read(*ini, SearchHistory::GlobalSection, SharedSearchHistory());

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    // Both hooks are set before Translate, whose first pass needs them too: AfterTranslate is what
    // fills the range list and moves the link's accelerator to cmdRange.
    polTr->BeforeTranslate = [this](TbsPolyglotTranslator&) { BeforeTranslate(); };
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    BuildResults();
    // Wiring comes after the default states and the first translation. Done earlier, every
    // setChecked and every filled list during construction would run handlers on a view that is
    // only half built.
    WireHandlers();

    // The Fast page first, the query row on top; the parsed box waits for
    // content unless it is always shown.
    pages->setCurrentWidget(pnlFast);
    pnlFooter->setVisible(chkShowParsedBox->isChecked() && chkShowParsedBoxAlways->isChecked());
    cmbRange->setCurrentIndex(0);
    SetQueryFont(FontOrProgramFont(QString()));
    FPrompt = GetMessageText("rc_search_quick");
    ShowPrompt();
}

// The order is deliberate: the run ends first, then the view leaves the application's event
// filters, so no event can reach eventFilter while the members go. Qt ignores the removal if the
// filter was not installed, and deleting a null FRunner or FRVE does nothing.
TfmBibleSearch::~TfmBibleSearch() {
    // Closing the view ends its run.
    delete FRunner;
    FRunner = nullptr;
    qApp->removeEventFilter(this);
    delete FRVE;
    // The selection list lives in the pop-up's layout: it goes with its own
    // owner, not with the pop-up.
    if (FSelectBibles)
        FSelectBibles->Widget()->setParent(nullptr);
}

void TfmBibleSearch::BuildHeader() {
    pnlHeader = Named(new QWidget(this), "pnlHeader");
    rvInput = Named(new TRichViewEdit(pnlHeader), "rvInput");
    rvInput->SetMargins(2, 2, 2, 2);
    // The scroll area is an inner child of the rich edit and is looked up by type; if there is
    // none, the scroll bar policies are simply left alone.
    if (auto* area = rvInput->findChild<QAbstractScrollArea*>()) {
        // One line that scrolls sideways with the caret.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    TRVStyle& sheet = rvInput->Style();
    // Each new style starts as a copy of the query's style, so the prompt and the keywords keep
    // its font and differ only in what is set here: grey for the prompt, bold green for keywords.
    // The prompt is added before the keyword style; keep that order, since styles are told apart
    // by number.
    TRVTextStyle prompt = sheet.TextStyle(QueryStyle);
    prompt.Color = TColor(0x808080);
    sheet.AddTextStyle(prompt);
    TRVTextStyle keyword = sheet.TextStyle(QueryStyle);
    keyword.Color = TColor(0x008000);
    keyword.Style = fsBold;
    sheet.AddTextStyle(keyword);
    // Without wrapping the query stays one line however long it gets, which the hidden scroll bars
    // and the swallowed wheel events rely on.
    sheet.ParaStyle(0).Options |= rvpaoNoWrap;

    // The button is a child of the query box and floats over its text. It takes no focus, so a
    // click on it leaves the caret and the focus handling of the box undisturbed.
    cmdSearchWhat = Named(new TSearchWhatButton(rvInput), "cmdSearchWhat");
    cmdSearchWhat->setToolTip(QStringLiteral("Which Bibles do you want to search?"));
    cmdSearchWhat->setFocusPolicy(Qt::NoFocus);
    cmdSearchWhat->setAutoRaise(true);
    cmdSearchWhat->setPopupMode(QToolButton::InstantPopup);
    // The style's own menu indicator is suppressed because TSearchWhatButton paints its arrows
    // itself; otherwise both would show on a button of 20 pixels.
    cmdSearchWhat->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    cmdSearchWhat->setFixedSize(20, 20);
    // Size and position have to be set before the geometry is read for the indent. QRect::right()
    // is the last column inside the rectangle: with x 1 and width 20 it is 1 + 20 - 1 = 20, so the
    // text is indented by 20.
    cmdSearchWhat->move(1, 1);
    // The query starts right of the button inside the box.
    sheet.ParaStyle(0).LeftIndent = cmdSearchWhat->geometry().right();

    cmdDetailedSearch = Named(new QToolButton(pnlHeader), "cmdDetailedSearch");
    cmdDetailedSearch->setText(QStringLiteral("Search"));
    cmdDetailedSearch->setToolButtonStyle(Qt::ToolButtonTextOnly);
    prg = Named(new QProgressBar(pnlHeader), "prg");
    prg->hide();
    lblResults = Named(new QLabel(pnlHeader), "lblResults");
    lblResults->hide();
    // The progress bar and the query box share this row with the same stretch. A hidden widget
    // takes no room in a box layout, so whichever of the two is visible fills the space beside the
    // button.
    auto* row = new QHBoxLayout(pnlHeader);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(lblResults);
    row->addWidget(prg, 1);
    row->addWidget(rvInput, 1);
    row->addWidget(cmdDetailedSearch);

    pnlFooter = Named(new QWidget(this), "pnlFooter");
    lblParsed = Named(new QLabel(QStringLiteral("Is this what you are looking for?"), pnlFooter), "lblParsed");
    rvParsed = Named(new TRichView(pnlFooter), "rvParsed");
    rvParsed->SetReadOnly(true);
    auto* footer = new QVBoxLayout(pnlFooter);
    footer->setContentsMargins(2, 2, 2, 2);
    footer->addWidget(lblParsed);
    footer->addWidget(rvParsed, 1);
}

void TfmBibleSearch::BuildFast() {
    pnlFast = Named(new QWidget(pages), "pnlFast");
    tlbxSearch = Named(new QToolBar(pnlFast), "tlbxSearch");
    InstallToolbarChevron(tlbxSearch);
    tlbxSearch->setIconSize(QSize(16, 16));
    tlbxSearch->setToolButtonStyle(Qt::ToolButtonTextOnly);

    cmdHistory = Named(new QMenu(QStringLiteral("Search history"), this), "cmdHistory");
    cmdHistory->addSeparator();
    cmdSearchHistoryClear = Named(cmdHistory->addAction(QStringLiteral("Clear search history")), "cmdSearchHistoryClear");
    auto* historyButton = Named(new QToolButton(tlbxSearch), "cmdHistoryButton");
    historyButton->setMenu(cmdHistory);
    // The menu's own action serves as the button's default action, so the button takes its caption
    // from the menu title and follows it when a translation changes the title.
    historyButton->setDefaultAction(cmdHistory->menuAction());
    historyButton->setPopupMode(QToolButton::InstantPopup);
    tlbxSearch->addWidget(historyButton);

    cmdExpandAll = Named(tlbxSearch->addAction(QStringLiteral("Expand all")), "cmdExpandAll");
    cmdExpandAll->setCheckable(true);
    // This is the state of a new view; no handler is connected yet, so checking it here does not
    // touch the results tree.
    cmdExpandAll->setChecked(true);
    cmdShowText = Named(tlbxSearch->addAction(QStringLiteral("Show text")), "cmdShowText");
    cmdShowText->setCheckable(true);

    cmdOptions = Named(new QMenu(QStringLiteral("More"), this), "cmdOptions");
    cmdNewWindow = Named(cmdOptions->addAction(QStringLiteral("New search window...")), "cmdNewWindow");
    cmdOptions->addSeparator();
    cmdZoomIn = Named(cmdOptions->addAction(QStringLiteral("Zoom in")), "cmdZoomIn");
    cmdZoomOut = Named(cmdOptions->addAction(QStringLiteral("Zoom out")), "cmdZoomOut");
    cmdVirtualKeyboard = Named(cmdOptions->addAction(QStringLiteral("Virtual keyboard...")), "cmdVirtualKeyboard");
    cmdOptions->addSeparator();
    cmdClear = Named(cmdOptions->addAction(QStringLiteral("Clear search results")), "cmdClear");
    // The on-screen keyboard comes with the appearance services.
    cmdVirtualKeyboard->setEnabled(Appearance().HasVirtualKeyboard());
    auto* moreButton = Named(new QToolButton(tlbxSearch), "cmdOptionsButton");
    moreButton->setMenu(cmdOptions);
    moreButton->setDefaultAction(cmdOptions->menuAction());
    moreButton->setPopupMode(QToolButton::InstantPopup);
    tlbxSearch->addWidget(moreButton);

    lblESC = Named(new QLabel(QStringLiteral("Press ESC to cancel"), tlbxSearch), "lblESC");
    // A widget inside a QToolBar is shown and hidden through the action that addWidget returns.
    // Calling hide on the label would not do, as the toolbar's layout governs its visibility.
    tlbxSearch->addWidget(lblESC)->setVisible(false);

    vt = Named(new TSearchResultsTree(pnlFast), "vt");
    vt->setFocusPolicy(Qt::NoFocus);

    // tabsActiveTabChange depends on this arrangement: it puts the header back at index 0 and
    // appends the footer at the end. The tree alone has a stretch factor, so it takes the height
    // the other rows leave.
    auto* layout = new QVBoxLayout(pnlFast);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlHeader);
    layout->addWidget(tlbxSearch);
    layout->addWidget(vt, 1);
    layout->addWidget(pnlFooter);
    pages->addWidget(pnlFast);
}

void TfmBibleSearch::BuildDetailed() {
    tbScrDetailed = ScrollPage(pages, "tbScrDetailed");
    // Created without a parent on purpose: setWidget at the end of the method gives it to the
    // scroll area, which then owns it.
    pnlDetailed = Named(new QWidget, "pnlDetailed");

    optBoolean = Named(new QRadioButton(QStringLiteral("Boolean"), pnlDetailed), "optBoolean");
    optRegEx = Named(new QRadioButton(QStringLiteral("Regular expression"), pnlDetailed), "optRegEx");
    optDefOR = Named(new QRadioButton(QStringLiteral("default OR (match any word)"), pnlDetailed), "optDefOR");
    optDefAND = Named(new QRadioButton(QStringLiteral("default AND (match all words)"), pnlDetailed), "optDefAND");
    chkBreakNEAR = Named(new QCheckBox(QStringLiteral("NEAR operator breaks on"), pnlDetailed), "chkBreakNEAR");
    optBreakBKs = Named(new QRadioButton(QStringLiteral("books"), pnlDetailed), "optBreakBKs");
    optBreakCHs = Named(new QRadioButton(QStringLiteral("chapters"), pnlDetailed), "optBreakCHs");
    chkWholeWord = Named(new QCheckBox(QStringLiteral("Whole words only"), pnlDetailed), "chkWholeWord");
    chkIgnoreCase = Named(new QCheckBox(QStringLiteral("Ignore case and diacritics"), pnlDetailed), "chkIgnoreCase");
    // Each pair of radios is a group of its own.
    using TPair = std::pair<QRadioButton*, QRadioButton*>;
    // All six radios have the same parent, and Qt makes sibling radios exclude one another.
    // Without separate groups, choosing "chapters" would clear both Boolean and the default
    // operator.
    for (const auto& [a, b] : {TPair{optBoolean, optRegEx}, TPair{optDefOR, optDefAND}, TPair{optBreakBKs, optBreakCHs}}) {
        auto* group = new QButtonGroup(pnlDetailed);
        group->addButton(a);
        group->addButton(b);
    }
    optBoolean->setChecked(true);
    optDefAND->setChecked(true);
    chkBreakNEAR->setChecked(true);
    optBreakBKs->setChecked(true);
    chkIgnoreCase->setChecked(true);

    lblRanges = Named(new QLabel(QStringLiteral("&Ranges:"), pnlDetailed), "lblRanges");
    lnkRange = Named(new QLabel(pnlDetailed), "lnkRange");
    lnkRange->setText(QStringLiteral("(define &custom range)"));
    lnkRange->setTextFormat(Qt::PlainText);
    lnkRange->setCursor(Qt::PointingHandCursor);
    lnkRange->installEventFilter(this);
    // A label has no clicked signal and no shortcut of its own. The mouse reaches the link through
    // eventFilter, the keyboard through this action, which must be added to the view for its
    // shortcut to work and which answers only while the focus is inside the view.
    cmdRange = Named(new QAction(this), "cmdRange");
    cmdRange->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(cmdRange);
    cmbRange = Named(new QComboBox(pnlDetailed), "cmbRange");
    cmbRange->setMaxVisibleItems(20);
    lblRanges->setBuddy(cmbRange);
    // A hidden label carries the fixed range items as one comma text, so they are translated like
    // any other caption. FillRangeList reads the text back after each translation, and the label
    // is never shown.
    RangeItems = Named(new QLabel(EnglishRangeItems, pnlDetailed), "RangeItems");
    RangeItems->hide();
    lblSelectBibles = Named(new QLabel(QStringLiteral("Select Bibles to search"), pnlDetailed), "lblSelectBibles");
    lblSelectBibles->setCursor(Qt::PointingHandCursor);
    lblSelectBibles->installEventFilter(this);
    // The labels are made to look like links with the palette's link colour and an underline.
    // Copies of palette and font are changed and set back, so the other labels keep theirs.
    for (QLabel* link : {lnkRange, lblSelectBibles}) {
        QPalette colors = link->palette();
        colors.setColor(QPalette::WindowText, colors.color(QPalette::Link));
        link->setPalette(colors);
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
    }

    auto* options = new QGridLayout;
    options->addWidget(optBoolean, 0, 0);
    options->addWidget(optRegEx, 0, 1);
    options->addWidget(optDefOR, 1, 0);
    options->addWidget(optDefAND, 1, 1);
    auto* nearRow = new QHBoxLayout;
    nearRow->addWidget(chkBreakNEAR);
    nearRow->addWidget(optBreakBKs);
    nearRow->addWidget(optBreakCHs);
    nearRow->addStretch(1);
    options->addLayout(nearRow, 2, 0, 1, 2);
    options->addWidget(chkWholeWord, 3, 0);
    options->addWidget(chkIgnoreCase, 3, 1);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(lblRanges);
    rangeRow->addSpacing(10);
    rangeRow->addWidget(lnkRange);
    rangeRow->addStretch(1);
    rangeRow->addWidget(lblSelectBibles);

    BuildOps();

    auto* layout = new QVBoxLayout(pnlDetailed);
    layout->setContentsMargins(5, 0, 5, 4);
    layout->addWidget(tbxOps);
    layout->addLayout(options);
    layout->addLayout(rangeRow);
    layout->addWidget(cmbRange);
    // The spacer has factor 0 while tabsActiveTabChange appends the footer with factor 1. A
    // visible footer therefore gets the spare height, and with the footer hidden the spacer takes
    // it and keeps the controls at the top.
    layout->addStretch(0);
    tbScrDetailed->setWidget(pnlDetailed);
    pages->addWidget(tbScrDetailed);
}

void TfmBibleSearch::BuildOptions() {
    tbScrOptions = ScrollPage(pages, "tbScrOptions");
    scrollBox = Named(new QWidget, "scrollBox");
    // The small builders below give each control its object name and its state before WireHandlers
    // connects it. They use scrollBox as parent, so it has to exist before the first of them is
    // called.
    const auto check = [this](const char* name, const QString& caption, bool on) {
        auto* box = Named(new QCheckBox(caption, scrollBox), name);
        box->setChecked(on);
        return box;
    };
    const auto heading = [this](const char* name, const QString& caption) {
        auto* label = Named(new QLabel(caption, scrollBox), name);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    const auto numberBox = [this](const char* name, const QString& text, int digits) {
        auto* box = Named(new QLineEdit(text, scrollBox), name);
        box->setMaxLength(digits);
        // The width is measured in the box's own font: a box for 3 digits gets the width of five
        // zeros plus 8 pixels for the frame. The maximum length limits only what is typed; text
        // that is no number is dealt with when the editing ends.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + 8);
        return box;
    };
    // Returns a row that has no parent yet; the caller must pass it to addLayout, which takes it
    // over. The buddy lets an accelerator in a translated caption move the focus to the control.
    const auto labelled = [this](const char* name, const QString& caption, QWidget* control) {
        auto* label = Named(new QLabel(caption, scrollBox), name);
        label->setBuddy(control);
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(control);
        row->addStretch(1);
        return row;
    };

    QLabel* lblGeneralOptions = heading("lblGeneralOptions", QStringLiteral("General Options"));
    chkAutoExpand = check("chkAutoExpand", QStringLiteral("Auto expand/collapse tree nodes on results"), false);
    chkTooltips = check("chkTooltips", QStringLiteral("Show verses as tooltips on results tree"), true);
    chkNoTooltipsInTextMode =
        check("chkNoTooltipsInTextMode", QStringLiteral("No tooltips in results if verse text is visible"), true);
    chkShortBookNames = check("chkShortBookNames", QStringLiteral("Short book names in results"), true);
    chkCopyAllVersesFromRanges = check("chkCopyAllVersesFromRanges",
                                       QStringLiteral("Copy all verses from ranges, not only the first one"), false);
    chkSyncVerseText =
        check("chkSyncVerseText", QStringLiteral("Synchronize verses' text and tooltips with Bible view"), false);
    chkJumpToOrig = check("chkJumpToOrig", QStringLiteral("Jump to searched Bible when clicking on a verse"), false);
    chkShowParsedBox =
        check("chkShowParsedBox", QStringLiteral("Show the 'Is this what you are looking for?' box"), true);
    chkShowParsedBoxAlways = check("chkShowParsedBoxAlways", QStringLiteral("Keep it visible all the time"), false);
    chkAutoSizeFont = check("chkAutoSizeFont", QStringLiteral("Always auto resize font of search input box"), false);

    optNearDefWords = Named(new QRadioButton(QStringLiteral("words"), scrollBox), "optNearDefWords");
    optNearDefVerses = Named(new QRadioButton(QStringLiteral("verses"), scrollBox), "optNearDefVerses");
    // These two need no button group: they are the radios built on this page, and Qt's exclusion
    // among siblings is enough. Another pair under the same parent would need groups, as on the
    // Detailed page.
    optNearDefVerses->setChecked(true);
    auto* nearDef = new QHBoxLayout;
    nearDef->addWidget(Named(new QLabel(QStringLiteral("NEAR counts the distance in"), scrollBox), "lblNearDef"));
    nearDef->addWidget(optNearDefWords);
    nearDef->addWidget(optNearDefVerses);
    nearDef->addStretch(1);
    txtNearRange = numberBox("txtNearRange", QStringLiteral("3"), 3);
    txtNearWRange = numberBox("txtNearWRange", QStringLiteral("30"), 4);

    QLabel* lblSearchHistoryOptions = heading("lblSearchHistoryOptions", QStringLiteral("Search history options"));
    cmdSearchHistorySeparate =
        check("cmdSearchHistorySeparate", QStringLiteral("Separate history for this window"), true);
    cmdDeleteSearchHistoryOnExit = check("cmdDeleteSearchHistoryOnExit", QStringLiteral("Delete history on exit"), false);
    txtSearchHistoryItems = numberBox("txtSearchHistoryItems", QString::number(SearchHistory::DefaultLimit), 2);

    auto* layout = new QVBoxLayout(scrollBox);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(lblGeneralOptions);
    for (QCheckBox* box : {chkAutoExpand, chkTooltips, chkNoTooltipsInTextMode, chkShortBookNames,
                           chkCopyAllVersesFromRanges, chkSyncVerseText, chkJumpToOrig, chkShowParsedBox})
        layout->addWidget(box);
    // The second box belongs to the first.
    auto* always = new QHBoxLayout;
    always->addSpacing(20);
    always->addWidget(chkShowParsedBoxAlways);
    layout->addLayout(always);
    layout->addWidget(chkAutoSizeFont);
    layout->addLayout(nearDef);
    layout->addLayout(labelled("lblNearRange", QStringLiteral("Default distance of NEARv (verses):"), txtNearRange));
    layout->addLayout(labelled("lblNearWRange", QStringLiteral("Default distance of NEARw (words):"), txtNearWRange));
    layout->addSpacing(8);
    layout->addWidget(lblSearchHistoryOptions);
    layout->addWidget(cmdSearchHistorySeparate);
    layout->addWidget(cmdDeleteSearchHistoryOnExit);
    layout->addLayout(
        labelled("lblSearchHistoryItems", QStringLiteral("Maximum history items:"), txtSearchHistoryItems));
    layout->addStretch(1);
    tbScrOptions->setWidget(scrollBox);
    pages->addWidget(tbScrOptions);
}

void TfmBibleSearch::WireHandlers() {
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) { tabsActiveTabChange(index); });
    rvInput->SetOnChange([this](TRichView*) { rvInputChange(); });
    // The key arrives by reference, and setting it to 0 keeps the edit from handling it as well.
    // Return must not break the single line, and pasting goes through rvInputPaste instead of the
    // edit's own paste. Ctrl with the equals key counts as plus, as on keyboards where plus needs
    // Shift.
    rvInput->SetOnKeyDown([this](TRichView*, int& key, Qt::KeyboardModifiers modifiers) {
        const bool ctrl = modifiers & Qt::ControlModifier;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            cmdDetailedSearchClick(cmdDetailedSearch);
        } else if (ctrl && (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus)) {
            ZoomRows(key == Qt::Key_Minus ? -1 : 1);
            key = 0;
        } else if ((ctrl && key == Qt::Key_V) || ((modifiers & Qt::ShiftModifier) && key == Qt::Key_Insert)) {
            key = 0;
            rvInputPaste();
        }
    });
    rvInput->SetOnRVMouseUp([this](TRichView*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int) {
        rvInputRVMouseUp();
    });
    // The focus proxy is the widget that really gets the keyboard, so focus changes have to be
    // watched there; the wheel arrives at the viewport, which is why both are filtered.
    if (QWidget* input = rvInput->focusProxy())
        input->installEventFilter(this);
    rvInput->viewport()->installEventFilter(this);
    rvInput->setContextMenuPolicy(Qt::CustomContextMenu);
    // With NoContextMenu the inner widget passes the request to its parent, so the menu below
    // opens for a right click on the text too, instead of a built-in one.
    if (QWidget* input = rvInput->focusProxy())
        input->setContextMenuPolicy(Qt::NoContextMenu);
    connect(rvInput, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // Cut copies before it deletes, since CopyDef needs the selection that DeleteSelection
        // removes.
        menu.addAction(QStringLiteral("Cu&t"), [this] {
            rvInput->CopyDef();
            rvInput->DeleteSelection();
        });
        menu.addAction(QStringLiteral("&Copy"), [this] { rvInput->CopyDef(); });
        menu.addAction(QStringLiteral("&Paste"), [this] { rvInputPaste(); });
        menu.addAction(QStringLiteral("&Undo"), [this] { rvInput->Undo(); });
        menu.addAction(QStringLiteral("&Redo"), [this] { rvInput->Redo(); });
        menu.addAction(QStringLiteral("Select &All"), [this] { rvInput->SelectAll(); });
        menu.exec(rvInput->mapToGlobal(at));
    });
    connect(cmdDetailedSearch, &QToolButton::clicked, this, [this] { cmdDetailedSearchClick(cmdDetailedSearch); });

    connect(cmdHistory, &QMenu::aboutToShow, this, [this] { cmdHistoryPopup(); });
    connect(cmdSearchHistoryClear, &QAction::triggered, this, [this] { cmdSearchHistoryClearClick(); });
    // "Show text" listens to toggled because the zoom commands switch it by setChecked and the
    // results must follow. "Expand all" listens to triggered, so setting its check mark from code
    // does not expand or collapse the tree.
    connect(cmdShowText, &QAction::toggled, this, [this](bool on) { cmdShowTextClick(on); });
    connect(cmdExpandAll, &QAction::triggered, this, [this](bool on) { cmdExpandAllClick(on); });
    // Zooming acts on the verse text, so both commands also switch the text on. If it is already
    // on, setChecked changes nothing and emits no signal.
    connect(cmdZoomIn, &QAction::triggered, this, [this] {
        ZoomRows(1);
        cmdShowText->setChecked(true);
    });
    connect(cmdZoomOut, &QAction::triggered, this, [this] {
        ZoomRows(-1);
        cmdShowText->setChecked(true);
    });
    connect(cmdNewWindow, &QAction::triggered, this, [this] {
        if (FEvents.OnNewWindow)
            FEvents.OnNewWindow(this);
    });
    connect(cmdClear, &QAction::triggered, this, [this] { ClearSearch(); });
    connect(cmdVirtualKeyboard, &QAction::triggered, this, [this] { cmdVirtualKeyboardClick(); });

    // These options use toggled, so a change made from code counts as well. A switch between
    // Boolean and regular expression toggles both radios, and optBooleanClick runs once for each;
    // it has to bear being called twice.
    for (QAbstractButton* option : std::initializer_list<QAbstractButton*>{optBoolean, optRegEx, chkBreakNEAR})
        connect(option, &QAbstractButton::toggled, this, [this] { optBooleanClick(); });
    // These options use clicked, which Qt emits for the user's action but not for setChecked, so
    // setting them from code does not parse the query each time.
    for (QAbstractButton* option : std::initializer_list<QAbstractButton*>{
             optDefOR, optDefAND, chkIgnoreCase, chkWholeWord, optBreakBKs, optBreakCHs, optNearDefWords,
             optNearDefVerses})
        connect(option, &QAbstractButton::clicked, this, [this] { rvInputChange(); });
    connect(chkAutoSizeFont, &QCheckBox::toggled, this, [this] { PostFitQueryFont(); });
    // Index -1 means that nothing is selected. Setting 0 emits the signal again, and that second
    // call takes the other branch, so the query is parsed once and with a valid range.
    connect(cmbRange, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            cmbRange->setCurrentIndex(0);
        else
            rvInputChange();
    });
    connect(cmdRange, &QAction::triggered, this, [this] { lnkRangeClick(); });
    cmbRange->view()->installEventFilter(this);

    connect(chkAutoExpand, &QCheckBox::toggled, this, [this](bool on) { FAutoExpand = on; });
    connect(chkShortBookNames, &QCheckBox::toggled, this, [this](bool on) {
        FBookNameForm = on ? 3 : 1;
        Results().SetBookNameForm(FBookNameForm);
    });
    connect(chkShowParsedBox, &QCheckBox::toggled, this, [this] { chkShowParsedBoxClick(); });
    connect(chkShowParsedBoxAlways, &QCheckBox::toggled, this, [this] { chkShowParsedBoxClick(); });
    // The cached rows go first, since they were made under the old setting; SearchVolumeChanged
    // then fetches the active view's section anew and refreshes what depends on it.
    connect(chkSyncVerseText, &QCheckBox::clicked, this, [this] {
        ClearRowCache();
        SearchVolumeChanged();
    });
    connect(txtNearRange, &QLineEdit::editingFinished, this, [this] { txtNearRangeExit(); });
    connect(txtNearWRange, &QLineEdit::editingFinished, this, [this] { txtNearWRangeExit(); });
    connect(txtSearchHistoryItems, &QLineEdit::editingFinished, this, [this] { txtSearchHistoryItemsExit(); });
}

// --- Translation --------------------------------------------------------------------------------

void TfmBibleSearch::BeforeTranslate() {
    // The prompt is text inside the query box. It is taken out before the language changes, so
    // that AfterTranslate finds the box empty and can put the new wording there; a real query is
    // left alone.
    if (ShowsPrompt())
        SetInputText(QString());
}

void TfmBibleSearch::AfterTranslate() {
    FPrompt = GetMessageText("rc_search_quick");
    vt->viewport()->update();
    // The host can set this event only once the constructor has returned, so the first translation
    // skips the block. Later the prompt is restored only in an empty box without focus, because a
    // user about to type must not find it there.
    if (FEvents.OnGetSearchVolume) {
        if (GetInputText().isEmpty() && !rvInput->hasFocus())
            ShowPrompt();
        rvInputChange();
    }
    lblSelectBibles->setToolTip(cmdSearchWhat->toolTip());
    rvInput->setToolTip(QString());
    // The link's accelerator works through a command of its own; the link
    // shows its caption without the marker.
    const QString caption = lnkRange->text();
    // The English caption "(define &custom range)" goes to cmdRange with its marker, which yields
    // the shortcut Alt+C. After a pass without a new translation the link holds no marker any
    // more; the block is skipped and the shortcut stays.
    if (caption.contains(u'&')) {
        cmdRange->setText(caption);
        cmdRange->setShortcut(QKeySequence::mnemonic(caption));
        // Only an ampersand that no other follows is removed. "&custom" becomes "custom", and of a
        // doubled "&&" just the second one goes, which leaves a single visible ampersand.
        lnkRange->setText(QString(caption).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    }
    // Comes after the translator has replaced the text of RangeItems, from which the list is
    // rebuilt; the drop-down width is then fitted to the new captions.
    FillRangeList();
    Utils::FitComboDropDownWidth(cmbRange);
}

bool TfmBibleSearch::eventFilter(QObject* watched, QEvent* event) {
    // Esc is tested before the other cases, so during a run it cancels the search wherever the
    // focus is in this window. Other windows are compared by window() and keep their Esc;
    // returning true stops the key from doing anything else.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && Searching()) {
        // Esc in the view's window during a run.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == window()) {
            AskCancelSearch();
            return true;
        }
    }
    if (watched == vt->viewport()) {
        switch (event->type()) {
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (!(wheel->modifiers() & Qt::ControlModifier))
                break;
            // ZoomRows gets the raw wheel delta here, typically 120 or -120 for a notch, while the
            // menu commands and keys pass 1 or -1.
            ZoomRows(wheel->angleDelta().y());
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The position of a left press is kept until it turns into a drag or the button is
            // released. A null point means that no press is pending, and only then do row tooltips
            // appear.
            if (mouse->button() == Qt::LeftButton)
                FMouseDown = mouse->position().toPoint();
            if (mouse->button() == Qt::RightButton) {
                // The menu opens on the press, and returning true keeps the tree from handling the
                // right click itself.
                vtContextMenu(mouse->position().toPoint());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            FMouseDown = QPoint();
            break;
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // A drag starts once the pointer is 10 pixels away on either axis. After a press at
            // (50, 40), a move to (57, 45) does nothing, while (60, 42) begins the drag.
            if (!FMouseDown.isNull() && (std::abs(at.x() - FMouseDown.x()) >= 10 || std::abs(at.y() - FMouseDown.y()) >= 10)) {
                // A drag begins: the pop-up goes at once.
                if (IHoverPopup* hover = ExistingHoverPopup())
                    hover->HidePopup(0);
                // Cleared before exec, which runs its own event loop and may consume the release
                // of the button; a position left over would start another drag on the next move.
                FMouseDown = QPoint();
                if (std::unique_ptr<TDraggedVerses> verses = MakeDraggedVerses()) {
                    auto* drag = new QDrag(vt);
                    // QDrag takes ownership of the MIME data, hence release. If nothing can be
                    // dragged, MakeDraggedVerses gives null and the move goes on to the tree as
                    // usual.
                    drag->setMimeData(verses.release());
                    drag->exec(Qt::CopyAction);
                    return true;
                }
                break;
            }
            if (FMouseDown.isNull())
                ShowRowTooltip(at);
            break;
        }
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == vt && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (vtKeyDown(key->key(), key->modifiers()))
            return true;
    }
    if (watched == rvInput->viewport() && event->type() == QEvent::Wheel)
        return true; // the one-line box does not scroll
    // The focus handlers only accompany the event: it still passes to the base class below, so the
    // edit gets and loses its caret normally.
    if (watched == rvInput->focusProxy()) {
        if (event->type() == QEvent::FocusIn)
            rvInputEnter();
        else if (event->type() == QEvent::FocusOut)
            rvInputExit();
    } else if (watched == cmbRange->view() && event->type() == QEvent::Show) {
        // The named ranges may have changed in another view.
        FillRangeList();
        Utils::FitComboDropDownWidth(cmbRange);
    } else if (event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The links react to the release of the left button, as a click does. The event is not
        // consumed here either.
        if (watched == lnkRange)
            lnkRangeClick();
        else if (watched == lblSelectBibles)
            lblSelectBiblesClick();
    }
    return QWidget::eventFilter(watched, event);
}

// --- Tabs ---------------------------------------------------------------------------------------

void TfmBibleSearch::tabsActiveTabChange(int index) {
    // Redrawing is locked while header and footer change pages, so the intermediate layouts are
    // not painted. The call at the end must be reached, or the view stays frozen.
    Utils::LockRedraw(this, true);
    auto* fast = static_cast<QVBoxLayout*>(pnlFast->layout());
    auto* detailed = static_cast<QVBoxLayout*>(pnlDetailed->layout());
    if (index == tabFast) {
        // Adding a widget to another layout takes it out of the old one and changes its parent. On
        // the Options page neither is moved; they stay with the page shown last.
        fast->insertWidget(0, pnlHeader);
        fast->addWidget(pnlFooter);
        pages->setCurrentWidget(pnlFast);
    } else if (index == tabDetailed) {
        detailed->insertWidget(0, pnlHeader);
        // The parsed box fills the page below the range list.
        detailed->addWidget(pnlFooter, 1);
        pages->setCurrentWidget(tbScrDetailed);
    } else {
        pages->setCurrentWidget(tbScrOptions);
    }
    // Qt hides a widget when its parent changes, so the header is shown again explicitly before
    // the query is parsed.
    pnlHeader->show();
    rvInputChange();
    Utils::LockRedraw(this, false);
}

// --- Options ------------------------------------------------------------------------------------

void TfmBibleSearch::chkShowParsedBoxClick() {
    chkShowParsedBoxAlways->setEnabled(chkShowParsedBox->isChecked());
    FitFooter();
}

void TfmBibleSearch::txtNearRangeExit() {
    // The text is put right before the query is parsed again, so the parser and the box agree. "3"
    // is the fallback handed in, the same text the box starts with; the word distance below works
    // likewise with "30".
    txtNearRange->setText(BibleSearchRules::IntegerTextOr(txtNearRange->text(), QStringLiteral("3")));
    rvInputChange();
}

void TfmBibleSearch::txtNearWRangeExit() {
    txtNearWRange->setText(BibleSearchRules::IntegerTextOr(txtNearWRange->text(), QStringLiteral("30")));
    rvInputChange();
}

void TfmBibleSearch::txtSearchHistoryItemsExit() {
    txtSearchHistoryItems->setText(SearchHistory::LimitTextOnExit(txtSearchHistoryItems->text()));
}

// --- Entry points ---------------------------------------------------------------------------------

void TfmBibleSearch::SearchFor(const QString& text, const TVolumePtr& volume) {
    // A given volume only switches the choice to the current Bible. This has to happen before
    // GetSearchVolume, whose answer supplies the font for the query; without a volume the earlier
    // choice stands, and a null result leads to the program's font.
    if (volume)
        FSearchBibles = TSearchBiblesChoice::Current;
    const TVolumePtr first = GetSearchVolume(false);
    const QString font = first ? first->GetFontName() : QString();
    SetQueryFont(FontOrProgramFont(font));
    // The Options page has no query box, so the search moves to the Fast page; a view on the
    // Detailed page stays there.
    if (tabs->currentIndex() == tabOptions)
        tabs->setCurrentIndex(tabFast);
    SetInputText(BibleSearchRules::QueryToSearchFor(text, optBoolean->isChecked()));
    cmdDetailedSearchClick(nullptr);
}

void TfmBibleSearch::FocusInput() {
    try {
        if (tabs->currentIndex() == tabOptions)
            tabs->setCurrentIndex(tabFast);
        // There are three cases. A real query is selected, so typing replaces it. An empty box
        // that already has the focus is cleared of its prompt here. Otherwise the prompt is shown,
        // and the focus set below triggers rvInputEnter.
        if (!GetInputText().isEmpty() && !ShowsPrompt())
            rvInput->SelectAll();
        else if (rvInput->focusProxy() && rvInput->focusProxy()->hasFocus())
            SetInputText(QString()); // no focus-in will take the prompt away
        else
            ShowPrompt();
        // Exceptions end in the handler below, so a caller may use this method without caring
        // whether the focus could be set.
        if (rvInput->isVisible())
            rvInput->setFocus();
    } catch (const std::exception&) {
        // Focusing is a courtesy.
    }
}

void TfmBibleSearch::SearchVolumeChanged() {
    if (FEvents.OnGetSearchVolume) {
        TVolumePtr volume;
        int book = 0;
        QString section;
        // The event fills three values, of which only the section is kept; the volume and the book
        // are local and are dropped again.
        FEvents.OnGetSearchVolume(this, volume, book, section);
        FActiveViewSection = section;
    }
    if (pnlFooter->isVisible())
        rvInputChange();
    // The row cache has to be emptied before the rows are laid out again, or they would be rebuilt
    // from text of the former volume. In text mode ZoomRows is then called with 0, a step in
    // neither direction.
    ClearRowCache();
    if (FTextMode)
        ZoomRows(0);
}

void TfmBibleSearch::GetSearchInfo(QString& description, TVolumePtr& firstVolume) {
    description = GetSearchVolumesDescription();
    firstVolume = GetSearchVolume(true);
}

// --- The range list -----------------------------------------------------------------------------

void TfmBibleSearch::SetCustomRange(const TBCVRs& ranges) {
    FCustomRange = ranges;
    FillRangeList();
}

void TfmBibleSearch::FillRangeList() {
    // The selection is remembered by position and not by name. Callers that want a certain entry
    // selected afterwards, such as lnkRangeClick, have to set it themselves.
    const int index = cmbRange->currentIndex();
    QStringList items = RangeItemCaptions(RangeItems->text());
    // A translation that lost items keeps the English ones.
    if (items.size() != BibleSearchRules::FixedRangeItems)
        items = RangeItemCaptions(EnglishRangeItems);
    if (TTntMemIniFileEx* ini = GetConfigIni()) {
        TTntStringList names;
        ini->ReadSection(TfrmDefineRanges::RangesSection, names);
        for (int i = 0; i < names.Count(); ++i)
            items << names[i];
    }
    // The custom range, if there is one, is the last item; lnkRangeClick relies on this to
    // recognise and select it. New kinds of items must go before it.
    if (!FCustomRange.empty())
        items << TfrmDefineRanges::RangesDisplayText(FCustomRange, 50);
    // Clearing and refilling the list would emit index changes and parse the query for states in
    // between. With signals blocked nothing is parsed here at all, so a caller that changes the
    // range calls rvInputChange itself.
    const QSignalBlocker quiet(cmbRange);
    cmbRange->clear();
    cmbRange->addItems(items);
    // Fifteen fixed items, two named ranges and a custom one make 18. If the custom item, index
    // 17, was selected and its range is now empty, 17 items remain; 17 is out of range and the
    // list falls back to item 0, the entire Bible.
    cmbRange->setCurrentIndex(index >= 0 && index < cmbRange->count() ? index : 0);
}

void TfmBibleSearch::lnkRangeClick() {
    // The dialog is made on first use, then kept as a child of the view and reused.
    if (!FDefineRanges)
        FDefineRanges = new TfrmDefineRanges(this);
    const int index = cmbRange->currentIndex();
    if (index >= BibleSearchRules::FixedRangeItems - 1) {
        // An empty name tells the dialog to take the custom range itself; a named range is passed
        // by its caption. The test for a non-empty FCustomRange matters, because otherwise the
        // last item is a named or a fixed one.
        const bool customItem = index == cmbRange->count() - 1 && !FCustomRange.empty();
        FDefineRanges->LoadRange(customItem ? QString() : cmbRange->currentText(), FCustomRange);
    }
    if (!ExecDefineRanges(*FDefineRanges))
        return;
    const QString name = FDefineRanges->GetRangeName();
    // A cancelled dialog has left everything as it was. A range with a name reaches the list
    // through the configuration, so FCustomRange is replaced only by a range without one.
    if (name.isEmpty())
        FCustomRange = FDefineRanges->ParsedRanges();
    FillRangeList();
    // A name is searched for in the refilled list; without one the last item is taken. With 18
    // items, the custom range at the end has index 17.
    const int named = name.isEmpty() ? -1 : cmbRange->findText(name);
    cmbRange->setCurrentIndex(named >= 0 ? named : cmbRange->count() - 1);
    // Called explicitly because editing the custom range can leave the same index selected; then
    // the combo box emits no change and the new range would not reach the query.
    rvInputChange();
}

// ---------------------------------------------------------------------------------------------------

IBibleSearchView* MakeBibleSearchView(QWidget* owner) { return new TfmBibleSearch(owner); }
