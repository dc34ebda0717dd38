#pragma once
// The rich-text view: shows a document of platform/richtext through a
// QTextDocument, keeping a two-way map between its items and document
// positions. Callers fill Document() (items over the sheet Style()) and call
// Format(); hit tests, checkpoint positions and selections answer in items
// and item offsets (1 before the first character of a text item up to its
// length + 1 after it; 0 before and 1 after any other item).
//
// Positions are in document pixels: the document's top is y 0, and a place
// inside a table cell is given with the cell's origin already added.
//
// Events are single handlers (the desktop program's event slots): a caller
// may read one, put its own in and restore the old one later.
//
// The view is a QWidget built on a QTextEdit that it keeps to itself: the
// item <-> position map holds only while nothing else changes the text
// document, so callers reach the text through these calls alone. What they
// may need of Qt is the widget (layouts, focus, which goes to the text area)
// and the viewport (mouse events, event filters).

#include "foundation/base/ovColors.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QPrinter;
class QResizeEvent;
class QTextBlock;
class QTextBlockFormat;
class QTextDocument;
class QTextFormat;
class QTextTable;
class QTextEdit;
class QTextTable;
class QWheelEvent;
class TRVDocMap;
class TRVDocument;
class TRVItemStore;
class TRVPictureItem;
class TRVShownPictures;
class TRVTextEdit;
class TRichView;
struct TRVCheckpoint;
struct TRVNoteMark;

enum class TBackgroundStyle : std::uint8_t {
    bsNoBitmap,
    bsStretched,
    bsTiled,            // tiles fixed to the window
    bsTiledAndScrolled, // tiles moving with the text
    bsCentered,
};

// View options.
enum : unsigned {
    rvoAllowSelection = 1,
    rvoShowCheckpoints = 2,
    rvoCtrlJumps = 4, // an editable view follows links on Ctrl+click
};

// The formats a copy of the selection is offered in besides HTML and the
// native format (all of them at start). The two kinds of text are both
// plain text here: it is offered while either is on.
enum : unsigned {
    rvcfRTF = 1,
    rvcfUnicodeText = 2,
    rvcfText = 4,
    rvcfAll = rvcfRTF | rvcfUnicodeText | rvcfText,
};

using TRVNotifyEvent = std::function<void(TRichView* sender)>;
// A click on a link item; jumpId numbers the link items in document order.
using TRVJumpEvent = std::function<void(TRichView* sender, int jumpId)>;
// The pointer moved onto a link (its id) or off every link (-1).
using TRVMouseMoveEvent = std::function<void(TRichView* sender, int jumpId)>;
// itemNo: the item of the document under the point (the table for a place
// in a cell), -1 for none; x and y in client coordinates.
using TRVMouseEvent = std::function<void(TRichView* sender, Qt::MouseButton button,
                                         Qt::KeyboardModifiers modifiers, int itemNo, int x, int y)>;
// key is the Qt key; a handler that sets it to 0 consumes the key.
using TRVKeyDownEvent = std::function<void(TRichView* sender, int& key, Qt::KeyboardModifiers modifiers)>;
// Paint hooks. doDefault starts true; false leaves the view's own drawing
// out. Checkpoint marks are drawn over the text at the item's top left;
// paragraph and text backgrounds under it (the text itself is always drawn).
// The paragraph hook is told each paragraph's first item with the
// paragraph's rectangle, and each table item with the table's rectangle
// before the paragraphs of its cells.
using TRVDrawCheckpointEvent = std::function<void(TRichView* sender, QPainter& painter, int x, int y,
                                                  const TRVDocument& part, int itemNo,
                                                  const TRVCheckpoint& checkpoint, bool& doDefault)>;
using TRVDrawParaBackEvent = std::function<void(TRichView* sender, QPainter& painter, const TRVDocument& part,
                                                int itemNo, const QRect& rect, bool& doDefault)>;
using TRVDrawStyleTextEvent =
    std::function<void(TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo, int styleNo,
                       const QRect& box, bool selected, bool& doDefault)>;

// How text is searched: downwards or upwards, with the case as given,
// whole words only.
struct TRVSearchOptions {
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
};

class TRichView : public QWidget {
    Q_OBJECT
public:
    explicit TRichView(QWidget* parent = nullptr);
    ~TRichView() override;

