/*
 * Listens for clipboard changes, has the Bible references in the copied text found and shows their
 * verses in a small frameless window that doesn't take the keyboard focus. A change runs through
 * HandleClipboard, clpViewerText and FindRefs, which fills FRefs; RenderEntries then turns FRefs
 * into the reader's document and ShowViewer sizes and places the window. Links, the verse menu and
 * the wheel address an entry by its position in FRefs, so FRefs must be rendered again whenever it
 * changes. FMonitoring gates the listening and is set and cleared by hooks and timers. Two more
 * timers close the window, one by countdown and one when the pointer leaves.
 */
#include "studytools/clipboard/uFrmClipboardViewer.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/WindowShadow.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/uDataMod.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/render/ListRenderers.h"
#include "markup/render/VerseCopy.h"
#include "markup/tags/ClipboardMonitor.h"
#include "markup/ui/SharedImages.h"
#include "markup/ui/ovRvBibleView.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "studytools/clipboard/ClipboardSettings.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QWindow>

using namespace ClipboardSettings;

namespace {

// The drop shadow: 6 pixels, opacity 40.
constexpr int ShadowSize = 6;
constexpr int ShadowOpacity = 40;

// Stand in for the clipboard and the pointer while set; empty ones mean the desktop's. They belong
// to the process, not to one viewer.
TfrmClipboardViewer::TTextSource GTextSource;
TfrmClipboardViewer::TPointerSource GPointerSource;

// No value means that the clipboard holds no text at all, and HandleClipboard stops there. An
// empty string is a value and goes on through the normal path.
std::optional<QString> ClipboardText() {
    if (GTextSource)
        return GTextSource();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

QPoint PointerPos() {
    return GPointerSource ? GPointerSource() : QCursor::pos();
}

using ovDetectVerseRefs::HeldKeys;

// A single verse is passed with 0 as its last index: 5 to 5 becomes (5, 0), while 5 to 7 stays (5,
// 7).
TBCVR EntryRangeBCVR(const TClipRange& range) {
    return VerseIndexesToBCVR(range.FirstIndex, range.LastIndex == range.FirstIndex ? 0 : range.LastIndex);
}

// Gives one range for each range of the entry, in the same order, so a position in the result is
// also a position in ref.Ranges.
TBCVRs EntryBCVRs(const TClipRef& ref) {
    TBCVRs ranges;
    for (const TClipRange& range : ref.Ranges)
        ranges.push_back(EntryRangeBCVR(range));
    return ranges;
}

// The value of a flag of a checkpoint name ("_OV_CMBCVRIDX:3|..."), -1 when
// missing.
int FlagValue(const QString& name, const QString& flag) {
    // For "_OV_CMBCVRIDX:3|x" and the 14-character flag, from is 14 and end is 15, so the one
    // character "3" is read. Without a closing bar the value runs to the end of the name.
    const int at = name.indexOf(flag);
    if (at < 0)
        return -1;
    const int from = at + flag.size();
    const int end = name.indexOf(u'|', from);
    bool ok = false;
    const int value = name.mid(from, end < 0 ? -1 : end - from).toInt(&ok);
    // Text that isn't a number counts as a missing flag; ShiftRange turns the -1 down.
    return ok ? value : -1;
}

} // namespace

// Hands back the source that was set before, so that the caller can restore it afterwards.
TfrmClipboardViewer::TTextSource TfrmClipboardViewer::SetClipboardTextSource(TTextSource source) {
    TTextSource previous = std::move(GTextSource);
    GTextSource = std::move(source);
    return previous;
}

TfrmClipboardViewer::TPointerSource TfrmClipboardViewer::SetPointerSource(TPointerSource source) {
    TPointerSource previous = std::move(GPointerSource);
    GPointerSource = std::move(source);
    return previous;
}

// Builds the window hidden and starts listening only through the event loop. Settings() throws
// when there is no settings file, and nothing here catches that, so the constructor fails in that
// case.
TfrmClipboardViewer::TfrmClipboardViewer(TTntCustomIniFile* settings, TClipboardViewerHost host,
                                         QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FSettings(settings), FHost(std::move(host)), FResumeTimer(new QTimer(this)),
      FChainTimer(new QTimer(this)), FTmr(new QTimer(this)), FTmrMouse(new QTimer(this)),
      FShadow(std::make_unique<TWindowShadow>(ShadowSize, ShadowOpacity)) {
    // The shadow stays above other windows with the window it falls from.
    FShadow->setWindowFlag(Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("frmClipboardViewer"));
    // Together with the no-focus window flag this leaves the keyboard with the program the user is
    // copying from when the window pops up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    BuildWindow();

    FResumeTimer->setInterval(350);
    connect(FResumeTimer, &QTimer::timeout, this, [this] { FMonitoring = true; });
    // The periodic re-joining of the viewer chain has no counterpart here:
    // its tick keeps only the flag's rules.
    FChainTimer->setInterval(std::max(1, Config::Read(Settings(), kChainReload)) * 1000);
    // While the monitor is disabled a tick leaves the flag as it is. Otherwise the flag ends up
    // true, which also ends a pause made by SuspendMonitoring.
    connect(FChainTimer, &QTimer::timeout, this, [this] {
        if (Config::Read(Settings(), kDisable))
            return;
        FMonitoring = false;
        FMonitoring = true;
    });
    // The interval is read once, in seconds, and kept at 1 or more: a QTimer with interval 0 fires
    // whenever the event loop is idle.
    FChainTimer->start();
    // Ten ticks a second; StartAutoClose relies on this when it makes ten progress steps out of
    // each second.
    FTmr->setInterval(100);
    connect(FTmr, &QTimer::timeout, this, &TfrmClipboardViewer::AutoCloseTick);
    FTmrMouse->setInterval(200);
    connect(FTmrMouse, &QTimer::timeout, this, &TfrmClipboardViewer::MouseTick);
    FRepeat.Reset(GetTickCount());

    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &TfrmClipboardViewer::ClipboardChanged);
    // Listening starts after the events of the start-up.
    QTimer::singleShot(0, this, &TfrmClipboardViewer::Join);

    // The lambdas hold this object's address. The hooks they replace are kept, so that the
    // destructor can put them back before that address goes stale.
    FPreviousHooks = std::make_unique<Utils2::TClipboardMonitorHooks>(Utils2::SetClipboardMonitorHooks(
        {[this] { SuspendMonitoring(); }, [this] { ResumeMonitoringLater(); }}));
}

TfrmClipboardViewer::~TfrmClipboardViewer() {
    Utils2::SetClipboardMonitorHooks(*FPreviousHooks);
    // Reading the settings or writing the placement may throw, and an exception that leaves a
    // destructor ends the program, so it is logged here instead.
    try {
        SaveFormPlacement(this, &Settings(), Section);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Clipboard monitor: saving the placement"));
    }
}

// The file given to the constructor wins over the program's. It is looked up at each call, so
// callers must be ready for the exception when neither exists.
TTntCustomIniFile& TfrmClipboardViewer::Settings() const {
    if (FSettings)
        return *FSettings;
    if (TTntCustomIniFile* ini = GetConfigIni())
        return *ini;
    throw Exception("No settings");
}

void TfrmClipboardViewer::BuildWindow() {
    auto* layout = new QVBoxLayout(this);
    // The margin of one pixel leaves room for the frame that paintEvent draws around the window.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto* dock = new QWidget(this);
    dock->setObjectName(QStringLiteral("dock"));
    auto* dockRows = new QVBoxLayout(dock);
    dockRows->setContentsMargins(2, 1, 2, 1);
    dockRows->setSpacing(0);
    auto* dockLayout = new QHBoxLayout;
    dockLayout->setSpacing(2);
    dockRows->addLayout(dockLayout);

    FLeftBar = new QWidget(dock);
    FLeftBar->setObjectName(QStringLiteral("tlbLeft"));
    // The window has no title bar, so this bar is its drag handle: eventFilter turns presses and
    // moves on it into moves of the window.
    FLeftBar->installEventFilter(this);
    FLeftBar->setMouseTracking(true);
    auto* leftLayout = new QHBoxLayout(FLeftBar);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    FTranslation = new QLabel(QStringLiteral("(translation)"), FLeftBar);
    FTranslation->setObjectName(QStringLiteral("lblTranslation"));
    QFont font = FTranslation->font();
    font.setPointSize(9);
    FTranslation->setFont(font);
    FTranslation->setContentsMargins(3, 0, 6, 0);
    // Presses on the title fall through to the left bar, so the window can be dragged by its title
    // too.
    FTranslation->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A long title or the hover hint is cut here rather than pushing the
    // commands of the right toolbar off the window.
    FTranslation->setMinimumWidth(1);
    FTranslation->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    leftLayout->addWidget(FTranslation, 1);
    FProgress = new QProgressBar(FLeftBar);
    FProgress->setObjectName(QStringLiteral("prg"));
    FProgress->setFixedSize(57, 12);
    FProgress->setTextVisible(false);
    FProgress->setToolTip(QStringLiteral("Click here to abort automatic closing of this window"));
    FProgress->installEventFilter(this);
    FProgress->setVisible(false);
    leftLayout->addWidget(FProgress);
    dockLayout->addWidget(FLeftBar, 1);

    FRightBar = new QToolBar(dock);
    FRightBar->setObjectName(QStringLiteral("tlbRight"));
    FRightBar->setIconSize(QSize(16, 16));
    FRightBar->installEventFilter(this);
    // Adds one command and gives the action and its button the same object name. The result is
    // null if the toolbar made something other than a QToolButton for the action.
    auto button = [this](const QString& name, const QString& hint, const QIcon& icon,
                         void (TfrmClipboardViewer::*slot)()) {
        QAction* action = FRightBar->addAction(icon, hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, slot);
        auto* widget = qobject_cast<QToolButton*>(FRightBar->widgetForAction(action));
        if (widget)
            widget->setObjectName(name);
        return widget;
    };
    QStyle* s = style();
    button(QStringLiteral("cmdOptions"), QStringLiteral("Preferences..."),
           s->standardIcon(QStyle::SP_FileDialogDetailedView), &TfrmClipboardViewer::ShowOptions);
    FRightBar->addSeparator();
    FNext = button(QStringLiteral("cmdNext"), QStringLiteral("Next verse"),
                   SharedImages::SmallIcon(SharedImages::siNextVerse), &TfrmClipboardViewer::NextEntry);
    FPrev = button(QStringLiteral("cmdPrev"), QStringLiteral("Previous verse"),
                   SharedImages::SmallIcon(SharedImages::siPrevVerse), &TfrmClipboardViewer::PrevEntry);
    FRightBar->addSeparator();
    button(QStringLiteral("cmdDropMenu"), QStringLiteral("Parsed verses' list"),
           s->standardIcon(QStyle::SP_ArrowDown), &TfrmClipboardViewer::ShowAllVersesMenu);
    button(QStringLiteral("cmdAppendToVerseList"), QStringLiteral("Append to verse list"),
           s->standardIcon(QStyle::SP_FileDialogNewFolder), &TfrmClipboardViewer::AppendToVerseList);
    FRightBar->addSeparator();
    QToolButton* zoomIn =
        button(QStringLiteral("cmdZoomIn"), QStringLiteral("Increase font size"),
               SharedImages::SmallIcon(SharedImages::siZoomIn), &TfrmClipboardViewer::ZoomIn);
    QToolButton* zoomOut =
        button(QStringLiteral("cmdZoomOut"), QStringLiteral("Decrease font size"),
               SharedImages::SmallIcon(SharedImages::siZoomOut), &TfrmClipboardViewer::ZoomOut);
    // A right click on either zoom button goes back to 96 pixels per inch.
    for (QToolButton* zoom : {zoomIn, zoomOut})
        if (zoom) {
            zoom->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(zoom, &QWidget::customContextMenuRequested, this, [this] { ResetZoom(); });
        }
    FRightBar->addSeparator();
    button(QStringLiteral("cmdClose"), QStringLiteral("Close"),
           s->standardIcon(QStyle::SP_TitleBarCloseButton), &TfrmClipboardViewer::CloseClick);
    // Every command stays on the window: the toolbar never folds buttons
    // into an overflow menu.
    FRightBar->setMinimumWidth(FRightBar->sizeHint().width());
    FRightBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    dockLayout->addWidget(FRightBar, 0, Qt::AlignRight);
    // What was left out of the copy, on a row of its own below the bars so
    // that it is read whole; hidden while there is nothing to say.
    FTopLabel = new QLabel(dock);
    FTopLabel->setObjectName(QStringLiteral("lblTop"));
    FTopLabel->setWordWrap(true);
    FTopLabel->setContentsMargins(3, 0, 3, 1);
    FTopLabel->setVisible(false);
    dockRows->addWidget(FTopLabel);
    layout->addWidget(dock);

    // The window has its own sheet, made from the default Bible sheet; verse number size,
    // paragraph spacing and zoom are set on it. The reader is given a plain pointer to it, so the
    // sheet has to live as long as the reader uses it.
    FSheet = std::make_unique<TRVStyle>(dataMod().rvsBibleDef);
    FSheet->TextStyle(tsVerseNumbers).SetSize(8);
    TRVParaStyle& para = FSheet->ParaStyle(0);
    para.SpaceBefore = 0;
    para.LeftIndent = 0;
    para.LineSpacing = 0;
    FSheet->SetPixelsPerInch(Config::Read(Settings(), kPixelsPerInch));
    FReader = new TRichView(this);
    FReader->setObjectName(QStringLiteral("reader"));
    FReader->SetStyle(FSheet.get());
    FReader->SetReadOnly(true);
    FReader->setFocusPolicy(Qt::NoFocus);
    FReader->SetOnReadHyperlink(RVEHelper().ReadHyperlinkHandler(*FReader));
    // The tag is the one that RenderEntries attached to the link, such as "c3_0".
    FReader->SetOnJump([this](TRichView*, int jumpId) { LinkCommand(FReader->JumpTag(jumpId)); });
    FReader->SetOnDrawStyleText([this](TRichView*, QPainter& painter, const TRVDocument& part, int itemNo,
                                       int, const QRect& box, bool selected, bool&) {
        // FHoverItem is a number in the main document. Items of another part, such as a table
        // cell, can have the same number, so the part is compared as well.
        if (selected || &part != &FReader->Document() || itemNo != FHoverItem)
            return;
        const TColor color = ColorToRGB(FBack);
        const uint32_t hover = ClipboardRefs::HoverColor(color, GlobalUtils::IsDarkColor(color));
        // The colour holds red in its lowest byte: 0x204060 is painted with red 0x60, green 0x40
        // and blue 0x20.
        painter.fillRect(box, QColor(int(hover & 0xFF), int((hover >> 8) & 0xFF), int((hover >> 16) & 0xFF)));
    });
    // In a Qt scroll area the mouse and wheel events go to the viewport, not to the widget itself.
    // Tracking delivers moves without a pressed button, which the hover needs.
    FReader->viewport()->installEventFilter(this);
    FReader->viewport()->setMouseTracking(true);
    layout->addWidget(FReader, 1);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 900;
    // Without a stored height the window starts at half the screen, or 450 pixels if there is no
    // screen (900 / 2). ShowViewer later fits the height to the text.
    resize(Config::Read(Settings(), kUserWidth), Config::Read(Settings(), kUserHeight, screenHeight / 2));
    RestoreFormPlacement(this, &Settings(), Section, false);
    // There is nothing to step through until FindRefs has found entries.
    FNext->setEnabled(false);
    FPrev->setEnabled(false);
}

void TfrmClipboardViewer::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // An outline drawn with a thin pen covers one pixel more than its rectangle's width and
    // height. For a window 300 wide the rectangle is 299, so the right edge falls on the last
    // visible column.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- The monitor ----------------------------------------------------------------------------------

void TfrmClipboardViewer::Join() {
    FMonitoring = true;
}

// Shift reverses the setting for this one time: with the setting on it keeps the monitor
// listening, with the setting off it pauses it. When no pause is wanted the flag isn't touched, so
// an earlier pause isn't lifted here.
void TfrmClipboardViewer::SuspendMonitoring() {
    bool pause = Config::Read(Settings(), kDisableTemporarily);
    if (HeldKeys() & Qt::ShiftModifier)
        pause = !pause;
    if (pause)
        FMonitoring = false;
}

void TfrmClipboardViewer::ResumeMonitoringLater() {
    // Starting a running QTimer begins its interval again, so this timer's next tick comes 350 ms
    // after the latest call. A clipboard change that arrives in between is ignored while the flag
    // is off.
    FResumeTimer->start();
}

void TfrmClipboardViewer::ProcessClipboardNow() {
    // Passes over the monitoring flag and the disable setting, but the size limit and the check
    // for repeated text still apply.
    HandleClipboard(true);
}

void TfrmClipboardViewer::ClipboardChanged() {
    HandleClipboard(false);
}

// Common path of the automatic and the requested run. It is reached from a Qt signal, through
// which an exception must not pass, so errors end here in the debug log.
void TfrmClipboardViewer::HandleClipboard(bool always) {
    try {
        if (!always && (!FMonitoring || Config::Read(Settings(), kDisable)))
            return;
        const std::optional<QString> raw = ClipboardText();
        if (!raw)
            return;
        const int maxSize = Config::Read(Settings(), kMaxSize);
        const ClipboardRefs::TClipboardText text = ClipboardRefs::PrepareClipboardText(*raw, maxSize);
        // Kept in a member because FindRefs builds the note a second time and has to put its own
        // remark behind this one.
        FTruncatedNote = text.Truncated ? QStringLiteral("  ") + GetMessageText("rc_clip_truncate") +
                                              QString::number(maxSize) + u'K'
                                        : QString();
        SetTopNote(FTruncatedNote);
        // The filter judges the prepared text, not the raw one, together with the current tick
        // count. A refused text leaves the entries and the window as they are.
        if (FRepeat.Accept(text.Text, GetTickCount()))
            clpViewerText(text.Text);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Clipboard monitor"));
    }
}

void TfrmClipboardViewer::SetTopNote(const QString& note) {
    FTopLabel->setText(note);
    FTopLabel->setVisible(!note.isEmpty());
}

// Replaces the entries and renders them even when none is found, so that the reader doesn't keep
// verses of an earlier text. The result tells whether there is anything to show.
bool TfrmClipboardViewer::FindRefs(const QString& text) {
    bool cut = false;
    FRefs = ClipboardRefs::FindClipboardRefs(text, &cut);
    // The search reports through cut that it left references out; that remark follows the one
    // about shortened text, and both can appear together.
    SetTopNote(cut ? FTruncatedNote + QStringLiteral("  ") + GetMessageText("rc_clip_toomany") : FTruncatedNote);
    // Becomes -1 for an empty list, which is why NextEntry and PrevEntry clamp against at least 0.
    FLastEntry = int(FRefs.size()) - 1;
    FNext->setEnabled(!FRefs.empty());
    FPrev->setEnabled(!FRefs.empty());
    RenderEntries();
    return !FRefs.empty();
}

void TfrmClipboardViewer::clpViewerText(const QString& text) {
    // Hiding comes first, so a new text without references takes the old window away, and so does
    // a visible other monitor.
    if (isVisible())
        HideMonitor();
    if (FHost.OtherMonitorVisible && FHost.OtherMonitorVisible())
        return;
    if (FindRefs(text))
        ShowViewer();
}

// Picks the volume from the setting: "p:def" is the default volume, "p:cur" the one of the active
// Bible view, and in longer texts a file name follows the first two characters. The result may be
// null, for example when the host names no active volume.
TVolumePtr TfrmClipboardViewer::ChooseVolume(TBCV bcv) {
    TVolumeManager* manager = VolumeManager();
    const TVolumePtr fallback = manager ? manager->DefaultVolume() : nullptr;
    const QString text = Config::Read(Settings(), kText);
    TVolumePtr chosen;
    if (text.compare(QStringLiteral("p:def"), Qt::CaseInsensitive) == 0) {
        chosen = fallback;
    } else if (text.compare(QStringLiteral("p:cur"), Qt::CaseInsensitive) == 0) {
        chosen = FHost.ActiveBibleVolume ? FHost.ActiveBibleVolume() : nullptr;
    } else if (text.size() >= 3) {
        // The two-character prefix is dropped: "p:abc" looks for a volume whose file name without
        // its last extension is "abc", in upper or lower case.
        const QString name = text.mid(2);
        if (manager)
            for (const TVolumePtr& volume : manager->Volumes())
                if (QFileInfo(volume->GetFileName()).completeBaseName().compare(name, Qt::CaseInsensitive) ==
                    0) {
                    chosen = volume;
                    break;
                }
        // A name that no volume has falls back to the default volume, and the setting is rewritten
        // so that later calls take the first branch.
        if (!chosen) {
            chosen = fallback;
            Config::Write(Settings(), kText, QStringLiteral("p:def"));
        }
    }
    // A volume without the wanted verse gives way to the default one, but only if that one has the
    // verse; otherwise the choice stands. Callers pass 0 when no particular verse matters.
    if (bcv != 0 && chosen && fallback) {
        const int index = BCVToVerseIndex(bcv);
        if (index > 0 && !chosen->HasVerse(index) && fallback->HasVerse(index))
            chosen = fallback;
    }
    return chosen;
}

void TfrmClipboardViewer::CopyFoundVerses() {
    if (FRefs.empty())
        return;
    TBCVRs ranges;
    // Ranges are split into single verses before they are copied. One volume serves the whole
    // copy, chosen by the first verse of the first entry.
    for (const TClipRef& ref : FRefs)
        AppendBCVRs(ranges, SplitBCVRsIntoVerses(EntryBCVRs(ref)));
    if (!ranges.empty())
        CopyVerses::CopyVerseRanges(TVolumeManager::MakeVolumes(ChooseVolume(ranges.front().First)), ranges);
    HideMonitor();
}

// --- Rendering and showing ------------------------------------------------------------------------

void TfrmClipboardViewer::RenderEntries() {
    TRVDocument& document = FReader->Document();
    // Clearing makes the old item numbers and checkpoints void, so everything that refers to them
    // is set again below.
    FReader->Clear();
    const QString section = FHost.ActiveBibleViewSection ? FHost.ActiveBibleViewSection() : QString();
    TTntCustomIniFile& ini = Settings();
    // Colours and view options come from the section of the active Bible view, or from the general
    // one when the host names none.
    const QString viewSection = section.isEmpty() ? SettingsSections::General : section;
    const TColor back =
        TColor(Config::Read(ini, LinksSettings::kViewDefBackColor.For(viewSection), int(clWindow)));
    // Kept for the draw handler, which derives the hover colour from it.
    FBack = back;
    FReader->SetColor(back);
    FSheet->TextStyle(tsCmVerseRef).Color =
        TColor(Config::Read(ini, LinksSettings::kViewDefHeaderColor.For(viewSection)));
    FShownVolume.reset();
    const RvBibleUtil::TViewOptions view = RvBibleUtil::LoadViewOptions(viewSection, &ini);
    for (size_t i = 0; i < FRefs.size(); ++i) {
        const TClipRef& ref = FRefs[i];
        // A skipped entry still uses up its number. Checkpoints and link tags therefore go on
        // matching positions in FRefs, with gaps where entries weren't drawn.
        if (ref.Book < 1)
            continue;
        const QString index = QString::number(i);
        // The target that NextEntry, PrevEntry and the verse menu scroll to: entry 3 is "v3".
        document.AddNamedCheckpoint(QStringLiteral("v") + index);
        document.AddNL(ClipboardRefs::EntryDisplayText(ref) + u' ', tsCmHeaderBold, psCmHeader);
        document.Add(QStringLiteral(" (") + ref.Text + u')', tsCmHeaderGray);
        document.Add(QStringLiteral(" - "), tsNormalText);
        const std::pair<const char*, char> links[] = {
            {"rc_main_mnu_copy", 'c'}, {"rc_clip_gotoverse", 'g'}, {"rc_clip_pastetolist", 'l'}};
        for (const auto& [message, command] : links) {
            document.Add(QStringLiteral("["), tsNormalText);
            // The tag is the command letter, the entry number and "_0", so the copy link of entry
            // 3 carries "c3_0". LinkCommand takes it apart again and must be changed along with
            // it.
            document.Add(GetMessageText(message), tsXrefs,
                         std::string(1, command) + index.toStdString() + "_0");
            document.Add(QStringLiteral("]"), tsNormalText);
        }
        const TBCVRs ranges = EntryBCVRs(ref);
        // Chosen anew for each entry by its first verse, so entries can come from different
        // volumes. After the loop FShownVolume and the title are those of the last entry drawn.
        FShownVolume = ChooseVolume(ranges.empty() ? 0 : ranges.front().First);
        RvBibleUtil::RenderCompareList(document, FShownVolume, ranges, false, view, int(i));
        FTranslation->setText(FShownVolume ? u'(' + FShownVolume->ShortTitle() + u')'
                                           : QStringLiteral("(translation)"));
    }
    // The old hover number could now belong to any other item, which would then be painted as
    // hovered.
    FHoverItem = -1;
    FReader->Format();
}

void TfrmClipboardViewer::ShowViewer() {
    // Read once, so that both fitting passes and the later check whether the pointer has left
    // start from the same position.
    const QPoint pointer = PointerPos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
    // Posted to the event loop, so that the message box opens after the window is up and doesn't
    // hold up the layout.
    QTimer::singleShot(0, this, &TfrmClipboardViewer::ShowInitNotice);
    // Tall enough for the document, at most half the work area: measured
    // with the reader as tall as the work area (a hidden window lays out
    // nothing, so it is measured shown, before it is painted), and once
    // more when the window system has placed it.
    FFitting = true;
    // FFitting is on from here until FitHeight ends, which keeps resizeEvent from storing this
    // temporary height as the user's own size.
    resize(width(), workArea.height());
    // The placement is remembered so that both fitting passes use the same rule, even if the
    // setting changes in between.
    move(ClipboardRefs::PlaceViewer(FPlacement = Config::Read(Settings(), kPlacement), workArea, size(),
                                    pointer, pos()));
    show();
    FitHeight(workArea, pointer);
    QTimer::singleShot(0, this, [this, workArea, pointer] {
        // The window may have been hidden before this queued call runs.
        if (isVisible())
            FitHeight(workArea, pointer);
    });
    raise();
    FReader->update();
    StartAutoClose();
    FShownPointer = pointer;
    FMouseArmed = false;
    if (Config::Read(Settings(), kCloseOnMouse))
        FTmrMouse->start();
}

// Shrinks or grows the window to its text and places it again, since the right position depends on
// the final size. The layout has to be active and the text reformatted before the heights are
// read.
void TfrmClipboardViewer::FitHeight(const QRect& workArea, const QPoint& pointer) {
    FFitting = true;
    layout()->activate();
    FReader->Reformat();
    // The dock, the frame and the reader's own border around its text.
    const int chrome = height() - FReader->viewport()->height();
    // In a work area 1000 high with 60 pixels of chrome, a document of 200 gives 260, and one of
    // 900 is cut to 500 and scrolls.
    const int height = std::min(FReader->DocumentHeight() + chrome, workArea.height() / 2);
    // However short the document is, at least 20 pixels remain for the reader.
    resize(width(), std::max(height, chrome + 20));
    move(ClipboardRefs::PlaceViewer(FPlacement, workArea, size(), pointer, pos()));
    FFitting = false;
}

void TfrmClipboardViewer::StartAutoClose() {
    TTntCustomIniFile& ini = Settings();
    // The sign carries a rule: a negative number of seconds is a countdown that MouseMovedOver may
    // cancel, a positive one runs on, and 0 means no automatic closing.
    FAutoClose = ClipboardRefs::AutoCloseSeconds(Config::Read(ini, kAutoClose), Config::Read(ini, kSeconds),
                                                 Config::Read(ini, kCancelOnMouse));
    FTmr->stop();
    if (FAutoClose != 0) {
        // For 5 or -5 the range is 1 to 50. The bar starts at 1 and closes the window on reaching
        // 50, which is 49 ticks or 4.9 seconds.
        FProgress->setRange(1, std::abs(FAutoClose) * 10);
        FProgress->setValue(1);
        FTmr->start();
    }
    FProgress->setVisible(FTmr->isActive());
}

void TfrmClipboardViewer::ShowInitNotice() {
    if (Config::Read(Settings(), kShowedInitNotice))
        return;
    // Written before the box opens, because the event loop runs on behind the box and another
    // showing of the window could post the notice again.
    Config::Write(Settings(), kShowedInitNotice, true);
    // The monitor stays while the notice is read, and after its OK, which
    // takes the pointer away from the monitor: the watch of the pointer and
    // the auto close start again from there.
    const bool watching = FTmrMouse->isActive();
    FTmrMouse->stop();
    FTmr->stop();
    AppMessageBox(GetMessageText("rc_clip_init_notice"), MB_ICONINFORMATION);
    // The window may have been hidden while the box was open; the timers then stay off.
    if (!isVisible())
        return;
    // The pointer now rests where the OK button was, so that becomes the new starting point for
    // the check whether it has left.
    FShownPointer = PointerPos();
    FMouseArmed = false;
    if (watching)
        FTmrMouse->start();
    StartAutoClose();
}

void TfrmClipboardViewer::HideMonitor() {
    hide();
}

void TfrmClipboardViewer::hideEvent(QHideEvent* event) {
    // Stopped here rather than in HideMonitor, so that it covers other ways of hiding as well,
    // such as the change of window flags in ShowOptions.
    FTmrMouse->stop();
    FShadow->hide();
    QWidget::hideEvent(event);
}

void TfrmClipboardViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateShadow();
}

