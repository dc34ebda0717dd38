// The Bible view's small commands and reactions: becoming the active view,
// the view toolbar's menu, options, printing, the tab texts after a change
// of language, the hand tool, synchronising, a new window, the zoom reset,
// middle-button panning, the reader's own copies, and what a module that
// goes away or a changed reading means for the view.

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/PrintPreviewService.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/MousePan.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/LinksSettings.h"
#include "markup/links/TBibleFormatOptions.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/rtf/uFilters.h"
#include "markup/tags/ClipboardMonitor.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TReadingPlan.h"
#include "store/TUserDataManager.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

constexpr int NormalPpi = 96;
// The reader scrolls by this many pixels a line, and by one while panned.
constexpr int ReaderLineStep = 10;

} // namespace

// Must run before LoadState and SetToolbarShown, which use actions created here. It relies in turn
// on the reader, the bars and actGrabMode being there already.
void TfmBibleView::CreateTools() {
    QToolBar* bar = tlbxBible;
    // The object name matters beyond this function: the view-options button finds the dialog's
    // action by the name actOptions.
    const auto add = [bar](const char* name, const QString& caption, const QString& glyph) {
        QAction* action = bar->addAction(BibleViewPainting::TextIcon(glyph), caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    actVerseTarget = add("actVerseTarget", QStringLiteral("Verse target"), QStringLiteral("\u25CE"));
    actVerseTarget->setCheckable(true);
    actVerseTarget->setToolTip(QStringLiteral("Show verse links and passages of other views here"));
    actNewWindow = add("actNewWindow", QStringLiteral("New Bible Window"), QStringLiteral("\u25A3"));
    actBiblePrintText = add("actBiblePrintText", QStringLiteral("Print"), QStringLiteral("P"));
    actOptions = add("actOptions", QStringLiteral("Bible view &options..."), QStringLiteral("\u2699"));
    actSync = add("actSync", QStringLiteral("Synchronize with"), QStringLiteral("\u21C4"));
    actSync->setCheckable(true);
    // Nothing to synchronise with until the main window says otherwise.
    actSync->setEnabled(false);
    FSyncMenu = new QMenu(this);
    FSyncMenu->setObjectName(QStringLiteral("cmdSync"));
    actSync->setMenu(FSyncMenu);
    // The views to synchronise with are chosen at the button's arrow, as
    // its message says; a click on the button itself only switches.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actSync)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // Belongs to no bar: it appears in the menu that a right click on the bars opens, and so stays
    // reachable there.
    actShowHideViewerIcons = new QAction(QStringLiteral("Show/Hide viewer icons"), this);
    actShowHideViewerIcons->setObjectName(QStringLiteral("actShowHideViewerIcons"));
    // Checked while the view toolbar is shown.
    actShowHideViewerIcons->setCheckable(true);
    actShowHideViewerIcons->setChecked(FToolbarShown);

    connect(actGrabMode, &QAction::triggered, this, [this] { actGrabModeExecute(); });
    connect(actSync, &QAction::triggered, this, [this] { actSyncExecute(); });
    connect(actNewWindow, &QAction::triggered, this, [this] {
        if (FEvents.OnNewWindow)
            FEvents.OnNewWindow(this, false, nullptr, TViewType::vtSingle);
    });
    connect(actBiblePrintText, &QAction::triggered, this, [this] { actBiblePrintTextExecute(); });
    connect(actOptions, &QAction::triggered, this, [this] { ShowOptionsDialog(TBibleOptionsPage::Default); });
    connect(actShowHideViewerIcons, &QAction::triggered, this, [this](bool checked) { SetToolbarShown(checked); });

    // Held as a function object, so the printing command does not depend on which preview is used.
    // With a preview service present the document goes to it and the function ends; otherwise
    // ShowPrintPreview is called and gives back the user's choice.
    PrintPreview = [this](TRichView& printed) {
        if (GetPrintPreview()) {
            TPrintPreviewRequest request;
            request.WhiteTables = true;
            TTntMemIniFileEx* ini = GetConfigIni();
            // Without a settings file the header and footer are offered; with one, the view's own
            // setting decides.
            request.OfferBibleHeaderFooter =
                !ini || Config::Read(*ini, LinksSettings::kViewShowHeaderFooter.For(FIniSection));
            request.HeaderFooterFont = PrintStyleFont(printed, 10);
            ShowDocumentPrintPreview(printed, request, this);
            return;
        }
        const TPrintOptions offered = BiblePrintOptions();
        const TPrintOptions chosen = ShowPrintPreview(printed, offered, this);
        // The choice is stored only if it was offered, which a non-empty caption shows. Otherwise
        // PrintSections would carry a value the user never saw and overwrite the stored one.
        if (TTntMemIniFileEx* ini = GetConfigIni(); ini && !offered.SectionsCaption.isEmpty())
            Config::Write(*ini, BibleViewSettings::kPrintBibleHeaderFooter, chosen.PrintSections);
    };
    StartPanning = [](QWidget* target, QWidget* control) { return StartMousePanning(target, control); };
    // A copy across verses is of their wording, its first verse named.
    reader->SetOnCopyFragment([this](TRVDocument& fragment) {
        // The absolute index of the chapter's first verse: with verse 5 current at index 1005,
        // 1005 - 5 + 1 gives 1001. A copied verse 7 then becomes 1001 + 7 - 1 = 1007, which is
        // turned into the text that names the place.
        const int first = VerseAbsolute() - Verse() + 1;
        BibleViewRules::TidyCopiedVerses(fragment, tsVerseNumbers, [first](int verse) {
            return GlobalUtils::VerseIndexRangeToDisplayText(first + verse - 1, 3);
        });
    });
    reader->SetOnCopy([this](TRichView*) {
        // The monitor listens again once the copy is through.
        if (!FCopyBracket)
            FCopyBracket = std::make_unique<Utils2::TClipboardMonitorBracket>(true);
        // Posted, not sent, so it arrives after this callback has returned to the event loop.
        // Copies made before then share the one bracket. Qt takes ownership of the event and
        // deletes it.
        QCoreApplication::postEvent(this, new QEvent(ReaderCopiedEvent));
    });

    // Presses on the view's bars activate it; the bars' buttons come and go.
    for (QToolBar* toolbar : {tlbxBible, tbxVerseNav}) {
        // Covers the bars and the buttons they have now; buttons added later are picked up by the
        // ChildAdded case of ToolsEventFilter.
        toolbar->installEventFilter(this);
        for (QAction* action : toolbar->actions())
            if (QWidget* button = toolbar->widgetForAction(action))
                button->installEventFilter(this);
    }
    tlbxBibles->SetBordered(false);
}

// ---------------------------------------------------------------------------
// Activation

void TfmBibleView::SetActive(bool active) {
    // Ends the call when nothing changes, which also stops a handler that calls back with the same
    // state from looping.
    if (active == FActive)
        return;
    // Set first: a handler that activates the view again finds it active.
    FActive = active;
    tlbxBibles->SetBordered(active);
    // Deactivating only removes the border; the focus and the event handlers concern the view that
    // becomes active.
    if (!active)
        return;
    reader->setFocus(Qt::OtherFocusReason);
    if (FEvents.OnActivate)
        FEvents.OnActivate(this);
    if (!FEvents.OnViewChanged)
        return;
    // In a verse list the place reported is the list's current entry, not the passage waiting
    // behind it. A range whose First is 0 holds no place, and then nothing is reported.
    if (FViewType == TViewType::vtVerseList) {
        const TBCVR entry = FVerseList ? FVerseList->GetCurrentRange() : TBCVR{};
        if (entry.First != 0)
            FEvents.OnViewChanged(this, VerseIndexToVsRefArray(BCVToVerseIndex(entry.First)).front(), FCurrentVolume,
                                  FViewType);
    } else if (!FVsRef.empty()) {
        FEvents.OnViewChanged(this, FVsRef.front(), FCurrentVolume, FViewType);
    }
}

// Without a list there is nothing to save, and the answer is true, as after a successful save.
bool TfmBibleView::AskToSave() { return !FVerseList || FVerseList->AskToSave(); }

// FToolbarShown keeps the user's wish, while the bar itself is also hidden in a verse list.
// SaveState stores the wish, so saving during a list does not lose it.
void TfmBibleView::SetToolbarShown(bool shown) {
    FToolbarShown = shown;
    actShowHideViewerIcons->setChecked(shown);
    tlbxBible->setVisible(shown && FViewType != TViewType::vtVerseList);
}

void TfmBibleView::tlbxBibleMouseDown(QMouseEvent* mouse, QWidget* source) {
    SetActive(true);
    if (mouse->button() != Qt::RightButton)
        return;
    // popup returns at once, so the menu must outlive this function and is held by the view. The
    // next right click replaces it and thereby deletes the old one.
    FToolbarMenu = std::make_unique<QMenu>(this);
    FToolbarMenu->setObjectName(QStringLiteral("mnuViewToolbar"));
    FToolbarMenu->setFont(QApplication::font());
    FToolbarMenu->addAction(actShowHideViewerIcons);
    FToolbarMenu->popup(source->mapToGlobal(mouse->position().toPoint()) + QPoint(0, 5));
}

// Returning true ends the event here, false lets the watched widget handle it too. The filter sees
// the two bars, their buttons, the reader and the reader's viewport, so nearly every branch first
// asks which one it has.
bool TfmBibleView::ToolsEventFilter(QObject* watched, QEvent* event) {
    const bool onBar = watched == tlbxBible || watched == tbxVerseNav;
    // Recognises a button by its direct parent; widgets nested deeper inside a button do not
    // count.
    const bool onButton = !onBar && (watched->parent() == tlbxBible || watched->parent() == tbxVerseNav);
    switch (event->type()) {
    case QEvent::Paint:
        if (onBar) {
            // The bars stand on the reader's colour; the toolbar draws its
            // buttons over it.
            const TColor fill = BibleViewPainting::LeftDockColor(reader->Color(), !FPainter->BackgroundImage().isEmpty());
            if (fill != clNone) {
                auto* bar = static_cast<QWidget*>(watched);
                // Painting on the widget from here is allowed because its paint event is being
                // delivered. The painter is a temporary that ends with this statement, before the
                // bar opens its own to draw the buttons.
                QPainter(bar).fillRect(bar->rect(), ToQColor(fill));
            }
        }
        return false;
    case QEvent::ChildAdded:
        // At this event the child may still be under construction, so only its QObject side is
        // used. Installing the same filter again does not make it run twice.
        if (onBar)
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == reader->viewport()) {
            if (mouse->button() != Qt::MiddleButton)
                return false;
            // The step has to be one pixel before panning starts, since panning moves the text by
            // line steps. The PanningEndedEvent branch below sets it back.
            SetReaderScrollStep(1);
            if (StartPanning)
                StartPanning(reader->viewport()->parentWidget(), reader);
            QToolTip::hideText();
            return true;
        }
        if (!onBar && !onButton)
            return false;
        auto* source = static_cast<QWidget*>(watched);
        // On the two zoom buttons a right click resets the zoom instead of opening the bar's menu,
        // so it is caught before tlbxBibleMouseDown.
        const bool zoomButton = onButton && (source == tlbxBible->widgetForAction(actBibleZoomIn)
                                             || source == tlbxBible->widgetForAction(actBibleZoomOut));
        if (zoomButton && mouse->button() == Qt::RightButton) {
            SetActive(true);
            const int ppi = reader->PixelsPerInch();
            // Skips the zoom change when the reader is already at the normal resolution or reports
            // none.
            if (ppi != 0 && ppi != NormalPpi)
                SetZoom(NormalPpi);
            return true;
        }
        tlbxBibleMouseDown(mouse, source);
        // A right press has opened the menu and ends here. Other presses have activated the view
        // and go on to the button, which still needs them for its click.
        return mouse->button() == Qt::RightButton;
    }
    default:
        // Arrives at the reader itself, which was given to StartPanning as the control, and not at
        // its viewport.
        if (watched == reader && event->type() == PanningEndedEvent) {
            SetReaderScrollStep(ReaderLineStep);
            return true;
        }
        return false;
    }
}