    // The area the document is drawn in: mouse positions in client
    // coordinates are its own, and controls of the document sit on it.
    QWidget* viewport() const;
    // The view whose text area has the keyboard focus; nullptr for none.
    static TRichView* FocusedView();

    // The style sheet; the view has its own until one is set (the caller
    // keeps a sheet it sets alive). Changing the sheet clears the view.
    TRVStyle& Style() const { return *FStyle; }
    void SetStyle(TRVStyle* style);

    // The document shown (after Format). An editor first takes in what the
    // user changed.
    TRVDocument& Document();
    // Empties the document and the view.
    virtual void Clear();
    // Shows the document again from the top; Reformat keeps the scroll
    // position.
    void Format();
    void Reformat();

    // Scrolling, in pixels; VScrollPos counts VSmallStep pixels per unit.
    int VScrollPos() const;
    void SetVScrollPos(int pos);
    int VScrollMax() const;
    int VSmallStep() const { return FVSmallStep; }
    void SetVSmallStep(int step) { FVSmallStep = std::max(1, step); }
    void ScrollTo(int y);
    int ScrollY() const;
    int WheelStep() const { return FWheelStep; }
    void SetWheelStep(int step) { FWheelStep = std::max(1, step); }
    int DocumentHeight() const;
    QPoint ClientToDocument(const QPoint& client) const;
    QPoint DocumentToClient(const QPoint& doc) const;
    int LeftMargin() const { return FMargins.left(); }
    int TopMargin() const { return FMargins.top(); }
    int RightMargin() const { return FMargins.right(); }
    int BottomMargin() const { return FMargins.bottom(); }
    void SetMargins(int left, int top, int right, int bottom); // applied at the next Format

    // Checkpoints: the first with the name in document order, table cells
    // searched where their table stands; itemNo is ItemCount() for a
    // checkpoint after the part's last item.
    bool FindCheckpoint(const QString& name, TRVDocument*& part, int& itemNo);
    // The y of the checkpoint of an item (or of the part's end), when shown.
    std::optional<int> GetCheckpointY(const TRVDocument& part, int itemNo);
    std::optional<int> GetCheckpointY(const QString& name);
    // Scrolls the checkpoint to the top; false when it is not shown.
    bool ScrollToCheckpoint(const QString& name);
    // Where an item is drawn (its first line for text running over several).
    std::optional<QRect> GetItemRect(const TRVDocument& part, int itemNo);
    // The rectangle of the table cell that holds the part.
    std::optional<QRect> GetCellRect(const TRVDocument& cellPart);

    // The item at a client point and the offset in it nearest the point.
    // strict: only a point over the item itself.
    bool GetItemAt(const QPoint& client, TRVDocument*& part, int& itemNo, int& offset, bool strict);

    // The table of the document (its item) with a column border under the
    // client point; -1 for none. An editable view lets the user drag such a
    // border: the columns on both sides change width, the table's width
    // stays, and the cells get the new widths as pixel widths.
    int TableColumnBorderAt(const QPoint& client);

    int JumpCount();
    bool GetJumpPointItem(int jumpId, TRVDocument*& part, int& itemNo);
    // The tag of a link item; empty for an unknown id.
    std::string JumpTag(int jumpId);