void TfrmClipboardViewer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    UpdateShadow();
}

// Called after showing, moving and resizing, so that the shadow follows the window. It does
// nothing while the window is hidden or ShowOptions has turned the shadow off.
void TfrmClipboardViewer::UpdateShadow() {
    if (isVisible() && !FWithoutShadow)
        FShadow->ShowFor(this, geometry());
}

void TfrmClipboardViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateShadow();
    // Only a size given while the window is shown counts as the user's; sizes set during fitting
    // are left out.
    if (isVisible() && !FFitting) {
        Config::Write(Settings(), kUserWidth, width());
        Config::Write(Settings(), kUserHeight, height());
    }
}

// --- Timers ---------------------------------------------------------------------------------------

bool TfrmClipboardViewer::AutoCloseRunning() const {
    return FTmr->isActive();
}

bool TfrmClipboardViewer::MouseWatchRunning() const {
    return FTmrMouse->isActive();
}

void TfrmClipboardViewer::AutoCloseTick() {
    FProgress->setValue(FProgress->value() + 1);
    if (FProgress->value() >= FProgress->maximum()) {
        FTmr->stop();
        FProgress->setVisible(false);
        HideMonitor();
    }
}

void TfrmClipboardViewer::MouseMovedOver() {
    // Only a countdown marked as cancellable by its negative sign stops here; a positive one goes
    // on under the moving pointer.
    if (FAutoClose < 0 && FTmr->isActive()) {
        FTmr->stop();
        FProgress->setVisible(false);
    }
}