void TfmBibleView::SetReaderScrollStep(int pixels) {
    // The scroll bar counts pixels: its position stays; panning moves it by
    // its line step.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(reader->viewport()->parentWidget())) {
        QScrollBar* bar = area->verticalScrollBar();
        // FPanSingleStep is 0 outside panning and otherwise holds the bar's own step. With a step
        // of 20, a call with 1 saves 20 and sets 1; a second call with 1 changes nothing, so the
        // saved 20 is not overwritten by 1; a call with 10 restores 20 and clears the field.
        if (pixels == 1 && FPanSingleStep == 0) {
            FPanSingleStep = bar->singleStep();
            bar->setSingleStep(1);
        } else if (pixels != 1 && FPanSingleStep > 0) {
            bar->setSingleStep(FPanSingleStep);
            FPanSingleStep = 0;
        }
    }
    // The reader's own step takes the number passed in, whereas the scroll bar goes back to
    // whatever it had before.
    reader->SetVSmallStep(pixels);
}

// ---------------------------------------------------------------------------
// Commands

void TfmBibleView::actGrabModeExecute() {
    // Read from the action and not passed in, because LoadState sets the mark and then calls this
    // directly. The scroll switch below is a static call that names no reader, unlike the options
    // and the cursor.
    const bool grab = actGrabMode->isChecked();
    // A hand that drags the text past the edge must not scroll it as well.
    TRichView::SetScrollWhileSelecting(!grab);
    // Changes the selection bit alone and keeps the reader's other options.
    reader->SetOptions(grab ? reader->Options() & ~unsigned(rvoAllowSelection) : reader->Options() | rvoAllowSelection);
    if (!grab) {
        reader->SetCursor(Qt::IBeamCursor);
        return;
    }
    reader->SetCursor(Qt::OpenHandCursor);
    int start = 0, length = 0;
    GetLinearSelection(*reader, start, length);
    // A selection made backwards has a negative length, so its left end is start + length: start
    // 50 and length -8 collapse to 42. A forward one collapses to its start. This leaves no marked
    // text behind in a mode that cannot select.
    if (length != 0)
        SetLinearSelection(*reader, length < 0 ? start + length : start, 0);
}

