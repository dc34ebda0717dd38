/*
 * Shows a small window of rich text near the mouse cursor and decides when it goes away again. A
 * caller fills a hidden reader through PrepareContent, PopupAtCursor measures that reader and
 * places the window, and when the show timer fires the content is copied into the visible reader.
 * After that a repeating check, mouse moves and window activation feed FTiming, whose Activated
 * state separates a passing hint from a window the user can move, size and zoom. FBounds and
 * FPlaced keep the last placement, so that a size the user chose can be told from one the code
 * set. PrepareContent has to come before PopupAtCursor, because it empties both readers.
 */
#include "shell/window/uTips2.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/GradientFill.h"
#include "foundation/ui/SystemColors.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/render/RenderSettings.h"
#include "markup/tags/ClipboardMonitor.h"
#include "markup/ui/ovRvBibleView.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ShellSettings.h"
#include "shell/api/ApiSettings.h"
#include "shell/api/ShellViews.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

using namespace ShellSettings;

// The threshold is warning, so the qCDebug traces below stay silent until logging rules turn this
// category on.
Q_LOGGING_CATEGORY(lcTips2, "orvanto.tips2", QtWarningMsg)

using namespace Tips2Rules;

namespace {

// Posted by the visible reader's copy handler and caught in event(), so it is handled from the
// event loop after the copying call has returned.
const QEvent::Type ClipboardCopiedEvent = QEvent::Type(QEvent::User + WM_OV_CLIPBOARDCOPIED);

// Right and bottom lie one past the last pixel, unlike QRect::right() and bottom(): a rectangle at
// 10, 20 of size 100 x 50 gives 110 and 70, not 109 and 69.
TEdges EdgesOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect RectOf(const TEdges& e) { return {e.Left, e.Top, e.Width(), e.Height()}; }

// The first characters of the document's text, trimmed.
QString LeadingText(TRVDocument& document, int limit) {
    QString text;
    // The callback's result says whether more text is wanted, so gathering ends once limit
    // characters are there. The cut comes before the trim: the result can be shorter than limit,
    // and it is empty when the first limit characters are all blank.
    RvForEachItem(document, 0, -1, false, [&](TRVDocument& part, int itemNo) {
        text += part.GetItemText(itemNo);
        return text.size() < limit;
    });
    return text.left(limit).trimmed();
}

// Opposite corners share a diagonal cursor. Zone 0 would land in the default case and give the
// vertical one, so callers test for a non-zero zone first.
Qt::CursorShape ZoneCursor(unsigned zone) {
    switch (zone) {
    case EdgeLeft | EdgeTop:
    case EdgeRight | EdgeBottom:
        return Qt::SizeFDiagCursor;
    case EdgeRight | EdgeTop:
    case EdgeLeft | EdgeBottom:
        return Qt::SizeBDiagCursor;
    case EdgeLeft:
    case EdgeRight:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeVerCursor;
    }
}

Qt::Edges QtEdges(unsigned zone) {
    Qt::Edges edges;
    if (zone & EdgeLeft)
        edges |= Qt::LeftEdge;
    if (zone & EdgeTop)
        edges |= Qt::TopEdge;
    if (zone & EdgeRight)
        edges |= Qt::RightEdge;
    if (zone & EdgeBottom)
        edges |= Qt::BottomEdge;
    return edges;
}

} // namespace

// The pop-up's readers: measured and given a scroll bar as the pop-up needs.
class TTips2Reader final : public TRichViewEdit {
public:
    using TRichViewEdit::TRichViewEdit;

    // The right edge of the widest formatted line, table cells included,
    // in document pixels.
    int LinesRight() const {
        // Uses the natural width of the text in each line, not the width the line was given, so
        // short content measures narrow even in a wide reader. The result is rounded up, 312.4 to
        // 313, so that the widest line still fits. It is right only for the latest formatting.
        const QTextDocument* document = TextEdit().document();
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        qreal right = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* lines = block.layout();
            if (!lines)
                continue;
            // The block's rectangle is in document coordinates while line.x() counts from the
            // layout's own origin. The difference between the two puts the lines of a table cell
            // where the cell stands.
            const qreal originX = layout->blockBoundingRect(block).left() - lines->boundingRect().left();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                right = std::max(right, originX + line.x() + line.naturalTextWidth());
            }
        }
        return int(std::ceil(right));
    }
    // Off: no vertical scroll bar; on: one when the text needs it.
    void SetVScrollBarShown(bool shown) {
        TextEdit().setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // Tells the policy, not what is on the screen: it is true for short text too once the bar is
    // allowed.
    bool VScrollBarShown() const { return TextEdit().verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }
};