void TfrmClipboardViewer::MouseTick() {
    // With the left button down the user may be dragging or selecting, so the window stays and the
    // alternation below doesn't advance.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    // Every other tick checks: the pointer is looked at every 400 ms.
    FMouseArmed = !FMouseArmed;
    // ShowViewer starts with the flag off: the first tick turns it on and returns, the second
    // turns it off and checks, 400 ms after the start.
    if (FMouseArmed)
        return;
    if (!ClipboardRefs::PointerLeft(PointerPos(), FShownPointer, frameGeometry()))
        return;
    // The verse menu reaches beyond the window's frame, so the pointer may rightly be outside
    // while it is open. Holding Ctrl keeps the window open as well.
    if (FMenuOpen || (HeldKeys() & Qt::ControlModifier))
        return;
    HideMonitor();
}

// --- Commands -------------------------------------------------------------------------------------

void TfrmClipboardViewer::NextEntry() {
    if (FCurrent < FLastEntry)
        ++FCurrent;
    // FindRefs doesn't reset FCurrent, so it can stem from a longer list: with FCurrent at 7 and
    // three new entries, FLastEntry is 2 and the position becomes 2.
    FCurrent = std::clamp(FCurrent, 0, std::max(0, FLastEntry));
    FReader->ScrollToCheckpoint(QStringLiteral("v") + QString::number(FCurrent));
}

