/*
 * Shows a TRVDocument in a QTextEdit and turns mouse, keyboard and paint events back into items of
 * that model. DoFormat writes the model into the edit's QTextDocument; on the way the map (FMap)
 * records which text positions belong to which item, and the store (FStore) keeps what the formats
 * refer to by item id. Hit tests, selection, links, checkpoints and column dragging go through the
 * map, so public calls run EnsureModel before they read it. TRVTextEdit forwards its events here,
 * and these handlers call QTextEdit's own at the point where they belong. While FBuilding is set
 * the document is half written: owner events, note relayout and the view's own painting are held
 * back. Positions come in document coordinates and are shifted by the scroll bars for the
 * viewport.
 */
#include "platform/richview/TRichView.h"

#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovLabelCheckBox.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/RVPaperPictures.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVShownPictures.h"
#include "platform/richview/RVTextDocMap.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

using namespace RVQt;

namespace {

// Sizes the placeholder of a control item after its widget; the widget
// itself sits on the viewport at that place.
class TControlObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit TControlObject(TRVItemStore& store, QObject* parent) : QObject(parent), FStore(store) {}
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        auto* widget = qobject_cast<QWidget*>(FStore.Control(format.intProperty(PropItemId)));
        if (!widget)
            return {0, 0};
        // A widget whose width or height is 0 has not been sized yet and is measured by its size
        // hint. PutControlPictures picks the size by the same test, so a control takes the same
        // room on paper as in the view.
        const QSize size = widget->size().isValid() && !widget->size().isEmpty() ? widget->size()
                                                                                  : widget->sizeHint();
        return QSizeF(size);
    }
    // Nothing to draw: DoFormat makes the widget a child of the viewport, where it paints itself,
    // and PlaceControls moves it over the room kept here.
    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}

private:
    // Held by reference while the object belongs to the text edit, so the store has to live as
    // long as the edit's document can still be laid out.
    TRVItemStore& FStore;
};

// Draws the mark of a note: its number, raised, in room as high as the text
// around it rises.
class TNoteObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using TLook = std::function<bool(int position, const QTextFormat& format, QString& text, QFont& font,
                                     QColor& color)>;
    // The look is asked for anew both when measuring and when drawing, so the two agree on text
    // and font. False means that the position has no mark: it then takes no room and draws
    // nothing.
    TNoteObject(TLook look, QObject* parent) : QObject(parent), FLook(std::move(look)) {}
    QSizeF intrinsicSize(QTextDocument*, int position, const QTextFormat& format) override {
        QString text;
        QFont font;
        QColor color;
        if (!FLook(position, format, text, font, color))
            return {0, 0};
        // The object stands on the baseline, so its height decides how far the mark is raised.
        // With a text ascent of 15 and a mark 10 high whose ascent is 8, the room is 15 high and
        // the mark's baseline lies 8 below its top, 7 above that of the text.
        const QFontMetricsF mark(font), around(format.toCharFormat().font());
        return QSizeF(mark.horizontalAdvance(text) + 1, std::max(around.ascent(), mark.height()));
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int position,
                    const QTextFormat& format) override {
        QString text;
        QFont font;
        QColor color;
        if (!FLook(position, format, text, font, color))
            return;
        // The layout goes on painting text with this same painter, so the mark's font and pen must
        // not stay on it.
        painter->save();
        painter->setFont(font);
        painter->setPen(color);
        // drawText takes the baseline, not the top; adding the font's ascent puts the top of the
        // mark at the top of its room.
        painter->drawText(QPointF(rect.left(), rect.top() + QFontMetricsF(font).ascent()), text);
        painter->restore();
    }

private:
    TLook FLook;
};

// The width Qt's layout gives a cell's border on one side: the cell's own
// when set, else none.
qreal CellBorder(const QTextTableCellFormat& format, QTextFormat::Property side) {
    return format.hasProperty(side) ? format.doubleProperty(side) : 0;
}

// Falls back to the table's padding as Qt's layout does. CellRects works backwards from where text
// begins, so a padding counted differently here would shift the rectangles off the cells.
qreal CellPadding(const QTextTableCellFormat& format, QTextFormat::Property side, const QTextTableFormat& table) {
    return format.hasProperty(side) ? format.doubleProperty(side) : table.cellPadding();
}

// Where Qt's layout puts the cells of a table (document coordinates), as its
// painting of cell backgrounds fills them. The layout tells no cell
// rectangles: a column starts where the blocks of its cells start, less the
// cell's padding and border, and ends where the next column starts, less the
// spacing and the table's border; rows alike, from the highest first block
// of each row (the tallest cell of a row is never shifted by its vertical
// alignment); the last column and row end where their contents do.
std::vector<std::pair<QTextTableCell, QRectF>> CellRects(const QTextTable& table,
                                                         QAbstractTextDocumentLayout& layout) {
    const QTextDocument& doc = *table.document();
    const QTextTableFormat format = table.format();
    const int rows = table.rows(), cols = table.columns();
    // Qt keeps the table's border around each cell, in the spacing.
    const qreal gap = format.cellSpacing() + format.border();
    constexpr qreal unknown = std::numeric_limits<qreal>::max();
    std::vector<qreal> left(size_t(cols) + 1, unknown), top(size_t(rows) + 1, unknown);
    // The entry after the last column or row is an outer edge, not a start. It is grown with max
    // while the starts are shrunk with min, so it begins at the opposite extreme.
    left[size_t(cols)] = top[size_t(rows)] = -unknown;
    std::vector<QTextTableCell> cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // cellAt gives the same cell for each grid place its span covers. Taking it at its own
            // row and column lists it once, and keeps it from giving a start to a column it merely
            // runs across.
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            cells.push_back(cell);
            const QTextBlock first = doc.findBlock(cell.firstPosition());
            const QRectF bounds = layout.blockBoundingRect(first);
            if (!bounds.isValid())
                continue;
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            const QTextBlockFormat bf = first.blockFormat();
            // The smallest value over the rows wins. A block starting at 40 in a cell with padding
            // 4 and border 1 says that the column starts at 35.
            left[size_t(c)] = std::min(left[size_t(c)], bounds.left()
                                                            - CellPadding(cf, QTextFormat::TableCellLeftPadding, format)
                                                            - CellBorder(cf, QTextFormat::TableCellLeftBorder));
            // The block's rectangle begins below its top margin, so the margin is taken off as
            // well. The minimum over the row picks the cell whose text is not pushed down by
            // vertical alignment.
            top[size_t(r)] = std::min(top[size_t(r)], bounds.top() - bf.topMargin()
                                                          - CellPadding(cf, QTextFormat::TableCellTopPadding, format)
                                                          - CellBorder(cf, QTextFormat::TableCellTopBorder));
            // The table's outer edges: the widest content of the last column
            // (its lines are as wide as the cell less the block's margins),
            // the lowest of the last row.
            if (c + std::max(cell.columnSpan(), 1) >= cols)
                left[size_t(cols)] = std::max(left[size_t(cols)],
                                              bounds.right() + bf.leftMargin() + bf.rightMargin()
                                                  + bf.indent() * doc.indentWidth()
                                                  + CellPadding(cf, QTextFormat::TableCellRightPadding, format)
                                                  + CellBorder(cf, QTextFormat::TableCellRightBorder) + gap);
            // Spans count here: row 1 with a span of 2 reaches the end of a 3-row table. The gap
            // is added to the outer edge because the rectangles below take it off again, as they
            // do for an inner start.
            if (r + std::max(cell.rowSpan(), 1) >= rows) {
                const QTextBlock last = doc.findBlock(cell.lastPosition());
                top[size_t(rows)] = std::max(top[size_t(rows)],
                                             layout.blockBoundingRect(last).bottom() + last.blockFormat().bottomMargin()
                                                 + CellPadding(cf, QTextFormat::TableCellBottomPadding, format)
                                                 + CellBorder(cf, QTextFormat::TableCellBottomBorder) + gap);
            }
        }
    }
    // The next known start from an index on (a column or row wholly taken
    // by spans has none of its own).
    const auto next = [](const std::vector<qreal>& starts, int from) {
        // Ends at the outer edge at the latest, since that entry was never set to unknown. With
        // starts 10, unknown and 90, asking from index 1 gives 90.
        while (starts[size_t(from)] == unknown)
            ++from;
        return starts[size_t(from)];
    };
    std::vector<std::pair<QTextTableCell, QRectF>> rects;
    for (const QTextTableCell& cell : cells) {
        const int c = cell.column(), r = cell.row();
        // A cell with no known start cannot be placed and is left out, so callers get no rectangle
        // for it.
        if (left[size_t(c)] == unknown || top[size_t(r)] == unknown)
            continue;
        // Clamped to the outer edge's index, so that a span can't lead past the end of the
        // vectors. With columns starting at 10 and 60 and a gap of 3, a cell in the first column
        // runs from 10 to 57.
        const int colEnd = std::min(c + std::max(cell.columnSpan(), 1), cols);
        const int rowEnd = std::min(r + std::max(cell.rowSpan(), 1), rows);
        rects.emplace_back(cell, QRectF(QPointF(left[size_t(c)], top[size_t(r)]),
                                        QPointF(next(left, colEnd) - gap, next(top, rowEnd) - gap)));
    }
    return rects;
}

// The whole table as Qt's painting of its background fills it: the cells
// with the spacing and the table's border around them. (The layout's frame
// rectangle of a table stands off by its first cell's place.)
QRectF TableRect(const QTextTable& table, QAbstractTextDocumentLayout& layout) {
    // Starts out null, and uniting a null rectangle with another gives the other, so the first
    // cell sets the bounds.
    QRectF cells;
    for (const auto& [cell, bounds] : CellRects(table, layout))
        cells = cells.united(bounds);
    // No cell could be placed: the frame rectangle of the layout is the best there is. The cast is
    // needed because that call takes a non-const frame.
    if (cells.isNull())
        return layout.frameBoundingRect(const_cast<QTextTable*>(&table));
    const QTextTableFormat format = table.format();
    const qreal gap = format.cellSpacing() + format.border();
    return cells.adjusted(-gap, -gap, gap, gap);
}

// Searches the part, then the cells of each table where it stands.
bool FindCheckpointIn(TRVDocument& part, const QString& name, TRVDocument*& found, int& itemNo) {
    // Goes in document order and stops at the first match, so of several checkpoints with one name
    // the earliest is found. An item's own checkpoint is tested before the cells inside it. On
    // failure the outputs keep their values.
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (const TRVCheckpoint* cp = part.GetCheckpoint(i); cp && cp->Name == name) {
            found = &part;
            itemNo = i;
            return true;
        }
        if (TRVTableItem* table = part.GetTable(i)) {
            for (TRVTableCell* cell : table->CellsInOrder())
                if (FindCheckpointIn(cell->Data(), name, found, itemNo))
                    return true;
        }
    }
    if (const TRVCheckpoint* cp = part.TrailingCheckpoint(); cp && cp->Name == name) {
        found = &part;
        // One past the last item stands for the trailing checkpoint; GetCheckpointY understands
        // this number as the place below the last item.
        itemNo = part.ItemCount();
        return true;
    }
    return false;
}

} // namespace