// FTiming reads the clock through FDesktop at each call rather than keeping a copy of the
// function, so a desktop set later by SetDesktop also drives the timing.
Ttips2::Ttips2(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      FTiming([this] { return FDesktop.Ticks(); }) {
    setObjectName(QStringLiteral("tips2"));
    // Showing the pop-up leaves the keyboard with the window the user is working in. Activation
    // comes later, through ActivatePopup or a click into the pop-up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetDesktop({});

    auto* layout = new QVBoxLayout(this);
    // The two pixels on each side hold the two frame lines that paintEvent draws. Child widgets
    // would cover them with a smaller margin.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);

    // The hidden reader is a window that never reaches the screen, so that
    // it is laid out at the width it is given while the pop-up is hidden.
    reader = new TTips2Reader(this);
    reader->setObjectName(QStringLiteral("reader"));
    reader->setWindowFlag(Qt::Window);
    reader->setAttribute(Qt::WA_DontShowOnScreen);
    reader->move(0, -3000);
    reader->SetReadOnly(true);
    reader->SetOptions(rvoAllowSelection | rvoShowCheckpoints);
    reader->SetVScrollBarShown(false);
    reader->SetOnReadHyperlink(RVEHelper().ReadHyperlinkHandler(*reader));
    RvApplyTextEngineToView(reader);
    reader->resize(DefaultWidth, 200);
    reader->show();

    reader2 = new TTips2Reader(this);
    reader2->setObjectName(QStringLiteral("reader2"));
    reader2->SetReadOnly(true);
    reader2->SetOptions(rvoAllowSelection | rvoCtrlJumps);
    // The placement decides the size, however small the content.
    reader2->setMinimumSize(1, 1);
    // Two copies in quick succession share one bracket. The first event to arrive releases it, and
    // the second resets an empty pointer, which does nothing.
    reader2->SetOnCopy([this](TRichView*) {
        // The monitor listens again once the copy is on the clipboard.
        if (!FCopyBracket)
            FCopyBracket = std::make_unique<Utils2::TClipboardMonitorBracket>(true);
        QCoreApplication::postEvent(this, new QEvent(ClipboardCopiedEvent));
    });
    reader2->SetOnDrawParaBack([this](TRichView*, QPainter& painter, const TRVDocument& part, int itemNo,
                                      const QRect& rect, bool& doDefault) {
        DrawParaBack(painter, part, itemNo, rect, doDefault);
    });
    reader2->SetOnPictureSized([this](TRichView*) { PictureSized(); });
    layout->addWidget(reader2, 1);

    lblBottom = new QLabel(QStringLiteral("Hold down right-mouse-button or SHIFT-key and move mouse to keep open"), this);
    lblBottom->setObjectName(QStringLiteral("lblBottom"));
    lblBottom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBottom->setAutoFillBackground(true);
    lblBottom->setMinimumWidth(1);
    // The whole hint shows, on as many lines as the pop-up's width needs.
    QSizePolicy hintPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Makes the layout ask the label for its height at the given width. The ignored horizontal
    // policy and the minimum width of 1 keep the long hint text from widening the pop-up.
    hintPolicy.setHeightForWidth(true);
    lblBottom->setSizePolicy(hintPolicy);
    lblBottom->setWordWrap(true);
    layout->addWidget(lblBottom);
    lblBottomDrag = new QLabel(QStringLiteral("Drag here to move window - right click for options"), this);
    lblBottomDrag->setObjectName(QStringLiteral("lblBottomDrag"));
    lblBottomDrag->setAlignment(Qt::AlignCenter);
    lblBottomDrag->setAutoFillBackground(true);
    lblBottomDrag->setMinimumWidth(1);
    lblBottomDrag->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lblBottomDrag->setCursor(Qt::SizeAllCursor);
    lblBottomDrag->hide();
    layout->addWidget(lblBottomDrag);

    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("timer"));
    timer->setInterval(HideCheckInterval);
    connect(timer, &QTimer::timeout, this, &Ttips2::HideCheckTick);
    FShowTimer = new QTimer(this);
    FShowTimer->setSingleShot(true);
    connect(FShowTimer, &QTimer::timeout, this, &Ttips2::ShowTimerFired);
    FKeyTimer = new QTimer(this);
    FKeyTimer->setSingleShot(true);
    FKeyTimer->setInterval(ContentKeyLife);
    connect(FKeyTimer, &QTimer::timeout, this, &Ttips2::ResetContentKey);

    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popup"));
    // The action is added to the window as well as to the menu: the menu shows it, while the
    // window makes its shortcut work when the focus is in the pop-up or one of its children, even
    // with the menu closed.
    const auto makeAction = [this](const char* name, const QString& text, const QKeySequence& keys,
                                   void (Ttips2::*slot)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        this->addAction(action);
        popup->addAction(action);
        return action;
    };
    actSelectAll = makeAction("actSelectAll", QStringLiteral("Select all"), QKeySequence(Qt::CTRL | Qt::Key_A),
                             &Ttips2::SelectAll);
    popup->addSeparator();
    actCopySelection = makeAction("actCopySelection", QStringLiteral("Copy selection"),
                                 QKeySequence(Qt::CTRL | Qt::Key_C), &Ttips2::CopySelection);
    actCopyContent = makeAction("actCopyContent", QStringLiteral("Copy all content"),
                               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), &Ttips2::CopyAllContent);
    popup->addSeparator();
    actZoomin = new QAction(QStringLiteral("Increase font size (Ctrl+Mouse wheel up)"), this);
    actZoomin->setObjectName(QStringLiteral("actZoomin"));
    connect(actZoomin, &QAction::triggered, this, [this] { Zoom(1); });
    popup->addAction(actZoomin);
    actZoomout = new QAction(QStringLiteral("Decrease font size (Ctrl+Mouse wheel down)"), this);
    actZoomout->setObjectName(QStringLiteral("actZoomout"));
    connect(actZoomout, &QAction::triggered, this, [this] { Zoom(-1); });
    popup->addAction(actZoomout);
    // Pairs with SetMenuOpen(true) in ShowMenuAt. The menu does not block, so its closing has to
    // be reported from here.
    connect(popup, &QMenu::aboutToHide, this, [this] { FTiming.MenuClosed(); });

    // Mouse events of the text go to the viewport and those of the labels to the labels, so the
    // window's own mouse handlers would miss them. The filter lets eventFilter treat presses there
    // as sizing, moving or opening the menu.
    for (QObject* watched : {static_cast<QObject*>(reader2->viewport()), static_cast<QObject*>(lblBottom),
                             static_cast<QObject*>(lblBottomDrag)})
        watched->installEventFilter(this);
    // Without tracking, moves with no button pressed would not reach mouseMoveEvent, and the
    // sizing cursors on the frame would not appear.
    setMouseTracking(true);

    auto* polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();

    ResetContentKey();
    FKeyTimer->stop();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(ToolbarColor()));
    setPalette(colours);
    setAutoFillBackground(true);
}

