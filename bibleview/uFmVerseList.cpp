/*
 * Shows a verse list in a rich-text reader, with a vertical toolbar beside it and an editable list
 * selector laid over its top edge. Toolbar, menu, keyboard, mouse and drop input become calls on
 * FCore, which holds the entries, the current and hovered index, the columns and the Bibles, and
 * is given this widget when it is built. Rendered text carries entry numbers in item tags and
 * checkpoints, and that is how a screen position leads back to an entry and an entry to its place.
 * Text must therefore be rendered and formatted before an entry is scrolled to. Events for the
 * owner go out through optional callbacks, each tested before it is called.
 */
#include "bibleview/uFmVerseList.h"

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/PrintPreviewService.h"
#include "bibleview/TAddVersePopup.h"
#include "bibleview/TBibleMenu.h"
#include "bibleview/TDraggedVerses.h"
#include "foundation/base/ovColors.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/document/uDataMod.h"
#include "markup/links/LinksSettings.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/ovURLs.h"
#include "markup/render/ListRenderers.h"
#include "markup/render/PopupRenderer.h"
#include "markup/render/TopicRenderer.h"
#include "markup/render/VerseCopy.h"
#include "markup/tags/ClipboardMonitor.h"
#include "markup/ui/HtmlClipboard.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/RVWaitingWork.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TModule.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidgetAction>
#include <algorithm>

namespace {

// Stands in when the reader reports a resolution of zero or less, and is also the normal size that
// ResetZoom returns to.
constexpr int DefaultPpi = 96;
// Zooming changes the reader's pixels per inch, not the font sizes: one step from 96 gives 102 or
// 90.
constexpr int ZoomStep = 6;

// Entry 4 gives "_OV_VLIDX:4". SelectEntry and EntryMenuPoint find entries by this name, so it
// must stay equal to the checkpoints in the rendered list.
QString EntryCheckpoint(int index) {
    return QStringLiteral("_OV_VLIDX:") + QString::number(index);
}

// A caption row of a menu.
QWidgetAction* MenuLabel(QMenu* menu, const QString& text) {
    // The action belongs to the menu and takes over the label as its default widget, so both go
    // when the menu is deleted.
    auto* action = new QWidgetAction(menu);
    auto* label = new QLabel(text, menu);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(23);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    action->setDefaultWidget(label);
    menu->addAction(action);
    return action;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

TVerseLists* TfmVerseList::DefaultTable() {
    // Chooses the table for a view that was given none: null without a user data manager, a newly
    // created file when no verse lists exist yet, otherwise the first one.
    TUserDataManager* userData = UserDataManager();
    if (!userData)
        return nullptr;
    if (userData->GetVerseListsCount() <= 0)
        return userData->CreateVerseListsFile();
    return userData->GetVerseLists(0);
}

TfmVerseList::TfmVerseList(QWidget* parent, TVerseLists* table)
    : QWidget(parent), FCore(*this, table ? table : DefaultTable(), this),
      FStyle(std::make_unique<TRVStyle>(MakeVerseListStyle())) {
    setObjectName(QStringLiteral("fmVerseList"));
    // The text argument is both the suggestion and the answer. On cancel it keeps its old value
    // and the result is false.
    FCore.AskTitle = [this](const QString& caption, const QString& prompt, QString& text) {
        bool ok = false;
        const QString entered = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = entered;
        return ok;
    };
    // This and the next two hooks pass the core's events on with this view as the sender. The
    // owner's callback is looked up at the time of the event, so it may be set after construction.
    FCore.OnListChanged = [this](TVerseListAction action, int id, const QString& title) {
        if (OnListChanged)
            OnListChanged(this, action, id, title);
    };
    FCore.OnShowVerse = [this](int verseIndex, const TVolumePtr& volume) {
        if (OnShowVerse)
            OnShowVerse(this, verseIndex, volume);
    };
    FCore.OnCloseView = [this] {
        if (OnCloseView)
            OnCloseView(this);
    };

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tlbxVsList = new QToolBar(this);
    tlbxVsList->setObjectName(QStringLiteral("tlbxVsList"));
    tlbxVsList->setWindowTitle(QStringLiteral("Verse list"));
    tlbxVsList->setOrientation(Qt::Vertical);
    InstallToolbarChevron(tlbxVsList);
    layout->addWidget(tlbxVsList);

    // References use the application's font family; their colours come later, in
    // ApplyViewSettings.
    FStyle->TextStyle(vlsReference).FontName = QApplication::font().family();
    reader = new TRichViewEdit(this);
    reader->setObjectName(QStringLiteral("reader"));
    reader->SetStyle(FStyle.get());
    RvApplyTextEngineToView(reader);
    // The list is not edited as text. MouseDown lifts this for the time of a column border drag
    // and MouseUp puts it back.
    reader->SetReadOnly(true);
    reader->SetOptions(rvoAllowSelection | rvoCtrlJumps);
    reader->SetOnDrawParaBack([this](TRichView*, QPainter& painter, const TRVDocument& part, int itemNo,
                                     const QRect& rect, bool&) { DrawParaBack(painter, part, itemNo, rect); });
    reader->SetOnRVMouseDown([this](TRichView*, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int itemNo,
                                    int x, int y) { MouseDown(button, modifiers, itemNo, x, y); });
    reader->SetOnRVMouseUp([this](TRichView*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int x, int y) {
        MouseUp(button, x, y);
    });
    reader->SetOnRVMouseMove([this](TRichView*, int jumpId) { LinkHover(jumpId); });
    reader->SetOnKeyDown([this](TRichView*, int& key, Qt::KeyboardModifiers modifiers) { KeyDown(key, modifiers); });
    // Moves, the wheel and drags over the text arrive at the viewport, not at the reader itself,
    // so the filter has to sit there.
    reader->viewport()->installEventFilter(this);
    reader->viewport()->setAcceptDrops(true);
    // Without tracking, moves would be reported only while a button is held, and the hovered entry
    // would not follow the pointer.
    reader->viewport()->setMouseTracking(true);
    layout->addWidget(reader, 1);

    // The selector is not put in the layout: resizeEvent places it over the reader's top edge, and
    // the raise below keeps it in front.
    cmbVL = new QComboBox(this);
    cmbVL->setObjectName(QStringLiteral("cmbVL"));
    cmbVL->setEditable(true);
    // Typed text must not become an item of its own, because the items mirror the core's titles
    // one to one.
    cmbVL->setInsertPolicy(QComboBox::NoInsert);
    cmbVL->setMaxVisibleItems(15);
    cmbVL->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    cmbVL->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cmbVL->installEventFilter(this);
    // A picked item is passed with its index, typed text with -1, so the core can tell the two
    // apart. The flag keeps FillSelector's own changes from counting as a choice.
    connect(cmbVL, &QComboBox::activated, this, [this](int index) {
        if (!FFillingSelector)
            FCore.SelectorChanged(index, cmbVL->itemText(index));
    });
    connect(cmbVL->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!FFillingSelector)
            FCore.SelectorChanged(-1, cmbVL->currentText());
    });
    cmbVL->raise();

    CreateToolbar();
    // Runs after CreateToolbar because it enables and disables the buttons made there.
    StateChanged();