void TfrmClipboardViewer::PrevEntry() {
    if (FCurrent > 0)
        --FCurrent;
    // Clamped after the step for the same reason as in NextEntry: 7 becomes 6 and then 2 in a list
    // of three.
    FCurrent = std::clamp(FCurrent, 0, std::max(0, FLastEntry));
    FReader->ScrollToCheckpoint(QStringLiteral("v") + QString::number(FCurrent));
}

int TfrmClipboardViewer::Zoom() const {
    // A sheet with no resolution of its own, shown by 0, is reported as 96.
    return FSheet->PixelsPerInch() == 0 ? 96 : FSheet->PixelsPerInch();
}

// The sheet and the reader both have to hold the new resolution before the text is laid out again.
// Redrawing is locked meanwhile, so that no half-changed state is painted.
void TfrmClipboardViewer::ApplyZoom(int ppi, bool store) {
    Utils::LockRedraw(FReader, true);
    FSheet->SetPixelsPerInch(ppi);
    FReader->SetPixelsPerInch(ppi);
    FReader->Reformat();
    Utils::LockRedraw(FReader, false);
    if (store)
        Config::Write(Settings(), kPixelsPerInch, ppi);
}

void TfrmClipboardViewer::ZoomIn() {
    ApplyZoom(ClipboardRefs::ZoomInPpi(FSheet->PixelsPerInch()), true);
}