// Deregisters first, so that the pop-up is no longer handed out while it comes apart. The readers
// are deleted by hand because QWidget deletes its children only after this class's members are
// gone, and FBibleStyle and FBookStyle are among those members.
Ttips2::~Ttips2() {
    ForgetHoverPopup(this);
    // A copy still waiting for its notice lets the monitor listen again now.
    QCoreApplication::removePostedEvents(this, ClipboardCopiedEvent);
    FCopyBracket.reset();
    // The readers go before the style copies they show.
    delete reader2;
    delete reader;
}

TRichViewEdit* Ttips2::ContentReader() { return reader; }
TRichViewEdit& Ttips2::Reader() const { return *reader; }
TRichViewEdit& Ttips2::VisibleReader() const { return *reader2; }

// Fills each hook left empty with the real desktop, so the other methods call the hooks without
// testing them. An empty hook gets the default, not the one set before; passing {} therefore
// restores the real desktop altogether.
void Ttips2::SetDesktop(TDesktop desktop) {
    if (!desktop.Cursor)
        desktop.Cursor = [] { return QCursor::pos(); };
    if (!desktop.Held)
        desktop.Held = [] { return GlobalUtils::IsShiftDown() || GlobalUtils::IsRightButtonDown(); };
    if (!desktop.LeftButtonDown)
        desktop.LeftButtonDown = [] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); };
    if (!desktop.Ticks)
        desktop.Ticks = [] { return GetTickCount(); };
    if (!desktop.WorkArea)
        desktop.WorkArea = [](const QPoint& p) { return WorkAreaNearestTo(p); };
    FDesktop = std::move(desktop);
}

// ---------------------------------------------------------------------------
// The callers' protocol

bool Ttips2::IsHeld() const { return FDesktop.Held(); }

// Refuses while the user has activated the pop-up, or while it is on the screen and held open.
// Holding Shift with no pop-up visible does not stop a new one.
bool Ttips2::CanShow() const { return !FTiming.Activated() && !(isVisible() && IsHeld()); }

// Starts the key's life afresh. If no pop-up is scheduled before FKeyTimer runs out, the key is
// forgotten; PopupAtCursor stops that timer, and from then on the key lasts until the pop-up
// hides.
void Ttips2::SetContentKey(qint64 key) {
    FContent.Key = key;
    FKeyTimer->start();
}

void Ttips2::ResetContentKey() {
    FContent = THoverContent();
}

// Returns null while a visible pop-up is held open, and the caller then has nothing to fill.
// Otherwise the reader comes back empty, with the style and colour of its kind.
TRichView* Ttips2::PrepareContent(THoverContentKind kind) {
    if (isVisible() && IsHeld())
        return nullptr;
    PrepareReaders(int(kind));
    FKeyTimer->start();
    return reader;
}

// The handler serves until the pop-up next hides, since HidePopup drops it. When none is set by
// the time of showing, ShowTimerFired puts in one that jumps in the active Bible view.
void Ttips2::SetLinkHandler(std::function<void(TRichView*, int)> handler) {
    FJump = std::move(handler);
    reader2->SetOnJump(FJump);
}