void TfmBibleView::actSyncExecute() {
    // Qt has already switched the mark when this runs. With no linked views the user is told to
    // choose one, and the line below takes the mark off again.
    if (actSync->isChecked() && LinkedViews().empty())
        AppMessageBox(GetMessageText("rc_bv_sync_choose"), MB_OK, this);
    actSync->setChecked(!LinkedViews().empty());
}

bool TfmBibleView::IsVerseTarget() const { return actVerseTarget->isChecked(); }

// Goes through the action, so a call from code takes the same way as a click on the button.
void TfmBibleView::Print() { actBiblePrintText->trigger(); }

TPrintOptions TfmBibleView::BiblePrintOptions() const {
    TPrintOptions options;
    options.WhiteTables = true;
    // The length is passed along because a string_view need not end in a null character.
    for (const std::string_view name : {DocumentMarkers::HeaderSection, DocumentMarkers::FooterSection})
        options.Sections.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
    TTntMemIniFileEx* ini = GetConfigIni();
    // Without a settings file, or with the header and footer switched off for this view, the
    // caption stays empty. PrintPreview takes that as the sign that no choice was offered.
    if (ini && Config::Read(*ini, LinksSettings::kViewShowHeaderFooter.For(FIniSection))) {
        options.SectionsCaption = QStringLiteral("Bible &header/footer");
        options.PrintSections = Config::Read(*ini, BibleViewSettings::kPrintBibleHeaderFooter);
    }
    return options;
}