// The text edit under a view: its events go to the view's handlers, which
// call QTextEdit's own (as this class's friend) where they belong.
class TRVTextEdit final : public QTextEdit {
public:
    // The view is the parent widget and also owns the edit through a unique_ptr. Members are
    // destroyed before the QWidget base, so the edit has left the list of children by the time the
    // base deletes them.
    explicit TRVTextEdit(TRichView& view) : QTextEdit(&view), FView(view) {}

protected:
    void paintEvent(QPaintEvent* event) override { FView.EditPaint(event); }
    void mousePressEvent(QMouseEvent* event) override { FView.EditMousePress(event); }
    void mouseMoveEvent(QMouseEvent* event) override { FView.EditMouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { FView.EditMouseRelease(event); }
    void leaveEvent(QEvent* event) override { FView.EditLeave(event); }
    void keyPressEvent(QKeyEvent* event) override { FView.EditKeyPress(event); }
    void wheelEvent(QWheelEvent* event) override { FView.EditWheel(event); }
    void resizeEvent(QResizeEvent* event) override { FView.EditResize(event); }
    void scrollContentsBy(int dx, int dy) override { FView.EditScrolled(dx, dy); }
    QMimeData* createMimeDataFromSelection() const override { return FView.MimeDataFromSelection(); }
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return FView.CanInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override { FView.InsertFromMimeData(source); }

private:
    friend class TRichView;
    TRichView& FView;
};

// The model is built on *FStyle, which points to FOwnStyle, so these members must be initialized
// in that order. The object handlers and the signal connections below are tied to the edit's
// present QTextDocument and made once; the view therefore empties and refills that document and
// must not swap in another one.
TRichView::TRichView(QWidget* parent)
    : QWidget(parent),
      FOwnStyle(std::make_unique<TRVStyle>()),
      FStyle(FOwnStyle.get()),
      FDoc(std::make_unique<TRVDocument>(*FStyle)),
      FMap(std::make_unique<TRVDocMap>()),
      FStore(std::make_unique<TRVItemStore>()),
      FEdit(std::make_unique<TRVTextEdit>(*this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FEdit.get());
    // Focus given to the view lands in the text edit, which is why FocusedView has to look for the
    // edit first.
    setFocusProxy(FEdit.get());
    FEdit->resize(size()); // laid out before the view is first shown
    FEdit->setReadOnly(true);
    FEdit->setUndoRedoEnabled(false);
    // EditPaint fills the background itself, before QTextEdit draws the text over it.
    viewport()->setAutoFillBackground(false);
    FEdit->document()->documentLayout()->registerHandler(ControlObjectType,
                                                         new TControlObject(*FStore, FEdit.get()));
    FEdit->document()->documentLayout()->registerHandler(
        NoteObjectType,
        new TNoteObject([this](int position, const QTextFormat& format, QString& text, QFont& font,
                               QColor& color) { return NoteLook(position, format, text, font, color); },
                        FEdit.get()));
    TRVShownPictures::THooks pictures;
    // The rectangle comes in document coordinates. The document's origin in client coordinates is
    // minus the scroll position, so with the view scrolled by 100 a picture at 150 is repainted at
    // 50. toAlignedRect rounds outwards, so no edge is missed.
    pictures.Repaint = [this](const QRectF& rect) {
        viewport()->update(rect.translated(DocumentToClient(QPoint(0, 0))).toAlignedRect());
    };
    pictures.Learned = [this](int position, const TRVPictureItem& picture) { PictureLearned(position, picture); };
    pictures.Sized = [this] {
        // The caret the user saw stays in view: after a picture just put in
        // (laid out as a small square until its size came) the view showed
        // where the picture's line began, or blank.
        if (FCaretSeen && !FEdit->isReadOnly())
            FEdit->ensureCursorVisible();
        if (FOnPictureSized)
            FOnPictureSized(this);
    };
    FPictures = new TRVShownPictures(*FStore, *FEdit->document(), std::move(pictures), FEdit.get());
    FEdit->document()->documentLayout()->registerHandler(QTextFormat::ImageObject, FPictures);
    // A change anywhere can alter the marks of other notes, so the cached marks are dropped at
    // once. Laying them out again waits for a zero timer, after the running change is over, and
    // the pending flag lets several changes share one run. During building none is queued, because
    // DoFormat records the laid-out marks itself.
    connect(FEdit->document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        FNoteMarksDirty = true;
        if (!FBuilding && !FNoteRelayoutPending) {
            FNoteRelayoutPending = true;
            QTimer::singleShot(0, this, [this] { RelayoutNoteMarks(); });
        }
    });
    // Must follow setReadOnly above, which sets interaction flags of its own.
    ApplyInteraction();
    FCursor = DefaultCursor();
    viewport()->setCursor(FCursor);
    // Clear, DoFormat and SetColumnWidths set FBuilding, so the owner is not told of selection,
    // caret or scroll changes that come from rewriting the document.
    connect(FEdit.get(), &QTextEdit::selectionChanged, this, [this] {
        if (FOnSelect && !FBuilding)
            FOnSelect(this);
    });
    connect(FEdit.get(), &QTextEdit::cursorPositionChanged, this, [this] {
        if (FOnCaretMove && !FBuilding)
            FOnCaretMove(this);
    });
    connect(FEdit->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (FOnVScrolled && !FBuilding)
            FOnVScrolled(this);
    });
}

TRichView::~TRichView() = default;

QWidget* TRichView::viewport() const { return FEdit->viewport(); }

TRichView* TRichView::FocusedView() {
    QWidget* focus = QApplication::focusWidget();
    // TRVTextEdit declares no Q_OBJECT, so qobject_cast could not tell it from a plain QTextEdit.
    // With no focus widget both casts give null, and so does the method.
    auto* edit = dynamic_cast<TRVTextEdit*>(focus);
    return edit ? &edit->FView : qobject_cast<TRichView*>(focus);
}

QTextEdit& TRichView::TextEdit() const { return *FEdit; }

bool TRichView::ReadOnly() const { return FEdit->isReadOnly(); }

bool TRichView::CanInsertFromMimeData(const QMimeData* source) const {
    // Names QTextEdit explicitly: a virtual call would come back through TRVTextEdit's override
    // into this method and go round without end. The same holds for the other handlers that pass
    // an event on.
    return FEdit->QTextEdit::canInsertFromMimeData(source);
}

void TRichView::InsertFromMimeData(const QMimeData* source) { FEdit->QTextEdit::insertFromMimeData(source); }

void TRichView::SetStyle(TRVStyle* style) {
    // Null means the view's own style. A style passed in is kept as a plain pointer, so it must
    // outlive its use here.
    TRVStyle* target = style ? style : FOwnStyle.get();
    if (target == FStyle)
        return;
    // Items refer to styles by number, and those numbers belong to the old sheet, so the document
    // is emptied before the sheet is changed. Setting the sheet already in use returns above and
    // keeps the document.
    Clear();
    FStyle = target;
    FDoc->AssignStyle(*FStyle);
}

TRVDocument& TRichView::Document() {
    // Brings the model up to date before handing it out. Model() gives it without that step and is
    // used here where EnsureModel has already run or the map is to be taken as it stands.
    EnsureModel();
    return *FDoc;
}

void TRichView::Clear() {
    FBuilding = true;
    // Its pictures are no longer wanted.
    FPictures->GiveUpAll();
    FDoc->Clear();
    FMap->Clear();
    FStore->Clear();
    FEdit->document()->clear();
    FEdit->setExtraSelections({});
    FUnderlines.clear();
    FNoteMarks.clear();
    FLaidOutMarks.clear();
    FNoteMarksDirty = true;
    // -1 stands for no link. Old link numbers must not survive, since they would point into a map
    // that has been emptied.
    FHoverJump = FPressJump = -1;
    FColumnDrag = {};
    FBuilding = false;
}

// Format goes back to the top of the document, Reformat stays at the scroll position it found.
void TRichView::Format() { DoFormat(false); }
void TRichView::Reformat() { DoFormat(true); }