// Kind 0 takes the Bible style, any other kind the book style. Each style is copied on first use
// and then kept, so changing its resolution leaves the shared definition alone. Both readers show
// the same copy, which makes the hidden reader's measurements hold for the visible one.
void Ttips2::PrepareReaders(int kind) {
    const bool bible = kind == 0;
    std::unique_ptr<TRVStyle>& style = bible ? FBibleStyle : FBookStyle;
    if (!style) {
        style = std::make_unique<TRVStyle>(bible ? dataMod().rvsBibleDef : dataMod().rvsBookDef);
        RvApplyTextEngine(style.get());
    }
    // Measured at the size it is shown at.
    style->SetPixelsPerInch(StoredPpi(Config::Read(kTipsPpi)));
    TColor color = RGB(255, 255, 255);
    if (bible && FHost.ActiveBibleView)
        if (IBibleView* view = FHost.ActiveBibleView())
            color = view->ReaderColor();
    reader->SetColor(color);
    // Compared by address: the style is set again only when the kind has changed since the last
    // content.
    if (&reader->Style() != style.get())
        reader->SetStyle(style.get());
    if (&reader2->Style() != style.get())
        reader2->SetStyle(style.get());
    reader2->SetOptions(bible ? reader->Options() & ~unsigned(rvoShowCheckpoints)
                              : reader->Options() | rvoShowCheckpoints);
    // The visible reader is reused for both kinds, so the Bible case has to take away the drawing
    // handlers that earlier book content may have left.
    if (bible) {
        reader2->SetOnDrawCheckpoint(nullptr);
        reader2->SetOnDrawStyleText(nullptr);
    } else {
        reader2->SetOnDrawCheckpoint([](TRichView* sender, QPainter& painter, int x, int y, const TRVDocument& part,
                                        int itemNo, const TRVCheckpoint& checkpoint, bool& doDefault) {
            RVEHelper().DrawCheckpointMark(sender, painter, x, y, part, itemNo, checkpoint, doDefault);
        });
        reader2->SetOnDrawStyleText([](TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo,
                                       int styleNo, const QRect& box, bool selected, bool& doDefault) {
            RVEHelper().DrawSearchMark(sender, painter, part, itemNo, styleNo, box, selected, doDefault);
        });
    }
    FKind = kind;
    // Clearing comes first, because a style still used by an item does not count as unused. Once
    // the documents are empty, styles brought in by earlier content can go instead of piling up.
    try {
        reader->Clear();
        reader->Document().DeleteUnusedStyles(true, true, true);
        reader2->Clear();
        reader2->Document().DeleteUnusedStyles(true, true, true);
    } catch (const std::exception&) {
        // The readers start from what is left.
    }
}

// Measures and places the pop-up but does not show it: that is left to ShowTimerFired. Nothing
// happens when CanShow or FTiming refuses, and a pending show then stays as it was.
void Ttips2::PopupAtCursor(QWidget* control) {
    const QPoint c = FDesktop.Cursor();
    if (!CanShow() || !FTiming.MaySchedule(control, c))
        return;
    FKeyTimer->stop();
    qCDebug(lcTips2) << "TIPS2.DISPLAYME";
    FTiming.SetMenuOpen(false);
    const int widthSetting = Config::Read(kTips2Width);
    FShowTimer->stop();
    TEdges workArea = WorkAreaAt(c);
    FLastControl = control;
    const bool restrict = Config::Read(kRestrictPopupInApp);
    if (restrict && FHost.Bounds)
        workArea = EdgesOf(FHost.Bounds());
    // Size changes from here until the content is shown come from the placement. The flag keeps
    // resizeEvent from taking them for the user's.
    FResizeHandler = false;

    // The width is set before formatting because it decides where lines wrap. Trimming and fitting
    // pictures change the measured size too, so they also come before Format, and LinesRight and
    // DocumentHeight are read after it.
    reader->resize(ReaderWidth(widthSetting, workArea), reader->height());
    RvBibleUtil::TrimTrailingEmptyLines(reader->Document());
    // A picture keeps the size its topic or the reader set, as the topic's
    // view shows it; only one wider than the pop-up is made to fit.
    RvBibleUtil::FitPicturesToView(*reader, true, 2, RvBibleUtil::TSetSizes::Kept);
    reader->Format();

    TPlaceInput in;
    in.Cursor = c;
    // With lines reaching to 300 and margins of 5 on both sides this gives 330. PictureSized adds
    // up the same terms, and the two have to agree or a late picture would change the width of
    // unchanged text.
    in.ContentWidth = reader->LinesRight() + reader->LeftMargin() + reader->RightMargin() + 20;
    in.DocumentHeight = reader->DocumentHeight();
    // The hint wraps, so its height depends on the width. It is measured at the content width or
    // the width limit, whichever is less: content of 330 under a limit of 400 is measured at 330.
    in.LabelHeight = HintHeight(std::min(in.ContentWidth, WidthLimit(widthSetting)));
    in.WorkArea = workArea;
    in.WidthSetting = widthSetting;
    in.RestrictToApp = restrict;
    const TPlacement placed = Place(in);
    FPlaced = in;

    reader2->Clear();
    reader2->Style().SetPixelsPerInch(StoredPpi(Config::Read(kTipsPpi)));
    reader2->Format();
    UpdateWheelStep();
    reader2->SetVScrollBarShown(placed.ScrollBar);
    FBounds = placed.Bounds;

    // The delay is asked for before hide(), since it may depend on a pop-up being on the screen.
    // Plain hide() is used because HidePopup would empty the reader that was just measured and
    // drop the content key and the link handler.
    const int delay = FTiming.ShowDelay(isVisible());
    if (isVisible())
        hide();
    FTiming.Scheduled(control, c);
    FShowTimer->start(delay);
    timer->start();
}

bool Ttips2::ShowPending() const { return FShowTimer->isActive(); }

// False when the control is gone or hidden. Otherwise its rectangle is mapped to the screen,
// because the cursor position it is compared with is in screen coordinates.
bool Ttips2::CursorStillOnControl() const {
    QWidget* control = FLastControl;
    if (!control || !control->isVisible())
        return false;
    const QRect bounds(control->mapToGlobal(QPoint(0, 0)), control->size());
    return CursorOnControl(FDesktop.Cursor(), FTiming.ShowPos(), EdgesOf(bounds), isVisible(), WindowEdges());
}