    // Captions come from the language file, again after every change of
    // language; the columns menu's heading repeats its button's caption.
    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { lblVLColumns->setText(cmdVLColumns->text()); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfmVerseList::~TfmVerseList() {
    // The reader's hooks point here.
    reader->SetOnDrawParaBack(nullptr);
    reader->viewport()->removeEventFilter(this);
}

void TfmVerseList::CreateToolbar() {
    QStyle* s = style();
    // Builds one button. The object name identifies it apart from its caption, which a translation
    // may change, and having this view as the receiver ends the connection with the view.
    const auto add = [this](const char* name, const QString& caption, const QIcon& icon, auto handler) {
        QAction* action = tlbxVsList->addAction(icon, caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    cmdVLContents = add("cmdVLContents", QStringLiteral("Contents"), s->standardIcon(QStyle::SP_FileDialogListView),
                        [this] { FCore.ShowContents(); });
    cmdVLAdd = add("cmdVLAdd", QStringLiteral("Add verse(s) to list"), BibleViewPainting::TextIcon(QStringLiteral("+")),
                   [this] { AddVerseByPopup(); });
    tlbxVsList->addSeparator();
    // Focus goes to the reader afterwards, so the list's keys work at once instead of staying with
    // the button.
    cmdVLNew = add("cmdVLNew", QStringLiteral("New verse list"), s->standardIcon(QStyle::SP_FileIcon),
                   [this] { FCore.New(); reader->setFocus(); });
    cmdVLSave = add("cmdVLSave", QStringLiteral("Save current verse list "), s->standardIcon(QStyle::SP_DialogSaveButton),
                    [this] { FCore.Save(); });
    cmdVLRename = add("cmdVLRename", QStringLiteral("Rename current verse list"),
                      BibleViewPainting::TextIcon(QStringLiteral("T")), [this] { FCore.Rename(); });

    auto* copyMenu = new QMenu(this);
    copyMenu->setObjectName(QStringLiteral("mnuVLCopy"));
    cmdCopySelection = copyMenu->addAction(QStringLiteral("Copy Selection"), this, [this] { CopySelection(); });
    cmdCopySelection->setObjectName(QStringLiteral("cmdCopySelection"));
    cmdCopySelection->setShortcut(QKeySequence::Copy);
    cmdCopyContent = copyMenu->addAction(QStringLiteral("Copy content as is"), this, [this] { CopyContent(); });
    cmdCopyContent->setObjectName(QStringLiteral("cmdCopyContent"));
    cmdCopyRefs = copyMenu->addAction(QStringLiteral("Copy only verse references"), this, [this] { CopyReferences(); });
    cmdCopyRefs->setObjectName(QStringLiteral("cmdCopyRefs"));
    cmdCopyDialog = copyMenu->addAction(QStringLiteral("Copy all (hold CTRL for 'Copy Verses' dialog)"), this,
                                        [this] { CopyAll(); });
    cmdCopyDialog->setObjectName(QStringLiteral("cmdCopyDialog"));
    copyMenu->addSeparator();
    cmdDuplicateList = copyMenu->addAction(QStringLiteral("Create a copy of this list"), this, [this] { FCore.Duplicate(); });
    cmdDuplicateList->setObjectName(QStringLiteral("cmdDuplicateList"));
    // Whether there is a selection is asked each time the menu opens, so nothing has to track
    // selection changes in between.
    connect(copyMenu, &QMenu::aboutToShow, this, [this] { cmdCopySelection->setEnabled(reader->SelectionExists()); });
    cmdCopy = tlbxVsList->addAction(s->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Copy"));
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdCopy->setMenu(copyMenu);
    // The button has no action of its own, so one click opens its menu at once.
    if (auto* button = qobject_cast<QToolButton*>(tlbxVsList->widgetForAction(cmdCopy)))
        button->setPopupMode(QToolButton::InstantPopup);

    cmdVLClear = add("cmdVLClear", QStringLiteral("Clear verse list"), s->standardIcon(QStyle::SP_DialogResetButton),
                     [this] { FCore.Clear(); });
    cmdVLClear->setToolTip(QStringLiteral("Erase verse list"));
    tlbxVsList->addSeparator();

    auto* columnsMenu = new QMenu(this);
    // The label inside the menu row is kept because the translator's callback in the constructor
    // rewrites its text.
    lblVLColumns = qobject_cast<QLabel*>(MenuLabel(columnsMenu, QStringLiteral(" Columns "))->defaultWidget());
    lblVLColumns->setObjectName(QStringLiteral("lblVLColumns"));
    for (int n = 1; n <= 10; ++n) {
        // The loop variable is captured by value, so each item keeps its own column count from 1
        // to 10.
        QAction* item = columnsMenu->addAction(QString::number(n), this, [this, n] { FCore.SetColumns(n); });
        item->setObjectName(QStringLiteral("cmdVLCol%1").arg(n));
    }
    cmdVLColumns = tlbxVsList->addAction(BibleViewPainting::TextIcon(QStringLiteral("\u2016")), QStringLiteral("Select columns"));
    cmdVLColumns->setObjectName(QStringLiteral("cmdVLColumns"));
    cmdVLColumns->setMenu(columnsMenu);
    if (auto* button = qobject_cast<QToolButton*>(tlbxVsList->widgetForAction(cmdVLColumns)))
        button->setPopupMode(QToolButton::InstantPopup);
    tlbxVsList->addSeparator();

    cmdVLZoomIn = add("cmdVLZoomIn", QStringLiteral("Increase font size"), BibleViewPainting::TextIcon(QStringLiteral("+")),
                      [this] { ZoomBy(true); });
    cmdVLZoomOut = add("cmdVLZoomOut", QStringLiteral("Decrease font size"),
                       BibleViewPainting::TextIcon(QStringLiteral("\u2212")), [this] { ZoomBy(false); });
    tlbxVsList->addSeparator();
    cmdPrint = add("cmdPrint", QStringLiteral("Print"), BibleViewPainting::TextIcon(QStringLiteral("P")), [this] { Print(); });
    cmdGrabMode = add("cmdGrabMode", QStringLiteral("Grab and Drag mode"), BibleViewPainting::TextIcon(QStringLiteral("\u21D5")),
                      [this] { SetGrabMode(cmdGrabMode->isChecked()); });
    // A checkable action flips before it reports the click, so the handler above already reads the
    // new state.
    cmdGrabMode->setCheckable(true);

    // A press on the bar activates the view; a right press on a zoom
    // button restores the normal size.
    tlbxVsList->installEventFilter(this);
    // Mouse presses on a button go to the button and not to the bar, so each one needs the filter
    // as well. The loop comes last because an action added after it would be left out.
    for (QAction* action : tlbxVsList->actions())
        if (QWidget* button = tlbxVsList->widgetForAction(action))
            button->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// The view's interface

void TfmVerseList::ApplyViewSettings(const QString& section) {
    // The core gets the section first: rendering, marks and pop-ups later read their settings
    // through FCore.Section().
    FCore.SetSection(section);
    const QString viewSection = BibleViewSettings::ViewSectionOrGeneral(section);
    // The verse list's own fallbacks: the window's colours of the running
    // desktop.
    const TColor back =
        TColor(Config::Read(LinksSettings::kViewDefBackColor.For(viewSection), int(ColorToRGB(clWindow))));
    // The same colour also decides below whether the bar takes it over, and is the base from which
    // CurrentMarkColor works.
    reader->SetColor(back);
    FStyle->TextStyle(vlsReference).Color =
        TColor(Config::Read(LinksSettings::kViewDefLinkColor.For(viewSection)));
    FStyle->TextStyle(vlsReference).HoverColor =
        TColor(Config::Read(LinksSettings::kViewDefHoverColor.For(viewSection)));
    FStyle->TextStyle(vlsVerseNumbers).Color =
        TColor(Config::Read(LinksSettings::kViewDefHeaderColor.For(viewSection)));
    FStyle->TextStyle(vlsModuleName).Color =
        TColor(Config::Read(LinksSettings::kViewChapterHeadingsColor.For(viewSection)));
    FStyle->TextStyle(vlsSimpleText).Color =
        TColor(Config::Read(LinksSettings::kViewDefFontColor.For(viewSection), int(clWindowText)));
    // Only a stored "on" is applied here; when the setting is off, the mode stays as it is.
    if (Config::Read(BibleViewSettings::kViewListGrabMode.For(BibleViewSettings::ViewSectionOrGeneral(section)))) {
        cmdGrabMode->setChecked(true);
        SetGrabMode(true);
    }

    const int style = Config::Read(BibleViewSettings::kViewBackgroundStyle.For(BibleViewSettings::ViewSectionOrGeneral(section)));
    // The stored number is checked before the cast, so a value outside the enumeration, such as
    // -1, shows no picture.
    reader->SetBackgroundStyle(style >= 0 && style <= int(TBackgroundStyle::bsCentered) ? TBackgroundStyle(style)
                                                                                       : TBackgroundStyle::bsNoBitmap);
    QString path = Config::Read(BibleViewSettings::kViewBackgroundImage.For(BibleViewSettings::ViewSectionOrGeneral(section))).trimmed();
    // A relative path is taken from the program's folder, not the working directory. A path with a
    // colon, such as one with a drive letter, is left as written.
    if (!path.isEmpty() && QDir::isRelativePath(path) && !path.contains(u':'))
        path = QDir(GetProgramFolder()).absoluteFilePath(path);
    // Blank, it only cancels a picture still waiting for the first paint.
    RvSetBackgroundImage(*reader, path, TBackgroundTime::AfterFirstPaint);
    // The bar takes the reader's colour unless a picture or a dark colour
    // is behind the text.
    const bool own = path.isEmpty() && !GlobalUtils::IsDarkColor(ColorToRGB(back));
    // When the bar has no colour of its own, it stops filling its background and the palette is
    // left alone.
    tlbxVsList->setAutoFillBackground(own);
    if (own) {
        QPalette palette = tlbxVsList->palette();
        palette.setColor(QPalette::Window, ToQColor(ColorToRGB(back)));
        tlbxVsList->setPalette(palette);
    }
    // Only colours and background have changed, so a repaint is enough and the text is not
    // rendered again.
    reader->viewport()->update();
}

void TfmVerseList::SetPixelsPerInch(int ppi) {
    // The wheel step is worked out from the resolution, so it is renewed after it. OnFontChange is
    // not called, unlike in ZoomBy: a size set from outside is not reported back.
    reader->SetPixelsPerInch(ppi);
    UpdateWheelStep();
}

void TfmVerseList::SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    FCore.SetVolumes(volumes, defaultVolume);
}

// Renders the whole list again from the core's current entries, for changes that alter the look
// but should leave the reader where it was.
void TfmVerseList::RedisplayKeepingScroll() {
    DisplayList(FCore.Entries(), FCore.VolumeOrder(), true);
}

int TfmVerseList::GetListId() const {
    // The list picked in the selector goes before the one the core has loaded; the latter answers
    // only when nothing is selected.
    if (const std::optional<int> id = FCore.SelectedId())
        return *id;
    return FCore.ListId();
}

TBCVR TfmVerseList::GetCurrentRange() const {
    // With an empty list or no current entry the result is an empty range, so callers need to test
    // for that.
    if (!FCore.CurrentInList())
        return {};
    const TVLRec& entry = FCore.Entries()[size_t(FCore.Current())];
    return {TBCV(entry.fvi), TBCV(entry.tvi)};
}

// ---------------------------------------------------------------------------
// Showing

void TfmVerseList::DisplayList(const TVLRecs& entries, const TVolumes& volumes, bool keepScroll) {
    // Titles are made ready before anything is drawn.
    FCore.EnsureTitles();
    const Utils::TWaitCursor wait;
    // Read before rendering, which replaces the text this position belongs to.
    const int scroll = reader->VScrollPos();
    try {
        // The renderer fills the document itself and calls back with HTML where it needs some
        // added, which then goes into this same reader.
        RvBibleUtil::RenderVerseList(
            reader->Document(), entries, volumes, RvBibleUtil::LoadViewOptions(FCore.Section()),
            FCore.Columns(), UserFormatting,
            [this](TRVDocument&, const std::string& html) { RvAddHtmlUtf8(*reader, html); });
    } catch (const std::exception& e) {
        // After a failure the method carries on, so whatever was rendered so far is still laid out
        // and shown.
        AppMessageBox(QStringLiteral("Failed to display verse list: ") + QString::fromUtf8(e.what()), MB_OK);
    }
    TRVDocument& document = reader->Document();
    // Stored widths matter only with several columns, and they go to the first table found. This
    // comes before Format, so the layout below already uses them.
    if (FCore.Columns() > 1 && !FCore.ColumnWidths().empty())
        for (int i = 0; i < document.ItemCount(); ++i)
            if (document.GetTable(i)) {
                try {
                    RvBibleUtil::SetColumnWidths(document, i, FCore.ColumnWidths());
                } catch (const std::exception&) {
                    // Widths that are no numbers leave the table its own.
                }
                break;
            }
    // The selector covers the top of the reader, so the text starts below it: a selector 24 pixels
    // high gives a top margin of 29.
    reader->SetMargins(reader->LeftMargin(), cmbVL->height() + 5, reader->RightMargin(), reader->BottomMargin());
    reader->Format();
    // Rendering may have added text styles, and the wheel step is measured with one of them.
    UpdateWheelStep();
    // Set only after Format, because the position refers to the new layout. Without keepScroll it
    // is left to the reader.
    if (keepScroll)
        reader->SetVScrollPos(scroll);
}

// Shows the titles of the lists in place of one list's verses. Column widths, wheel step and
// scroll position play no part here, but the top margin must again clear the selector.
void TfmVerseList::DisplayContents(const TNamedIds& titles) {
    const Utils::TWaitCursor wait;
    RvBibleUtil::RenderVerseListIndex(reader->Document(), titles);
    reader->SetMargins(reader->LeftMargin(), cmbVL->height() + 5, reader->RightMargin(), reader->BottomMargin());
    reader->Format();
}

void TfmVerseList::StateChanged() {
    // The selector is filled before the test below, since that test concerns only the toolbar: the
    // core may report a change while the buttons do not exist yet.
    FillSelector();
    if (!cmdVLSave)
        return;
    cmdVLSave->setEnabled(FCore.SaveEnabled());
    // Rename, copy and clear share one condition from the core, while saving has its own.
    const bool listCommands = FCore.ListCommandsEnabled();
    cmdVLRename->setEnabled(listCommands);
    cmdCopy->setEnabled(listCommands);
    cmdVLClear->setEnabled(listCommands);
}

void TfmVerseList::FillSelector() {
    if (!cmbVL)
        return;
    // Set for the whole refill, so the selector's signals are not taken for a user's choice and do
    // not send the core off to load a list.
    FFillingSelector = true;
    const TNamedIds& titles = FCore.Titles();
    // The items are rebuilt only if they differ from the titles. Names and ids are both compared,
    // so two lists that swap equal names still count as a change, and the loops stop at the first
    // difference.
    bool same = cmbVL->count() == int(titles.size());
    for (int i = 0; same && i < cmbVL->count(); ++i)
        same = cmbVL->itemText(i) == titles[size_t(i)].Name && cmbVL->itemData(i).toInt() == titles[size_t(i)].Id;
    if (!same) {
        cmbVL->clear();
        for (const TNamedId& title : titles)
            cmbVL->addItem(title.Name, title.Id);
    }
    // The core gives a negative index when no list is selected; the edit field is then emptied so
    // it shows no name that is not the selection.
    cmbVL->setCurrentIndex(FCore.Selected());
    if (FCore.Selected() < 0)
        cmbVL->setEditText(QString());
    FFillingSelector = false;
}

void TfmVerseList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The selector never covers the reader's scroll bar.
    const int left = tlbxVsList->width() + 1;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a width of 800, a bar of 30 and a scroll bar of 17, the selector starts at 31, is 752
    // wide and ends at 783, just where the scroll bar begins. In a very narrow window it keeps 20
    // pixels.
    cmbVL->setGeometry(left, 0, std::max(20, width() - tlbxVsList->width() - scrollBar - 1), cmbVL->sizeHint().height());
}

void TfmVerseList::UpdateWheelStep() {
    // A resolution not yet set would spoil the measurement, so the default takes its place.
    const int ppi = reader->PixelsPerInch() > 0 ? reader->PixelsPerInch() : DefaultPpi;
    // Style 10 is the first style the rendered verse text adds; before that
    // the list's plain text style.
    const TRVStyle& sheet = reader->Style();
    const QString font = sheet.TextStyle(sheet.TextStyleCount() > 10 ? 10 : vlsSimpleText).FontName;
    // The rule asks for line heights by font size and gets them through the callback, measured on
    // this reader with the font chosen above, so one wheel notch follows the visible text size.
    reader->SetWheelStep(BibleViewRules::WheelStepForZoom(ppi, [&](int size) {
        return GlobalUtils::FontTextHeight(reader, font, size, QStringLiteral("W"));
    }));
}

// ---------------------------------------------------------------------------
// The current entry and the marks

void TfmVerseList::SelectEntry(int index, bool scroll) {
    // Makes an entry current and, if asked, brings it into view. Mouse presses pass false for
    // scroll so the text does not move under the pointer; keys and newly added verses pass true.
    if (index < 0)
        return;
    // Zero or less means no scrolling, 1 centres the entry, 2 puts it at the top and 3 moves only
    // as far as needed.
    const int mode = Config::Read(BibleViewSettings::kViewVerseInView.For(BibleViewSettings::ViewSectionOrGeneral(FCore.Section())));
    if (scroll && mode > 0) {
        TRVDocument* part = nullptr;
        int itemNo = 0;
        if (reader->FindCheckpoint(EntryCheckpoint(index), part, itemNo)) {
            const std::optional<int> y = reader->GetCheckpointY(*part, itemNo);
            // Leaving here also skips SetCurrent below, so the previous entry stays current.
            if (!y)
                return; // not laid out yet
            // With several columns each entry lies in a table cell that is a document of its own.
            // The cell's rectangle then gives the entry's top, instead of the checkpoint's height.
            const bool inCell = part != &reader->Document();
            const std::optional<QRect> cell = inCell ? reader->GetCellRect(*part) : std::nullopt;
            const int top = cell ? cell->top() : *y;
            int next = 0;
            if (cell) {
                TRVDocument* below = nullptr;
                int belowItem = 0;
                std::optional<QRect> belowCell;
                // The cell directly below is one row on, which is as many entries as there are
                // columns: below entry 4 in three columns lies entry 7. In the last row the
                // entry's own bottom edge serves instead.
                if (reader->FindCheckpoint(EntryCheckpoint(index + FCore.Columns()), below, belowItem))
                    belowCell = reader->GetCellRect(*below);
                next = belowCell ? belowCell->top() : cell->top() + cell->height();
            } else if (const std::optional<int> nextY = reader->GetCheckpointY(EntryCheckpoint(index + 1))) {
                // In a single column the next entry's top is this one's end. For the last entry
                // none is found and the value stays 0, which the modes below test for.
                next = *nextY;
            }
            const int h = reader->viewport()->height(), margin = reader->TopMargin();
            if (mode == 1) {
                // The entry's middle goes to the middle of the view: top 1000, next 1100 and a
                // view of 600 give 1000 + 50 - 300 = 750. An entry taller than the window, or one
                // without a known end, is shown from its top.
                reader->ScrollTo(next > 0 && next - top < height() ? top + (next - top) / 2 - h / 2 : top);
            } else if (mode == 2) {
                // The margin is taken off so the entry appears below the selector and not under
                // it.
                reader->ScrollTo(top - margin);
            } else if (mode == 3) {
                // The upper edge is put right first, then the lower one: with the scroll at 0, a
                // view of 600 and an end at 700, the view moves to 100. An entry already fully
                // visible causes no scrolling.
                if (top - margin < reader->ScrollY())
                    reader->ScrollTo(top - margin);
                if (reader->ScrollY() + h < next)
                    reader->ScrollTo(next - h);
                // No end was found, as for the last entry of a single column, so the view goes
                // towards the end of the document.
                if (next == 0)
                    reader->ScrollTo(reader->DocumentHeight() - margin);
            }
        }
        // Overrides the modes above for the first entry, so that the start of the document is
        // shown with it.
        if (index == 0)
            reader->ScrollTo(0);
    }
    // Set before the event below, so a handler that asks this view for its current range gets the
    // new one.
    FCore.SetCurrent(index);
    reader->viewport()->update();
    if (OnVLChangeEvent && index < int(FCore.Entries().size()))
        OnVLChangeEvent(this, TBCV(FCore.Entries()[size_t(index)].fvi));
}

// Reads the entry number out of an item's tag: "VLIDX:12|_VLVREF_" gives 12. The result is -1 for
// an item outside the document or a tag without a number. The caller must still compare it with
// the number of entries.
int TfmVerseList::EntryIndexOfItem(const TRVDocument& part, int itemNo) {
    if (itemNo < 0 || itemNo >= part.ItemCount())
        return -1;
    const std::string& tag = part.GetItemTag(itemNo);
    const size_t at = tag.find("VLIDX:");
    if (at == std::string::npos)
        return -1;
    size_t end = at + 6;
    int index = 0;
    // Reading stops once the number has reached nine digits, so the largest result is 999999999
    // and the int cannot overflow.
    while (end < tag.size() && tag[end] >= '0' && tag[end] <= '9' && index < 100000000)
        index = index * 10 + (tag[end++] - '0');
    // A marker with no digit after it gives -1 and not entry 0.
    return end > at + 6 ? index : -1;
}

// Takes a point in the viewport's coordinates and returns -1 where there is no item or the item
// belongs to no entry.
int TfmVerseList::EntryIndexAt(const QPoint& client) {
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    if (!reader->GetItemAt(client, part, itemNo, offset, false) || !part)
        return -1;
    return EntryIndexOfItem(*part, itemNo);
}

int TfmVerseList::EntryIndexAtCursor() {
    return EntryIndexAt(reader->viewport()->mapFromGlobal(QCursor::pos()));
}

// Reads the first table, the same one DisplayList gives the stored widths to, so MouseUp can
// compare the two texts. Without a table the text is empty.
std::string TfmVerseList::ColumnWidthsText() {
    TRVDocument& document = reader->Document();
    std::string text;
    for (int i = 0; i < document.ItemCount(); ++i)
        if (document.GetTable(i)) {
            RvBibleUtil::GetColumnWidths(document, i, text);
            break;
        }
    return text;
}

// The configured colour, the reader's background and the two offsets for light and dark go into
// the choice, so the mark depends on what it is drawn on.
TColor TfmVerseList::CurrentMarkColor() const {
    const TColor fixed = TColor(Config::Read(BibleViewSettings::kViewActiveVerseColor.For(BibleViewSettings::ViewSectionOrGeneral(FCore.Section()))));
    return BibleViewPainting::CurrentVerseColor(fixed, reader->Color(), BibleViewPainting::DefaultLightOffset,
                                                BibleViewPainting::DefaultDarkOffset);
}

// Both must hold: a picture that is set but not loaded yet, since loading waits for the first
// paint, does not count.
bool TfmVerseList::OverPicture() const {
    return reader->BackgroundStyle() != TBackgroundStyle::bsNoBitmap && !reader->BackgroundBitmap().isNull();
}

// Called for paragraph backgrounds during painting; marks are drawn from the current and hovered
// index alone. Moving a mark therefore takes a repaint and no change to the document.
void TfmVerseList::DrawParaBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect) {
    if (part.GetTable(itemNo))
        return; // the cells' paragraphs are painted on their own
    const int entry = EntryIndexOfItem(part, itemNo);
    if (entry < 0 || (entry != FCore.Current() && entry != FCore.Hovered()))
        return;
    // Read from the settings at each paint of a marked entry, so a new colour shows with the next
    // repaint.
    const TColor pen = TColor(Config::Read(
        LinksSettings::kViewDefFontColor.For(BibleViewSettings::ViewSectionOrGeneral(FCore.Section())),
        int(clWindowText)));
    // An entry that is both current and hovered gets the box and not the brackets.
    if (entry == FCore.Current())
        BibleViewPainting::PaintVerseBox(painter, rect, CurrentMarkColor(), pen, OverPicture());
    else {
        // The brackets are cut out of the outline by intersecting clips:
        // the painter must hold one to intersect with.
        painter.save();
        // Two pixels more on every side leave room for the outline, which lies on the edge of the
        // widened rectangle. The save and restore around it keep this clip from affecting later
        // paragraphs.
        painter.setClipRect(BibleViewPainting::WidenedRect(rect).adjusted(-2, -2, 2, 2));
        BibleViewPainting::PaintHoverBrackets(painter, rect, pen);
        painter.restore();
    }
}

// ---------------------------------------------------------------------------
// Zoom, grab mode, copying and printing

void TfmVerseList::SetZoom(int ppi) {
    // Drawing is held back while the size changes, so no half-finished state is seen.
    Utils::LockRedraw(reader, true);
    reader->SetPixelsPerInch(ppi);
    Utils::LockRedraw(reader, false);
}

void TfmVerseList::ZoomBy(bool in) {
    // The limits are tested before the step, so the last step may pass them: starting from 96, the
    // sizes run from 6 up to 1002.
    int ppi = reader->PixelsPerInch() > 0 ? reader->PixelsPerInch() : DefaultPpi;
    if (in && ppi < 1000)
        SetZoom(ppi += ZoomStep);
    else if (!in && ppi > 10)
        SetZoom(ppi -= ZoomStep);
    UpdateWheelStep();
    // Also called at a limit, then with the unchanged size.
    if (OnFontChange)
        OnFontChange(this, ppi);
}

void TfmVerseList::ResetZoom() {
    // At the normal size nothing is done and no event is sent, so a repeated reset costs no new
    // layout.
    const int ppi = reader->PixelsPerInch() > 0 ? reader->PixelsPerInch() : DefaultPpi;
    if (ppi == DefaultPpi)
        return;
    SetZoom(DefaultPpi);
    UpdateWheelStep();
    if (OnFontChange)
        OnFontChange(this, DefaultPpi);
}

// The button is set here too, because GrabMode reads its state from the button and
// ApplyViewSettings can turn the mode on without a click.
void TfmVerseList::SetGrabMode(bool on) {
    cmdGrabMode->setChecked(on);
    // Dragging must move the page and not mark text, so selecting is switched off along with the
    // mode; the other options stay as they are.
    reader->SetOptions(on ? reader->Options() & ~unsigned(rvoAllowSelection) : reader->Options() | rvoAllowSelection);
    if (on) {
        // A selection made earlier could not be changed while the mode is on, so it is dropped.
        reader->Deselect();
        reader->SetCursor(Qt::OpenHandCursor);
    } else {
        reader->SetCursor(Qt::IBeamCursor);
    }
}

bool TfmVerseList::GrabMode() const {
    return cmdGrabMode->isChecked();
}

void TfmVerseList::CopySelection() {
    reader->CopyDef();
}

void TfmVerseList::CopyContent() {
    Utils::LockRedraw(reader, true);
    {
        // The inner block ends the bracket before drawing is released, and covers every clipboard
        // change made here.
        const Utils2::TClipboardMonitorBracket monitor(true);
        try {
            const TRVDocument& document = reader->Document();
            std::string rtf;
            // Its pictures waited for with the window answering; given up,
            // the clipboard keeps what it had.
            TWaitingWork waiting(this);
            if (SaveRTFWaiting(waiting, document, rtf, RVPictureOut::TPurpose::WrittenOut)) {
                // RTF and plain text are offered. The HTML form is taken out again, so a program
                // that prefers HTML cannot choose it over the RTF.
                QMimeData* data = RVClipboard::MakeMimeData(rtf, QString(), SaveText(document));
                data->removeFormat(QLatin1String(RVClipboard::MimeHtml));
                RVClipboard::PutOnClipboard(data);
            }
        } catch (const std::exception& e) {
            AppMessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR, this);
        }
    }
    // Reached after an error or a cancelled wait as well, so the reader does not stay frozen.
    Utils::LockRedraw(reader, false);
}

void TfmVerseList::CopyReferences() {
    const std::string html = FCore.ReferencesHtml();
    // With no references the clipboard is left as it was.
    if (html.empty())
        return;
    Utils2::CopyHtmlToClipboard(html, 1, true);
}

void TfmVerseList::CopyAll() {
    // An empty list copies nothing and leaves the clipboard alone.
    if (FCore.Entries().empty())
        return;
    TBCVRs ranges;
    TVolumes volumes;
    FCore.RangesOfEntries(ranges, volumes);
    CopyVerses::CopyVerseRanges(volumes, ranges);
}

void TfmVerseList::Print() {
    TPrintPreviewRequest request;
    request.WhiteTables = true;
    request.HeaderFooterFont = PrintStyleFont(*reader, 3);
    ShowDocumentPrintPreview(*reader, request, this);
}

// ---------------------------------------------------------------------------
// The entry menu and the pickers

void TfmVerseList::ShowEntryMenu(int index, const QPoint& globalPos) {
    // The menu is a member because popup returns at once and the menu must live on after this
    // method. A new one replaces and deletes the last, since its contents depend on the entry.
    FEntryMenu = std::make_unique<QMenu>(this);
    QMenu* menu = FEntryMenu.get();
    // Adds an item that sends its tag to the core as a command. Such commands act on the core's
    // current entry and not on the index given here, so that entry must be selected before the
    // menu opens.
    const auto command = [this](QMenu* into, const char* key, int tag) {
        QAction* action = into->addAction(GetMessageText(key), this, [this, tag] { FCore.EntryCommand(tag); });
        action->setData(tag);
        return action;
    };
    const TVLRecs& entries = FCore.Entries();
    // An index outside the list, such as -1, skips all of this and leaves a menu with just the
    // closing command.
    if (index >= 0 && index < int(entries.size())) {
        const TVLRec& entry = entries[size_t(index)];
        const int first = BCVToVerseIndex(TBCV(entry.fvi));
        // A volume number beyond the known order gives null; the menu for changing the Bible then
        // leaves none out.
        const TVolumePtr entryVolume =
            size_t(entry.vol) < FCore.VolumeOrder().size() ? FCore.VolumeOrder()[size_t(entry.vol)] : nullptr;
        const TVolumes sorted = TVolumeManager::SortByTitle(FCore.ViewVolumes());
        MenuLabel(menu, GlobalUtils::BCVRToDisplayText({TBCV(entry.fvi), TBCV(entry.tvi)}, 1) + u' '
                            + GetMessageText("rc_vl_shift_click"));
        QMenu* view = menu->addMenu(GetMessageText("rc_vl_mnu_view"));
        // Only Bibles that contain the entry's first verse are offered; the later verses of a
        // passage are not looked at.
        for (const TVolumePtr& volume : sorted)
            if (volume->HasVerse(first))
                view->addAction(volume->ShortTitle(), this, [this, volume] { FCore.EntryCommand(vlcViewInBible, volume); });
        QMenu* move = menu->addMenu(GetMessageText("rc_vl_mnu_move"));
        command(move, "rc_vl_mnu_up", vlcMoveUp);
        command(move, "rc_vl_mnu_down", vlcMoveDown);
        command(move, "rc_vl_mnu_top", vlcMoveToTop);
        command(move, "rc_vl_mnu_bottom", vlcMoveToBottom);
        QAction* passage = menu->addAction(GetMessageText("rc_vl_mnu_passage"));
        passage->setData(int(vlcPassageEnd));
        // The picker opens where the pointer is when the item is chosen, not where this menu was
        // opened.
        connect(passage, &QAction::triggered, this, [this] { ChoosePassageEnd(QCursor::pos()); });
        QMenu* offset = menu->addMenu(GetMessageText("rc_vl_mnu_offset"));
        command(offset, "rc_vl_mnu_offset_minus", vlcOffsetBackward);
        command(offset, "rc_vl_mnu_offset_plus", vlcOffsetForward);
        command(menu, "rc_vl_mnu_delete", vlcDelete);
        QMenu* change = menu->addMenu(GetMessageText("rc_vl_mnu_change_bible"));
        for (const TVolumePtr& volume : sorted)
            if (volume != entryVolume && volume->HasVerse(first))
                change->addAction(volume->ShortTitle(), this, [this, volume] { FCore.ChangeEntryVolume(volume); });
        menu->addSeparator();
        MenuLabel(menu, GetMessageText("rc_vl_mnu_vlactions"));
        QMenu* sort = menu->addMenu(GetMessageText("rc_vl_mnu_sort"));
        command(sort, "rc_vl_mnu_sort_asc", vlcSortAscending);
        command(sort, "rc_vl_mnu_sort_desc", vlcSortDescending);
        QMenu* all = menu->addMenu(GetMessageText("rc_vl_mnu_change_bible_all"));
        // No test for a verse here, because the choice goes for the whole list and not for one
        // entry.
        for (const TVolumePtr& volume : sorted)
            all->addAction(volume->ShortTitle(), this, [this, volume] { FCore.ChangeAllVolumes(volume); });
        menu->addSeparator();
        QAction* copy = menu->addAction(cmdCopySelection->text(), this, [this] { CopySelection(); });
        copy->setData(int(vlcCopySelection));
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(reader->SelectionExists());
    }
    menu->addSeparator();
    command(menu, "rc_main_mnu_closeview", vlcCloseView);
    menu->popup(globalPos);
}

void TfmVerseList::ChoosePassageEnd(const QPoint& globalPos) {
    // The picker changes the current entry, so there has to be one.
    if (!FCore.CurrentInList())
        return;
    // Made at the first use and kept. Its callback holds nothing about the entry, so one menu
    // serves them all; only the range is set anew each time.
    if (!FBibleMenu) {
        FBibleMenu = std::make_unique<TBibleMenu>(this);
        FBibleMenu->OnVerseClick = [this](TBibleMenu&, int book, int chapter, int verse) {
            FCore.SetPassageEnd(GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse));
        };
    }
    const int first = BCVToVerseIndex(TBCV(FCore.Entries()[size_t(FCore.Current())].fvi));
    // The old range goes first, so that its limits do not mix with the new ones.
    FBibleMenu->ClearRange();
    FBibleMenu->SetRangeFromVerseIndex(int16_t(first));
    // The end may lie at most MaxPassageSpan verses after the first one and not beyond the last
    // verse of the Bible. The casts require verse numbers to fit in 16 bits.
    FBibleMenu->SetRangeToVerseIndex(int16_t(std::min(BibleVerseCount, first + MaxPassageSpan)));
    FBibleMenu->Popup(globalPos);
}

void TfmVerseList::AddVerseByPopup() {
    // Tested before the pop-up opens, so nobody picks a verse that would then be refused.
    if (int(FCore.Entries().size()) >= MaxVerseListEntries) {
        AppMessageBox(FormatMessage(GetMessageText("rc_msg_too_many_verses_body"), {QString::number(MaxVerseListEntries)}),
                      MB_OK | MB_ICONERROR, this);
        return;
    }
    TfrmAddVerse& popup = TfrmAddVerse::EnsureCreated();
    // The current entry's Bible becomes the list's Bible, so the pop-up starts with it and the new
    // verse is added with it. A volume number out of range keeps the previous choice.
    if (FCore.CurrentInList()) {
        const TVLRec& entry = FCore.Entries()[size_t(FCore.Current())];
        if (size_t(entry.vol) < FCore.VolumeOrder().size())
            FCore.SetListVolume(FCore.VolumeOrder()[size_t(entry.vol)]);
    }
    popup.SetVolume(FCore.ListVolume());
    popup.OnClose = [this](TPopupForm& form) {
        auto& added = static_cast<TfrmAddVerse&>(form);
        form.OnClose = nullptr;
        if (!added.Chosen())
            return;
        FCore.AddEntry(added.ChosenRange(), FCore.ListVolume(), true);
        // The order matters: the new entry has no checkpoint until the list is rendered, and
        // SelectEntry could not scroll to it before that.
        DisplayList(FCore.Entries(), FCore.VolumeOrder(), false);
        SelectEntry(FCore.Current(), true);
    };
    popup.ShowAt(window(), QCursor::pos());
}

// ---------------------------------------------------------------------------
// Input on the reader

void TfmVerseList::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int itemNo, int x, int y) {
    // The scroll position and the pointer's height at the press are kept as the base for
    // MouseMove. The rest of the method still runs, so a press in this mode also selects an entry.
    if (GrabMode()) {
        FGrabbing = true;
        FGrabStartPos = reader->VScrollPos();
        FGrabStartY = y;
        reader->SetCursor(Qt::ClosedHandCursor);
    }
    // The menu opens 5 pixels below the pointer and so does not cover the spot that was pressed.
    const QPoint menuAt = reader->viewport()->mapToGlobal(QPoint(x, y + 5));
    bool menuShown = false;
    try {
        const int last = int(FCore.Entries().size()) - 1;
        // Comes before any menu is shown, since the menu's commands act on the current entry. The
        // number is checked because the text on screen may name an entry the list does not have.
        if (const int e = EntryIndexAt(QPoint(x, y)); e >= 0 && e <= last)
            SelectEntry(e, false);
        TRVDocument* part = nullptr;
        int found = -1, offset = 0;
        if (reader->GetItemAt(QPoint(x, y), part, found, offset, false) && part) {
            // A press on a table between its cells: its column borders may
            // be dragged until the release.
            if (itemNo >= 0 && part == &reader->Document() && found == itemNo && part->GetTable(found)) {
                // The reader allows its borders to be dragged only while it can be edited; the
                // flag tells MouseUp to end this.
                reader->SetReadOnly(false);
                FBordersEditable = true;
            }
            const std::string& tag = part->GetItemTag(found);
            const int styleNo = part->GetItemStyle(found);
            // Items that are not text can have a style number outside the list of text styles, so
            // the range is tested before the lookup.
            const bool link = styleNo >= 0 && styleNo < reader->Style().TextStyleCount()
                && reader->Style().TextStyle(styleNo).Jump;
            // A press on a reference link opens the menu with either button, while elsewhere in an
            // entry it takes the right button.
            if (!tag.empty() && ((link && tag.find("_VLVREF_") != std::string::npos) || button == Qt::RightButton)) {
                const int n = EntryIndexOfItem(*part, found);
                if (n >= 0 && n <= last) {
                    // Shift on an entry shows its first verse through OnShowVerse in place of the
                    // menu, with no volume if its number is out of range.
                    if (modifiers & Qt::ShiftModifier) {
                        const TVLRec& entry = FCore.Entries()[size_t(n)];
                        if (OnShowVerse)
                            OnShowVerse(this, BCVToVerseIndex(TBCV(entry.fvi)),
                                        size_t(entry.vol) < FCore.VolumeOrder().size()
                                            ? FCore.VolumeOrder()[size_t(entry.vol)]
                                            : nullptr);
                    } else {
                        ShowEntryMenu(n, menuAt);
                        menuShown = true;
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // The short menu below still opens.
    }
    // A right press beside the entries still gets a menu, the one that only closes the view.
    if (button == Qt::RightButton && !menuShown)
        ShowEntryMenu(-1, menuAt);
}

void TfmVerseList::MouseUp(Qt::MouseButton, int x, int y) {
    if (FGrabbing) {
        FGrabbing = false;
        reader->SetCursor(Qt::OpenHandCursor);
    }
    if (FBordersEditable) {
        FBordersEditable = false;
        reader->SetReadOnly(true);
        // A press that moved no border leaves the widths equal, so saving is enabled only for a
        // real change.
        if (ColumnWidthsText() != FCore.ColumnWidths())
            FCore.SetSaveEnabled(true);
    }
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    if (!reader->GetItemAt(QPoint(x, y), part, itemNo, offset, true) || !part)
        return;
    const std::string& tag = part->GetItemTag(itemNo);
    // The contents page tags each list with its id, so "vl:7" opens list 7. A tag whose rest is
    // not a number opens nothing.
    if (tag.rfind("vl:", 0) == 0) {
        bool ok = false;
        const int id = QString::fromStdString(tag.substr(3)).toInt(&ok);
        // The current list may hold unsaved changes, so the other one is loaded only if AskToSave
        // agrees.
        if (ok && FCore.AskToSave())
            FCore.LoadList(id);
        // A click on such an item is not passed on as a click on a word.
        return;
    }
    if (OnWordClick) {
        const QString word = RvGetWordAt(*reader, x, y);
        if (!word.isEmpty())
            OnWordClick(this, word);
    }
}

void TfmVerseList::MouseMove(const QPoint& client, Qt::MouseButtons buttons) {
    if (FGrabbing && (buttons & Qt::LeftButton)) {
        // Worked out from the position at the press and not from the last move, so rounding does
        // not add up during a long drag.
        const int pos = BibleViewRules::HandToolScrollPos(FGrabStartPos, FGrabStartY, client.y(), reader->VSmallStep(),
                                                          reader->VScrollMax());
        if (pos != reader->VScrollPos())
            reader->SetVScrollPos(pos);
    }
    const int e = EntryIndexAt(client);
    // The view is repainted only when the pointer reaches another entry, not for every move within
    // one.
    if (e >= 0 && e < int(FCore.Entries().size()) && e != FCore.Hovered()) {
        FCore.SetHovered(e);
        reader->viewport()->update();
    }
}

bool TfmVerseList::WheelEvent(int delta, Qt::KeyboardModifiers modifiers) {
    // Other modifier bits, such as the one for the number pad, are removed so the core can compare
    // for exact combinations. The result tells the event filter whether the wheel was used up.
    return FCore.Wheel(delta, modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Finds where the menu opens when a key asks for it: at the current entry's reference in a single
// column, at the corner of its cell in several. If neither is found, the view's upper left corner
// serves.
QPoint TfmVerseList::EntryMenuPoint() {
    const int c = FCore.Current();
    std::optional<QRect> rect;
    TRVDocument& document = reader->Document();
    if (FCore.Columns() <= 1) {
        // The whole tag must match, so entry 1 is not mistaken for entry 12, and only the
        // reference is found, not other items of the entry.
        const std::string tag = "VLIDX:" + std::to_string(c) + "|_VLVREF_";
        for (int i = 0; i < document.ItemCount() && !rect; ++i)
            if (document.GetItemTag(i) == tag)
                rect = reader->GetItemRect(document, i);
    } else {
        TRVDocument* part = nullptr;
        int itemNo = 0;
        if (reader->FindCheckpoint(EntryCheckpoint(c), part, itemNo) && part != &document)
            rect = reader->GetCellRect(*part);
    }
    const QPoint client = rect ? reader->DocumentToClient(rect->topLeft()) : QPoint(0, 0);
    return reader->viewport()->mapToGlobal(client);
}

// Setting key to 0 marks it as used up; a key that no command takes keeps its value.
void TfmVerseList::KeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    // Number pad and similar bits are dropped, so the tests below mean exactly these modifiers:
    // Ctrl with Shift is not Ctrl.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool none = held == Qt::NoModifier, ctrl = held == Qt::ControlModifier, shift = held == Qt::ShiftModifier;
    const int c = FCore.Current(), last = int(FCore.Entries().size()) - 1;
    const bool empty = FCore.Entries().empty();
    // A page is six entries in one column and three rows in several, so 12 entries with four
    // columns.
    const int page = FCore.Columns() <= 1 ? 6 : 3 * FCore.Columns();
    if (key == Qt::Key_Menu) {
        ShowEntryMenu(empty ? -1 : c, EntryMenuPoint());
        key = 0;
        return;
    }
    switch (key) {
    case Qt::Key_W:
        if (ctrl) {
            FCore.ShowContents();
            key = 0;
        }
        return;
    case Qt::Key_A:
        if (ctrl) {
            reader->SelectAll();
            key = 0;
        }
        return;
    case Qt::Key_S:
        if (ctrl) {
            FCore.Save();
            key = 0;
        }
        return;
    case Qt::Key_P:
        if (ctrl) {
            key = 0;
            Print();
        }
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        if (ctrl) {
            // The plus key and the equals key both enlarge, so Ctrl works without Shift where the
            // plus sign shares a key with the equals sign.
            ZoomBy(key != Qt::Key_Minus);
            key = 0;
        }
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!empty) {
            // Page moves stop at the ends: with a page of 6, entry 4 goes up to 0, and entry 7 of
            // ten goes down to 9.
            const int target = key == Qt::Key_Home     ? 0
                : key == Qt::Key_End                   ? last
                : key == Qt::Key_PageUp                ? std::max(0, c - page)
                                                       : std::min(last, c + page);
            SelectEntry(target, true);
        }
        // Also used up when the list is empty, so these keys do not scroll the reader in place of
        // moving the current entry.
        key = 0;
        return;
    case Qt::Key_Delete:
        if (shift) {
            if (c >= 0 && !empty)
                FCore.EntryCommand(vlcDelete);
            key = 0;
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (held == Qt::ShiftModifier || held == (Qt::ShiftModifier | Qt::ControlModifier)
            || held == (Qt::ShiftModifier | Qt::AltModifier)) {
            // Arrow keys with Shift do what one wheel notch does with the same modifiers, up
            // counting as forward.
            FCore.Wheel(key == Qt::Key_Up ? 1 : -1, held);
            key = 0;
            return;
        }
        [[fallthrough]];
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (none) {
            const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
            // With no current entry (-1) the first step forward selects entry 0. Going back also
            // works from one place past the end: with five entries, 5 leads to 4. In an empty list
            // neither case applies.
            if (forward && c < last)
                SelectEntry(c + 1, true);
            else if (!forward && c > 0 && c <= last + 1)
                SelectEntry(c - 1, true);
            key = 0;
        }
        return;
    default:
        return;
    }
}

void TfmVerseList::LinkHover(int jumpId) {
    // A pop-up given to this view goes before the shared one.
    IHoverPopup* const hover = HoverPopup ? HoverPopup : SharedHoverPopup();
    if (!hover || jumpId < 0 || !hover->CanShow())
        return;
    const std::string tag = reader->JumpTag(jumpId);
    // Other links get no pop-up and are not even parsed.
    if (tag.find("ov://") == std::string::npos)
        return;
    IURLDataPtr url;
    try {
        url = ParseURL(tag, TLinkContext{nullptr, FCore.Section(), false});
    } catch (const std::exception&) {
        return; // a malformed link shows nothing
    }
    // The link itself says whether it may be shown this way.
    if (!url || !url->IsValid() || !url->ShowAsPopup())
        return;
    if (url->IsModuleLink()) {
        THoverContent* content = hover->Content();
        TModule* module = url->GetModule();
        // The pop-up already holds this topic, so it is not loaded again while the pointer moves
        // about the link.
        if (!content || (content->Module == module && content->Key == url->GetTopicId()))
            return;
        TRichView* popup = hover->PrepareContent(THoverContentKind::Book);
        if (!popup)
            return;
        RvBookUtil::TTopicLoad load;
        load.Fonts = RvBibleUtil::ReadTopicFonts();
        load.Module = module;
        load.TopicId = url->GetTopicId();
        try {
            if (!RvBookUtil::LoadTopic(popup->Document(), load))
                return;
        } catch (const std::exception&) {
            return; // a topic that cannot be read shows no pop-up
        }
        // Recorded only after the topic was loaded, so one that failed is tried again at the next
        // hover.
        content->Key = url->GetTopicId();
        content->Module = module;
        content->Volume.reset();
        if (module)
            content->Anchor = QString::fromStdString(module->GetTopicAnchor(url->GetTopicId()));
        // The text is laid out before the pop-up is placed and shown.
        popup->Format();
        hover->PopupAtCursor(reader);
        return;
    }
    // A link that names no Bible is shown in the list's own; without that one either, there is no
    // pop-up.
    TVolumePtr volume = url->GetVolume();
    if (!volume)
        volume = FCore.ListVolume();
    if (!volume)
        return;
    TRichView* popup = hover->PrepareContent(THoverContentKind::Bible);
    if (!popup)
        return;
    // The pop-up no longer holds a topic.
    if (THoverContent* content = hover->Content()) {
        // The comparison for topics above then finds no match, so hovering over the same topic
        // again loads it anew.
        content->Key = -1;
        content->Module = nullptr;
    }
    try {
        const TColor back = RvBibleUtil::RenderPopup(popup->Document(), volume, url->GetRanges(), {}, false,
                                                     RvBibleUtil::LoadViewOptions(FCore.Section()),
                                                     RvBibleUtil::ReadPopupSettings(), false);
        // The background comes from the renderer, since the text's colours were chosen to go with
        // it.
        popup->SetColor(back);
        popup->Format();
        hover->PopupAtCursor(reader);
    } catch (const std::exception&) {
        // A passage that cannot be read shows no pop-up.
    }
}

// ---------------------------------------------------------------------------
// Events

bool TfmVerseList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == reader->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The event is not held back, so the reader still gets the move for its links and
            // selection.
            MouseMove(mouse->position().toPoint(), mouse->buttons());
            break;
        }
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const int delta = wheel->angleDelta().y();
            // A purely sideways turn has a zero delta and is left to the reader. Returning true
            // keeps the reader from scrolling as well when the core has used the notch.
            if (delta != 0 && WheelEvent(delta, wheel->modifiers()))
                return true;
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events both derive from the drop event in Qt, so one cast does for
            // the two.
            auto* drag = static_cast<QDropEvent*>(event);
            if (TDraggedVerses::FromMimeData(drag->mimeData())) {
                // Both are accepted, since Qt delivers a drop only where the drag before it was
                // accepted.
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (const TDraggedVerses* verses = TDraggedVerses::FromMimeData(drop->mimeData())) {
                // The core takes over the dragged verses; other kinds of data go on to the reader.
                FCore.Drop(verses->Items());
                drop->acceptProposedAction();
                return true;
            }
            break;
        }
        default:
            break;
        }
        // Whatever was not used up above goes on to the viewport in the usual way.
        return false;
    }
    // Covers the bar and its buttons. The selector is left out, so a press on it does not activate
    // the view.
    if (event->type() == QEvent::MouseButtonPress && watched != cmbVL) {
        if (OnActivate)
            OnActivate(this);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton
            && (watched == tlbxVsList->widgetForAction(cmdVLZoomIn) || watched == tlbxVsList->widgetForAction(cmdVLZoomOut))) {
            ResetZoom();
            // The event ends here, so the right press does not also reach the button.
            return true;
        }
    }
    // The titles are fetched when the selector is about to be used, so its list is filled before
    // it drops down. The event itself goes on as usual.
    if (watched == cmbVL && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        FCore.EnsureTitles();
    return QWidget::eventFilter(watched, event);
}
