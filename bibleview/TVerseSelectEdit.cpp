/*
 * Gives a line edit a drop-down list of proposals and a button. A key first changes the text, then
 * Populate has OnPopulate propose rows and opens, resizes or closes the pop-up. The focus stays in
 * the edit: the arrow and page keys are forwarded to the list, and the list's mouse events are
 * seen through an event filter. A choice by Enter or click asks the pop-up to close and posts its
 * row number, so OnSelectedItem runs after the handler that made the choice has returned. The
 * default OnEnter and OnExit handlers take the text for an empty edit out and put it back.
 */
#include "bibleview/TVerseSelectEdit.h"

#include "bibleview/TBibleMenu.h"
#include "bibleview/TPopupForm.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ui/FormUtils.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The last mouse press in any verse-select edit (GetTickCount), for the
// double press that selects all: shared, so a press in one edit and the
// next in another count as one double press.
uint32_t LastMousePress = 0;
constexpr uint32_t DoublePressTime = 300;

// These keys change no text when pressed alone, so keyPressEvent does not refresh the proposals
// for them.
bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// The focus comes or goes with the window's activation or a pop-up menu:
// it stays in the edit as far as the form is concerned.
bool IsPassingFocusChange(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

QIcon DropDownIcon(const QColor& color) {
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF arrow[3] = {{0.5, 2.5}, {8.5, 2.5}, {4.5, 7.0}};
    painter.drawPolygon(arrow, 3);
    return QIcon(pixmap);
}

} // namespace

// ---- List ---------------------------------------------------------------------

TVSEListBox::TVSEListBox(QWidget* parent) : QListWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    // The caret stays in the edit whatever is clicked here.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // As small as its rows: the pop-up's height is the rows'.
    setMinimumSize(1, 1);
}

// The rows are the only store of the proposals: the text is the row's, the value lies under
// Qt::UserRole. Each call builds a new copy.
TTypedProposals TVSEListBox::Items() const {
    TTypedProposals items;
    items.reserve(size_t(count()));
    for (int i = 0; i < count(); ++i)
        items.push_back({item(i)->text(), item(i)->data(Qt::UserRole).toInt()});
    return items;
}

void TVSEListBox::SetItems(const TTypedProposals& items) {
    clear();
    for (const TTypedProposal& p : items) {
        auto* row = new QListWidgetItem(p.Text, this);
        row->setData(Qt::UserRole, p.Value);
        row->setSizeHint(QSize(1, FItemHeight));
    }
}

void TVSEListBox::SetItemHeight(int height) {
    FItemHeight = height;
    // Rows already in the list take the new height here, later ones from FItemHeight in SetItems.
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(1, height));
}

int TVSEListBox::ItemIndex() const {
    const int row = currentRow();
    // A current row that is not selected does not count as a choice.
    return row >= 0 && item(row)->isSelected() ? row : -1;
}

// ---- Edit ---------------------------------------------------------------------

class TVerseSelectEdit::TChooseItemEvent : public QEvent {
public:
    explicit TChooseItemEvent(int itemIndex) : QEvent(ChooseItemEvent), ItemIndex(itemIndex) {}
    // Only the row number travels; the proposals are read from the list when the event arrives.
    const int ItemIndex;
};

TVerseSelectEdit::TVerseSelectEdit(QWidget* parent)
    : QLineEdit(parent), FPopup(new TPopupForm(this)), FListBox(new TVSEListBox(FPopup)),
      FBibleMenu(new TBibleMenu(this)) {
    auto* layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FListBox);

    // Rows as high as a "W" of the edit's font and a little more; the list
    // shows as many rows at most as a row is high.
    const int rowHeight =
        GlobalUtils::FontTextHeight(nullptr, QStringLiteral("Default"),
                                    GlobalUtils::ScaleValueToDPI(std::max(1, font().pointSize())),
                                    QStringLiteral("W")) +
        4;
    FRowLimit = rowHeight;
    FListBox->SetItemHeight(rowHeight);
    // The mouse events of a scrolling view go to its viewport, so the filter sits there and not on
    // the list.
    FListBox->viewport()->installEventFilter(this);

    // A handler set in place of one of these also replaces its work: clearing the text for an
    // empty edit on entry, restoring it and closing the pop-up on exit.
    OnEnter = [](TVerseSelectEdit& edit) { edit.EditEnter(); };
    OnExit = [](TVerseSelectEdit& edit) { edit.EditExit(); };

    QAction* button =
        addAction(DropDownIcon(palette().color(QPalette::WindowText)), QLineEdit::TrailingPosition);
    connect(button, &QAction::triggered, this, [this] { ButtonClicked(); });
}