// Shows the pop-up if there is text and the cursor is still on the control. The show position is
// renewed first, as CursorStillOnControl reads it back from FTiming.
void Ttips2::ShowTimerFired() {
    FKeyTimer->stop();
    FTiming.SetShowPos(FDesktop.Cursor());
    FShowTimer->stop();
    QString text;
    // Text that cannot be read counts as content: the question mark keeps the test for empty text
    // from cancelling the show.
    try {
        text = LeadingText(reader->Document(), 100);
    } catch (const std::exception&) {
        text = QStringLiteral("?");
    }
    if (text.isEmpty() || !(CursorStillOnControl() || isVisible())) {
        HidePopup(0);
        FTiming.ShowFailed();
        return;
    }
    // An earlier drag left its limits on the window, see BeginUserSizing. They are lifted here, or
    // setGeometry could not make the pop-up smaller than the drag's least size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(RectOf(FBounds));
    // The window is shown at its final size before the content is copied, so that the background
    // and the line breaks are made for the reader's real width. Sizing by the user is watched only
    // after that.
    show();
    raise();
    CopyContent();
    FResizeHandler = true;
    if (!reader2->OnJump()) {
        reader2->SetOnJump([this](TRichView* sender, int id) {
            if (FHost.ActiveBibleView)
                if (IBibleView* view = FHost.ActiveBibleView())
                    view->readerJump(sender, id);
        });
    }
    if (!FTiming.Activated()) {
        lblBottomDrag->hide();
        lblBottom->show();
    }
}

// A picture of the content came at a size not known when the pop-up was
// placed (a raster picture without a set size is a small square until
// then): placed again for what it holds now, by the same rules, unless the
// user has moved or sized it since.
void Ttips2::PictureSized() {
    if (!isVisible() || FSizing.Active || geometry() != RectOf(FBounds))
        return;
    TPlaceInput in = FPlaced;
    // The width may grow but not shrink: lines already wrapped to the present window can measure
    // narrower than the content did at first. The height is taken anew. The cursor and work area
    // stay those of the first placement, so the pop-up keeps its place by the original point.
    in.ContentWidth = std::max(in.ContentWidth,
                               reader2->LinesRight() + reader2->LeftMargin() + reader2->RightMargin() + 20);
    in.DocumentHeight = reader2->DocumentHeight();
    in.LabelHeight = HintHeight(std::min(in.ContentWidth, WidthLimit(in.WidthSetting)));
    FPlaced = in;
    const TPlacement placed = Place(in);
    reader2->SetVScrollBarShown(placed.ScrollBar);
    // Set before setGeometry, because resizeEvent compares the new size with FBounds and would
    // otherwise treat this change as the user's.
    FBounds = placed.Bounds;
    setGeometry(RectOf(FBounds));
}

// Carries the document over as RVF text held in memory; colour and text direction are passed on by
// calls of their own. The colour has to be set before RenewBackground and UpdateBottomLabels,
// which both draw on it.
void Ttips2::CopyContent() {
    qCDebug(lcTips2) << "COPYCONTENT";
    reader2->Clear();
    const std::string data = SaveRVF(reader->Document());
    LoadRVF(reader2->Document(), data);
    reader2->SetBiDiMode(reader->BiDiMode());
    FContentColor = reader->Color();
    reader2->SetColor(FContentColor);
    RenewBackground();
    UpdateBottomLabels();
    reader2->Format();
    UpdateWheelStep();
    // Scrolling to the anchor needs the layout made by Format above. The anchor is cleared after
    // one use, even when the jump fails.
    if (!FContent.Anchor.isEmpty()) {
        try {
            RvGoToCheckpoint(*reader2, FContent.Anchor, Config::Read(ApiSettings::kCenterLinkTarget));
        } catch (const std::exception&) {
            // The content stays at its top.
        }
        FContent.Anchor.clear();
    }
}

// The key and both timers go before FTiming is asked, so even a refused hide cancels a pending
// show. Once the hide is granted, both readers are emptied and the link handler is dropped, which
// means the next pop-up starts with PrepareContent.
void Ttips2::HidePopup(int delay) {
    ResetContentKey();
    timer->stop();
    FShowTimer->stop();
    if (!FTiming.Hiding(delay, isVisible(), IsHeld()))
        return;
    EndUserSizing();
    hide();
    // The state is cleared before another window is activated. That activation sends
    // WindowDeactivate to this window, and its handler would call HidePopup again if the pop-up
    // still counted as activated.
    if (FTiming.Activated()) {
        FTiming.Deactivated();
        GiveActivationBack();
    }
    reader->Clear();
    reader2->Clear();
    FJump = nullptr;
    reader2->SetOnJump(nullptr);
}

void Ttips2::GiveActivationBack() {
    QWidget* control = FLastControl;
    if (!control)
        return;
    QWidget* window = control->window();
    if (window && window != this && window->isVisible())
        window->activateWindow();
}

// FormActivate is called directly because the WindowActivate event leads there only while the
// cursor is inside the window. It can therefore run twice for one activation, and its own test
// keeps FTiming from being activated a second time.
void Ttips2::ActivatePopup() {
    FTiming.Activate();
    timer->start();
    activateWindow();
    FormActivate();
}

// A pop-up without content does not keep the activation but hands it back to the window of the
// last control.
void Ttips2::FormActivate() {
    if (reader2->Document().ItemCount() == 0) {
        GiveActivationBack();
        return;
    }
    if (!FTiming.Activated())
        FTiming.Activate();
    raise();
    timer->start();
    RenewBackground();
    update();
    reader2->Reformat();
    lblBottom->hide();
    UpdateBottomLabels();
    lblBottomDrag->show();
}