void TRichView::DoFormat(bool keepScroll) {
    // Has to come first: Document() runs EnsureModel, which may read the text document back, and
    // that document is emptied further down.
    TRVDocument& model = Document();
    // Saved now because emptying the document shrinks the scroll range and pulls the bar to 0.
    const int scroll = ScrollY();
    FBuilding = true;
    FEdit->setExtraSelections({});
    FUnderlines.clear();
    FHoverJump = FPressJump = -1;
    FColumnDrag = {};
    FPictures->Rewritten();
    FStore->Clear();
    FEdit->document()->clear();
    // The rewriting is not to become a step the user can undo. Switching undo off also drops the
    // history, whose steps would no longer fit the new text; the earlier setting is put back
    // afterwards.
    const bool undo = FEdit->document()->isUndoRedoEnabled();
    FEdit->document()->setUndoRedoEnabled(false);
    QTextOption option = FEdit->document()->defaultTextOption();
    option.setTextDirection(FBiDiMode == TRVBiDiMode::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    FEdit->document()->setDefaultTextOption(option);
    // Margins and text direction reach the document here, which is why SetMargins and SetBiDiMode
    // show no effect before the next formatting.
    QTextFrameFormat root = FEdit->document()->rootFrame()->frameFormat();
    root.setLeftMargin(FMargins.left());
    root.setTopMargin(FMargins.top());
    root.setRightMargin(FMargins.right());
    root.setBottomMargin(FMargins.bottom());
    FEdit->document()->rootFrame()->setFrameFormat(root);
    // Fills three things in one pass: the text document, the store that its formats refer to by
    // id, and the map from positions to items. They fit each other only as long as they come from
    // the same pass.
    TRVTextDocWriter(*FEdit->document(), *FStore, FMap.get()).WriteDocument(model);
    FEdit->document()->setUndoRedoEnabled(undo);
    FEdit->document()->setModified(false);
    QTextCursor start(FEdit->document());
    FEdit->setTextCursor(start);
    FNoteMarksDirty = true;
    // The marks as this layout will size them. RelayoutNoteMarks compares against them later, so
    // it touches just the notes whose text has changed since.
    FLaidOutMarks = NoteMarks(*FEdit->document(), *FStore);
    // Lays the whole document out now, so that positions and the scroll
    // range are known at once.
    FEdit->document()->documentLayout()->blockBoundingRect(FEdit->document()->lastBlock());
    FBuilding = false;
    // setParent hides a widget, so it has to be shown again. This comes after the layout is done,
    // because PlaceControls asks for the lines the controls stand in.
    for (const auto& [id, control] : FStore->Controls()) {
        if (auto* widget = qobject_cast<QWidget*>(control.data())) {
            widget->setParent(viewport());
            widget->show();
        }
    }
    PlaceControls();
    // Set last, when the scroll range is that of the new layout. The bar limits the value itself,
    // so a document that became shorter ends up at its bottom.
    FEdit->verticalScrollBar()->setValue(keepScroll ? scroll : 0);
    viewport()->update();
}

bool TRichView::NoteLook(int position, const QTextFormat& format, QString& text, QFont& font, QColor& color) {
    // The format carries just an item id; the store turns it into the item. An id that is unknown
    // or not a note's has no mark.
    const TRVItem* prototype = FStore->Prototype(format.intProperty(PropItemId));
    const TRVNoteItem* note = prototype ? NoteOf(*prototype) : nullptr;
    if (!note)
        return false;
    // The marks are worked out at the first question after a change and then reused, so that
    // laying out or painting many notes does not go through the document for each one.
    if (FNoteMarksDirty) {
        FNoteMarks = NoteMarks(*FEdit->document(), *FStore);
        FNoteMarksDirty = false;
    }
    // A binary search, which relies on the marks being sorted by position.
    const auto mark = std::lower_bound(FNoteMarks.begin(), FNoteMarks.end(), position,
                                       [](const TRVNoteMark& m, int at) { return m.Position < at; });
    if (mark == FNoteMarks.end() || mark->Position != position)
        return false;
    text = mark->Text;
    // A style number outside the sheet falls back to style 0, so the mark still shows.
    const int styleNo =
        note->TextStyleNo >= 0 && note->TextStyleNo < FStyle->TextStyleCount() ? note->TextStyleNo : 0;
    const QTextCharFormat look = TextStyleFormat(*FStyle, styleNo);
    // Two thirds of the size, so 12 points become 8. A font given in pixels reports a point size
    // of -1 and keeps its size.
    font = look.font();
    // Raised as Qt raises superscript text: smaller.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 2 / 3);
    color = look.foreground().style() != Qt::NoBrush ? look.foreground().color()
                                                     : FEdit->palette().color(QPalette::Text);
    return true;
}

void TRichView::RelayoutNoteMarks() {
    // Cleared before the work, so that a change made from here on can queue another run.
    FNoteRelayoutPending = false;
    // Marks are compared by their order, not their position: a note that merely moved keeps its
    // text and thus its width. For a changed text the one character of the note is marked dirty,
    // which makes the layout ask for its size again. A list that has grown marks the added notes
    // too.
    const std::vector<TRVNoteMark> marks = NoteMarks(*FEdit->document(), *FStore);
    for (size_t k = 0; k < marks.size(); ++k)
        if (k >= FLaidOutMarks.size() || FLaidOutMarks[k].Text != marks[k].Text)
            FEdit->document()->markContentsDirty(marks[k].Position, 1);
    FLaidOutMarks = marks;
}

void TRichView::ApplyInteraction() {
    // SetReadOnly and SetOptions both call this, since the flags depend on both. It has to run
    // after QTextEdit::setReadOnly, which would otherwise leave its own flags in force.
    if (!FEdit->isReadOnly())
        FEdit->setTextInteractionFlags(Qt::TextEditorInteraction);
    else if (FOptions & rvoAllowSelection)
        FEdit->setTextInteractionFlags(Qt::TextSelectableByMouse); // no caret in a read-only view
    else
        FEdit->setTextInteractionFlags(Qt::NoTextInteraction);
}

// ---------------------------------------------------------------------------
// Scrolling and positions

int TRichView::ScrollY() const { return FEdit->verticalScrollBar()->value(); }
// Scroll positions of the public interface count small steps, while the bar and ScrollTo count
// pixels. The division drops the rest: with a step of 10, pixel 25 reads as 2, and setting 2 goes
// to pixel 20. The step must not be 0.
int TRichView::VScrollPos() const { return ScrollY() / FVSmallStep; }
void TRichView::SetVScrollPos(int pos) { FEdit->verticalScrollBar()->setValue(pos * FVSmallStep); }
int TRichView::VScrollMax() const { return FEdit->verticalScrollBar()->maximum() / FVSmallStep; }
void TRichView::ScrollTo(int y) { FEdit->verticalScrollBar()->setValue(y); }

int TRichView::DocumentHeight() const {
    // Rounded up, so that a last line ending within a pixel still fits into the height.
    return int(std::ceil(FEdit->document()->documentLayout()->documentSize().height()));
}

QPoint TRichView::ClientToDocument(const QPoint& client) const {
    // With the view scrolled down by 200, a click at y 30 lies at 230 in the document.
    // DocumentToClient is the exact inverse.
    return client + QPoint(FEdit->horizontalScrollBar()->value(), FEdit->verticalScrollBar()->value());
}

QPoint TRichView::DocumentToClient(const QPoint& doc) const {
    return doc - QPoint(FEdit->horizontalScrollBar()->value(), FEdit->verticalScrollBar()->value());
}

// Stored only; DoFormat puts the margins on the root frame.
void TRichView::SetMargins(int left, int top, int right, int bottom) { FMargins = QMargins(left, top, right, bottom); }

QPointF TRichView::LayoutOrigin(const QTextBlock& block) const {
    // Qt's block rectangle begins at the layout's place, not where its lines
    // begin: a paragraph's left indent is in its lines' x (the items of a
    // note, indented by 3 pixels, were placed that much left of where they
    // show).
    return FEdit->document()->documentLayout()->blockBoundingRect(block).topLeft();
}

std::optional<QRectF> TRichView::PositionRect(int position) const {
    // Gives the caret's place at a position: a rectangle of no width, as high as its line, in
    // document coordinates. Callers compare the tops of two such rectangles to tell whether they
    // share a line.
    const QTextBlock block = FEdit->document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const QPointF origin = LayoutOrigin(block);
    // A block without lines has nothing to measure by, so its own origin and height stand in.
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return QRectF(origin,
                      QSizeF(0, FEdit->document()->documentLayout()->blockBoundingRect(block).height()));
    const int inBlock = position - block.position();
    // A position that falls in no line is measured on the last one. cursorToX counts from the
    // block's origin and includes the line's own x, so the paragraph's indent must not be added
    // again.
    QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    const qreal x = line.cursorToX(inBlock);
    return QRectF(origin.x() + x, origin.y() + line.y(), 0, line.height());
}

// ---------------------------------------------------------------------------
// Checkpoints and item places

bool TRichView::FindCheckpoint(const QString& name, TRVDocument*& part, int& itemNo) {
    return FindCheckpointIn(Document(), name, part, itemNo);
}

std::optional<int> TRichView::GetCheckpointY(const TRVDocument& part, int itemNo) {
    EnsureModel();
    // An item number equal to ItemCount means the trailing checkpoint, as FindCheckpointIn reports
    // it. An empty part has no last item to stand below, hence no place.
    if (itemNo >= part.ItemCount()) {
        // A checkpoint after the last item: the bottom of that item.
        if (part.IsEmpty())
            return std::nullopt;
        const auto rect = GetItemRect(part, part.ItemCount() - 1);
        if (!rect)
            return std::nullopt;
        // QRect::bottom is the last row inside the rectangle: for an item at 100 that is 20 high
        // it is 119, and the checkpoint lies at 120.
        return rect->bottom() + 1;
    }
    const auto rect = GetItemRect(part, itemNo);
    if (!rect)
        return std::nullopt;
    return rect->top();
}

std::optional<int> TRichView::GetCheckpointY(const QString& name) {
    TRVDocument* part = nullptr;
    int itemNo = 0;
    if (!FindCheckpoint(name, part, itemNo))
        return std::nullopt;
    return GetCheckpointY(*part, itemNo);
}

bool TRichView::ScrollToCheckpoint(const QString& name) {
    const auto y = GetCheckpointY(name);
    if (!y)
        return false;
    // The scroll bar limits the value, so a checkpoint within the last screenful comes into view
    // but not up to the top edge.
    ScrollTo(*y);
    return true;
}

std::optional<QRect> TRichView::GetItemRect(const TRVDocument& part, int itemNo) {
    EnsureModel();
    // Tables are in the map as frames and other items as leaves, so the table is asked for first.
    if (QTextTable* table = FMap->Table(&part, itemNo))
        return FEdit->document()->documentLayout()->frameBoundingRect(table).toAlignedRect();
    const TRVItemPlace* leaf = FMap->Leaf(&part, itemNo);
    if (!leaf)
        return std::nullopt;
    const auto first = PositionRect(leaf->TextStart());
    if (!first)
        return std::nullopt;
    QRectF rect = *first;
    // The width is known only when start and end share a line, tested with half a pixel of
    // tolerance. An item that wraps keeps the narrow rectangle at its start, as high as its first
    // line.
    if (leaf->Length > 0) {
        const auto last = PositionRect(leaf->End());
        if (last && std::abs(last->top() - first->top()) < 0.5)
            rect.setRight(last->x());
    }
    return rect.toAlignedRect();
}

std::optional<QRect> TRichView::GetCellRect(const TRVDocument& cellPart) {
    EnsureModel();
    const TRVCellPlace* cell = FMap->CellOf(&cellPart);
    if (!cell)
        return std::nullopt;
    QTextTable* table = FMap->Table(cell->Parent, cell->TableItem);
    if (!table)
        return std::nullopt;
    // The map knows a cell's part by its parent, table item, row and column; Qt's cell is fetched
    // from the table by these.
    const QTextTableCell qcell = table->cellAt(cell->Row, cell->Col);
    QRectF rect;
    // Walks block by block: a block's length counts its separator, so position plus length is the
    // start of the next one. The result covers the cell's contents, not the padding and borders
    // that CellRects adds.
    for (int pos = qcell.firstPosition(); pos <= qcell.lastPosition();) {
        const QTextBlock block = FEdit->document()->findBlock(pos);
        rect = rect.united(FEdit->document()->documentLayout()->blockBoundingRect(block));
        pos = block.position() + block.length();
    }
    return rect.toAlignedRect();
}

// ---------------------------------------------------------------------------
// Column borders

std::optional<TRichView::TColumnGeometry> TRichView::ColumnGeometry(QTextTable* table) {
    // The first row whose cells each take one column shows every column.
    for (int r = 0; r < table->rows(); ++r) {
        // Begun anew for each row: a row that breaks off early has fewer entries than the table
        // has columns and is rejected by the test after the loop. If no row is complete there is
        // no geometry, and the table's columns cannot be dragged.
        TColumnGeometry geometry;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // The row test turns away a cell that reaches down from a row above, which would be
            // measured as part of the wrong row.
            if (!cell.isValid() || cell.columnSpan() != 1 || cell.row() != r)
                break;
            QRectF rect;
            for (int pos = cell.firstPosition(); pos <= cell.lastPosition();) {
                const QTextBlock block = FEdit->document()->findBlock(pos);
                if (!block.isValid())
                    break;
                rect = rect.united(FEdit->document()->documentLayout()->blockBoundingRect(block));
                pos = block.position() + block.length();
            }
            geometry.Left.push_back(int(std::lround(rect.left())));
            geometry.Right.push_back(int(std::lround(rect.right())));
        }
        if (int(geometry.Left.size()) == table->columns())
            return geometry;
    }
    return std::nullopt;
}

