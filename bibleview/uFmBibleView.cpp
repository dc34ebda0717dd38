/*
 * Builds the Bible view widget: a reader for the passage, a tab bar, toolbars, a flash header and,
 * made when first needed, a verse list that takes the reader's place. Requests to go somewhere end
 * in ShowSingle or ShowCompared, which store the passage and volumes, switch the visible parts
 * through ShowViewKind, render into the reader's document, record history and scroll to the verse.
 * RefreshView takes the same path with FRefreshing set, which holds back the scrolling and the
 * report of a changed view. What the user does leaves through the FEvents callbacks, which may be
 * unset and are tested before the call. Volumes have to come in through BuildTabBar before there
 * is a default one to show.
 */
#include "bibleview/uFmBibleView.h"

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewHover.h"
#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/ParallelSetChooser.h"
#include "bibleview/TBibleSearchBox.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/TFlashHeader.h"
#include "bibleview/XrefDialogs.h"
#include "bibleview/uFmVerseList.h"
#include "foundation/base/ovColors.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/ChapterRenderer.h"
#include "markup/render/RenderSettings.h"
#include "markup/rtf/uFilters.h"
#include "markup/tags/ClipboardMonitor.h"
#include "markup/ui/SharedImages.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace {

// The reader's margin above the text, below the flash header when it shows.
constexpr int TextTopMargin = 5;

using BibleViewTabs::tkCompare;
using BibleViewTabs::tkList;
using BibleViewTabs::tkVolume;

// An empty passage, or one whose first verse index is below 1, becomes the first verse. The show
// methods can therefore read front() without a test. An index that is too high is not corrected
// here.
TVsRefArray WithValidFirstVerse(const TVsRefArray& refs) {
    if (refs.empty() || refs.front().VerseIndex < 1)
        return VerseIndexToVsRefArray(1);
    return refs;
}

// The reader's selection as the document rules ask for it.
class TReaderSelection final : public BibleViewRules::IReaderSelection {
public:
    explicit TReaderSelection(TRichView& reader) : FReader(reader) {}
    bool SelectionExists() override { return FReader.SelectionExists(); }
    TRVDocument* SelectionPart() override { return FReader.SelectionPart(); }
    bool SelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) override {
        return FReader.GetSelectionBounds(startItem, startOffset, endItem, endOffset, true);
    }
    bool RootSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) override {
        return FReader.GetRootSelectionBounds(startItem, startOffset, endItem, endOffset);
    }
    // Item numbers are taken in the reader's root document, as in CellSelected below, so an item
    // number from inside a table cell does not belong here.
    bool CoversRootItem(int itemNo) override { return FReader.SelectionCoversItem(FReader.Document(), itemNo); }
    bool CellSelected(int tableItem, int row, int col) override {
        return FReader.IsCellSelected(FReader.Document(), tableItem, row, col);
    }

private:
    // Borrowed, not owned: the adapter is made on the stack for one query and must not outlive the
    // reader.
    TRichView& FReader;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction

TfmBibleView::TfmBibleView(QWidget* parent)
    : QWidget(parent), FStyle(std::make_unique<TRVStyle>(MakeBibleDefStyle())),
      FHelper(std::make_unique<TParsingHelper>()), FVsRef(VerseIndexToVsRefArray(1)) {
    setObjectName(QStringLiteral("fmBibleView"));
    // The hooks set from here on are working defaults that an owner can replace after
    // construction. RecordHistory tests PushHistory for empty, so clearing that hook stops new
    // history entries.
    PushHistory = BibleViewRules::PushHistoryEntry;
    OpenExternal = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    AskUser = [this](const QString& text, bool question) {
        const int flags = question ? MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 : MB_OK | MB_ICONWARNING;
        // True means the agreeing button of the box that was shown: Yes for a question, OK for a
        // warning. A question has its second button, No, as the default, so a bare Enter declines.
        return AppMessageBox(text, flags, this) == (question ? IDYES : IDOK);
    };
    ContextMenu = [](TfmBibleView* view, const QPoint& point) { view->ShowContextMenu(point); };
    KeyState = [] { return QApplication::queryKeyboardModifiers(); };
    // Called by EnsureVerseList when the list is first needed. The callbacks keep a reference to
    // the view, which holds because the view owns the frame and destroys it in its own destructor.
    CreateVerseList = [](TfmBibleView& view) -> std::unique_ptr<IVerseListFrame> {
        auto list = std::make_unique<TfmVerseList>(&view);
        list->UserFormatting = view.GetShowUserFormatting();
        list->HoverPopup = view.HoverPopup;
        list->Reader().SetOnJump([&view](TRichView* sender, int id) { view.readerJump(sender, id); });
        // A verse the list asks to show goes first to the main window, which
        // may send it to a verse-target view.
        list->OnShowVerse = [&view](TfmVerseList*, int verseIndex, const TVolumePtr& volume) {
            // Starts false so that the view shows the verse itself when no handler is set or the
            // handler leaves the verse alone. An entry without a volume is then shown in the
            // default volume.
            bool handled = false;
            if (view.FEvents.OnVerseLink)
                view.FEvents.OnVerseLink(&view, VerseIndexToBCV(verseIndex), volume, handled);
            if (!handled)
                view.ShowVerseInVolume(verseIndex, volume ? volume : view.DefaultVolume());
        };
        list->OnWordClick = [&view](TfmVerseList*, const QString& text) {
            if (view.FEvents.OnWordClick)
                view.FEvents.OnWordClick(&view, text);
        };
        list->OnCloseView = [&view](TfmVerseList*) { view.CloseView(); };
        list->OnActivate = [&view](TfmVerseList*) { view.SetActive(true); };
        // Zooming in the list is passed on to the reader; SetZoom does the same in the other
        // direction, so both keep one size when the view switches between them.
        list->OnFontChange = [&view](TfmVerseList*, int ppi) { view.Reader().SetPixelsPerInch(ppi); };
        // The event wants a verse reference, so the packed verse goes through its absolute index
        // first. The volume is null because a list can hold entries of several volumes.
        list->OnVLChangeEvent = [&view](TfmVerseList*, TBCV first) {
            if (view.FEvents.OnViewChanged)
                view.FEvents.OnViewChanged(&view, VerseIndexToVsRefArray(BCVToVerseIndex(first)).front(), nullptr,
                                           TViewType::vtVerseList);
        };
        list->OnListChanged = [&view](TfmVerseList*, TVerseListAction action, int id, const QString& title) {
            if (view.FEvents.OnListChanged)
                view.FEvents.OnListChanged(&view, action, id, title);
        };
        return list;
    };
    // The first highlight set is the one rendered. Without user data, or with no set at all, the
    // option keeps its initial value, and index 0 is not asked for.
    if (TUserDataManager* userData = UserDataManager(); userData && userData->GetHighlightsCount() > 0)
        FHelper->FormatOptions.UserHighlights = userData->GetHighlights(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The outer layout stacks the tab bar over this row, which holds the toolbar, the reader and
    // later the verse list side by side. It is a member because EnsureVerseList adds the list's
    // widget to it long after construction.
    FBody = new QHBoxLayout;
    auto* body = FBody;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
    tlbxBible = new QToolBar(this);
    tlbxBible->setObjectName(QStringLiteral("tlbxBible"));
    tlbxBible->setWindowTitle(QStringLiteral("Bible view"));
    tlbxBible->setOrientation(Qt::Vertical);
    body->addWidget(tlbxBible);

    CreateNavigation();
    actGrabMode = tlbxBible->addAction(BibleViewPainting::TextIcon(QStringLiteral("\u21F3")),
                                       QStringLiteral("Grab and drag mode"));
    actGrabMode->setObjectName(QStringLiteral("actGrabMode"));
    actGrabMode->setCheckable(true);
    actParHorizontal = tlbxBible->addAction(BibleViewPainting::TextIcon(QStringLiteral("\u2016")),
                                            QStringLiteral("Arrange modules one beside the other (in columns)"));
    actParHorizontal->setObjectName(QStringLiteral("cmdParHorizontal"));
    actParVertical = tlbxBible->addAction(BibleViewPainting::TextIcon(QStringLiteral("\u2550")),
                                          QStringLiteral("Arrange modules one below the other (in rows)"));
    actParVertical->setObjectName(QStringLiteral("cmdParVertical"));
    // A QActionGroup is exclusive by default, so checking one arrangement unchecks the other.
    // ShowCompared relies on this: it reads the horizontal action and takes unchecked to mean
    // rows.
    auto* arrangement = new QActionGroup(this);
    for (QAction* action : {actParHorizontal, actParVertical}) {
        action->setCheckable(true);
        arrangement->addAction(action);
    }
    actParHorizontal->setChecked(true);
    // The Bibles compared, chosen: a picture as its neighbours have, so the
    // bar keeps the width of its pictures.
    actParallelSelect = tlbxBible->addAction(SharedImages::SmallIcon(SharedImages::siOldTestamentBook),
                                             QStringLiteral("Bibles..."));
    actParallelSelect->setObjectName(QStringLiteral("cmdParallelSelect"));
    FChooser = std::make_unique<TParallelSetChooser>(static_cast<IParallelSetHost&>(*this));
    ParallelSelect = [](TfmBibleView* view) { view->ParallelChooser().Execute(QCursor::pos()); };
    connect(actParallelSelect, &QAction::triggered, this, [this] { FChooser->Execute(QCursor::pos()); });
    FTabs = new TBibleViewTabs(*this);
    tlbxBibles = &FTabs->Bar();
    // The body is already in the layout, so the bar is inserted at position 0 to stand above it.
    layout->insertWidget(0, tlbxBibles);

    reader = new TRichViewEdit(this);
    reader->setObjectName(QStringLiteral("reader"));
    reader->SetStyle(FStyle.get());
    reader->SetReadOnly(true);
    reader->SetOptions(rvoAllowSelection | rvoCtrlJumps);
    reader->SetOnSelect([this](TRichView*) {
        if (FEvents.OnSelectionChanged)
            FEvents.OnSelectionChanged(this);
    });
    reader->SetOnJump([this](TRichView* sender, int id) { readerJump(sender, id); });
    reader->SetOnRVMouseDown([this](TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                    int itemNo, int x, int y) { readerRVMouseDown(sender, button, shift, itemNo, x, y); });
    reader->SetOnRVMouseUp([this](TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo,
                                  int x, int y) { readerRVMouseUp(sender, button, shift, itemNo, x, y); });
    reader->SetOnKeyDown([this](TRichView*, int& key, Qt::KeyboardModifiers) {
        // The key arrives by reference; after a step in the history it is set to 0 so that the
        // reader does not also act on it.
        if (MoveInHistory(BibleViewNav::HistoryMoveOfKey(key)))
            key = 0;
    });
    // Two filters are needed: a scroll area gets its resize itself, while mouse, wheel, context
    // menu and drop events go to its viewport. The eventFilter method tells them apart by the
    // watched object.
    reader->installEventFilter(this);
    reader->viewport()->installEventFilter(this);
    reader->viewport()->setAcceptDrops(true);
    body->addWidget(reader, 1);
    FFlashHeader = new TFlashHeader(*this, *reader);
    // ScrollToVerse asks for the header's height through this hook, not from the header, so the
    // height can be supplied from elsewhere. An empty hook counts as height 0.
    FlashHeaderHeight = [this] { return FFlashHeader->height(); };
    FPainter = std::make_unique<TVersePainter>(static_cast<IVersePainterHost&>(*this), *reader);
    CreateTools();
    // The keys and the display options.
    InstallKeyHandling();
    CreateOptionActions();
    // The context menu offers the options dialog and the toolbar switch.
    OptionActions = [this] { return std::vector<QAction*>{actOptions, actShowHideViewerIcons}; };
    // The reader's own copies offer what the clipboard settings allow, when
    // they are to apply to it.
    if (Config::Read(RenderSettings::kClipboardApplyToReader)) {
        // Starts from the full set of formats and clears the bit of each one switched off. With
        // Unicode and RTF off, for example, plain text stays allowed along with the formats that
        // have no setting here.
        unsigned formats = rvcfAll;
        if (!Config::Read(RenderSettings::kClipboardBibleUnicode))
            formats &= ~unsigned(rvcfUnicodeText);
        if (!Config::Read(RenderSettings::kClipboardBibleRtf))
            formats &= ~unsigned(rvcfRTF);
        if (!Config::Read(RenderSettings::kClipboardBibleText))
            formats &= ~unsigned(rvcfText);
        reader->SetCopyFormats(formats);
    }
    for (QToolBar* bar : {tlbxBible, tbxVerseNav}) {
        InstallToolbarIconPainter(bar);
        InstallToolbarChevron(bar);
    }

    // Has to come after the parts above are made: ShowViewKind sets the visibility of the parallel
    // actions and the flash header and reads the reader's margins.
    ShowViewKind(TViewType::vtSingle);
}

TfmBibleView::~TfmBibleView() {
    // A copy's monitor bracket still open runs the events when it closes:
    // it closes here, while the view is whole, its notice dropped and out of
    // the member that notice would reset (a second delete otherwise).
    QCoreApplication::removePostedEvents(this, ReaderCopiedEvent);
    if (std::unique_ptr<Utils2::TClipboardMonitorBracket> bracket = std::move(FCopyBracket))
        bracket.reset();
    // The verse list is a child widget: it goes before the frame's children.
    FVerseList.reset();
}

// ---------------------------------------------------------------------------
// Tabs

void TfmBibleView::BuildTabBar(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    // Stored first because the verse list, the tabs and the chooser are brought up to date from it
    // below. DropMissingVolumes also compares with this list, so after a change of volumes this
    // method has to run before that one.
    FVolumes = volumes;
    // The given default wins, then the first volume; with no volumes at all the default is null,
    // and the show methods do nothing for a null volume.
    FDefaultVolume = defaultVolume ? defaultVolume : volumes.empty() ? TVolumePtr() : volumes.front();
    if (FVerseList)
        FVerseList->SetVolumes(FVolumes, FDefaultVolume);
    FTabs->Build(FVolumes, FDefaultVolume);
    FChooser->VolumesChanged();
}

QWidget* TfmBibleView::TabBar() const { return tlbxBibles; }

void TfmBibleView::SelectTab(int kind, const TVolumePtr& volume) { FTabs->SelectTab(kind, volume); }

void TfmBibleView::SetDefaultVolume(const TVolumePtr& volume) {
    // The member follows only when the tab bar took the volume, so the marked tab and
    // FDefaultVolume cannot drift apart. A refused volume leaves the old default in place.
    if (FTabs->SetDefaultVolume(volume))
        FDefaultVolume = volume;
}

void TfmBibleView::UpdateVolumeTabCaption(const TVolumePtr& volume) { FTabs->UpdateVolumeTabCaption(volume); }

void TfmBibleView::FillSetMenu(QMenu* menu) { FChooser->FillSetMenu(menu); }

void TfmBibleView::TabBarPressed() {
    if (FEvents.OnActivate)
        FEvents.OnActivate(this);
}

void TfmBibleView::OpenTabInNewView(const TVolumePtr& volume, TViewType viewType) {
    if (FEvents.OnNewWindow)
        FEvents.OnNewWindow(this, true, volume, viewType);
}

// SetDefaultVolume alone changes this view silently; this method also tells the owner, and so
// suits a choice made by the user in the tab bar.
void TfmBibleView::MakeDefaultVolume(const TVolumePtr& volume) {
    SetDefaultVolume(volume);
    if (FEvents.OnSetDefaultVolume)
        FEvents.OnSetDefaultVolume(this, volume);
}

void TfmBibleView::VolumeRenamed(const TVolumePtr& volume) {
    if (FEvents.OnVolumeRenamed)
        FEvents.OnVolumeRenamed(this, volume);
}

void TfmBibleView::ShowVolumeInfo(const TVolumePtr& volume) {
    if (FEvents.OnVolumeInfo)
        FEvents.OnVolumeInfo(this, volume);
}

void TfmBibleView::ReorderVolumes() {
    if (FEvents.OnReorderVolumes)
        FEvents.OnReorderVolumes(this);
}

void TfmBibleView::CloseView() {
    if (FEvents.OnCloseView)
        FEvents.OnCloseView(this);
}

void TfmBibleView::ApplyListChange(TVerseListAction action, int listId, const QString& title) {
    // A list not made yet reads the stored lists when it is.
    if (FVerseList)
        FVerseList->ApplyListChange(action, listId, title);
}

// Sets both texts for the arrangement in columns. ShowCompared later replaces the set text with
// the volumes it has shown in that arrangement, but leaves the order text alone.
void TfmBibleView::SetHorizontalSets(const QString& setText, const QString& orderText) {
    FHorSetText = setText;
    FHorOrderText = orderText;
}

void TfmBibleView::SetVerticalSets(const QString& setText, const QString& orderText) {
    FVerSetText = setText;
    FVerOrderText = orderText;
}

// ---------------------------------------------------------------------------
// Showing a passage

void TfmBibleView::LoadOptions(const TVolumePtr& volume) {
    // The toggle letters the rendering meets, for the keys that switch them.
    FHelper->FormatOptions.ToggleLettersSeen.clear();
    // Fills the format options and the helper from the volume and this view's settings section. It
    // must run before ShowViewKind, which reads them for the flash header, and before the
    // rendering.
    RvBibleUtil::LoadDisplayOptions(FHelper->FormatOptions, *FHelper, volume, FIniSection, GetConfigIni());
}

void TfmBibleView::RecordHistory(const TVsRefArray& oldRefs, int oldScroll, TBibleHistoryData entry, bool fromHistory) {
    // The place being left is noted with its passage and scroll position before the new entry goes
    // in. A move within the history still does this but pushes nothing, since its entry is already
    // there.
    FHistory.Leave(oldRefs, oldScroll);
    if (!fromHistory && PushHistory) {
        PushHistory(FHistory, std::move(entry));
        UpdateHistoryButtons();
    }
}

void TfmBibleView::ApplyColumnWidths(const std::string& widths) {
    // The table's item number comes from the helper, so it is checked against the present
    // document: negative or past the end means there is no table to adjust. Callers apply the
    // widths after rendering and before Format, so that the layout is made with them.
    const int table = FHelper->TableItemNo;
    if (widths.empty() || table < 0 || table >= reader->Document().ItemCount())
        return;
    try {
        RvBibleUtil::SetColumnWidths(reader->Document(), table, widths);
    } catch (const Exception&) {
        // Widths the user's settings spoilt: the table keeps its own.
    }
}

void TfmBibleView::ShowMissingVerses() {
    // The system's window colour serves when there is no settings file or the section names no
    // background. The result goes to the helper as well as the reader, so the two agree although
    // nothing was rendered.
    TColor color = ColorToRGB(clWindow);
    if (TTntMemIniFileEx* ini = GetConfigIni())
        color = TColor(Config::Read(*ini, LinksSettings::kViewDefBackColor.For(FIniSection), int(color)));
    FHelper->BackColor = color;
    SetReaderColor(color);
    reader->Clear();
    // The message is written with text style 0, which takes the application's font here because
    // the text belongs to the interface and not to a volume.
    reader->Style().TextStyle(0).FontName = QApplication::font().family();
    reader->Document().AddNL(GetMessageText("rc_no_verses_in_bible"), 0, 0);
    reader->Format();
}

void TfmBibleView::ShowSingle(const TVsRefArray& refs, const TVolumePtr& volume, bool fromHistory) {
    // While the lock is on, or without a volume, the call changes nothing: passage, tab and
    // history stay as they are. RefreshView lifts the lock before it comes here.
    if (FRefreshLocked || !volume) {
        return;
    }
    // Read before the reader is cleared, because the history entry of the place being left needs
    // the old position.
    const int oldScroll = reader->VScrollPos();
    // A copy is needed: ShowCurrentReference passes FVsRef itself, and that member is overwritten
    // below.
    const TVsRefArray shown = WithValidFirstVerse(refs);
    const int v = shown.front().VerseIndex;

    SelectTab(tkVolume, volume);
    FViewType = TViewType::vtSingle;
    // Remembers the last volume shown alone, so that ShowInMode can return to it from the verse
    // list. The test keeps the remembered one when the view comes from a comparison or a list,
    // where FCurrentVolume is empty.
    if (FCurrentVolume)
        FPreviousVolume = FCurrentVolume;
    FCurrentVolume = volume;

    const TVsRefArray oldRefs = FVsRef;
    FVsRef = shown;
    FChapterIndex = GlobalUtils::ChapterIndexOfVerseIndex(v);
    FBook = GlobalUtils::BookOfVerseIndex(v);

    // The first verse of the passage decides. If the volume lacks it, the options are not loaded
    // for that volume, and a message stands in place of the text.
    const bool holds = volume->HasVerse(v);
    if (holds)
        LoadOptions(volume);
    // Its place matters: the flash header depends on the options just loaded, and the event it
    // raises reports FVsRef and FCurrentVolume, which must already be the new ones.
    ShowViewKind(TViewType::vtSingle);
    // The tab, passage and volume have changed by now, so moving on starts from the missing verse.
    // No history entry is made and nothing is scrolled.
    if (!holds) {
        ShowMissingVerses();
        UpdateNavButtons();
        return;
    }
    reader->Clear();
    try {
        // Comes after Clear, when the styles of the former chapter are no longer in use. A failure
        // here just leaves surplus styles behind, so it does not stop the chapter from being
        // shown.
        reader->Document().DeleteUnusedStyles(true, true, true);
    } catch (const Exception&) {
    }
    FLookupModules = GetLookupModules(volume);
    RvBibleUtil::RenderChapter(reader->Document(), volume, FVsRef, *FHelper, MakeSessionArray(ReadingPlanSession));
    SetReaderColor(FHelper->BackColor);
    ApplyColumnWidths(ColWidthsSingle);
    reader->Format();
    // The step is measured with the font of the document's styles, so it is worked out again once
    // the new chapter has been rendered.
    UpdateWheelStep();
    RecordHistory(oldRefs, oldScroll, {volume, TViewType::vtSingle, FVsRef, -1}, fromHistory);
    // During a refresh the scroll is skipped, because RefreshView puts the reader back to the
    // exact pixel itself.
    if (!FRefreshing)
        ScrollToVerse(GlobalUtils::VerseNumberOfVerseIndex(v), true, -1);
    UpdateNavButtons();
}

void TfmBibleView::ShowCompared(const TVsRefArray& refs, const TVolumes& volumes, const QString& setName,
                                bool fromHistory) {
    if (FRefreshLocked)
        return;
    Utils::TWaitCursor wait;
    const int oldScroll = reader->VScrollPos();
    const TVsRefArray shown = WithValidFirstVerse(refs);
    const int v = shown.front().VerseIndex;

    // FParallelVolumes keeps the whole set that was asked for, while FShownParallelVolumes below
    // holds the part drawn for this verse. Keeping both lets a volume left out at one verse come
    // back at another.
    FParallelVolumes = volumes;
    // ActiveVolume prefers the volume under the mouse, and the one noted before may not belong to
    // the new set.
    FVolumeUnderMouse.reset();
    SelectTab(tkCompare, nullptr);

    TTntMemIniFileEx* ini = GetConfigIni();
    const bool hide = ini && Config::Read(*ini, LinksSettings::kViewParHideVols.For(FIniSection));
    FShownParallelVolumes = BibleViewRules::ShownParallelVolumes(volumes, v, hide);
    // One table has one set of format options, so those of the first volume shown apply to the
    // others too.
    if (!FShownParallelVolumes.empty())
        LoadOptions(FShownParallelVolumes.front());

    FViewType = TViewType::vtParallel;
    if (FCurrentVolume)
        FPreviousVolume = FCurrentVolume;
    // A comparison has no single current volume. It is first saved in FPreviousVolume above, and
    // the empty value is what the changed-view event then carries.
    FCurrentVolume.reset();
    const TVsRefArray oldRefs = FVsRef;
    FVsRef = shown;
    FChapterIndex = GlobalUtils::ChapterIndexOfVerseIndex(v);
    FBook = GlobalUtils::BookOfVerseIndex(v);

    ShowViewKind(TViewType::vtParallel);
    reader->Clear();
    // With no volume to show, a message is written and formatted, but the history, the remembered
    // set and the scroll position are left out.
    if (FShownParallelVolumes.empty()) {
        RvAddHtmlUtf8(*reader, GetMessageTextUtf8("rc_html_parallel_no_bible"));
    } else {
        const bool horizontal = actParHorizontal->isChecked();
        const QString arrangement = horizontal ? QStringLiteral("hor") : QStringLiteral("ver");
        const QString setText = TVolumeManager::VolumesToText(volumes);
        if (ini) {
            // The name of the last set is stored separately for columns ("hor") and rows ("ver"),
            // so each arrangement recalls its own.
            const Config::TString lastSet =
                BibleViewSettings::kViewParallelLastSet.For(FIniSection, arrangement);
            const QString last = Config::Read(*ini, lastSet);
            if (!last.isEmpty()) {
                TVolumes named;
                if (TVolumeManager* manager = VolumeManager())
                    manager->ParseVolumeList(Config::Read(*ini, BibleViewSettings::kBibleSet.For(last)), u',',
                                             named);
                // The remembered name is dropped once it no longer describes what is shown. If it
                // stands for volumes X and Y and X and Z are shown without a name, it is deleted;
                // with a new name given, that name is written just below. Showing X and Y again
                // without a name keeps it.
                if (!BibleViewRules::SameVolumeSet(named, volumes))
                    Config::Delete(*ini, lastSet);
            }
            if (!setName.isEmpty())
                Config::Write(*ini, lastSet, setName);
        }
        (horizontal ? FHorSetText : FVerSetText) = setText;
        try {
            reader->Document().DeleteUnusedStyles(true, true, true);
        } catch (const Exception&) {
        }
        FLookupModules = GetLookupModules(FShownParallelVolumes.front());
        RvBibleUtil::RenderParallel(reader->Document(), FShownParallelVolumes, FVsRef, *FHelper,
                                    MakeSessionArray(ReadingPlanSession));
        SetReaderColor(FHelper->BackColor);
        // Widths for one volume, for columns and for rows are held apart, because the tables
        // differ in their columns.
        ApplyColumnWidths(horizontal ? ColWidthsParallelHor : ColWidthsParallelVer);
    }
    reader->Format();
    if (!FShownParallelVolumes.empty()) {
        // The entry carries no volume, just the view type and the passage, unlike the entry
        // ShowSingle makes.
        RecordHistory(oldRefs, oldScroll, {nullptr, TViewType::vtParallel, FVsRef, 0}, fromHistory);
        if (!FRefreshing)
            ScrollToVerse(GlobalUtils::VerseNumberOfVerseIndex(v), true, -1);
    }
    UpdateNavButtons();
}

void TfmBibleView::ShowInMode(const TVsRefArray& refs) {
    // The verse list shows no passage, so a reference leads back to a single volume: the one shown
    // before the list, or else the default. Coming from volume X to the list, a reference opens in
    // X again.
    if (FViewType == TViewType::vtVerseList) {
        FViewType = TViewType::vtSingle;
        FCurrentVolume = FPreviousVolume ? FPreviousVolume : FDefaultVolume;
    }
    // FCurrentVolume and FParallelVolumes are passed by reference although the callees assign to
    // those same members; that works because each is then assigned to itself. The empty set name
    // stores no new name for the comparison.
    if (FViewType == TViewType::vtSingle)
        ShowSingle(refs, FCurrentVolume, false);
    else
        ShowCompared(refs, FParallelVolumes, {}, false);
}

void TfmBibleView::ShowReference(const TVsRefArray& refs) {
    // This is the state before a passage has been shown: single view, no current volume. The
    // default volume is taken, and without one the request is dropped.
    if (FViewType == TViewType::vtSingle && !FCurrentVolume) {
        if (FDefaultVolume)
            ShowSingle(refs, FDefaultVolume, false);
        return;
    }
    ShowInMode(refs);
}

void TfmBibleView::ShowCurrentReference() { ShowInMode(FVsRef); }

void TfmBibleView::ShowVerseAbsolute(int index) {
    // Absolute indexes run from 1 to BibleVerseCount. One outside, such as 0 or a step past the
    // last verse, is ignored and not clamped.
    if (index >= 1 && index <= BibleVerseCount)
        ShowReference(VerseIndexToVsRefArray(index));
}

void TfmBibleView::ShowVerseInVolume(int index, const TVolumePtr& volume) {
    if (index >= 1 && index <= BibleVerseCount && volume)
        ShowSingle(VerseIndexToVsRefArray(index), volume, false);
}

void TfmBibleView::ShowChapter(const TVsRefArray& refs, const TVolumePtr& volume) {
    if (volume)
        ShowSingle(refs, volume, false);
}

void TfmBibleView::ShowParallel(const TVsRefArray& refs, const TVolumes& volumes, const QString& setName) {
    ShowCompared(refs, volumes, setName, false);
}

void TfmBibleView::ShowViewKind(TViewType viewType) {
    const bool parallel = viewType == TViewType::vtParallel;
    // The chooser and the two arrangements have a meaning in a comparison alone, so they are
    // hidden in the other kinds of view.
    for (QAction* action : {actParallelSelect, actParVertical, actParHorizontal})
        action->setVisible(parallel);
    // Worked out before the margins are set, since the top margin grows by the header's height
    // while it shows. The number of compared volumes counts as well, so ShowCompared fills
    // FShownParallelVolumes before calling this.
    FFlashHeaderVisible = BibleViewRules::FlashHeaderVisible(viewType, FHelper->FormatOptions, *FHelper,
                                                             int(FShownParallelVolumes.size()));
    FFlashHeader->setVisible(FFlashHeaderVisible);
    if (FFlashHeaderVisible)
        FFlashHeader->UpdateBounds();
    // At the top of the passage nothing lies under the strip: the chapter's
    // title and its links begin below it.
    reader->SetMargins(reader->LeftMargin(), TextTopMargin + (FFlashHeaderVisible ? FFlashHeader->height() : 0),
                       reader->RightMargin(), reader->BottomMargin());
    if (viewType != TViewType::vtVerseList) {
        // A hidden reader means that the verse list was up. The swap and the move of the focus
        // happen only then; going from chapter to chapter leaves the focus where it was.
        if (reader->isHidden()) {
            // Painting is held back until the list is hidden and the reader shown, so the view is
            // not drawn with both or neither of them.
            setUpdatesEnabled(false);
            if (FVerseList)
                FVerseList->Widget()->hide();
            // The toolbar returns only if it was switched on; FToolbarShown keeps that choice
            // while the list hides the bar.
            tlbxBible->setVisible(FToolbarShown);
            reader->show();
            reader->setFocus();
            setUpdatesEnabled(true);
        }
    } else if (FVerseList && FVerseList->Widget()->isHidden()) {
        reader->hide();
        tlbxBible->hide();
        // A tag of 1 asks for the list to be displayed anew when it next comes up. It is reset at
        // once, so one request is served once.
        if (FVerseList->Tag() == 1) {
            FVerseList->RedisplayKeepingScroll();
            FVerseList->SetTag(0);
        }
        FVerseList->Widget()->show();
        // The list may have missed changes of settings and zoom while hidden, so both are applied
        // before it is displayed again.
        FVerseList->ApplyViewSettings(FIniSection);
        FVerseList->SetPixelsPerInch(reader->PixelsPerInch());
        FVerseList->RedisplayKeepingScroll();
        FVerseList->Widget()->setFocus();
    }
    // Set before the event below, which passes the new kind on. The show methods have set it
    // already, but the constructor relies on this line.
    FViewType = viewType;
    // A passage shown anew (a note of its chapter saved, its highlights)
    // is no change of place: followed, the book view left a note being
    // written for the verse shown here, and what was typed next went
    // into that verse's note.
    if (FEvents.OnViewChanged && !FRefreshing)
        FEvents.OnViewChanged(this, FVsRef.front(), FCurrentVolume, FViewType);
}

// ---------------------------------------------------------------------------
// Re-rendering

void TfmBibleView::RefreshView() {
    // The list has no passage to render, so it redisplays its entries and the path below, which
    // belongs to the reader, is skipped.
    if (FViewType == TViewType::vtVerseList) {
        if (FVerseList) {
            FVerseList->RedisplayKeepingScroll();
            FVerseList->ApplyViewSettings(FIniSection);
        }
        return;
    }
    // To the pixel: the current verse is scrolled to one, not to a step.
    const int scroll = reader->ScrollY();
    FRefreshing = true;
    Utils::LockRedraw(reader, true);
    // The selection is kept as a start and a length in the running text because rendering replaces
    // the document's items.
    int start = 0, length = 0;
    GetLinearSelection(*reader, start, length);
    // A lock still set would make ShowSingle and ShowCompared return at once, and the refresh
    // would do nothing.
    FRefreshLocked = false;
    try {
        ShowCurrentReference();
    } catch (...) {
        // The flag and the redraw lock must be undone before the exception goes on. Otherwise
        // later navigation would neither scroll nor report its changes, and the reader would stay
        // unpainted.
        FRefreshing = false;
        Utils::LockRedraw(reader, false);
        throw;
    }
    FRefreshing = false;
    if (length != 0)
        SetLinearSelection(*reader, start, length);
    // Comes after the selection is restored, so that the saved position has the last word.
    reader->ScrollTo(scroll);
    Utils::LockRedraw(reader, false);
}

void TfmBibleView::RefreshIfCommentaryChanged(const TModule* module, const TBCVR& range) {
    const TBCV r = range.First;
    // Without a module, or when the verse part of the range's start is 0, the view is left as it
    // is.
    if (!module || BCVVerse(r) == 0)
        return;
    const TBibleFormatOptions& options = FHelper->FormatOptions;
    const auto contains = [module](const TModules& modules) {
        return std::find(modules.begin(), modules.end(), module) != modules.end();
    };
    // The module matters if its links are shown or its text stands inline; being listed is not
    // enough when the matching option is off.
    const bool shown = (options.ShowCmtLinks && contains(options.CmtLinkModules))
                    || (options.ShowInlineCmts && contains(options.InlineCmts));
    // FChapterIndex counts chapters through the whole Bible, so it is turned into a chapter number
    // within the book first. Only the start of the range counts: a change at Genesis 1:3 does not
    // redraw Genesis 2.
    if (shown && BCVBook(r) == FBook && BCVChapter(r) == GlobalUtils::ChapterNumberOfChapterIndex(FChapterIndex))
        RefreshView();
}

void TfmBibleView::RefreshIfShowsVolume(const TVolumePtr& volume) {
    // The view type is not tested. FParallelVolumes survives a return to the single view, so a
    // volume of the last comparison refreshes the view there too.
    if (volume && (volume == FCurrentVolume || BibleViewRules::ContainsVolume(FParallelVolumes, volume)))
        RefreshView();
}

void TfmBibleView::RefreshIfUserLayerChanged(TModule* module, const TBCVR& range) {
    RefreshIfCommentaryChanged(module, range);
}

void TfmBibleView::RefreshIfSamePassage(IBibleView* other) {
    // The cast gives null for a null argument or another kind of view, and both are ignored.
    const auto* view = dynamic_cast<const TfmBibleView*>(other);
    // Two comparisons both have an empty current volume, so they match by chapter alone, whichever
    // volumes they compare.
    if (view && view->FViewType == FViewType && view->FChapterIndex == FChapterIndex
        && view->FCurrentVolume == FCurrentVolume)
        RefreshView();
}

void TfmBibleView::DropMissingVolumes() {
    if (!BibleViewRules::ContainsVolume(FVolumes, FCurrentVolume))
        FCurrentVolume = FDefaultVolume;
    FHistory.DropMissing(FVolumes);
    UpdateHistoryButtons();
    TVolumes present;
    for (const TVolumePtr& volume : FParallelVolumes)
        if (BibleViewRules::ContainsVolume(FVolumes, volume))
            present.push_back(volume);
    // The volumes that remain keep their order, which is also the order in which they were
    // compared.
    FParallelVolumes = std::move(present);
    if (FViewType == TViewType::vtVerseList)
        EnsureVerseList(false);
    else
        ShowCurrentReference();
}

// ---------------------------------------------------------------------------
// The verse list

void TfmBibleView::EnsureVerseList(bool stayInMode) {
    // Runs once. The widget is hidden at first because ShowViewKind brings the list up only when
    // it finds it hidden, and the volumes go in before the new, empty list is loaded.
    if (!FVerseList) {
        FVerseList = CreateVerseList(*this);
        FVerseList->ApplyViewSettings(FIniSection);
        FVerseList->SetPixelsPerInch(reader->PixelsPerInch());
        FVerseList->Widget()->hide();
        // Beside the reader, in its place when shown.
        FBody->addWidget(FVerseList->Widget(), 1);
        FVerseList->SetVolumes(FVolumes, FDefaultVolume);
        FVerseList->LoadList(-1);
    }
    if (!stayInMode) {
        // A second call while the list is up finds FCurrentVolume empty, and the test keeps it
        // from wiping out the volume to return to.
        if (FCurrentVolume)
            FPreviousVolume = FCurrentVolume;
        FCurrentVolume.reset();
        FViewType = TViewType::vtVerseList;
        SelectTab(tkList, nullptr);
        ShowViewKind(TViewType::vtVerseList);
    }
}

void TfmBibleView::AddVersesToList(const std::vector<std::uint32_t>& list, const TVolumes& volumes) {
    // The setting says to jump and the parameter says to stay, hence the negation. When staying,
    // the list is still made if needed, so the verses have a place to go. The setting is read
    // again for each addition.
    EnsureVerseList(!Config::Read(BibleViewSettings::kJumpToVerseListOnAdd));
    FVerseList->AddVerseIndexes(list, volumes);
}

void TfmBibleView::AddRangeToList(const TBCVR& range, const TVolumePtr& volume) {
    EnsureVerseList(!Config::Read(BibleViewSettings::kJumpToVerseListOnAdd));
    FVerseList->AddEntry(range, volume, true);
}

bool TfmBibleView::event(QEvent* event) {
    if (event->type() == ReaderCopiedEvent) {
        // The copy's clipboard bracket closes when this posted event arrives, that is, from the
        // event loop and not in the middle of the copy.
        FCopyBracket.reset();
        return true;
    }
    if (event->type() == AddVersesToListEvent) {
        // The cast relies on the event's type alone, so an event posted with this type must be a
        // TAddVersesToListEvent. The same holds for TShowInVolumeEvent below.
        const auto* add = static_cast<TAddVersesToListEvent*>(event);
        AddRangeToList(add->Range, add->Volume);
        return true;
    }
    if (event->type() == ShowInVolumeEvent) {
        // A Bible chosen in the search box.
        ShowSingle(FVsRef, static_cast<TShowInVolumeEvent*>(event)->Volume, false);
        // The focus goes back to the text unless the user wants to go on typing in the box.
        if (!Config::Read(BibleViewSettings::kKeepFocusOnInputBox))
            reader->setFocus();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// Colours and painting

void TfmBibleView::ApplyColors() { FPainter->ApplyColors(); }

int TfmBibleView::HoverVerse() const { return FPainter->HoverVerse(); }

TColor TfmBibleView::ReaderColor() const { return reader->Color(); }

bool TfmBibleView::HandToolOn() const { return actGrabMode->isChecked(); }

void TfmBibleView::RepaintBars() {
    tlbxBibles->update();
    tlbxBible->update();
    tbxVerseNav->update();
}

void TfmBibleView::SetReaderColor(TColor color) {
    if (color == reader->Color())
        return;
    reader->SetColor(color);
    // The left bars stand on the reader's colour.
    tlbxBible->update();
    tbxVerseNav->update();
}

// ---------------------------------------------------------------------------
// Look-ups and zoom

TModules TfmBibleView::GetLookupModules(const TVolumePtr& volume) const {
    TTntMemIniFileEx* ini = GetConfigIni();
    TModuleManager* modules = ModuleManager();
    // Settings, module manager and volume are all needed to find the look-up modules; lacking one
    // of them gives an empty list, as does a volume with no modules set.
    if (!ini || !modules || !volume)
        return {};
    const QString ids = BibleViewRules::LookupModuleIds(*ini, FIniSection, volume->Name());
    if (ids.isEmpty())
        return {};
    return modules->GetModulesByIdList(ids, TModuleKind::Any, u'|');
}

void TfmBibleView::UpdateWheelStep() {
    // A reader that reports no resolution is measured at 96 pixels per inch, so the step is not
    // computed from 0.
    const int ppi = reader->PixelsPerInch() > 0 ? reader->PixelsPerInch() : 96;
    // Style 10 exists only when there are at least 11 styles; a shorter style list falls back on
    // style 0.
    const QString font = reader->Style().TextStyleCount() > 10 ? reader->Style().TextStyle(10).FontName
                                                              : reader->Style().TextStyle(0).FontName;
    reader->SetWheelStep(BibleViewRules::WheelStepForZoom(ppi, [&](int size) {
        return GlobalUtils::FontTextHeight(reader, font, size, QStringLiteral("W"));
    }));
}

void TfmBibleView::SetZoom(int ppi) {
    // The reader is not redrawn until the new size is complete. The list follows if it exists;
    // then the wheel step is measured again and the current verse brought back, since the text
    // above it has changed height.
    Utils::LockRedraw(reader, true);
    reader->SetPixelsPerInch(ppi);
    Utils::LockRedraw(reader, false);
    if (FVerseList)
        FVerseList->SetPixelsPerInch(ppi);
    UpdateWheelStep();
    ScrollToCurrentVerse();
}

void TfmBibleView::ZoomIn() {
    // ZoomStep may return no value, and the zoom then stays as it is without a new layout.
    if (const std::optional<int> ppi = BibleViewNav::ZoomStep(reader->PixelsPerInch(), true))
        SetZoom(*ppi);
}

void TfmBibleView::ZoomOut() {
    if (const std::optional<int> ppi = BibleViewNav::ZoomStep(reader->PixelsPerInch(), false))
        SetZoom(*ppi);
}

// ---------------------------------------------------------------------------
// Verses

int TfmBibleView::Verse() const { return FVsRef.empty() ? 0 : GlobalUtils::VerseNumberOfVerseIndex(FVsRef.front().VerseIndex); }

// The move and the report go together here, so a caller that wants other frames to follow uses
// this and not MoveToVerse.
void TfmBibleView::SetVerse(int verse) {
    MoveToVerse(verse);
    RaiseViewChanged();
}

TVolumePtr TfmBibleView::ActiveVolume() const {
    // In a comparison the volume last under the mouse comes first, then the first of the set. With
    // neither, FCurrentVolume is returned, which ShowCompared has emptied.
    if (FViewType == TViewType::vtParallel) {
        TVolumePtr volume = FVolumeUnderMouse ? FVolumeUnderMouse
                          : FParallelVolumes.empty() ? TVolumePtr() : FParallelVolumes.front();
        if (volume)
            return volume;
    }
    return FCurrentVolume;
}

// ---------------------------------------------------------------------------
// Scrolling and selection

void TfmBibleView::ScrollToVerse(int verse, bool scroll, int mode) {
    if (verse <= 0)
        return;
    // A mode of -1 means that the user's setting decides; a setting of 0 then leaves the scroll
    // position alone, as the tests below ask for more than 0.
    if (mode == -1)
        mode = Config::Read(BibleViewSettings::kViewVerseInView.For(BibleViewSettings::ViewSectionOrGeneral(FIniSection)));
    if (scroll && mode > 0 && verse > 1) {
        const auto checkpointY = [this](int number) {
            return reader->GetCheckpointY(QString::fromStdString(DocumentMarkers::VerseCheckpointName(number)));
        };
        TRVDocument* part = nullptr;
        int itemNo = 0;
        const QString name = QString::fromStdString(DocumentMarkers::VerseCheckpointName(verse));
        if (reader->FindCheckpoint(name, part, itemNo)) {
            // A checkpoint that is found but has no position yet gives nothing to scroll to, so
            // the method ends here.
            const std::optional<int> top = reader->GetCheckpointY(*part, itemNo);
            if (!top)
                return;
            BibleViewRules::TVersePlacement place;
            place.Top = *top;
            // The next verse's top marks where this one ends. The last verse of the chapter has no
            // next checkpoint, and 0 stands for that.
            place.Next = checkpointY(verse + 1).value_or(0);
            place.ViewHeight = reader->viewport()->height();
            // The strip of the flash header covers the top of the text, so its height counts as
            // not visible while it shows.
            place.HeaderHeight = FFlashHeaderVisible && FlashHeaderHeight ? FlashHeaderHeight() : 0;
            place.ScrollY = reader->ScrollY();
            place.LineHeight = reader->fontMetrics().height();
            place.ParagraphMode = FHelper->FormatOptions.ParagraphMode;
            // No value means that the scroll position may stay. INT_MAX stands for the end of the
            // text and is replaced by the document's height.
            if (const std::optional<int> target = BibleViewRules::VerseScrollTarget(place, mode))
                reader->ScrollTo(*target == INT_MAX ? reader->DocumentHeight() : *target);
        }
    } else if (scroll && mode > 0 && verse == 1)
        reader->ScrollTo(0);
    // Done even when nothing was scrolled, because what is painted for the current verse may have
    // changed with the verse.
    reader->viewport()->update();
}

void TfmBibleView::ScrollToCurrentVerse() { ScrollToVerse(Verse(), true, -1); }

int TfmBibleView::VerseAtPoint(int x, int y) {
    TRVDocument* part = nullptr;
    int itemNo = 0, offset = 0;
    // Gives 0 where no item lies under the point, which callers can tell from a verse because
    // verses count from 1.
    if (!reader->GetItemAt(QPoint(x, y), part, itemNo, offset, false) || !part)
        return 0;
    return BibleViewRules::VerseOfItem(*part, itemNo);
}

TVolumePtr TfmBibleView::VolumeOfTag(const std::string& tag, const TVolumePtr& fallback) {
    // The fallback is used in three cases: the tag names no volume, there is no volume manager, or
    // the manager does not find the name.
    const QString name = BibleViewRules::VolumeNameOfTag(tag);
    if (!name.isEmpty())
        if (TVolumeManager* manager = VolumeManager())
            if (TVolumePtr volume = manager->FindByName(name))
                return volume;
    return fallback;
}

bool TfmBibleView::GetSelectionInVerse(int& verse, int& start, int& length) {
    // A position in a verse is meaningful for one volume's text, so a comparison or a list gives
    // false. The output arguments are written only on success.
    if (FViewType != TViewType::vtSingle || !FCurrentVolume)
        return false;
    TReaderSelection selection(*reader);
    const auto result = BibleViewRules::SelectionInVerse(selection, reader->Document(), FHelper->TableItemNo);
    if (!result)
        return false;
    verse = result->VerseIndex;
    start = result->Start;
    length = result->Length;
    return true;
}

std::vector<BibleViewRules::TVerseSelection> TfmBibleView::GetSelectionInVerses() {
    if (FViewType != TViewType::vtSingle || !FCurrentVolume)
        return {};
    TReaderSelection selection(*reader);
    return BibleViewRules::SelectionInVerses(selection, reader->Document(), FHelper->TableItemNo);
}

TBCVR TfmBibleView::GetSelectedRange() const {
    TReaderSelection selection(*reader);
    // The current verse is handed on for the rules to use, raised to index 1 at least so that the
    // conversion gets a valid index. Without a passage it is 0.
    const TBCV current = FVsRef.empty() ? 0 : VerseIndexToBCV(std::max<int>(1, FVsRef.front().VerseIndex));
    return BibleViewRules::SelectedRange(selection, reader->Document(), FHelper->TableItemNo, current);
}

// ---------------------------------------------------------------------------
// Mouse and resizing

void TfmBibleView::ReaderWheel(int delta, Qt::KeyboardModifiers modifiers) {
    // With Ctrl the zoom actions are triggered, as from the toolbar or a key. Without it one event
    // moves one verse whatever the size of delta: at verse 5, a delta of -120 goes to 6 and 120 to
    // 4.
    if (modifiers & Qt::ControlModifier)
        (delta > 0 ? actBibleZoomIn : actBibleZoomOut)->trigger();
    else
        SetVerse(Verse() + (delta < 0 ? 1 : -1));
}

bool TfmBibleView::eventFilter(QObject* watched, QEvent* event) {
    // The tools see the event first, and what they use up does not reach the cases below.
    if (ToolsEventFilter(watched, event))
        return true;
    // A new width breaks the lines anew and moves the verses, so the current one is brought back
    // into view. False lets the reader handle the resize itself.
    if (watched == reader && event->type() == QEvent::Resize) {
        if (!FVsRef.empty() && FVsRef.front().VerseIndex > 0)
            ScrollToVerse(Verse(), true, -1);
        return false;
    }
    if (watched != reader->viewport())
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // A purely sideways turn has no vertical part and is left to the reader.
        if (delta == 0)
            return false;
        if ((wheel->modifiers() & Qt::ControlModifier) ||
            Config::Read(BibleViewSettings::kViewWheelMovesVerse.For(BibleViewSettings::ViewSectionOrGeneral(FIniSection)))) {
            ReaderWheel(delta, wheel->modifiers());
            return true;
        }
        // Without Ctrl and with the setting off, the wheel scrolls the text in the reader's
        // ordinary way.
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (actGrabMode->isChecked() && mouse->button() == Qt::LeftButton) {
            // The scroll position and the mouse height at the press are kept, and later moves are
            // measured from them. Rounding to scroll steps therefore does not add up during a long
            // drag.
            FGrabbing = true;
            FGrabStartPos = reader->VScrollPos();
            FGrabStartY = int(mouse->position().y());
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!FGrabbing) {
            // Without a drag the move serves hovering, and false passes it on so that selecting
            // text with the mouse still works.
            readerMouseMove(int(mouse->position().x()), int(mouse->position().y()));
            return false;
        }
        const int pos = BibleViewRules::HandToolScrollPos(FGrabStartPos, FGrabStartY, int(mouse->position().y()),
                                                          reader->VSmallStep(), reader->VScrollMax());
        if (pos != reader->VScrollPos())
            reader->SetVScrollPos(pos);
        reader->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Tried before the end of a drag, so a release that stands for a step in the history does
        // not reach the hand tool.
        if (MoveInHistory(BibleViewNav::HistoryMoveOfButton(mouse->button(), mouse->buttons(), mouse->modifiers())))
            return true;
        if (!FGrabbing)
            return false;
        FGrabbing = false;
        reader->viewport()->setCursor(reader->Cursor());
        return true;
    }
    case QEvent::ContextMenu:
        // The view's own menu opens on the right button's release.
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives both the enter and the move event from QDropEvent, so one cast serves the two
        // cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!AcceptsDrop(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The data is tested again at the drop itself; false leaves foreign data to the reader.
        if (!AcceptsDrop(drop->mimeData()))
            return false;
        DropVerses(drop->mimeData());
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------

void TfmBibleView::GetVolumes(TVolumes& tabs, TVolumes& parallel, TVolumePtr& current,
                              TVolumePtr& defaultVolume) const {
    GetBibleViewVolumes(*this, tabs, parallel, current, defaultVolume);
}

// Falls back on the default volume where ActiveVolume does not, so in a comparison or a list this
// names the default volume.
std::shared_ptr<TVolume> TfmBibleView::Volume() const { return FCurrentVolume ? FCurrentVolume : FDefaultVolume; }

void GetBibleViewVolumes(const TfmBibleView& view, TVolumes& tabVolumes, TVolumes& parallelVolumes,
                         TVolumePtr& currentVolume, TVolumePtr& defaultVolume) {
    tabVolumes = view.Volumes();
    currentVolume = view.CurrentVolume();
    defaultVolume = view.DefaultVolume();
    // Outside a comparison the argument is left untouched, so the caller should pass an empty
    // list. What is given are the volumes drawn, not the whole set asked for.
    if (view.ViewType() == TViewType::vtParallel)
        parallelVolumes = view.ShownParallelVolumes();
}

namespace {
// Shared by the whole program and not owned here: whoever registers the dialogs must keep them
// alive as long as views use them.
IXrefDialogs* RegisteredXrefDialogs = nullptr;
} // namespace

IXrefDialogs* SetBibleViewXrefDialogs(IXrefDialogs* dialogs) {
    return std::exchange(RegisteredXrefDialogs, dialogs);
}

IXrefDialogs* BibleViewXrefDialogs() {
    return RegisteredXrefDialogs;
}

IBibleView* MakeBibleView(QWidget* owner) {
    auto* view = new TfmBibleView(owner);
    // The view takes a copy of the pointer, so registering other dialogs later affects views made
    // from then on, not this one.
    view->XrefDialogs = RegisteredXrefDialogs;
    // Without a volume manager the view is still returned, but it has no volumes until BuildTabBar
    // is called for it.
    if (TVolumeManager* manager = VolumeManager())
        view->BuildTabBar(manager->Volumes(), manager->DefaultVolume());
    return view;
}