// Takes one reading of the mouse and the window and lets FTiming decide. Whether the cursor is on
// the control is worked out only for a visible pop-up that is neither activated nor held, with the
// left button up.
void Ttips2::HideCheckTick() {
    THideCheckInput in;
    in.LeftButtonDown = FDesktop.LeftButtonDown();
    in.Held = IsHeld();
    in.Visible = isVisible();
    in.Cursor = FDesktop.Cursor();
    in.Window = WindowEdges();
    if (!FTiming.Activated() && in.Visible && !in.LeftButtonDown && !in.Held)
        in.OnControl = CursorStillOnControl();
    if (FTiming.HideCheck(in) == THideStep::Hide)
        HidePopup(0);
}

TEdges Ttips2::WindowEdges() const { return EdgesOf(frameGeometry()); }

TEdges Ttips2::WorkAreaAt(const QPoint& p) const { return EdgesOf(FDesktop.WorkArea(p)); }

// ---------------------------------------------------------------------------
// Look

TColor Ttips2::ActiveCaptionColor() const { return FromQColor(QApplication::palette().color(QPalette::Highlight)); }

TColor Ttips2::ToolbarColor() const { return ColorToRGB(clBtnFace); }

// Shows one label and hides the other. The hint's colours derive from the visible reader's colour,
// so this has to run after that colour has changed.
void Ttips2::UpdateBottomLabels() {
    const bool activated = FTiming.Activated();
    lblBottomDrag->setVisible(activated);
    lblBottom->setVisible(!activated);
    const auto paint = [](QLabel* label, const TLabelColors& colors) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, ToQColor(colors.Back));
        p.setColor(QPalette::WindowText, ToQColor(colors.Text));
        label->setPalette(p);
    };
    paint(lblBottomDrag, DragLabelColors(ActiveCaptionColor()));
    paint(lblBottom, HintLabelColors(reader2->Color(), ToolbarColor()));
}

// Takes the layout's margins off first: a pop-up 300 wide leaves the label 296. At least 1 is
// passed on, however narrow the pop-up.
int Ttips2::HintHeight(int popupWidth) const {
    const QMargins margins = layout()->contentsMargins();
    return lblBottom->heightForWidth(std::max(1, popupWidth - margins.left() - margins.right()));
}

// One wheel step follows the line height of the study font at the present zoom, so this has to be
// called again after each change of resolution. A point size below 1 is raised to 1, as Qt does
// not accept zero or less.
void Ttips2::UpdateWheelStep() {
    int ppi = reader2->Style().PixelsPerInch();
    if (ppi <= 0)
        ppi = DefaultPpi;
    QFont font(Config::Read(RenderSettings::kFontStudyName));
    font.setPointSize(std::max(1, WheelFontSize(ppi)));
    reader2->SetWheelStep(WheelStep(QFontMetrics(font, reader).height()));
}

// Images are kept by size, active state and content colour. The highlight and toolbar colours are
// not passed into the key, so ClearBackgrounds has to empty the store when the palette or style
// changes. A size of zero is raised to 1, because a painter cannot work on a null image.
QImage Ttips2::Background(int width, int height, TColor color) {
    const bool active = isActiveWindow() || FTiming.Activated();
    const QString key = BackgroundKey(width, height, active, color);
    auto found = FBackgrounds.constFind(key);
    if (found != FBackgrounds.constEnd())
        return *found;
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    QPainter painter(&image);
    const TGradient g = BackgroundGradient(color, active, ActiveCaptionColor(), ToolbarColor());
    FillGradientRect(painter, g.Top, g.Bottom, image.rect(), 5);
    // The painter has to finish before the image is stored, as the copies share its pixels.
    painter.end();
    FBackgrounds.insert(key, image);
    return image;
}

// The image depends on the reader's size, the content colour and the activation, so it is renewed
// after any of these changes.
void Ttips2::RenewBackground() {
    reader2->SetBackgroundStyle(TBackgroundStyle::bsStretched);
    reader2->SetBackgroundBitmap(Background(reader2->width(), reader2->height(), FContentColor));
}

// Its setPalette can raise the very PaletteChange that calls it. The second time round the colour
// is unchanged, Qt sends no further event and the chain ends.
void Ttips2::ClearBackgrounds() {
    FBackgrounds.clear();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(ToolbarColor()));
    setPalette(colours);
}

// Only paragraphs whose item tag carries the module header flag get the band. For the others
// doDefault stays as it came and the reader draws as usual.
void Ttips2::DrawParaBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect,
                          bool& doDefault) {
    if (part.GetItemTag(itemNo).find(DocumentMarkers::ModuleHeaderFlag) == std::string::npos)
        return;
    const TColor base = FTiming.Activated() || isActiveWindow() ? ActiveCaptionColor() : ToolbarColor();
    const THeaderBand band = HeaderBand(base);
    FillGradientRect(painter, band.Top, band.Bottom, rect, 5);
    painter.setPen(ToQColor(band.Frame));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size. Moving only the
    // left and top edges out therefore puts the frame just outside the filled band on all four
    // sides.
    painter.drawRect(rect.adjusted(-1, -1, 0, 0));
    doDefault = false;
}