    // Selection, in the part that holds both of its ends (the document
    // part, or a table cell when it lies within one cell).
    bool SelectionExists() const;
    TRVDocument* SelectionPart();
    // The selection's ends in SelectionPart(): as made (start is the
    // anchor), or in document order when normalized. False without a part.
    bool GetSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset, bool normalized);
    void SetSelectionBounds(TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset);
    // The selection's ends in the document itself, in document order; an
    // end inside a table stands on the table item (0 at the start, 1 at the
    // end). False without a selection.
    bool GetRootSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset);
    // The item of the part (a table with all its cells) lies wholly inside
    // the selection.
    bool SelectionCoversItem(const TRVDocument& part, int itemNo);
    // The selection takes in some of the cell at (row, col) of the part's
    // table item: as one of a block of selected cells, or as a selection
    // running through it. A cell absorbed by a merge answers for the cell
    // that covers it.
    bool IsCellSelected(const TRVDocument& part, int tableItem, int row, int col);
    // The selected text, paragraphs ending in CR LF.
    QString GetSelText();
    // Finds the text from the selection on (after it going down, before it
    // going up), or from the document's start (end going up) with
    // fromBoundary, through table cells too; the occurrence found is
    // selected and scrolled into view. False when there is none.
    bool SearchText(const QString& text, const TRVSearchOptions& options, bool fromBoundary = false);
    // The document holds the text as the options say (the direction aside).
    bool HasText(const QString& text, const TRVSearchOptions& options) const;
    // The selection is an occurrence of the text as the options say.
    bool SelectionMatches(const QString& text, const TRVSearchOptions& options) const;
    void SelectAll();
    void Deselect();
    // Copies the selection (RTF, HTML, Unicode text and the native format,
    // each made when a program asks for it; with pictures from outside, RTF
    // and HTML made now, their pictures waited for behind a progress
    // dialog); OnCopy first. False when nothing was copied (no selection,
    // or the user gave the copy up: the clipboard keeps what it had).
    bool CopyDef();

    // Appearance. clNone: the palette's base colour.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    const QImage& BackgroundBitmap() const { return FBackground; }
    void SetBackgroundBitmap(const QImage& image);
    TBackgroundStyle BackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(TBackgroundStyle style);
    // Read-only or editable (what selection, the caret, the cursor and
    // following links do depends on it).
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    unsigned Options() const { return FOptions; }
    void SetOptions(unsigned options);
    // The rvcf flags of what a copy offers.
    unsigned CopyFormats() const { return FCopyFormats; }
    void SetCopyFormats(unsigned formats) { FCopyFormats = formats; }
    // Whether a view scrolls on its own while the mouse, pressed in it, is
    // dragged past its edge (as when selecting); for every view at once (a
    // hand that drags the text turns it off). On at start.
    static bool ScrollWhileSelecting();
    static void SetScrollWhileSelecting(bool on);
    TRVBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TRVBiDiMode mode); // the direction of paragraphs without their own
    // The zoom of the sheet's text styles (0 counts as 96); reformats.
    int PixelsPerInch() const;
    void SetPixelsPerInch(int ppi);
    // The mouse cursor over the text (links show the pointing hand).
    const QCursor& Cursor() const { return FCursor; }
    void SetCursor(const QCursor& cursor);
    QCursor DefaultCursor() const;

    // Printing: the document as it is shown, paragraph backgrounds and cell
    // colours included.
    // Wavy underlines under the text (live spelling), in positions of the
    // laid-out text; they go when the document is laid out anew.
    struct TUnderline {
        int Start = 0;
        int End = 0;
        QColor Color;
    };
    void SetUnderlines(std::vector<TUnderline> lines);
    const std::vector<TUnderline>& Underlines() const { return FUnderlines; }

    std::unique_ptr<QTextDocument> CreatePrintDocument() const;
    // Controls in the printed copy become pictures of themselves.
    void PutControlPictures(QTextDocument& doc) const;
    void Print(QPrinter& printer) const;

    // Events.
    const TRVJumpEvent& OnJump() const { return FOnJump; }
    void SetOnJump(TRVJumpEvent handler) { FOnJump = std::move(handler); }
    const TRVMouseMoveEvent& OnRVMouseMove() const { return FOnRVMouseMove; }
    void SetOnRVMouseMove(TRVMouseMoveEvent handler) { FOnRVMouseMove = std::move(handler); }
    const TRVMouseEvent& OnRVMouseDown() const { return FOnRVMouseDown; }
    void SetOnRVMouseDown(TRVMouseEvent handler) { FOnRVMouseDown = std::move(handler); }
    const TRVMouseEvent& OnRVMouseUp() const { return FOnRVMouseUp; }
    void SetOnRVMouseUp(TRVMouseEvent handler) { FOnRVMouseUp = std::move(handler); }
    const TRVKeyDownEvent& OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TRVKeyDownEvent handler) { FOnKeyDown = std::move(handler); }
    const TRVNotifyEvent& OnCopy() const { return FOnCopy; }
    void SetOnCopy(TRVNotifyEvent handler) { FOnCopy = std::move(handler); }
    // Changes what a copy of the selection holds before any format is made
    // of it: the copied part, over a copy of the view's sheet.
    void SetOnCopyFragment(std::function<void(TRVDocument& fragment)> handler) {
        FOnCopyFragment = std::move(handler);
    }
    const TRVNotifyEvent& OnSelect() const { return FOnSelect; }
    void SetOnSelect(TRVNotifyEvent handler) { FOnSelect = std::move(handler); }
    const TRVNotifyEvent& OnCaretMove() const { return FOnCaretMove; }
    void SetOnCaretMove(TRVNotifyEvent handler) { FOnCaretMove = std::move(handler); }
    const TRVNotifyEvent& OnVScrolled() const { return FOnVScrolled; }
    void SetOnVScrolled(TRVNotifyEvent handler) { FOnVScrolled = std::move(handler); }
    const TRVReadHyperlinkEvent& OnReadHyperlink() const { return FOnReadHyperlink; }
    void SetOnReadHyperlink(TRVReadHyperlinkEvent handler) { FOnReadHyperlink = std::move(handler); }
    const TRVDrawCheckpointEvent& OnDrawCheckpoint() const { return FOnDrawCheckpoint; }
    void SetOnDrawCheckpoint(TRVDrawCheckpointEvent handler) { FOnDrawCheckpoint = std::move(handler); }
    const TRVDrawParaBackEvent& OnDrawParaBack() const { return FOnDrawParaBack; }
    void SetOnDrawParaBack(TRVDrawParaBackEvent handler) { FOnDrawParaBack = std::move(handler); }
    const TRVDrawStyleTextEvent& OnDrawStyleText() const { return FOnDrawStyleText; }
    void SetOnDrawStyleText(TRVDrawStyleTextEvent handler) { FOnDrawStyleText = std::move(handler); }
    // Pictures whose own size came after the document was shown (a raster
    // picture without a set size) were laid out at it.
    const TRVNotifyEvent& OnPictureSized() const { return FOnPictureSized; }
    void SetOnPictureSized(TRVNotifyEvent handler) { FOnPictureSized = std::move(handler); }