int TRichView::ColumnBorderAt(const QPoint& docPoint, int& tableItem) {
    constexpr int Grip = 3; // pixels beside a gap that still take the border
    // Looks at the root's tables, not at those nested in cells. The result is the column to the
    // left of the border, counted from 0, and -1 for none; tableItem is written just on a hit. The
    // outer edges are not borders in this sense, so a table needs two columns.
    EnsureModel();
    TRVDocument& root = Model();
    for (int i = 0; i < root.ItemCount(); ++i) {
        QTextTable* table = root.GetTable(i) ? FMap->Table(&root, i) : nullptr;
        if (!table || table->columns() < 2)
            continue;
        const QRectF frame = FEdit->document()->documentLayout()->frameBoundingRect(table);
        // A table is chosen by height alone. Once one spans the point's height the search ends
        // with it, whether or not a border is hit.
        if (docPoint.y() < frame.top() || docPoint.y() > frame.bottom())
            continue;
        const std::optional<TColumnGeometry> geometry = ColumnGeometry(table);
        if (!geometry)
            return -1;
        // The border takes the gap between two contents and 3 pixels on either side. If the left
        // content ends at 97 and the right one starts at 105, x from 94 to 108 grips it.
        for (int c = 0; c + 1 < int(geometry->Left.size()); ++c)
            if (docPoint.x() >= geometry->Right[size_t(c)] - Grip && docPoint.x() <= geometry->Left[size_t(c) + 1] + Grip) {
                tableItem = i;
                return c;
            }
        return -1;
    }
    return -1;
}

int TRichView::TableColumnBorderAt(const QPoint& client) {
    int tableItem = -1;
    return ColumnBorderAt(ClientToDocument(client), tableItem) >= 0 ? tableItem : -1;
}

bool TRichView::BeginColumnDrag(const QPoint& client) {
    const QPoint doc = ClientToDocument(client);
    int tableItem = -1;
    const int column = ColumnBorderAt(doc, tableItem);
    if (column < 0)
        return false;
    QTextTable* table = FMap->Table(&Model(), tableItem);
    const std::optional<TColumnGeometry> geometry = ColumnGeometry(table);
    if (!geometry)
        return false;
    // Each column's share: from its content's left edge to the next one's
    // (the last takes the same gap after its content).
    const size_t count = geometry->Left.size();
    // ColumnBorderAt accepts tables of two columns or more, so the second entry exists. This gap
    // between the first two contents stands in for the one missing after the last column.
    const int gap = geometry->Left[1] - geometry->Right[0];
    std::vector<int> widths(count);
    // With contents from 10 to 57 and from 65 to 120 the gap is 8: the first column gets 65 - 10 =
    // 55 and the last 120 - 65 + 8 = 63.
    for (size_t c = 0; c < count; ++c)
        widths[c] = c + 1 < count ? geometry->Left[c + 1] - geometry->Left[c]
                                  : geometry->Right[c] - geometry->Left[c] + gap;
    // What Qt adds to a fixed width (spacing, padding, borders): the widths
    // are set as they are measured once, and the difference taken off.
    SetColumnWidths(table, tableItem, widths, false);
    // Measures the table again with those widths in force. If a column set to 55 now takes 63, Qt
    // has added 8; taking 8 off gives 47 and 55, and the table looks as it did before the press.
    // The difference is measured on the first column and used for the whole table, with 1 as the
    // least width.
    if (const std::optional<TColumnGeometry> fixed = ColumnGeometry(table)) {
        const int extra = fixed->Left.size() > 1 ? (fixed->Left[1] - fixed->Left[0]) - widths[0] : 0;
        for (int& width : widths)
            width = std::max(1, width - extra);
        SetColumnWidths(table, tableItem, widths, false);
    }
    // A TableItem of 0 or more is what tells the mouse handlers that a drag is under way.
    FColumnDrag.TableItem = tableItem;
    FColumnDrag.Column = column;
    FColumnDrag.StartX = doc.x();
    // The widths at the press are kept as they are. DragColumn works out each step from them and
    // from StartX, so rounding and clamping don't add up over many moves.
    FColumnDrag.Widths = widths;
    viewport()->setCursor(Qt::SplitHCursor);
    return true;
}

void TRichView::DragColumn(const QPoint& client) {
    constexpr int MinWidth = 20;
    QTextTable* table = FMap->Table(&Model(), FColumnDrag.TableItem);
    if (!table)
        return;
    std::vector<int> widths = FColumnDrag.Widths;
    const size_t c = size_t(FColumnDrag.Column);
    // The border moves between the two columns; the table keeps its width.
    const int pair = widths[c] + widths[c + 1];
    // Widths of 80 and 60 dragged 100 to the right would give 180, held at 140 - 20 = 120, which
    // leaves the other column 20. The inner max keeps the upper limit from falling below the lower
    // one, which std::clamp does not allow: with a pair of 30 both limits are 20 and the columns
    // become 20 and 10.
    const int left = std::clamp(widths[c] + ClientToDocument(client).x() - FColumnDrag.StartX, MinWidth,
                                std::max(MinWidth, pair - MinWidth));
    widths[c] = left;
    widths[c + 1] = pair - left;
    SetColumnWidths(table, FColumnDrag.TableItem, widths, false);
}

void TRichView::EndColumnDrag() {
    if (QTextTable* table = FMap->Table(&Model(), FColumnDrag.TableItem)) {
        // The cells' own record of their widths, which an editor reads back.
        std::vector<int> widths;
        // The widths of the last move are in the table's format as fixed lengths. They are read
        // from there and written into the cells' formats once, at the end, instead of on each
        // move.
        for (const QTextLength& length : table->format().columnWidthConstraints())
            widths.push_back(int(length.rawValue()));
        SetColumnWidths(table, FColumnDrag.TableItem, widths, true);
    }
    // Reset before textChanged goes out, so its receivers find no drag in progress.
    FColumnDrag = {};
    viewport()->setCursor(FCursor);
    // An editor counts the new widths as a change of its document.
    FEdit->document()->setModified(true);
    Q_EMIT FEdit->textChanged();
}

void TRichView::SetColumnWidths(QTextTable* table, int tableItem, const std::vector<int>& widths, bool cellFormats) {
    TRVTableItem* item = Model().GetTable(tableItem);
    // The table must be an item of the root, and the list must hold one width per column;
    // otherwise nothing is changed.
    if (!item || int(widths.size()) != table->columns())
        return;
    // Keeps the earlier value instead of simply clearing the flag at the end, so a call made while
    // the document is being built does not end the building early.
    const bool building = std::exchange(FBuilding, true);
    QTextTableFormat format = table->format();
    QList<QTextLength> lengths;
    for (const int width : widths)
        lengths.append(QTextLength(QTextLength::FixedLength, width));
    format.setColumnWidthConstraints(lengths);
    // Setting the format is what makes Qt lay the columns out anew, so ColumnGeometry can measure
    // the result right after the call.
    table->setFormat(format);
    // The model's cells take the widths along with the table's format. A cell that spans several
    // columns is left alone, because one column's width does not describe it.
    item->ForEachCell([&](int r, int c, TRVTableCell& cell) {
        if (cell.ColSpan() != 1 || c >= int(widths.size()))
            return;
        cell.BestWidth = widths[size_t(c)];
        if (!cellFormats)
            return;
        QTextTableCell qcell = table->cellAt(r, c);
        if (!qcell.isValid())
            return;
        QTextTableCellFormat cellFormat = qcell.format().toTableCellFormat();
        cellFormat.setProperty(RVQt::PropCellBestWidth, cell.BestWidth);
        qcell.setFormat(cellFormat);
    });
    FBuilding = building;
}

int TRichView::RootItemOf(const TRVDocument* part, int itemNo) const {
    // Climbs from cell to cell: an item in a nested table becomes the inner table, and that
    // becomes the root's table item. An item of the root comes back unchanged.
    while (const TRVCellPlace* cell = FMap->CellOf(part)) {
        part = cell->Parent;
        itemNo = cell->TableItem;
    }
    return itemNo;
}

// ---------------------------------------------------------------------------
// Hit tests and links

bool TRichView::GetItemAt(const QPoint& client, TRVDocument*& part, int& itemNo, int& offset, bool strict) {
    EnsureModel();
    const QPointF point = ClientToDocument(client);
    QAbstractTextDocumentLayout* layout = FEdit->document()->documentLayout();
    // Strict asks for a hit on the text itself and gives up beside it; otherwise the nearest place
    // counts, so a click in an empty margin still finds an item.
    const int position = layout->hitTest(point, strict ? Qt::ExactHit : Qt::FuzzyHit);
    if (position < 0)
        return false;
    // The character under the point: the one before the nearest caret
    // place when the point lies over it.
    int charPos = position;
    if (position > 0) {
        // The hit test returns a caret place between characters. With caret places at x 20 and 30
        // for positions 4 and 5, a click at 27 gives 5, though the character under it is 4.
        const auto here = PositionRect(position);
        const auto before = PositionRect(position - 1);
        // The tops are compared so that the start of one line is not paired with the end of the
        // line above. Taking the smaller and the larger x also covers right-to-left text, where
        // the later position lies to the left.
        if (here && before && std::abs(here->top() - before->top()) < 0.5) {
            const qreal lo = std::min(here->x(), before->x()), hi = std::max(here->x(), before->x());
            if (point.x() >= lo && point.x() <= hi)
                charPos = position - 1;
        }
        // A caret place that belongs to no item, right behind one that does, counts as that item
        // unless the hit has to be exact.
        if (FMap->LeafOfChar(charPos) < 0 && FMap->LeafOfChar(position - 1) >= 0 && !strict)
            charPos = position - 1;
    }
    const int index = FMap->LeafOfChar(charPos);
    if (index < 0) {
        if (strict)
            return false;
        // No item's character is near, so the map turns the bare position into a place.
        return FMap->PlaceOfPosition(position, part, itemNo, offset);
    }
    const TRVItemPlace& leaf = FMap->Leaves()[size_t(index)];
    part = leaf.Part;
    itemNo = leaf.ItemNo;
    if (leaf.Text) {
        const int length = int(part->GetItemText(itemNo).size());
        // Offsets in text are caret places counted from 1: for a text of three characters 1 is
        // before the first and 4 after the last. The clamp holds places outside the text at its
        // ends.
        offset = std::clamp(position - leaf.TextStart() + 1, 1, length + 1);
    } else {
        // Items other than text have two places, before (0) and after (1).
        offset = position > leaf.TextStart() ? 1 : 0;
    }
    return true;
}

int TRichView::JumpCount() {
    EnsureModel();
    return FMap->JumpCount();
}

bool TRichView::GetJumpPointItem(int jumpId, TRVDocument*& part, int& itemNo) {
    EnsureModel();
    const TRVItemPlace* leaf = FMap->Jump(jumpId);
    if (!leaf)
        return false;
    part = leaf->Part;
    itemNo = leaf->ItemNo;
    return true;
}