void Ttips2::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    // Shrunk by one for the same reason: in a window 300 wide the outer line runs from 0 to 299
    // and the white one inside it from 1 to 298.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(ToQColor(isActiveWindow() ? ActiveCaptionColor() : ColorToRGB(clBtnShadow)));
    painter.drawRect(outer);
    painter.setPen(Qt::white);
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

void Ttips2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // While the user drags, each new width is saved at once as the width setting, which
    // PopupAtCursor reads for the next pop-up.
    if (FSizing.Active)
        Config::Write(kTips2Width, width());
    // The placement's own size is no user's sizing.
    if (!FResizeHandler || size() == RectOf(FBounds).size())
        return;
    RenewBackground();
    // A size chosen by the user need no longer hold the whole text, so the scroll bar is allowed
    // from here on. The text is formatted again only the first time, when the policy changes.
    if (!reader2->VScrollBarShown()) {
        reader2->SetVScrollBarShown(true);
        reader2->Reformat();
    }
}

// ---------------------------------------------------------------------------
// Zoom and copying

void Ttips2::Zoom(int direction) {
    const int ppi = reader2->Style().PixelsPerInch();
    // At the end of the range ZoomStep gives back the same value, and nothing is changed or saved.
    // Otherwise the new resolution is stored, and PrepareReaders and PopupAtCursor use it for
    // later content.
    const int next = ZoomStep(ppi, direction > 0);
    if (next == ppi)
        return;
    reader2->SetPixelsPerInch(next);
    UpdateWheelStep();
    if (QLayout* box = layout())
        box->activate();
    Config::Write(kTipsPpi, next);
}

void Ttips2::SelectAll() {
    reader2->SelectAll();
    reader2->update();
}

void Ttips2::CopySelection() { reader2->CopyDef(); }

// Copies by selecting everything for a moment. Painting is off meanwhile, so the user does not see
// the selection jump; the scroll position is restored last, since changing the selection may move
// the view.
void Ttips2::CopyAllContent() {
    reader2->setUpdatesEnabled(false);
    const int scroll = reader2->ScrollY();
    TLinearSelection selection;
    SaveLinearSelection(*reader2, selection);
    reader2->SelectAll();
    reader2->CopyDef();
    RestoreLinearSelection(*reader2, selection);
    reader2->ScrollTo(scroll);
    reader2->setUpdatesEnabled(true);
}

void Ttips2::ShowMenuAt(const QPoint& global) {
    actCopySelection->setEnabled(reader2->SelectionExists());
    FTiming.SetMenuOpen(true);
    popup->popup(global);
}

// ---------------------------------------------------------------------------
// Events

bool Ttips2::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The user's activation: a click into the pop-up. A desktop that
        // activates every window it shows does not activate the pop-up.
        if (isVisible() && WindowEdges().Contains(FDesktop.Cursor()))
            FormActivate();
        update();
        break;
    case QEvent::WindowDeactivate:
        // The menu of the pop-up takes the activation for a while.
        if (FTiming.Activated() && !popup->isVisible() && !FSizing.Active)
            HidePopup(0);
        update();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        ClearBackgrounds();
        break;
    default:
        if (event->type() == ClipboardCopiedEvent) {
            FCopyBracket.reset();
            return true;
        }
        break;
    }
    return QWidget::event(event);
}

bool Ttips2::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const bool onLabel = watched == lblBottom || watched == lblBottomDrag;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // Without a drag of our own the desktop is moving or sizing the window, and it may keep
        // the button's release to itself. A mouse move that arrives here then shows that its drag
        // is over, so the sizing is ended.
        if (FSizing.Active) {
            if (FollowUserSizing(global))
                return true;
            UserSizingEnded();
        }
        // Before activation, moving onto the text settles the pop-up's fate: with Shift or the
        // right button held it becomes a lasting window, otherwise it hides.
        if (watched == reader2->viewport() && !FTiming.Activated()) {
            if (IsHeld())
                ActivatePopup();
            else
                HidePopup(0);
            return false;
        }
        // The event comes in the child's coordinates, while the zones are measured on the whole
        // window, so the position is mapped from the screen.
        const unsigned zone = FTiming.Activated() ? ResizeZone(width(), height(), mapFromGlobal(global)) : 0;
        if (zone)
            widget->setCursor(ZoneCursor(zone));
        else if (watched == lblBottomDrag)
            widget->setCursor(Qt::SizeAllCursor);
        else
            widget->unsetCursor();
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (mouse->button() == Qt::RightButton && (onLabel || watched == reader2->viewport())) {
            ShowMenuAt(global);
            return true;
        }
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Zone 0 on a label starts a move, any other zone a resize. A left press elsewhere goes on
        // to the text, for selecting and following links.
        const unsigned zone = FTiming.Activated() ? ResizeZone(width(), height(), mapFromGlobal(global)) : 0;
        if (zone || onLabel)
            return BeginUserSizing(zone, global);
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (FSizing.Active) {
            UserSizingEnded();
            return true;
        }
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (watched != reader2->viewport() || !(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // A wheel event without vertical movement is swallowed too, but does not zoom.
        const int delta = wheel->angleDelta().y();
        if (delta != 0)
            Zoom(delta > 0 ? 1 : -1);
        return true;
    }
    default:
        return false;
    }
}