void TfrmClipboardViewer::ZoomOut() {
    ApplyZoom(ClipboardRefs::ZoomOutPpi(FSheet->PixelsPerInch()), true);
}

void TfrmClipboardViewer::ResetZoom() {
    // Not stored: the setting keeps the last zoom made with the buttons or the wheel, and a viewer
    // built later starts with that.
    ApplyZoom(96, false);
}

void TfrmClipboardViewer::AppendToVerseList() {
    if (!FHost.AddToActiveVerseList)
        return;
    // The verses of all entries go to the host in a single call, and the host isn't called for an
    // empty list. The volume is chosen without regard to a particular verse.
    std::vector<uint32_t> items;
    for (const TClipRef& ref : FRefs)
        for (uint32_t item : ClipboardRefs::VerseListItems(ref))
            items.push_back(item);
    if (!items.empty())
        FHost.AddToActiveVerseList(items, TVolumeManager::MakeVolumes(ChooseVolume(0)));
}

// Runs a link made by RenderEntries: 'c' copies, 'g' goes to the verse and 'l' adds to the verse
// list. Other letters do nothing.
void TfrmClipboardViewer::LinkCommand(const std::string& tag) {
    try {
        if (tag.size() < 2)
            return;
        const size_t end = tag.find('_', 1);
        // For "g12_0" the underscore is at 3, so two characters from position 1 are read and give
        // 12. Text that isn't a number makes std::stoi throw, which ends in the log below.
        const int entry = std::stoi(tag.substr(1, end == std::string::npos ? std::string::npos : end - 1));
        // The number is checked against the present entries, and an entry without ranges has no
        // first verse to work with.
        if (entry < 0 || entry >= int(FRefs.size()) || FRefs[size_t(entry)].Ranges.empty())
            return;
        const TClipRef& ref = FRefs[size_t(entry)];
        const TBCV first = VerseIndexToBCV(ref.Ranges.front().FirstIndex);
        switch (tag[0]) {
        case 'c': {
            TBCVRs verses;
            // Each verse is listed singly, with both ends of a range included: 10 to 12 gives
            // three verses.
            for (const TClipRange& range : ref.Ranges)
                for (int i = range.FirstIndex; i <= range.LastIndex; ++i)
                    verses.push_back(VerseIndexToBCVR(i));
            CopyVerses::CopyVerseRanges(TVolumeManager::MakeVolumes(ChooseVolume(first)), verses);
            break;
        }
        case 'g':
            FForgetForeground = true;
            if (FHost.GotoVerseIndex)
                FHost.GotoVerseIndex(ref.Ranges.front().FirstIndex);
            break;
        case 'l':
            if (FHost.AddToActiveVerseList)
                FHost.AddToActiveVerseList(ClipboardRefs::VerseListItems(ref),
                                           TVolumeManager::MakeVolumes(ChooseVolume(first)));
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Clipboard monitor: a link"));
    }
}

// Moves one range of an entry by a single verse and keeps its length: up turns 10 to 12 into 9 to
// 11. Verse indexes run on through the Bible, so the step can lead into another chapter or book.
// False means that nothing was changed.
bool TfrmClipboardViewer::ShiftRange(int entry, int range, bool up) {
    if (entry < 0 || entry >= int(FRefs.size()) || range < 0 ||
        range >= int(FRefs[size_t(entry)].Ranges.size()))
        return false;
    TClipRange& r = FRefs[size_t(entry)].Ranges[size_t(range)];
    const int step = up ? -1 : 1;
    // Both ends are tested before either is changed, so a range at the first or last verse of the
    // Bible isn't shortened.
    if (r.FirstIndex + step < 1 || r.FirstIndex + step > BibleVerseCount || r.LastIndex + step < 1 ||
        r.LastIndex + step > BibleVerseCount)
        return false;
    r.FirstIndex += step;
    r.LastIndex += step;
    const TBCV first = VerseIndexToBCV(r.FirstIndex), last = VerseIndexToBCV(r.LastIndex);
    // Chapter and verse numbers are stored beside the indexes and have to be brought in line with
    // them before the entry is drawn.
    r.Chapter = BCVChapter(first);
    r.VerseFrom = BCVVerse(first);
    r.VerseTo = BCVVerse(last);
    // An entry has one book for all its ranges, and it follows the first range.
    if (range == 0)
        FRefs[size_t(entry)].Book = BCVBook(first);
    // RenderEntries clears the document, so the scroll position is saved and put back; without
    // that each turn of the wheel would make the text jump.
    const int scroll = FReader->ScrollY();
    Utils::LockRedraw(FReader, true);
    RenderEntries();
    FReader->ScrollTo(scroll);
    Utils::LockRedraw(FReader, false);
    return true;
}

void TfrmClipboardViewer::ShowOptions() {
    // Both ways of closing automatically are halted, otherwise the window could vanish behind the
    // dialog.
    FTmrMouse->stop();
    FTmr->stop();
    FProgress->setVisible(false);
    // Changing the flags hides the window: shown again as it was. No
    // shadow while the dialog is over it.
    const bool wasVisible = isVisible();
    FWithoutShadow = true;
    FShadow->hide();
    // A window that stays on top could cover the preferences dialog.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (wasVisible)
        show();
    // A host without a preferences dialog counts as a cancelled one.
    const bool ok = FHost.ShowPreferences && FHost.ShowPreferences(QStringLiteral("tabClip"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    FWithoutShadow = false;
    if (wasVisible)
        show();
    if (isVisible() && ok) {
        // The clipboard is searched again under the new settings. This goes straight to
        // clpViewerText and past FRepeat, since the text may be the same as before.
        HideMonitor();
        if (const std::optional<QString> text = ClipboardText())
            clpViewerText(*text);
    } else if (Config::Read(Settings(), kCloseOnMouse)) {
        // After a cancelled dialog only the watch of the pointer resumes; the countdown stays off.
        FTmrMouse->start();
    }
}

void TfrmClipboardViewer::CloseClick() {
    HideMonitor();
}

void TfrmClipboardViewer::ShowAllVersesMenu() {
    // Keeps MouseTick from hiding the window while the pointer is in the menu.
    FMenuOpen = true;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuAllVerses"));
    auto* palette = new QWidget(&menu);
    auto* grid = new QGridLayout(palette);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    for (size_t i = 0; i < FRefs.size(); ++i) {
        auto* item = new QToolButton(palette);
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setAutoRaise(true);
        item->setText(ClipboardRefs::EntryDisplayText(FRefs[i]));
        // Books are numbered through the whole Bible: 1 to 39 get the Old Testament icon, 40 and
        // above the New Testament one.
        item->setIcon(SharedImages::SmallIcon(FRefs[i].Book > 39 ? SharedImages::siNewTestamentBook
                                                                 : SharedImages::siOldTestamentBook));
        QFont font = item->font();
        font.setBold(int(i) == FCurrent);
        item->setFont(font);
        // The connection is bound to the menu, which lives on the stack until exec returns, so the
        // captured reference is valid whenever a click arrives.
        connect(item, &QToolButton::clicked, &menu, [this, i, &menu] {
            // The chosen item may lie outside the window. The pointer is then put into the reader,
            // otherwise the next check would find it gone and close the window.
            if (FTmrMouse->isActive() && !frameGeometry().contains(PointerPos()))
                QCursor::setPos(FReader->viewport()->mapToGlobal(QPoint(2, 2)));
            FMenuOpen = false;
            FCurrent = int(i);
            FReader->ScrollToCheckpoint(QStringLiteral("v") + QString::number(i));
            menu.close();
        });
        // Columns of 20 entries are filled from top to bottom: entry 45 lands in row 5 of column
        // 2, both counted from 0.
        grid->addWidget(item, int(i % 20), int(i / 20));
    }
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(palette);
    menu.addAction(action);
    menu.exec(FRightBar->mapToGlobal(QPoint(0, 10)));
    // Needed here too, because the menu can be dismissed without a choice.
    FMenuOpen = false;
}

// --- Mouse ----------------------------------------------------------------------------------------

void TfrmClipboardViewer::UpdateHover(const QPoint& client) {
    TRVDocument* part = nullptr;
    int item = -1, offset = 0;
    int hovered = -1;
    if (FReader->GetItemAt(client, part, item, offset, true) && part == &FReader->Document()) {
        const TRVCheckpoint* checkpoint = part->GetCheckpoint(item);
        // Verse references that the wheel can move are known by this flag, which may stand in the
        // checkpoint's name or in its tag.
        if (checkpoint && (checkpoint->Name.contains(QStringLiteral("_OV_CMBCVR:")) ||
                           QString::fromStdString(checkpoint->Tag).contains(QStringLiteral("_OV_CMBCVR:"))))
            hovered = item;
    }
    // Mouse moves come in large numbers; the label and the reader are touched only when the
    // hovered item changes.
    if (hovered == FHoverItem)
        return;
    FHoverItem = hovered;
    QFont font = FTranslation->font();
    font.setBold(hovered >= 0);
    FTranslation->setFont(font);
    // Over a movable reference the title gives way to a bold hint, and it returns when the pointer
    // leaves the reference.
    FTranslation->setText(hovered >= 0 ? GetMessageText("rc_clip_offsetvref")
                                       : (FShownVolume ? u'(' + FShownVolume->ShortTitle() + u')'
                                                       : QStringLiteral("(translation)")));
    FReader->viewport()->update();
}

// True means that the wheel was used up and the reader must not scroll as well; false leaves the
// turn to the reader.
bool TfrmClipboardViewer::WheelOverReader(const QPoint& client, int delta, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        if (delta > 0)
            ZoomIn();
        else if (delta < 0)
            ZoomOut();
        return true;
    }
    // The text can move under a resting pointer, and ShiftRange's rendering resets the hover, so
    // it is worked out again before each turn is used.
    UpdateHover(client);
    if (FHoverItem < 0)
        return false;
    const TRVCheckpoint* checkpoint = FReader->Document().GetCheckpoint(FHoverItem);
    // Name and tag are joined by the bar that ends a flag's value, so FlagValue finds a flag in
    // either of them without running into the other.
    const QString name =
        checkpoint ? checkpoint->Name + u'|' + QString::fromStdString(checkpoint->Tag) : QString();
    const int range = FlagValue(name, QStringLiteral("_OV_CMBCVRIDX:"));
    const int entry = FlagValue(name, QStringLiteral("_OV_CMBREFIDX:"));
    // Turning the wheel up goes to the previous verse. A missing flag arrives as -1 and is refused
    // by ShiftRange.
    if (delta != 0)
        ShiftRange(entry, range, delta > 0);
    return true;
}

// Handles the mouse for the bars, the progress bar and the reader's viewport. Returning true keeps
// the event from the watched widget.
bool TfrmClipboardViewer::eventFilter(QObject* watched, QEvent* event) {
    if (!FReader) // still being built
        return QWidget::eventFilter(watched, event);
    const bool overReader = watched == FReader->viewport();
    const bool overBars = watched == FLeftBar || watched == FRightBar;
    switch (event->type()) {
    case QEvent::MouseMove:
        if (overReader || overBars)
            MouseMovedOver();
        if (overReader)
            UpdateHover(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (watched == FLeftBar && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            // Moves the window by hand where the system doesn't. With the window at (480, 290) and
            // a press at (500, 300) the offset is (20, 10), so a pointer at (510, 305) puts the
            // window at (490, 295).
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - FDragStart);
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == FProgress) {
            // Ends the countdown for this showing only; the watch of the pointer goes on.
            FTmr->stop();
            FProgress->setVisible(false);
            return true;
        }
        if (watched == FLeftBar && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // During a drag the pointer and the frame don't move in step, so the watch rests until
            // the button is released.
            FTmrMouse->stop();
            FDragStart = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - pos();
            // Where the platform supports it, the window system carries out the move itself;
            // otherwise the saved offset serves the MouseMove branch.
            if (QWindow* window = windowHandle(); window && window->startSystemMove())
                FDragStart = QPoint();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == FLeftBar) {
            // Starts the watch again after a drag, but only if the user wants the window closed
            // that way.
            if (Config::Read(Settings(), kCloseOnMouse))
                FTmrMouse->start();
            return true;
        }
        break;
    case QEvent::Wheel:
        if (overReader) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // An unhandled turn falls through to the base class, and the reader scrolls as usual.
            if (WheelOverReader(wheel->position().toPoint(), wheel->angleDelta().y(), wheel->modifiers()))
                return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