void TfmBibleView::actBiblePrintTextExecute() {
    // A verse list prints itself; the header work below concerns the reader's document.
    if (FViewType == TViewType::vtVerseList && FVerseList) {
        FVerseList->Print();
        return;
    }
    // The header's first cell is as narrow as the screen allows; on paper
    // it keeps the width it has on screen.
    TRVTableCell* cell = nullptr;
    int bestWidth = 0;
    // A negative number means the document has no header table, and it is printed as it stands. A
    // number that leads to no table ends the command.
    if (const int header = FHelper->HeaderTableItemNo; header >= 0) {
        TRVDocument& document = reader->Document();
        TRVTableItem* table = header < document.ItemCount() ? document.GetTable(header) : nullptr;
        if (!table)
            return;
        cell = table->Cells(0, 0);
        if (cell) {
            // Kept so that the change made for printing can be undone afterwards. If the cell has
            // no rectangle on screen, its width stays as it is.
            bestWidth = cell->BestWidth;
            if (const std::optional<QRect> shown = reader->GetCellRect(cell->Data()))
                cell->BestWidth = shown->width();
            reader->Reformat();
        }
    }
    // The cell gets its old width back as soon as this returns, so the preview must have finished
    // with the reader's document by then.
    if (PrintPreview)
        PrintPreview(*reader);
    if (cell) {
        try {
            cell->BestWidth = bestWidth;
            reader->Reformat();
        } catch (const Exception&) {
            // The printed width stays on screen until the next rendering.
        }
    }
}