// The window's own handlers serve the narrow frame that no child covers; eventFilter does the same
// work for the children.
void Ttips2::mousePressEvent(QMouseEvent* event) {
    const unsigned zone = FTiming.Activated() ? ResizeZone(width(), height(), event->position().toPoint()) : 0;
    if (event->button() == Qt::LeftButton && zone && BeginUserSizing(zone, event->globalPosition().toPoint()))
        return;
    QWidget::mousePressEvent(event);
}

void Ttips2::mouseMoveEvent(QMouseEvent* event) {
    if (FSizing.Active && FollowUserSizing(event->globalPosition().toPoint()))
        return;
    const unsigned zone = FTiming.Activated() ? ResizeZone(width(), height(), event->position().toPoint()) : 0;
    if (zone)
        setCursor(ZoneCursor(zone));
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void Ttips2::mouseReleaseEvent(QMouseEvent* event) {
    if (FSizing.Active)
        UserSizingEnded();
    QWidget::mouseReleaseEvent(event);
}

bool Ttips2::BeginUserSizing(unsigned edges, const QPoint& global) {
    const TEdges workArea = WorkAreaAt(global);
    // The upper limits are raised to the lower ones if the work area is very small.
    // FollowUserSizing passes both to std::clamp, which requires the low bound not to exceed the
    // high one.
    const QPoint largest = MaxTrackSize(workArea);
    setMinimumSize(MinTrackWidth, MinTrackHeight);
    setMaximumSize(std::max(MinTrackWidth, largest.x()), std::max(MinTrackHeight, largest.y()));
    // Edges of 0 mean a move. Active is set before the desktop is asked to take over, because
    // resizeEvent saves the width, and WindowDeactivate leaves the pop-up open, only while it is
    // set.
    FSizing = {};
    FSizing.Active = true;
    FSizing.Edges = edges;
    FSizing.StartGlobal = global;
    FSizing.StartGeometry = geometry();
    QWindow* window = windowHandle();
    const bool system = window && (edges ? window->startSystemResize(QtEdges(edges)) : window->startSystemMove());
    // Without the desktop's help the pressed widget's moves drive it.
    FSizing.OwnDrag = !system;
    return true;
}

// Works from the position and geometry at the press, not from the last step, so a drag beyond the
// limits and back returns to the same size. False means the desktop runs the drag.
bool Ttips2::FollowUserSizing(const QPoint& global) {
    if (!FSizing.OwnDrag)
        return false;
    const QPoint d = global - FSizing.StartGlobal;
    QRect g = FSizing.StartGeometry;
    if (FSizing.Edges == 0) {
        g.translate(d);
    } else {
        // QRect's right edge is left + width - 1, hence the ones in these bounds. With left 100,
        // right 399 and a least width of 120, the left edge stops at 399 + 1 - 120 = 280, which
        // leaves exactly 120.
        const QSize low = minimumSize(), high = maximumSize();
        if (FSizing.Edges & EdgeLeft)
            g.setLeft(std::clamp(g.left() + d.x(), g.right() + 1 - high.width(), g.right() + 1 - low.width()));
        if (FSizing.Edges & EdgeRight)
            g.setRight(std::clamp(g.right() + d.x(), g.left() - 1 + low.width(), g.left() - 1 + high.width()));
        if (FSizing.Edges & EdgeTop)
            g.setTop(std::clamp(g.top() + d.y(), g.bottom() + 1 - high.height(), g.bottom() + 1 - low.height()));
        if (FSizing.Edges & EdgeBottom)
            g.setBottom(
                std::clamp(g.bottom() + d.y(), g.top() - 1 + low.height(), g.top() - 1 + high.height()));
    }
    setGeometry(g);
    return true;
}

void Ttips2::EndUserSizing() { FSizing = {}; }

// The kind of drag is noted before EndUserSizing clears it. The width is saved here as well,
// whether the window was sized or only moved.
void Ttips2::UserSizingEnded() {
    const bool moved = FSizing.Edges == 0;
    EndUserSizing();
    Config::Write(kTips2Width, width());
    FTiming.SetEnteredOnce(false);
    if (moved) {
        // A new layout after the move.
        reader2->resize(reader2->width() + 1, reader2->height());
        if (QLayout* box = layout())
            box->activate();
    }
}

// ---------------------------------------------------------------------------

void RegisterTips2(QWidget& mainWindow, Ttips2::THost host) {
    // The factory can outlive the main window: the guarded pointer then turns null and no pop-up
    // is made. Otherwise the new pop-up is a child of the main window, which deletes it. The host
    // is copied, so the factory can be called again.
    QPointer<QWidget> owner(&mainWindow);
    RegisterHoverPopup([owner, host = std::move(host)]() -> IHoverPopup* {
        if (!owner)
            return nullptr;
        auto* tips = new Ttips2(owner);
        tips->SetHost(host);
        return tips;
    });
}

Ttips2::THost MainWindowPopupHost(TMainReaderForm& form) {
    // The hooks look at the window anew at each call, so they follow a change of the active view.
    // Once the window is gone the view hook returns null, which PrepareReaders and the link
    // handler test for.
    QPointer<TMainReaderForm> window(&form);
    Ttips2::THost host;
    host.Bounds = [window] { return window ? window->frameGeometry() : QRect(); };
    host.ActiveBibleView = [window]() -> IBibleView* { return window ? window->Views().ActiveBibleView() : nullptr; };
    return host;
}