// The list is a child of the pop-up and the pop-up a child of the edit, so Qt deletes them with
// it.
TVerseSelectEdit::~TVerseSelectEdit() = default;

bool TVerseSelectEdit::PopupVisible() const {
    return FPopup->isVisible();
}

void TVerseSelectEdit::SetOnVerseClick(std::function<void(TVerseSelectEdit&, int, int, int)> handler) {
    // An empty handler must not be wrapped: the menu would see a handler that is set, and calling
    // it would throw std::bad_function_call.
    if (!handler) {
        FBibleMenu->OnVerseClick = nullptr;
        return;
    }
    FBibleMenu->OnVerseClick = [this, handler = std::move(handler)](TBibleMenu&, int book, int chapter,
                                                                    int verse) {
        handler(*this, book, chapter, verse);
    };
}

void TVerseSelectEdit::SetTextWhenEmpty(const QString& value) {
    FTextWhenEmpty = value;
    // Only an empty edit takes the text at once; otherwise it appears when EditExit next finds the
    // edit empty.
    if (text().isEmpty())
        setText(value);
}

void TVerseSelectEdit::SetTextEx(const QString& value) {
    // Without rows, Enter no longer chooses a proposal made for the former text and goes to the
    // line edit instead.
    FListBox->clear();
    setText(value);
}

void TVerseSelectEdit::ClosePopup() {
    FPopup->ClosePopup();
}

void TVerseSelectEdit::SelectAllLater() {
    // Posted, so that the selection is made after the mouse handler that asks for it has returned.
    QCoreApplication::postEvent(this, new QEvent(SelectAllLaterEvent));
}

// The room for a scroll bar is counted whether or not one shows: a widest text of 120 with a
// scroll bar of 16 and a frame of 1 gives 138.
int TVerseSelectEdit::GetListWidth() const {
    int widest = 0;
    const QFontMetrics metrics = FListBox->fontMetrics();
    for (int i = 0; i < FListBox->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(FListBox->item(i)->text()));
    return widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
           2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

void TVerseSelectEdit::EditEnter() {
    // No flag marks the text for an empty edit; it is recognised by comparison alone.
    if (!FTextWhenEmpty.isEmpty() && text() == FTextWhenEmpty)
        clear();
}

void TVerseSelectEdit::EditExit() {
    if (text().isEmpty() && !FTextWhenEmpty.isEmpty())
        setText(FTextWhenEmpty);
    ClosePopup();
}

void TVerseSelectEdit::EditMouseDown() {
    const uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: a press at 4294967196 and one
    // at 100 are 200 ms apart and count as a double press.
    if (now - LastMousePress < DoublePressTime)
        SelectAllLater();
    LastMousePress = now;
}

void TVerseSelectEdit::ChooseFromList() {
    const TTypedProposals items = FListBox->Items();
    // With no row selected the first proposal is taken. The list must not be empty, or the index
    // below has no item; both callers make sure of that.
    const int index = std::max(0, FListBox->ItemIndex());
    if (!text().isEmpty())
        setText(items[size_t(index)].Text);
    ClosePopup();
    end(false);
    // OnSelectedItem may change the text or the list, so it is not called from within the key or
    // mouse handler.
    QCoreApplication::postEvent(this, new TChooseItemEvent(index));
}

void TVerseSelectEdit::Populate() {
    if (text().isEmpty()) {
        ClosePopup();
        return;
    }
    if (OnPopulate) {
        // The handler receives the present rows and may change them; whatever it leaves becomes
        // the new list. Without a handler the rows stay as they are.
        TTypedProposals items = FListBox->Items();
        OnPopulate(*this, text(), items);
        FListBox->SetItems(items);
    }
    const int count = FListBox->count();
    // An empty list is not left open under the edit.
    if (count == 0) {
        ClosePopup();
        return;
    }
    const int itemHeight = FListBox->ItemHeight();
    // The 2 is the pop-up's frame, one pixel above and one below. With rows 20 high and so at most
    // 20 of them, 5 proposals give 102 and 50 give 402, the rest being reached by scrolling.
    const int height = std::min(count, FRowLimit) * itemHeight + 2;
    if (!FPopup->isVisible()) {
        // The pop-up never takes the activation, so it does not watch for losing it; leaving the
        // edit closes it through EditExit.
        FPopup->SetCloseOnDeactivate(false);
        FPopup->SetTopMost(true);
        const QPoint bottomLeft = mapToGlobal(QPoint(0, this->height()));
        // The list is at least as wide as the edit, and wider when a proposal needs it.
        FPopup->PopupAt(this, bottomLeft.x(), bottomLeft.y(), std::max(GetListWidth(), width()), height);
    }
    if (count * itemHeight + 2 != FPopup->height())
        FPopup->SetPopupHeight(height);
    setFocus(Qt::OtherFocusReason);
}

void TVerseSelectEdit::ForwardKeyToList(int key) {
    // The events are sent and not posted, so they can live on the stack, and they reach the list
    // although it never has the focus. Modifiers are dropped: Shift+Down moves like Down.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(FListBox, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(FListBox, &release);
}

void TVerseSelectEdit::ListMouseMove(const QPoint& pos) {
    const QModelIndex index = FListBox->indexAt(pos);
    // The row under the pointer becomes the current one; beside the rows the last one stays.
    if (index.isValid() && index.row() != FListBox->currentRow())
        FListBox->setCurrentRow(index.row());
}

void TVerseSelectEdit::ListMouseUp(Qt::MouseButton button) {
    // The row is the selected one, as set by hovering or by the press, and is not looked up from
    // the pointer's position.
    const int row = FListBox->ItemIndex();
    if (button != Qt::LeftButton || row < 0)
        return;
    // ChooseFromList leaves an empty edit empty, so the text is set here first for a click to fill
    // it in that case too.
    setText(FListBox->item(row)->text());
    end(false);
    setFocus(Qt::OtherFocusReason);
    ChooseFromList();
}

void TVerseSelectEdit::ButtonClicked() {
    ClosePopup();
    // A handler replaces the Bible menu altogether.
    if (OnButtonClick) {
        OnButtonClick(*this);
        return;
    }
    FBibleMenu->Popup(mapToGlobal(QPoint(0, height())));
}

bool TVerseSelectEdit::event(QEvent* event) {
    if (event->type() == ChooseItemEvent) {
        const int index = static_cast<TChooseItemEvent*>(event)->ItemIndex;
        // The list may have been emptied (SetTextEx) since the choice.
        if (OnSelectedItem && index < FListBox->count())
            OnSelectedItem(*this, FListBox->Items(), index);
        return true;
    }
    if (event->type() == SelectAllLaterEvent) {
        selectAll();
        return true;
    }
    return QLineEdit::event(event);
}

bool TVerseSelectEdit::eventFilter(QObject* watched, QEvent* event) {
    // The events are only observed: the base filter's result is passed on, so the list still
    // handles its own clicks.
    if (watched == FListBox->viewport()) {
        if (event->type() == QEvent::MouseMove)
            ListMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease)
            ListMouseUp(static_cast<QMouseEvent*>(event)->button());
    }
    return QLineEdit::eventFilter(watched, event);
}

void TVerseSelectEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FListBox->count() > 0) {
            ChooseFromList();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape is used up only while the pop-up shows; otherwise the line edit gets it.
        if (PopupVisible()) {
            ClosePopup();
            event->accept();
            return;
        }
        break;
    // These keys move in the list and never reach the line edit.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        ForwardKeyToList(key);
        event->accept();
        return;
    default:
        break;
    }
    // The line edit goes first, so that Populate reads the text with this key already applied.
    QLineEdit::keyPressEvent(event);
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F24;
    if (functionKey || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
        key == Qt::Key_Enter || key == Qt::Key_Escape || IsModifierKey(key))
        return;
    // Other keys refresh the proposals even when they leave the text as it was, such as Left and
    // Right.
    Populate();
}

void TVerseSelectEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // A held key sends repeated releases; only the real one is reported.
    if (!event->isAutoRepeat() && OnKeyUp)
        OnKeyUp(*this, event->key(), event->modifiers());
}

void TVerseSelectEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!IsPassingFocusChange(event->reason()) && OnEnter)
        OnEnter(*this);
}

void TVerseSelectEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!IsPassingFocusChange(event->reason()) && OnExit)
        OnExit(*this);
}

void TVerseSelectEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    EditMouseDown();
}

void TVerseSelectEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives here, not as a press.
    QLineEdit::mouseDoubleClickEvent(event);
    EditMouseDown();
}

void TVerseSelectEdit::wheelEvent(QWheelEvent* event) {
    if (PopupVisible()) {
        // The position in the event is relative to the edit, so a copy with the position in the
        // list's viewport is sent.
        QWheelEvent copy(FListBox->viewport()->mapFromGlobal(event->globalPosition()),
                         event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                         event->modifiers(), event->phase(), event->inverted());
        QCoreApplication::sendEvent(FListBox->viewport(), &copy);
    }
    // Accepted even with no pop-up, so that a scrolling parent does not move when the wheel turns
    // over the edit.
    event->accept();
}

void TVerseSelectEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    // The line edit has finished painting here, so what the handler draws lies on top.
    if (OnAfterPaint)
        OnAfterPaint(*this);
}