std::string TRichView::JumpTag(int jumpId) {
    TRVDocument* part = nullptr;
    int itemNo = 0;
    // An unknown link number gives an empty string, which a caller can't tell from a link whose
    // tag is empty.
    return GetJumpPointItem(jumpId, part, itemNo) ? part->GetItemTag(itemNo) : std::string();
}

int TRichView::JumpAt(const QPoint& client) {
    TRVDocument* part = nullptr;
    int itemNo = 0, offset = 0;
    // Strict, so that the blank space beside or below a link does not count as the link.
    if (!GetItemAt(client, part, itemNo, offset, true))
        return -1;
    const TRVItemPlace* leaf = FMap->Leaf(part, itemNo);
    return leaf ? leaf->JumpId : -1;
}

void TRichView::SetUnderlines(std::vector<TUnderline> lines) {
    FUnderlines = std::move(lines);
    const int hover = FHoverJump;
    // A value that is neither a link number nor -1, so that UpdateHover doesn't return early but
    // builds the list anew with the new underlines. The owner's mouse move event therefore runs
    // too, with the same link as before.
    FHoverJump = -2;
    UpdateHover(hover);
}

void TRichView::UpdateHover(int jumpId) {
    if (jumpId == FHoverJump)
        return;
    FHoverJump = jumpId;
    QList<QTextEdit::ExtraSelection> selections;
    if (const TRVItemPlace* leaf = FMap->Jump(jumpId)) {
        const TRVTextStyle& style = std::as_const(*FStyle).TextStyle(leaf->Part->GetItemStyle(leaf->ItemNo));
        QTextEdit::ExtraSelection hover;
        hover.cursor = QTextCursor(FEdit->document());
        hover.cursor.setPosition(leaf->TextStart());
        hover.cursor.setPosition(leaf->End(), QTextCursor::KeepAnchor);
        // A style without a hover colour of its own takes the sheet's; if that is no valid colour
        // either, the text keeps its own.
        const QColor color = ToQColor(style.HoverColor != clNone ? style.HoverColor : FStyle->HoverColor());
        if (color.isValid())
            hover.format.setForeground(color);
        if (const QColor back = ToQColor(style.HoverBackColor); back.isValid())
            hover.format.setBackground(back);
        if (style.HoverEffects & rvheUnderline)
            hover.format.setFontUnderline(true);
        selections.append(hover);
    }
    QList<QTextEdit::ExtraSelection> all;
    for (const TUnderline& line : FUnderlines) {
        QTextEdit::ExtraSelection under;
        under.cursor = QTextCursor(FEdit->document());
        // The last place a cursor can stand is one less than the character count. Underlines made
        // for a longer text are clamped to it, since a cursor refuses positions outside the
        // document.
        const int last = FEdit->document()->characterCount() - 1;
        under.cursor.setPosition(std::clamp(line.Start, 0, last));
        under.cursor.setPosition(std::clamp(line.End, 0, last), QTextCursor::KeepAnchor);
        under.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        under.format.setUnderlineColor(line.Color);
        all.append(under);
    }
    // setExtraSelections replaces the whole list, so underlines and hover have to be set together.
    // Code that sets one of them directly would wipe out the other.
    FEdit->setExtraSelections(all + selections);
    viewport()->setCursor(jumpId >= 0 ? QCursor(Qt::PointingHandCursor) : FCursor);
    if (FOnRVMouseMove)
        FOnRVMouseMove(this, jumpId);
}

void TRichView::EditMousePress(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Kept for EditMouseRelease, which follows a link just when press and release meet on the same
    // one. It is looked up before QTextEdit handles the press, and a press that starts a column
    // drag resets it below.
    FPressJump = JumpAt(pos);
    FPressPos = pos;
    FEdit->QTextEdit::mousePressEvent(event);
    if (FOnRVMouseDown) {
        TRVDocument* part = nullptr;
        int itemNo = -1, offset = 0;
        // The owner is told items of the root: a click inside a cell is reported as the table, and
        // one that hits no item as -1.
        const int rootItem = GetItemAt(pos, part, itemNo, offset, true) ? RootItemOf(part, itemNo) : -1;
        FOnRVMouseDown(this, event->button(), event->modifiers(), rootItem, pos.x(), pos.y());
    }
    // The handler may have made the view editable for this very press.
    if (event->button() == Qt::LeftButton && !FEdit->isReadOnly() && BeginColumnDrag(pos))
        FPressJump = -1;
}

namespace {

// One flag for the whole program, not one per view; the reference lets the setter write to it.
bool& ScrollWhileSelectingFlag() {
    static bool on = true;
    return on;
}

} // namespace

bool TRichView::ScrollWhileSelecting() { return ScrollWhileSelectingFlag(); }

void TRichView::SetScrollWhileSelecting(bool on) { ScrollWhileSelectingFlag() = on; }

void TRichView::EditMouseMove(QMouseEvent* event) {
    // QTextEdit does not see the moves of a column drag, so no selection grows along with it.
    if (FColumnDrag.TableItem >= 0) {
        DragColumn(event->position().toPoint());
        return;
    }
    const QRect area = viewport()->rect();
    if (!ScrollWhileSelecting() && (event->buttons() & Qt::LeftButton) && !area.contains(event->position().toPoint())) {
        // The text edit scrolls by a timer while a pressed mouse is outside
        // its area; held inside, it never starts.
        const QPointF inside(std::clamp(event->position().x(), qreal(area.left()), qreal(area.right())),
                             std::clamp(event->position().y(), qreal(area.top()), qreal(area.bottom())));
        // A copy of the event with its position held inside the viewport: a pointer at y 250 over
        // an area whose bottom is 199 selects as if at 199. The global position stays the real
        // one.
        QMouseEvent held(event->type(), inside, event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers(), event->pointingDevice());
        FEdit->QTextEdit::mouseMoveEvent(&held);
        return;
    }
    // Offered when the document can be edited and no button is down. The cursor is set after
    // QTextEdit's handler has run, so that the split cursor is the one that stays.
    if (!FEdit->isReadOnly() && event->buttons() == Qt::NoButton && TableColumnBorderAt(event->position().toPoint()) >= 0) {
        FEdit->QTextEdit::mouseMoveEvent(event);
        viewport()->setCursor(Qt::SplitHCursor);
        return;
    }
    FEdit->QTextEdit::mouseMoveEvent(event);
    // With a button held, links don't light up, so dragging a selection across them leaves their
    // look alone.
    const int jump = event->buttons() == Qt::NoButton ? JumpAt(event->position().toPoint()) : -1;
    if (jump != FHoverJump)
        UpdateHover(jump);
    else
        viewport()->setCursor(jump >= 0 ? QCursor(Qt::PointingHandCursor) : FCursor);
}

void TRichView::EditMouseRelease(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The last move is applied before the drag ends. QTextEdit still gets the release below, since
    // it was given the press as well.
    if (FColumnDrag.TableItem >= 0) {
        DragColumn(pos);
        EndColumnDrag();
    }
    FEdit->QTextEdit::mouseReleaseEvent(event);
    const int jump = JumpAt(pos);
    // Press and release may lie a little apart: with a drag distance of 10, moving 4 across and 5
    // down sums to 9 and still counts as a click.
    const bool click = (pos - FPressPos).manhattanLength() < QApplication::startDragDistance();
    // In an editable view a plain click places the caret; a link is followed there just with Ctrl
    // held and the option set.
    const bool jumpsAllowed =
        FEdit->isReadOnly() || ((FOptions & rvoCtrlJumps) && (event->modifiers() & Qt::ControlModifier));
    // Taken out and cleared before the handlers run, so they find no press pending. The view is
    // used again after FOnJump, so that handler must not destroy it.
    const int pressed = FPressJump;
    FPressJump = -1;
    if (event->button() == Qt::LeftButton && jump >= 0 && jump == pressed && click && jumpsAllowed && FOnJump)
        FOnJump(this, jump);
    if (FOnRVMouseUp) {
        const TRVMouseEvent handler = FOnRVMouseUp; // may be replaced while it runs
        TRVDocument* part = nullptr;
        int itemNo = -1, offset = 0;
        // Looked up afresh instead of reusing the earlier hit, because the jump handler may have
        // changed the document.
        const int rootItem = GetItemAt(pos, part, itemNo, offset, true) ? RootItemOf(part, itemNo) : -1;
        handler(this, event->button(), event->modifiers(), rootItem, pos.x(), pos.y());
    }
}

void TRichView::EditLeave(QEvent* event) {
    FEdit->QTextEdit::leaveEvent(event);
    UpdateHover(-1);
}