protected:
    // The editor brings the document and the map up to date here.
    virtual void EnsureModel() {}
    // The text edit the view is built on, for the editor, which reads back
    // whatever changes in its document (EnsureModel).
    QTextEdit& TextEdit() const;
    // What may be pasted and how it goes in (Qt's own text handling here).
    virtual bool CanInsertFromMimeData(const QMimeData* source) const;
    virtual void InsertFromMimeData(const QMimeData* source);
    TRVDocMap& Map() const { return *FMap; }
    TRVItemStore& Store() const { return *FStore; }
    TRVDocument& Model() const { return *FDoc; }
    bool Building() const { return FBuilding; }
    // The document position of the selection's ends in model terms.
    bool PlacesOfSelection(TRVDocument*& part, int& anchorItem, int& anchorOffset, int& activeItem,
                           int& activeOffset);
    // The item of the root document that holds a place (the table for a
    // place in a cell).
    int RootItemOf(const TRVDocument* part, int itemNo) const;

    // A key the text edit is about to handle: false drops it (an editor's
    // protections).
    virtual bool KeyEditAllowed(QKeyEvent*) { return true; }

private:
    friend class TRVTextEdit;
    // The text edit's events: each handler calls Qt's own where it belongs.
    void EditPaint(QPaintEvent* event);
    void EditMousePress(QMouseEvent* event);
    void EditMouseMove(QMouseEvent* event);
    void EditMouseRelease(QMouseEvent* event);
    void EditLeave(QEvent* event);
    void EditKeyPress(QKeyEvent* event);
    void EditWheel(QWheelEvent* event);
    void EditResize(QResizeEvent* event);
    void EditScrolled(int dx, int dy);
    // The selection's content; forCopy: made as a copy makes it
    // (RVClipboard::MakeCopyMimeData; null when given up), else on request.
    QMimeData* MimeDataFromSelection(bool forCopy = false) const;
    // What an answer told of the picture at the position: the document's
    // item learns it too.
    void PictureLearned(int position, const TRVPictureItem& picture);

    void DoFormat(bool keepScroll);
    // Column-border dragging.
    struct TColumnGeometry {
        std::vector<int> Left, Right; // content edges of each column in the document
    };
    std::optional<TColumnGeometry> ColumnGeometry(QTextTable* table);
    // The border (the column left of it) of a table of the document under
    // a document point; -1 for none.
    int ColumnBorderAt(const QPoint& docPoint, int& tableItem);
    bool BeginColumnDrag(const QPoint& client);
    void DragColumn(const QPoint& client);
    void EndColumnDrag();
    void SetColumnWidths(QTextTable* table, int tableItem, const std::vector<int>& widths, bool cellFormats);
    void ApplyInteraction();
    // Notes: the mark of the note character at a position, with the font
    // and colour it is drawn in; false for none. The marks are worked out
    // again after a change of the text, and notes whose mark changed are
    // laid out again.
    bool NoteLook(int position, const QTextFormat& format, QString& text, QFont& font, QColor& color);
    void RelayoutNoteMarks();
    void UpdateHover(int jumpId);
    int JumpAt(const QPoint& client);
    void PlaceControls();
    // Where a document position is drawn: x, the line's top and height.
    std::optional<QRectF> PositionRect(int position) const;
    // The point of the document that the block's lines are placed from.
    QPointF LayoutOrigin(const QTextBlock& block) const;
    void PaintBackground(QPainter& painter, const QRect& rect);
    void PaintParagraphs(QPainter& painter, const QRect& rect);
    // The background and border of the paragraph style in the block format.
    void PaintParagraphBack(QPainter& painter, const QTextBlockFormat& format, const QRect& blockRect);
    void PaintTableBacks(QPainter& painter, const QRect& rect, const QTextBlock& block,
                         std::vector<const QTextTable*>& told);
    void PaintCellColors(QPainter& painter, const QTextTable& table);
    void PaintCheckpoints(QPainter& painter, const QRect& rect);
    template <class Fn>
    void ForEachVisibleBlock(const QRect& clientRect, Fn&& fn);

    std::unique_ptr<TRVStyle> FOwnStyle;
    TRVStyle* FStyle;
    std::unique_ptr<TRVDocument> FDoc;
    std::unique_ptr<TRVDocMap> FMap;
    std::unique_ptr<TRVItemStore> FStore;
    bool FBuilding = false;
    int FVSmallStep = 10;
    int FWheelStep = 2;
    int FWheelRest = 0; // wheel movement not yet scrolled, in 1/120 pixels
    QMargins FMargins{5, 5, 5, 5};
    TColor FColor = clNone;
    QImage FBackground;
    QPixmap FBackgroundTile; // the picture converted once for tiling
    TBackgroundStyle FBackgroundStyle = TBackgroundStyle::bsNoBitmap;
    unsigned FOptions = rvoAllowSelection;
    unsigned FCopyFormats = rvcfAll;
    TRVBiDiMode FBiDiMode = TRVBiDiMode::Unspecified;
    QCursor FCursor;
    int FHoverJump = -1;
    std::vector<TUnderline> FUnderlines;
    std::vector<TRVNoteMark> FNoteMarks;
    bool FNoteMarksDirty = true;
    std::vector<TRVNoteMark> FLaidOutMarks;
    bool FNoteRelayoutPending = false;
    bool FCaretSeen = false; // an editor's caret was in view at its last paint
    int FPressJump = -1;
    QPoint FPressPos;
    struct TColumnDrag {
        int TableItem = -1; // -1: no drag
        int Column = 0;     // the column left of the border
        int StartX = 0;     // document x of the press
        std::vector<int> Widths;
    } FColumnDrag;

    TRVJumpEvent FOnJump;
    TRVMouseMoveEvent FOnRVMouseMove;
    TRVMouseEvent FOnRVMouseDown;
    TRVMouseEvent FOnRVMouseUp;
    TRVKeyDownEvent FOnKeyDown;
    TRVNotifyEvent FOnCopy;
    std::function<void(TRVDocument&)> FOnCopyFragment;
    TRVNotifyEvent FOnSelect;
    TRVNotifyEvent FOnCaretMove;
    TRVNotifyEvent FOnVScrolled;
    TRVReadHyperlinkEvent FOnReadHyperlink;
    TRVDrawCheckpointEvent FOnDrawCheckpoint;
    TRVDrawParaBackEvent FOnDrawParaBack;
    TRVDrawStyleTextEvent FOnDrawStyleText;
    TRVNotifyEvent FOnPictureSized;
    TRVShownPictures* FPictures = nullptr; // the text edit's child

    // Last, so that it goes first, while the view's state is still whole.
    std::unique_ptr<TRVTextEdit> FEdit;
};