void TfmBibleView::UpdateTabTexts() {
    FTabs->UpdateTexts();
    RefreshView();
    // The place is named anew in the language now chosen (the captions).
    RaiseViewChanged();
}

// ---------------------------------------------------------------------------
// Modules and readings

void TfmBibleView::ModuleChanged(TModule* module) {
    if (!module)
        return;
    // These are the options the helper currently holds, so the tests ask whether the module plays
    // a part in the displayed text. A module that does not causes no new rendering.
    const TBibleFormatOptions& options = FHelper->FormatOptions;
    bool refresh = options.ShowCmtLinks && ModuleInArray(module, options.CmtLinkModules);
    if (!refresh && options.ShowInlineCmts)
        refresh = ModuleInArray(module, options.InlineCmts);
    // Dropped from the lookup list whether or not the view refreshes, and before a refresh could
    // use it. This alone does not cause one.
    if (ModuleInArray(module, FLookupModules))
        FLookupModules = RemoveModuleFromArray(module, FLookupModules);
    // A session of this very plan is reset, so it no longer refers to the module. The refresh
    // follows for a reading plan of any kind, even one that is not in this view's session.
    if (dynamic_cast<TReadingPlan*>(module)) {
        if (ReadingPlanSession.Plan == module)
            ReadingPlanSession = TReadingPlanSession();
        refresh = true;
    }
    if (refresh)
        RefreshView();
}

void TfmBibleView::TakeReadingPlanSession(const TReadingPlanSession& session) {
    // Accepts only a newer state of the session the view already has: both the plan and Sid must
    // match.
    if (session.Plan != ReadingPlanSession.Plan || session.Sid != ReadingPlanSession.Sid)
        return;
    for (const QString& passage : session.Urls) {
        const TBCVR range = DottedStrToBCVR(passage.toStdString());
        // A passage that cannot be read as a valid range is passed over, and the remaining ones
        // are still tried.
        if (!IsValidBCVR(range))
            continue;
        const int first = GlobalUtils::ChapterIndexOfVerseIndex(BCVToVerseIndex(range.First));
        // A Last of 0 marks a passage with a single place, so its last chapter is its first.
        const int last =
            range.Last != 0 ? GlobalUtils::ChapterIndexOfVerseIndex(BCVToVerseIndex(range.Last)) : first;
        // One passage that begins or ends in the chapter shown is enough: the whole session is
        // taken over and the view renders once, whatever passages follow.
        if (first == FChapterIndex || last == FChapterIndex) {
            ReadingPlanSession = session;
            RefreshView();
            return;
        }
    }
}

// Gives the highlights set in the current format options, while Highlights asks the user's data.
// The two can differ, and this one may be null if the options hold none.
TBibleHL* TfmBibleView::BibleHL() const { return FHelper->FormatOptions.UserHighlights; }

TBibleHL* TfmBibleView::Highlights() const {
    const TUserDataManager* manager = UserDataManager();
    // The count is checked before the first set is fetched. Without a manager or without sets the
    // result is null, which callers have to expect.
    return manager && manager->GetHighlightsCount() > 0 ? manager->GetHighlights(0) : nullptr;
}