void TRichView::EditKeyPress(QKeyEvent* event) {
    if (FOnKeyDown) {
        // A copy: the handler may put another one in while it runs.
        const TRVKeyDownEvent handler = FOnKeyDown;
        // A handler that sets the key to 0 has taken it, and the event ends here. Any other value
        // it leaves is not used: the event goes on with its own key.
        int key = event->key();
        handler(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    // Copying goes through CopyDef, so that the owner's copy event and the chosen formats apply to
    // the keyboard too. The key counts as handled even when nothing is selected.
    if (event->matches(QKeySequence::Copy)) {
        CopyDef();
        event->accept();
        return;
    }
    // A refused key is accepted so that it doesn't travel on to the parent widget.
    if (!KeyEditAllowed(event)) {
        event->accept();
        return;
    }
    FEdit->QTextEdit::keyPressEvent(event);
}

void TRichView::EditWheel(QWheelEvent* event) {
    // With a modifier held the wheel keeps QTextEdit's meaning, such as zooming with Ctrl.
    if (event->modifiers() != Qt::NoModifier) {
        FEdit->QTextEdit::wheelEvent(event);
        return;
    }
    // One notch (120) scrolls WheelStep small steps. Fine wheels and
    // touchpads send parts of a notch: what is left below a pixel adds up.
    const qint64 sum = FWheelRest + qint64(event->angleDelta().y()) * FWheelStep * FVSmallStep;
    // With 3 steps of 10 pixels a full notch gives 120 * 30 / 120 = 30 pixels. A delta of 1 gives
    // 30, which is less than 120: no pixel yet, but four of them make one. The division cuts
    // towards zero, so the rest keeps its sign when scrolling the other way.
    const qint64 pixels = sum / 120;
    FWheelRest = int(sum - pixels * 120);
    // Turning the wheel away from the user is positive and scrolls up, hence the minus. The clamp
    // to int comes before the cast, and the bar then limits the value to its own range.
    FEdit->verticalScrollBar()->setValue(int(std::clamp<qint64>(ScrollY() - pixels, INT32_MIN, INT32_MAX)));
    event->accept();
}

void TRichView::EditResize(QResizeEvent* event) {
    // QTextEdit rewraps the text to the new width first; the controls can then be put where their
    // lines have gone.
    FEdit->QTextEdit::resizeEvent(event);
    PlaceControls();
}

void TRichView::EditScrolled(int dx, int dy) {
    // PlaceControls works out each place from the scroll bars' values rather than moving by dx and
    // dy, so it does not matter what QTextEdit's scrolling did to the widgets.
    FEdit->QTextEdit::scrollContentsBy(dx, dy);
    PlaceControls();
}

void TRichView::PlaceControls() {
    for (const TRVItemPlace& leaf : FMap->Leaves()) {
        // This style number marks control items, which is what makes the static_cast below valid.
        if (leaf.Part->GetItemStyle(leaf.ItemNo) != rvsComponent)
            continue;
        const auto* item = static_cast<const TRVControlItem*>(&leaf.Part->GetItem(leaf.ItemNo));
        auto* widget = qobject_cast<QWidget*>(item->Control());
        if (!widget)
            continue;
        if (const auto rect = PositionRect(leaf.TextStart())) {
            const QRect line = rect->toAlignedRect();
            const QPoint top = DocumentToClient(line.topLeft());
            widget->move(top.x(), top.y() + line.height() - widget->height());
        }
    }
}

// ---------------------------------------------------------------------------
// Selection and copying

bool TRichView::SelectionExists() const { return FEdit->textCursor().hasSelection(); }

bool TRichView::PlacesOfSelection(TRVDocument*& part, int& anchorItem, int& anchorOffset, int& activeItem,
                                  int& activeOffset) {
    EnsureModel();
    const QTextCursor cursor = FEdit->textCursor();
    TRVDocument *anchorPart = nullptr, *activePart = nullptr;
    // The last argument tells the map whether this end comes first in the text. For a bare caret,
    // anchor and position are equal and it is false for both.
    if (!FMap->PlaceOfPosition(cursor.anchor(), anchorPart, anchorItem, anchorOffset,
                               cursor.anchor() < cursor.position())
        || !FMap->PlaceOfPosition(cursor.position(), activePart, activeItem, activeOffset,
                                  cursor.position() < cursor.anchor()))
        return false;
    // Ends in different parts meet in the part that holds both: an end in a
    // cell below it becomes its table, before (0) or after (1) it.
    const auto chain = [this](TRVDocument* p) {
        // The part itself, then the part around its cell, and so on up to the root.
        std::vector<TRVDocument*> parts{p};
        while (const TRVCellPlace* cell = FMap->CellOf(p))
            parts.push_back(p = cell->Parent);
        return parts;
    };
    const std::vector<TRVDocument*> anchorChain = chain(anchorPart), activeChain = chain(activePart);
    TRVDocument* common = nullptr;
    // The chains run from the inside out, so the first part found in both is the innermost one
    // that holds both ends.
    for (TRVDocument* p : anchorChain)
        if (std::find(activeChain.begin(), activeChain.end(), p) != activeChain.end()) {
            common = p;
            break;
        }
    if (!common)
        return false;
    const bool anchorFirst = cursor.anchor() <= cursor.position();
    const auto lift = [&](TRVDocument* p, int& item, int& offset, bool first) {
        // Climbs until the end lies in the common part. A selection from item 2 of the root into a
        // cell of table item 5 ends at item 5, offset 1, so that the table counts as selected
        // whole.
        while (p != common) {
            const TRVCellPlace* cell = FMap->CellOf(p);
            item = cell->TableItem;
            offset = first ? 0 : 1;
            p = cell->Parent;
        }
    };
    lift(anchorPart, anchorItem, anchorOffset, anchorFirst);
    lift(activePart, activeItem, activeOffset, !anchorFirst);
    part = common;
    return true;
}

TRVDocument* TRichView::SelectionPart() {
    TRVDocument* part = nullptr;
    int a = 0, b = 0, c = 0, d = 0;
    return PlacesOfSelection(part, a, b, c, d) ? part : nullptr;
}

bool TRichView::GetSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset, bool normalized) {
    TRVDocument* part = nullptr;
    if (!PlacesOfSelection(part, startItem, startOffset, endItem, endOffset))
        return false;
    // Without normalizing, start is the anchor and end the caret, so a selection made backwards
    // comes out reversed. Items are compared first, and offsets when both ends lie in the same
    // item.
    if (normalized && (startItem > endItem || (startItem == endItem && startOffset > endOffset))) {
        std::swap(startItem, endItem);
        std::swap(startOffset, endOffset);
    }
    return true;
}

void TRichView::SetSelectionBounds(TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset) {
    EnsureModel();
    const int anchor = FMap->PositionOf(&part, startItem, startOffset);
    const int active = FMap->PositionOf(&part, endItem, endOffset);
    // A place the map does not know leaves the present selection as it is.
    if (anchor < 0 || active < 0)
        return;
    QTextCursor cursor(FEdit->document());
    // The first place becomes the anchor and the second the caret, so passing the later place
    // first makes a backward selection.
    cursor.setPosition(anchor);
    cursor.setPosition(active, QTextCursor::KeepAnchor);
    FEdit->setTextCursor(cursor);
}

bool TRichView::GetRootSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) {
    if (!SelectionExists())
        return false;
    TRVDocument* part = nullptr;
    if (!PlacesOfSelection(part, startItem, startOffset, endItem, endOffset))
        return false;
    if (startItem > endItem || (startItem == endItem && startOffset > endOffset)) {
        std::swap(startItem, endItem);
        std::swap(startOffset, endOffset);
    }
    // A selection within a cell is widened to its table, from before it (0) to after it (1), and
    // again for each table around that one. Unlike GetSelectionBounds, this method reports a bare
    // caret as no selection.
    while (const TRVCellPlace* cell = FMap->CellOf(part)) {
        startItem = endItem = cell->TableItem;
        startOffset = 0;
        endOffset = 1;
        part = cell->Parent;
    }
    return true;
}

bool TRichView::SelectionCoversItem(const TRVDocument& part, int itemNo) {
    EnsureModel();
    const QTextCursor cursor = FEdit->textCursor();
    if (!cursor.hasSelection())
        return false;
    int first = 0, last = 0;
    if (const QTextTable* table = FMap->Table(&part, itemNo)) {
        first = table->firstPosition();
        last = table->lastPosition();
    } else if (const TRVItemPlace* leaf = FMap->Leaf(&part, itemNo)) {
        // Measured from Start, not TextStart, so the whole stretch of the leaf has to lie within
        // the selection.
        first = leaf->Start;
        last = leaf->End();
    } else
        return false;
    return cursor.selectionStart() <= first && cursor.selectionEnd() >= last;
}

bool TRichView::IsCellSelected(const TRVDocument& part, int tableItem, int row, int col) {
    EnsureModel();
    const QTextCursor cursor = FEdit->textCursor();
    QTextTable* table = FMap->Table(&part, tableItem);
    if (!cursor.hasSelection() || !table || row < 0 || col < 0 || row >= table->rows() || col >= table->columns())
        return false;
    const QTextTableCell cell = table->cellAt(row, col);
    if (!cell.isValid())
        return false;
    // A selection across cells is a block of rows and columns, and a cell counts when its spans
    // overlap that block. With columns 1 and 2 selected, a cell at column 0 spanning 2 counts,
    // since 0 < 3 and 0 + 2 > 1.
    if (cursor.hasComplexSelection() && cursor.currentTable() == table) {
        int firstRow = 0, rows = 0, firstCol = 0, cols = 0;
        cursor.selectedTableCells(&firstRow, &rows, &firstCol, &cols);
        return cell.row() < firstRow + rows && cell.row() + cell.rowSpan() > firstRow && cell.column() < firstCol + cols
            && cell.column() + cell.columnSpan() > firstCol;
    }
    const int first = cell.firstPosition(), last = cell.lastPosition();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    if (first == last) // an empty cell: the selection runs across it
        return start <= first && end > first;
    // Strict on both sides: a selection that merely touches the cell's edge doesn't count. Part of
    // the cell's text is enough, as is a selection lying wholly inside it.
    return start < last && end > first;
}

QString TRichView::GetSelText() {
    if (!SelectionExists())
        return {};
    TRVDocument* part = SelectionPart();
    int s = 0, so = 0, e = 0, eo = 0;
    if (!part || !GetSelectionBounds(s, so, e, eo, true))
        return {};
    // The numbers and bullets of lists are not the text the user selected.
    return SaveText(*part, s, so, e, eo, false);
}

void TRichView::SelectAll() { FEdit->selectAll(); }

namespace {

QTextDocument::FindFlags SearchFlags(const TRVSearchOptions& options, bool backward) {
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (options.MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.WholeWord)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

} // namespace

bool TRichView::SearchText(const QString& text, const TRVSearchOptions& options, bool fromBoundary) {
    if (text.isEmpty())
        return false;
    QTextCursor from = FEdit->textCursor();
    // Starts from the end of the document that the direction leads away from. Otherwise the search
    // goes on from the current selection.
    if (fromBoundary) {
        from.clearSelection();
        from.movePosition(options.Down ? QTextCursor::Start : QTextCursor::End);
    }
    // With a selection, find continues behind it, or before it when searching backwards. As a
    // match is selected below, repeated calls step from one match to the next; there is no
    // wrapping round at the end.
    const QTextCursor found = FEdit->document()->find(text, from, SearchFlags(options, !options.Down));
    if (found.isNull())
        return false;
    FEdit->setTextCursor(found);
    FEdit->ensureCursorVisible();
    return true;
}

bool TRichView::HasText(const QString& text, const TRVSearchOptions& options) const {
    // Searches the whole document from position 0, forwards, whatever direction the options give.
    return !text.isEmpty() && !FEdit->document()->find(text, 0, SearchFlags(options, false)).isNull();
}

bool TRichView::SelectionMatches(const QString& text, const TRVSearchOptions& options) const {
    const QTextCursor selection = FEdit->textCursor();
    if (text.isEmpty() || !selection.hasSelection())
        return false;
    // Searches again from the start of the selection instead of comparing strings, so case and
    // whole words are judged by the same rules as in SearchText. The first match has to be the
    // selection exactly: for one from 10 to 13, a match at 20 gives false.
    const QTextCursor found =
        FEdit->document()->find(text, selection.selectionStart(), SearchFlags(options, false));
    return !found.isNull() && found.selectionStart() == selection.selectionStart() &&
           found.selectionEnd() == selection.selectionEnd();
}

void TRichView::Deselect() {
    QTextCursor cursor = FEdit->textCursor();
    cursor.clearSelection();
    FEdit->setTextCursor(cursor);
}

bool TRichView::CopyDef() {
    if (!SelectionExists())
        return false;
    // Runs before the data is built, so what the owner changes in this event is still copied.
    if (FOnCopy)
        FOnCopy(this);
    QMimeData* data = MimeDataFromSelection(true);
    if (!data)
        return false;
    RVClipboard::PutOnClipboard(data);
    return true;
}

QMimeData* TRichView::MimeDataFromSelection(bool forCopy) const {
    // Qt asks for the data through a const method, while finding the selection's items may first
    // have to bring the model up to date.
    auto* self = const_cast<TRichView*>(this);
    TRVDocument* part = self->SelectionPart();
    int s = 0, so = 0, e = 0, eo = 0;
    QMimeData* data = nullptr;
    // If the selection cannot be expressed as items of one part, QTextEdit's own data is offered.
    if (!part || !self->GetSelectionBounds(s, so, e, eo, true)) {
        data = FEdit->QTextEdit::createMimeDataFromSelection();
    } else {
        std::string rvf;
        if (FOnCopyFragment) {
            // The fragment the owner changes is a copy of the selection's
            // items, its pictures sharing their bytes with the view's.
            TRVStyle sheet = part->Style();
            // The fragment stands on a copy of the style sheet, so styles the handler changes end
            // up in the copied data and not in the view. The copy is declared first because the
            // fragment refers to it.
            TRVDocument fragment(sheet);
            fragment.AppendCopy(*part, TRVItemRange::Between(*part, s, so, e, eo));
            FOnCopyFragment(fragment);
            rvf = SaveRVF(fragment);
        } else {
            rvf = SaveRVF(*part, s, so, e, eo);
        }
        data = forCopy ? RVClipboard::MakeCopyMimeData(std::move(rvf), self)
                       : RVClipboard::MakeDocumentMimeData(std::move(rvf));
    }
    // The formats switched off are not offered.
    QStringList dropped;
    if (!(FCopyFormats & rvcfRTF))
        dropped << QLatin1String(RVClipboard::MimeRtf) << QLatin1String(RVClipboard::MimeRtfAlt);
    // Plain text is one format for two options and is dropped when both are off.
    if (!(FCopyFormats & (rvcfUnicodeText | rvcfText)))
        dropped << QLatin1String(RVClipboard::MimeText);
    for (const QString& mime : dropped) {
        // Delayed data has a way of its own to drop a format, so it is asked for first; ordinary
        // mime data uses Qt's.
        if (auto* delayed = qobject_cast<RVClipboard::TDelayedMimeData*>(data))
            delayed->RemoveFormat(mime);
        else if (data)
            data->removeFormat(mime);
    }
    return data;
}

// ---------------------------------------------------------------------------
// Appearance

void TRichView::SetColor(TColor color) {
    FColor = color;
    viewport()->update();
}

void TRichView::SetBackgroundBitmap(const QImage& image) {
    FBackground = image;
    // The tiled styles draw from the pixmap and the other two from the image, so the two must be
    // set together. A null image empties both and leaves just the colour.
    FBackgroundTile = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    viewport()->update();
}

void TRichView::SetBackgroundStyle(TBackgroundStyle style) {
    FBackgroundStyle = style;
    viewport()->update();
}

void TRichView::SetOptions(unsigned options) {
    FOptions = options;
    ApplyInteraction();
    viewport()->update();
}

void TRichView::SetReadOnly(bool readOnly) {
    // Must be read before the change, because DefaultCursor depends on the read-only state. A
    // cursor that still has the default shape follows the new state; one of another shape set by
    // the owner stays.
    const bool defaultCursor = FCursor.shape() == DefaultCursor().shape();
    FEdit->setReadOnly(readOnly);
    ApplyInteraction();
    if (defaultCursor)
        SetCursor(DefaultCursor());
}

// Takes effect with the next formatting, where the text direction is set.
void TRichView::SetBiDiMode(TRVBiDiMode mode) { FBiDiMode = mode; }

int TRichView::PixelsPerInch() const { return FStyle->PixelsPerInch(); }

void TRichView::SetPixelsPerInch(int ppi) {
    // The resolution belongs to the style sheet, so with a sheet given to SetStyle it changes for
    // its other users as well; this view is laid out again at once.
    FStyle->SetPixelsPerInch(ppi);
    Reformat();
}

QCursor TRichView::DefaultCursor() const {
    return !FEdit->isReadOnly() || (FOptions & rvoAllowSelection) ? QCursor(Qt::IBeamCursor)
                                                                  : QCursor(Qt::ArrowCursor);
}

void TRichView::SetCursor(const QCursor& cursor) {
    FCursor = cursor;
    // Over a link the hand cursor stays; UpdateHover brings in the new one when the pointer leaves
    // the link.
    if (FHoverJump < 0)
        viewport()->setCursor(cursor);
}

// ---------------------------------------------------------------------------
// Painting

template <class Fn>
void TRichView::ForEachVisibleBlock(const QRect& clientRect, Fn&& fn) {
    QAbstractTextDocumentLayout* layout = FEdit->document()->documentLayout();
    const QRect docRect(ClientToDocument(clientRect.topLeft()), clientRect.size());
    // The fuzzy hit on the top edge finds the block to start from, so the blocks above are not
    // walked through. No hit gives -1, and the walk starts at the beginning.
    int first = layout->hitTest(QPointF(0, docRect.top()), Qt::FuzzyHit);
    QTextBlock block = FEdit->document()->findBlock(std::max(first, 0));
    // A block inside a table: start at the table, whose cells may reach up.
    if (QTextTable* table = QTextCursor(block).currentTable()) {
        // The position just before a table's first one lies in whatever surrounds the table. If
        // that is again in a table, it is the outer one, and so on until the outermost is reached.
        while (QTextTable* outer =
                   QTextCursor(FEdit->document()->findBlock(table->firstPosition() - 1)).currentTable()) {
            if (outer == table)
                break;
            table = outer;
        }
        block = FEdit->document()->findBlock(table->firstPosition());
    }
    for (; block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        const bool inTable = QTextCursor(block).currentTable() != nullptr;
        // Outside tables blocks follow one another downwards, so the first one below the area ends
        // the walk. In a table the next cell may stand higher than this one, so the walk goes on
        // and skips just this block.
        if (bounds.top() > docRect.bottom() && !inTable)
            break;
        if (bounds.bottom() < docRect.top() || bounds.top() > docRect.bottom())
            continue;
        fn(block, bounds);
    }
}

void TRichView::PaintBackground(QPainter& painter, const QRect& rect) {
    // A colour that has no valid Qt counterpart gives way to the palette's base colour.
    QColor color = ToQColor(FColor);
    if (!color.isValid())
        color = FEdit->palette().color(QPalette::Base);
    painter.fillRect(rect, color);
    if (FBackground.isNull() || FBackgroundStyle == TBackgroundStyle::bsNoBitmap)
        return;
    // Pictures are placed against the whole viewport and not the part being repainted, or the
    // pattern would shift with each partial repaint.
    const QRect area = viewport()->rect();
    switch (FBackgroundStyle) {
    case TBackgroundStyle::bsStretched:
        painter.drawImage(area, FBackground);
        break;
    case TBackgroundStyle::bsTiled:
        painter.drawTiledPixmap(area, FBackgroundTile);
        break;
    case TBackgroundStyle::bsTiledAndScrolled:
        // The offset into the tile follows the scrolling: at 250 with an image 100 high it is 50,
        // so the pattern moves with the text.
        painter.drawTiledPixmap(area, FBackgroundTile,
                                QPoint(FEdit->horizontalScrollBar()->value() % FBackground.width(),
                                       ScrollY() % FBackground.height()));
        break;
    case TBackgroundStyle::bsCentered:
        painter.drawImage((area.width() - FBackground.width()) / 2, (area.height() - FBackground.height()) / 2,
                          FBackground);
        break;
    default:
        break;
    }
}

void TRichView::PaintParagraphBack(QPainter& painter, const QTextBlockFormat& format, const QRect& blockRect) {
    if (!format.hasProperty(PropParaStyle))
        return;
    // The look comes from the style number kept in the block's format, so no map is needed here. A
    // number outside the sheet paints nothing.
    const int paraNo = format.intProperty(PropParaStyle);
    if (paraNo < 0 || paraNo >= FStyle->ParaStyleCount())
        return;
    const TRVParaStyle& para = std::as_const(*FStyle).ParaStyle(paraNo);
    const TRVRectOffsets& o = para.Background.BorderOffsets;
    // Background and border have offsets of their own, both counted outwards from the block, so
    // the colour may end inside or outside the frame.
    if (const QColor back = ToQColor(para.Background.Color); back.isValid())
        painter.fillRect(blockRect.adjusted(-o.Left, -o.Top, o.Right, o.Bottom), back);
    const TRVBorder& border = para.Border;
    if (border.Style == TRVBorderStyle::None || border.Width <= 0 || !border.VisibleBorders)
        return;
    const TRVRectOffsets& b = border.BorderOffsets;
    const QRect r = blockRect.adjusted(-b.Left, -b.Top, b.Right, b.Bottom);
    const QColor color = ToQColor(border.Color);
    QPen pen(color.isValid() ? color : FEdit->palette().color(QPalette::Text));
    pen.setWidth(border.Width);
    pen.setStyle(border.Style == TRVBorderStyle::Dotted   ? Qt::DotLine
                 : border.Style == TRVBorderStyle::Dashed ? Qt::DashLine
                                                          : Qt::SolidLine);
    painter.setPen(pen);
    if (border.VisibleBorders & rvbLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (border.VisibleBorders & rvbTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (border.VisibleBorders & rvbRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (border.VisibleBorders & rvbBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void TRichView::PaintParagraphs(QPainter& painter, const QRect& rect) {
    // Minus the scroll position: added to a document rectangle it gives the place on the viewport.
    const QPoint shift = DocumentToClient(QPoint(0, 0));
    const QTextCursor selection = FEdit->textCursor();
    const bool hooks = FOnDrawParaBack || FOnDrawStyleText;
    // Lives for the whole pass, so that a table met again through each of its paragraphs is
    // painted once. Painting it a second time would cover the paragraphs already drawn.
    std::vector<const QTextTable*> tablesTold;
    ForEachVisibleBlock(rect, [&](const QTextBlock& block, const QRectF& bounds) {
        PaintTableBacks(painter, rect, block, tablesTold);
        const QRect blockRect = bounds.toAlignedRect().translated(shift);
        // The length counts the block's separator, so a block at 10 with length 6 ends at position
        // 15.
        const int blockEnd = block.position() + block.length() - 1;
        // The hooks are told the paragraph's first item (the map is current
        // when they are set); the look itself comes from the block.
        int first = -1;
        if (hooks) {
            first = FMap->FirstLeafFrom(block.position());
            // A first item that starts behind this block belongs to a later paragraph. The hooks
            // are then not called, while the default look is still painted.
            if (first >= int(FMap->Leaves().size()) || FMap->Leaves()[size_t(first)].Start > blockEnd)
                first = -1;
        }
        bool doDefault = true;
        // The handler can clear doDefault when it has painted the paragraph itself.
        if (FOnDrawParaBack && first >= 0) {
            const TRVItemPlace& head = FMap->Leaves()[size_t(first)];
            FOnDrawParaBack(this, painter, *head.Part, head.ItemNo, blockRect, doDefault);
        }
        if (doDefault)
            PaintParagraphBack(painter, block.blockFormat(), blockRect);
        if (!FOnDrawStyleText || first < 0)
            return;
        const QTextLayout* layout = block.layout();
        // Line coordinates count from the block's origin; with the scroll added they can be used
        // on the viewport directly.
        const QPointF origin = LayoutOrigin(block) + QPointF(shift);
        for (int i = first; i < int(FMap->Leaves().size()); ++i) {
            const TRVItemPlace& leaf = FMap->Leaves()[size_t(i)];
            if (leaf.Start > blockEnd)
                break;
            if (!leaf.Text || leaf.Length == 0)
                continue;
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QTextLine line = layout->lineAt(l);
                const int lineStart = block.position() + line.textStart();
                // Cuts the item into its pieces per line: text from 5 to 25 over lines starting at
                // 0 and 18 gives 5 to 18 and 18 to 25, and the hook is called for both. Lines the
                // item does not touch leave an empty range.
                const int from = std::max(leaf.TextStart(), lineStart);
                const int to = std::min(leaf.End(), lineStart + line.textLength());
                if (from >= to)
                    continue;
                const qreal x1 = line.cursorToX(from - block.position());
                const qreal x2 = line.cursorToX(to - block.position());
                // In right-to-left text the later position has the smaller x, hence the minimum
                // and the absolute width. QTextEdit draws the text after this, so what the hook
                // paints lies under it.
                const QRect box = QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                                         line.height())
                                      .toAlignedRect();
                const bool selected = selection.hasSelection() && selection.selectionStart() < to
                                      && selection.selectionEnd() > from;
                bool textDefault = true;
                FOnDrawStyleText(this, painter, *leaf.Part, leaf.ItemNo, leaf.Part->GetItemStyle(leaf.ItemNo), box,
                                 selected, textDefault);
            }
        }
    });
}

void TRichView::PaintTableBacks(QPainter& painter, const QRect& rect, const QTextBlock& block,
                                std::vector<const QTextTable*>& told) {
    // A table item stands for the paragraph it sits in: the hook is told it
    // with the table's whole rectangle, once, before the first of its cells'
    // paragraphs; outer tables come before the ones nested in them. The
    // table's and the cells' colours follow the table's hook and lie under
    // their paragraphs' hooks.
    std::vector<QTextTable*> chain;
    // Collected from the innermost table outwards and then walked in reverse, so that an outer
    // table's colour does not cover the tables nested in it.
    for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            chain.push_back(table);
    QAbstractTextDocumentLayout* layout = FEdit->document()->documentLayout();
    const QPoint shift = DocumentToClient(QPoint(0, 0));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (std::find(told.begin(), told.end(), *it) != told.end())
            continue;
        // Noted before the test for visibility, so a table outside the painted area is not
        // measured again for its other paragraphs.
        told.push_back(*it);
        TRVDocument* part = nullptr;
        int itemNo = 0;
        const QRect tableRect = layout->frameBoundingRect(*it).toAlignedRect().translated(shift);
        if (!tableRect.intersects(rect))
            continue;
        bool doDefault = true;
        if (FOnDrawParaBack && FMap->TableItemOf(*it, part, itemNo) && part)
            FOnDrawParaBack(this, painter, *part, itemNo, tableRect, doDefault);
        // The table's own colour, where Qt would paint it, unless the hook
        // painted the table itself.
        if (const QTextTableFormat format = (*it)->format(); doDefault && format.hasProperty(PropTableColor))
            if (const QColor color = ToQColor(format.intProperty(PropTableColor)); color.isValid())
                painter.fillRect(TableRect(**it, *layout).translated(shift), color);
        // Cell colours are painted even when the hook has taken over the table's own background.
        PaintCellColors(painter, **it);
    }
}

void TRichView::PaintCellColors(QPainter& painter, const QTextTable& table) {
    const QPointF shift = DocumentToClient(QPoint(0, 0));
    for (const auto& [cell, bounds] : CellRects(table, *FEdit->document()->documentLayout())) {
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        // The colour goes first and the picture over it, so the colour shows through where the
        // picture is transparent.
        if (format.hasProperty(PropCellColor))
            if (const QColor color = ToQColor(format.intProperty(PropCellColor)); color.isValid())
                painter.fillRect(bounds.translated(shift), color);
        if (format.hasProperty(PropCellBackImage)) {
            const QImage tile = format.property(PropCellBackImage).value<QImage>();
            if (tile.isNull())
                continue;
            // Tiled from the cell's own corner, so that the pattern moves
            // with the text.
            const QRectF target = QRectF(bounds).translated(shift);
            QBrush brush(tile);
            brush.setTransform(QTransform::fromTranslate(target.left(), target.top()));
            painter.fillRect(target, brush);
        }
    }
}

void TRichView::PaintCheckpoints(QPainter& painter, const QRect& rect) {
    const QPoint shift = DocumentToClient(QPoint(0, 0));
    ForEachVisibleBlock(rect, [&](const QTextBlock& block, const QRectF&) {
        const int blockEnd = block.position() + block.length() - 1;
        // Starts at the first leaf of the block and stops at the first one behind it, so the work
        // depends on what is visible and not on the length of the document.
        for (int i = FMap->FirstLeafFrom(block.position()); i < int(FMap->Leaves().size()); ++i) {
            const TRVItemPlace& leaf = FMap->Leaves()[size_t(i)];
            if (leaf.Start > blockEnd)
                break;
            const TRVCheckpoint* checkpoint = leaf.Part->GetCheckpoint(leaf.ItemNo);
            if (!checkpoint)
                continue;
            const auto place = PositionRect(leaf.TextStart());
            if (!place)
                continue;
            const QPoint at = place->topLeft().toPoint() + shift;
            // The hook can draw a mark of its own and clear doDefault; without a hook the small
            // grey circle is drawn.
            bool doDefault = true;
            if (FOnDrawCheckpoint)
                FOnDrawCheckpoint(this, painter, at.x(), at.y(), *leaf.Part, leaf.ItemNo, *checkpoint, doDefault);
            if (doDefault) {
                painter.setPen(QColor(128, 128, 128));
                painter.setBrush(QColor(192, 192, 192));
                painter.drawEllipse(QRect(at.x() - 1, at.y() - 1, 4, 4));
            }
        }
    });
}

void TRichView::EditPaint(QPaintEvent* event) {
    // The hooks and checkpoint marks are told items, so the map must match
    // what is drawn then; plain painting needs only the blocks, so that an
    // editor does not read its whole document back on every paint.
    if (FOnDrawParaBack || FOnDrawStyleText || (FOptions & rvoShowCheckpoints))
        EnsureModel();
    // While the document is being rewritten the map and the text need not fit each other, so the
    // view paints nothing of its own; QTextEdit's painting still runs.
    if (!FBuilding) {
        // The braces end this painter before QTextEdit opens its own: a widget takes one active
        // painter at a time. Backgrounds have to come before the text, and the checkpoint marks
        // further down need a second painter, after it.
        QPainter painter(viewport());
        PaintBackground(painter, event->rect());
        PaintParagraphs(painter, event->rect());
    }
    FEdit->QTextEdit::paintEvent(event);
    // Remembers whether the user saw the caret in this painting. The Sized hook in the constructor
    // reads it when a picture's real size arrives, to decide whether the view should follow the
    // caret.
    FCaretSeen = !FEdit->isReadOnly() && viewport()->rect().intersects(FEdit->cursorRect());
    if (!FBuilding && (FOptions & rvoShowCheckpoints)) {
        QPainter painter(viewport());
        PaintCheckpoints(painter, event->rect());
    }
    FPictures->Painted();
}

void TRichView::PictureLearned(int position, const TRVPictureItem& picture) {
    if (FBuilding)
        return;
    EnsureModel();
    const int leaf = FMap->LeafOfChar(position);
    if (leaf < 0)
        return;
    const TRVItemPlace& place = FMap->Leaves()[size_t(leaf)];
    // Carries what was found out about the shown picture over to the model's item. By now the
    // position may belong to something other than a picture, in which case nothing is written.
    if (auto* item = dynamic_cast<TRVPictureItem*>(&place.Part->GetItem(place.ItemNo))) {
        item->Natural = picture.Natural;
        item->NaturalKept = picture.NaturalKept;
        item->Refusal = picture.Refusal;
        item->RefusedAt = picture.RefusedAt;
    }
}

// ---------------------------------------------------------------------------
// Printing

std::unique_ptr<QTextDocument> TRichView::CreatePrintDocument() const {
    // Works on a clone, so turning controls, notes and pictures into plain content leaves the
    // document on the screen as it is.
    std::unique_ptr<QTextDocument> doc(FEdit->document()->clone());
    // Paragraph backgrounds are painted by the view; the printed copy
    // carries them in its blocks.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(PropParaStyle))
            continue;
        const int paraNo = format.intProperty(PropParaStyle);
        if (paraNo < 0 || paraNo >= FStyle->ParaStyleCount())
            continue;
        // The style's colour goes into the block's own format, where printing finds it without the
        // view. The remaining steps do the same kind of thing for the other parts the view or its
        // handlers draw.
        if (const QColor back = ToQColor(std::as_const(*FStyle).ParaStyle(paraNo).Background.Color); back.isValid()) {
            QTextBlockFormat colored = format;
            colored.setBackground(back);
            QTextCursor(block).setBlockFormat(colored);
        }
    }
    // The clone has a layout of its own, without the object handlers registered in the
    // constructor. Controls, notes and pictures would have nothing to draw them, so they are
    // replaced one kind after another.
    PutCellColorsInFormats(*doc);
    PutControlPictures(*doc);
    PutNotesInText(*doc, *FStore, *FStyle);
    PutPicturePixels(*doc, *FStore);
    RVPaper::PutPaperPictures(*doc, *FStore);
    return doc;
}

void TRichView::PutControlPictures(QTextDocument& doc) const {
    // The printed copy has no widgets: each control prints as a picture of
    // itself, a label check box drawn the way it paints.
    std::vector<std::pair<int, int>> places; // position, item id
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == ControlObjectType)
                places.emplace_back(fragment.position(), format.intProperty(PropItemId));
        }
    // Collected first and replaced afterwards, because editing the document would upset the walk
    // over its fragments. One placeholder character gives way to one image character, so the
    // positions collected stay right.
    for (const auto& [position, id] : places) {
        auto* widget = qobject_cast<QWidget*>(FStore->Control(id));
        if (!widget)
            continue;
        // The same choice as in TControlObject, so the picture fills the room that the control has
        // on the screen.
        const QSize size = widget->size().isEmpty() ? widget->sizeHint() : widget->size();
        if (size.isEmpty())
            continue;
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // In a scope of its own, so that painting on the image has ended before the image is
            // handed to the document.
            QPainter painter(&picture);
            if (const auto* box = dynamic_cast<const TLabelCheckBox*>(widget))
                DrawLabelCheckBox(*box, painter, QRect(QPoint(0, 0), size));
            else
                widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        // The id keeps the names of the controls apart. The name ties the image format to the
        // resource, so both must use the same string.
        const QString name = QStringLiteral("rvcontrol:%1").arg(id);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        QTextImageFormat image;
        image.setName(name);
        image.setWidth(size.width());
        image.setHeight(size.height());
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        // Selects the placeholder character, which insertImage then replaces.
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.insertImage(image);
    }
}

void TRichView::Print(QPrinter& printer) const {
    TRVPrint print;
    print.Window = const_cast<TRichView*>(this);
    print.AssignSource(*this);
    print.PrintAll(printer);
}

#include "TRichView.moc"
