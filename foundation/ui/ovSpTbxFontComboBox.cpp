/*
 * Implements a line edit that completes font names while typing and offers the same names in a
 * popup list. The entries live in one string list, which the model reads by reference, so changes
 * to it are bracketed by a model reset. Keys reach the field directly or are forwarded from the
 * open list, and a changed text then goes through completion. Enter and a click in the list both
 * end by saving the text as the font in force, updating the recent fonts and calling
 * OnFontChanged. Text that names no entry is replaced by the saved one when the field is
 * validated.
 */
#include "foundation/ui/ovSpTbxFontComboBox.h"

#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ovFontUtils.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

enum TFontListRole {
    RecentRole = Qt::UserRole + 1, // a recent font at the top
    LastRecentRole,                // the last of them, above the separator
    LocalNameRole,                 // TFontData
    EnglishNameRole,
};

constexpr int ItemHeight = 21;
constexpr int MaxRecentFonts = 10;

// The attached object decides, not the name, so a family can stand among the recent fonts and
// again in the full list. Rows outside the list give false, which lets callers ask about row + 1
// at the end.
bool IsRecentEntry(const TTntStringList& items, int row) {
    return row >= 0 && row < items.Count() && dynamic_cast<TRecentFontStub*>(items.Objects(row)) != nullptr;
}

} // namespace

// The combo box's entries as a model for its list.
class TFontListModel : public QAbstractListModel {
public:
    // The list is not copied: it has to outlive every read through the model.
    TFontListModel(const TTntStringList& items, QObject* parent) : QAbstractListModel(parent), FItems(items) {}

    // Every change to the entries belongs between BeginChange and EndChange. The view would
    // otherwise keep rows and indexes that no longer match the list.
    void BeginChange() { beginResetModel(); }
    void EndChange() { endResetModel(); }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FItems.Count(); }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        if (!index.isValid() || row >= FItems.Count())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return FItems[row];
        case RecentRole:
            return IsRecentEntry(FItems, row);
        case LastRecentRole:
            // True for the one recent row whose successor is not recent: with three recent fonts
            // in rows 0 to 2, that is row 2.
            return IsRecentEntry(FItems, row) && !IsRecentEntry(FItems, row + 1);
        case LocalNameRole:
        case EnglishNameRole:
            if (auto* data = dynamic_cast<TFontData*>(FItems.Objects(row)))
                return role == LocalNameRole ? data->LocalName : data->EnglishName;
            return QString();
        default:
            return {};
        }
    }

private:
    const TTntStringList& FItems;
};

// The resizable popup that holds the list.
class TFontComboPopup : public QFrame {
public:
    explicit TFontComboPopup(TSpTbxFontComboBox* combo) : QFrame(combo, Qt::Popup), FCombo(combo) {
        setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        // The grip stays out of the layout, so the list fills the whole popup and resizeEvent puts
        // the grip over its corner.
        FGrip = new QSizeGrip(this);
    }

protected:
    // An open popup also receives presses made outside it. Qt may replay such a press to the
    // widget beneath; over the drop-down button that would open the list again at once, so the
    // replay is turned off there. The attribute is set anew for each outside press, so presses
    // elsewhere are replayed as usual.
    void mousePressEvent(QMouseEvent* event) override {
        // A second click on the drop-down button only closes the list.
        if (!rect().contains(event->position().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay, FCombo->OverDropDownButton(event->globalPosition().toPoint()));
        QFrame::mousePressEvent(event);
    }

    // The entry of the current text is selected on each showing, since a rebuild of the entries
    // resets the view. The popup focus reason tells the field that it is not being left.
    void showEvent(QShowEvent* event) override {
        QFrame::showEvent(event);
        FCombo->SelectItemOfText();
        if (FCombo->FList->isVisible())
            FCombo->FList->setFocus(Qt::PopupFocusReason);
    }

    // The size on screen becomes the wanted size for the next opening and the one the host reads.
    // This includes a size that FontPopupSize had cut down.
    void hideEvent(QHideEvent* event) override {
        FCombo->FPopupWidth = width();
        FCombo->FPopupHeight = height();
        QFrame::hideEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        const QSize grip = FGrip->sizeHint();
        FGrip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
        // The list is created after the grip and would otherwise lie above it.
        FGrip->raise();
    }

private:
    TSpTbxFontComboBox* FCombo;
    QSizeGrip* FGrip;
};

// With "Arial Black", "Arial" and "Arial Narrow", typing "ari" first takes index 0, then index 1
// because 5 characters are fewer than 11, and keeps it. An empty text would match every item, so
// TextChanged does not ask for one.
int FontCompletionIndex(const TTntStringList& items, const QString& typed) {
    int best = -1;
    for (int i = 0; i < items.Count(); ++i) {
        const QString& item = items[i];
        if (item.size() < typed.size() || !item.startsWith(typed, Qt::CaseInsensitive))
            continue;
        // A match of equal length is the whole name apart from case, and no shorter item can
        // match, so the search ends here.
        if (item.size() == typed.size())
            return i;
        // The strict comparison keeps the earlier of two equally long items.
        if (best < 0 || item.size() < items[best].size())
            best = i;
    }
    return best;
}

// Called for both the press and the release of a key, which raise and lower FTypedKeys. A key
// treated differently in the two would leave the count wrong. Space needs its own test because the
// last line rejects white space; the control characters of Backspace and Delete are not printable
// and fail there.
bool IsTypingKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (key == Qt::Key_Space || key == Qt::Key_Left || key == Qt::Key_Right)
        return true;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return true;
    if (modifiers & Qt::KeypadModifier) {
        switch (key) {
        case Qt::Key_Asterisk:
        case Qt::Key_Plus:
        case Qt::Key_Comma:
        case Qt::Key_Minus:
        case Qt::Key_Period:
        case Qt::Key_Slash:
            return true;
        default:
            break;
        }
    }
    // Punctuation and letters of other alphabets: keys that type a printable
    // character.
    return text.size() == 1 && text[0].isPrint() && !text[0].isSpace();
}

// Half the height less the control leaves room for the popup either above or below it. With a work
// area of 1920 by 800 and a control 22 high, a wanted 300 by 450 becomes 300 by 373, from 400 - 22
// - 5. A tiny work area can give very small or negative values, which OpenPopup raises to 40.
QSize FontPopupSize(QSize wanted, const QRect& workArea, int controlHeight) {
    return {std::min(wanted.width(), workArea.width() / 2 - 5),
            std::min(wanted.height(), workArea.height() / 2 - controlHeight - 5)};
}

// Channels are capped one by one, so strong colours shift in hue: 0, 120, 215 plus 100 gives 100,
// 220, 255. The result is opaque whatever the alpha of the input.
QColor LightenColor(const QColor& color, int amount) {
    return QColor(std::min(color.red() + amount, 255), std::min(color.green() + amount, 255),
                  std::min(color.blue() + amount, 255));
}

TSpTbxFontComboBox::TSpTbxFontComboBox(QWidget* parent)
    : QLineEdit(parent), FStub(std::make_unique<TRecentFontStub>()) {
    // The entries start as the program's fonts alone; recent fonts are put on top by
    // AddRecentFont.
    FItems.Assign(FontUtils::GetFontNames());
    FModel = new TFontListModel(FItems, this);
    FPopup = new TFontComboPopup(this);
    FList = new QListView(FPopup);
    FPopup->layout()->addWidget(FList);
    FList->setModel(FModel);
    FList->setItemDelegate(new TFontListItemDelegate(FList));
    // Holds because the delegate gives every row the same height, and spares the list from
    // measuring each font.
    FList->setUniformItemSizes(true);
    FList->setFrameShape(QFrame::NoFrame);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, moves arrive only while a button is down, and the selection could not
    // follow the pointer.
    FList->setMouseTracking(true);
    // Two filters are needed: key events go to the list itself, mouse events to its viewport.
    FList->installEventFilter(this);
    FList->viewport()->installEventFilter(this);

    FDropDown = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    QObject::connect(FDropDown, &QAction::triggered, this, [this] {
        if (PopupVisible())
            ClosePopup();
        else
            OpenPopup();
    });
    // Catches text set from outside as well as typed text. During a completion FChanging holds it
    // back, as TextChanged selects the entry itself once the text is final.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FChanging)
            SelectItemOfText();
    });
}

TSpTbxFontComboBox::~TSpTbxFontComboBox() {
    FList->setModel(nullptr); // the items go before the list does
}

void TSpTbxFontComboBox::SetRecentFonts(const TTntStringList& fonts) {
    FRecent.Assign(fonts);
    AddRecentFont(QString());
}

void TSpTbxFontComboBox::AddRecentFont(const QString& name) {
    // The reset encloses the removal and the insertion, so the list never sees a half-rebuilt
    // state.
    FModel->BeginChange();
    FItems.BeginUpdate();
    // Runs backwards so that a deletion does not shift the rows still to be checked.
    for (int i = FItems.Count() - 1; i >= 0; --i)
        if (IsRecentEntry(FItems, i))
            FItems.Delete(i);
    // Duplicates are found by the field's text, not by the name passed in. Callers that choose a
    // font therefore set the text first, and a font chosen again moves to the top instead of
    // appearing twice.
    const int current = FRecent.IndexOf(text());
    if (current >= 0)
        FRecent.Delete(current);
    // Makes room before the insertion: of ten fonts the last one goes, and the new name brings the
    // count back to ten.
    if (FRecent.Count() > MaxRecentFonts - 1)
        FRecent.Delete(FRecent.Count() - 1);
    if (!name.isEmpty())
        FRecent.Insert(0, name);
    // Inserting number i at row i keeps the order of FRecent and pushes the program's fonts down
    // below it.
    for (int i = 0; i < FRecent.Count(); ++i)
        FItems.InsertObject(i, FRecent[i], FStub.get());
    FItems.EndUpdate();
    FModel->EndChange();
}

bool TSpTbxFontComboBox::PopupVisible() const {
    return FPopup->isVisible();
}

void TSpTbxFontComboBox::OpenPopup() {
    if (PopupVisible())
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // No screen is found when the field's corner lies outside all of them; the widget's own screen
    // serves then.
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = this->screen();
    const QRect workArea = screen->availableGeometry();
    const QSize size = FontPopupSize({FPopupWidth, FPopupHeight}, workArea, height()).expandedTo({40, 40});
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Opens above the field when there is no room below. In a work area from 0 to 1040, a field at
    // y 700 that is 22 high would have its 450 high popup end at 1172, so the popup starts at 250
    // instead.
    if (at.y() + size.height() > workArea.bottom() + 1)
        at.setY(topLeft.y() - size.height());
    // The inner max keeps the upper bound from falling below the lower one when the popup is wider
    // than the work area, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), workArea.left(), std::max(workArea.left(), workArea.right() + 1 - size.width())));
    FPopup->setGeometry(QRect(at, size));
    FPopup->show();
}

void TSpTbxFontComboBox::ClosePopup() {
    if (PopupVisible())
        FPopup->hide();
}

// The button is a widget that QLineEdit creates for the action, so it is looked up among the
// action's associated objects. The field itself is one of them and is skipped, or a press anywhere
// in it would count.
bool TSpTbxFontComboBox::OverDropDownButton(QPoint globalPos) const {
    for (QObject* object : FDropDown->associatedObjects()) {
        auto* button = qobject_cast<QWidget*>(object);
        if (button && button != this && button->isVisible() &&
            button->rect().contains(button->mapFromGlobal(globalPos)))
            return true;
    }
    return false;
}

// Only moves the list's selection; the text stays as it is. An empty or unknown text leaves the
// earlier selection in place.
void TSpTbxFontComboBox::SelectItemOfText() {
    const QString current = text();
    if (current.isEmpty())
        return;
    const int row = FItems.IndexOf(current);
    if (row >= 0) {
        const QModelIndex index = FModel->index(row);
        FList->setCurrentIndex(index);
        FList->scrollTo(index);
    }
}

// Runs after a key press that changed the text. Typing "ari" becomes "Arial" with the last two
// characters selected, so the next typed character replaces the proposed rest.
void TSpTbxFontComboBox::TextChanged() {
    if (FChanging)
        return;
    FChanging = true;
    const QString typed = text();
    // Backspace and Delete do not raise the count. A completion after them would put back what was
    // just removed.
    if (!typed.isEmpty() && FTypedKeys > 0) {
        const int row = FontCompletionIndex(FItems, typed);
        if (row >= 0) {
            const QString completed = FItems[row];
            setText(completed);
            setSelection(int(typed.size()), int(completed.size() - typed.size()));
        }
    }
    SelectItemOfText();
    FChanging = false;
}

// Puts back the saved text when the present one is blank or names no entry. Surrounding spaces are
// ignored in the check only; an accepted text is not rewritten.
void TSpTbxFontComboBox::Validate() {
    const QString trimmed = text().trimmed();
    if (trimmed.isEmpty() || FItems.IndexOf(trimmed) < 0) {
        setText(FSavedText);
        end(false);
    }
    // The next mouse press selects the whole text again.
    FMouseSelectAll = false;
}

// Return in a list without a current entry arrives as row -1 and does nothing. The row is used
// before AddRecentFont, which rebuilds the entries and makes it stale. Unlike Enter in the field,
// this calls OnFontChanged even when the same font is chosen again.
void TSpTbxFontComboBox::ChooseListItem(int row) {
    if (row < 0 || row >= FItems.Count())
        return;
    setText(FItems[row]);
    ClosePopup();
    // The popup reason keeps focusInEvent from treating this as a new entry into the field.
    setFocus(Qt::PopupFocusReason);
    FSavedText = text(); // the chosen font is the one in force now
    AddRecentFont(text());
    if (OnFontChanged)
        OnFontChanged(*this, text());
}

void TSpTbxFontComboBox::keyPressEvent(QKeyEvent* event) {
    if (IsTypingKey(event->key(), event->modifiers(), event->text()))
        ++FTypedKeys;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Moves the cursor to the end and drops the selection that a completion leaves.
        end(false);
        Validate();
        const QString chosen = text();
        // After Validate an unknown name has become the saved one again, so it fails this test and
        // no change is reported.
        if (!chosen.isEmpty() && chosen != FSavedText) {
            FSavedText = chosen;
            AddRecentFont(chosen);
            if (OnFontChanged)
                OnFontChanged(*this, chosen);
        }
        ClosePopup();
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        ClosePopup();
        // An empty text always fails validation, so this brings back the saved font.
        clear();
        Validate();
        event->accept();
        return;
    case Qt::Key_Down:
        OpenPopup();
        event->accept();
        return;
    default:
        break;
    }
    // The text changes inside the base handler; completing it there would
    // fight the edit's own bookkeeping, so it follows once the key is in.
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (text() != before)
        TextChanged();
}

void TSpTbxFontComboBox::keyReleaseEvent(QKeyEvent* event) {
    // The count stays at zero when a release arrives whose press went to another widget.
    if (IsTypingKey(event->key(), event->modifiers(), event->text()) && FTypedKeys > 0)
        --FTypedKeys;
    QLineEdit::keyReleaseEvent(event);
}

namespace {

// Focus that only passes through the popup or another window is no entering
// or leaving of the field.
bool EntersOrLeaves(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

} // namespace

void TSpTbxFontComboBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (EntersOrLeaves(event->reason())) {
        // This is the text that Escape returns to and that Enter compares with to detect a change.
        FSavedText = text();
        selectAll();
    }
}

void TSpTbxFontComboBox::focusOutEvent(QFocusEvent* event) {
    // While the popup is open the field is still in use, so a partly typed name is left alone.
    if (EntersOrLeaves(event->reason()) && !PopupVisible())
        Validate();
    QLineEdit::focusOutEvent(event);
}

void TSpTbxFontComboBox::mousePressEvent(QMouseEvent* event) {
    // The base handler comes first because it places the cursor and would undo the selection. Only
    // the first press selects everything; later ones position the cursor until Validate clears the
    // flag.
    QLineEdit::mousePressEvent(event);
    if (!FMouseSelectAll) {
        selectAll();
        FMouseSelectAll = true;
    }
}

// The wheel goes to the list, so turning it over the field does not alter the text.
void TSpTbxFontComboBox::wheelEvent(QWheelEvent* event) {
    QCoreApplication::sendEvent(FList->viewport(), event);
}

void TSpTbxFontComboBox::hideEvent(QHideEvent* event) {
    // An in-place editor being put away takes its popup with it.
    ClosePopup();
    QLineEdit::hideEvent(event);
}

// Lets the list and the field act as one control while the popup has the focus. The selection
// follows the pointer, a left press chooses at once, and keys are split between list and field.
bool TSpTbxFontComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FList->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QModelIndex index = FList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (index.isValid() && index != FList->currentIndex())
                FList->setCurrentIndex(index);
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = FList->indexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && index.isValid()) {
                // The press is consumed here, since the choice has already closed the popup and
                // rebuilt the rows the view would act on.
                ChooseListItem(index.row());
                return true;
            }
        }
    } else if (watched == FList && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return false; // the list moves
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Only the press chooses, but the release is swallowed too, so neither reaches the
            // list or the field.
            if (event->type() == QEvent::KeyPress)
                ChooseListItem(FList->currentIndex().row());
            return true;
        default:
            // Typing goes on in the field while the list is open.
            QCoreApplication::sendEvent(this, event);
            // Presses and releases are both passed on, which keeps FTypedKeys in balance. Escape
            // also takes this way and closes the popup.
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

// Leaves the pen set for the text that follows, so callers save the painter before and restore it
// after.
void PaintFontItemBackground(QPainter& painter, const QStyleOptionViewItem& option, const QColor& textColor) {
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected) {
        const QColor highlight = option.palette.color(QPalette::Highlight);
        QLinearGradient gradient(r.topLeft(), r.topRight());
        gradient.setColorAt(0, LightenColor(highlight, 30));
        gradient.setColorAt(1, LightenColor(highlight, 100));
        painter.fillRect(r, gradient);
        painter.setPen(option.palette.color(QPalette::HighlightedText));
    } else {
        painter.fillRect(r, option.palette.color(QPalette::Base));
        painter.setPen(textColor);
    }
}

// An entry whose local and English names differ gets its listed name in the default font and the
// local name in brackets in the entry's own face. Other entries are drawn once, in their own face.
// The blue of recent fonts shows only while they are not selected, because the selected background
// sets its own pen.
void TFontListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QRect r = option.rect;
    painter->save();
    PaintFontItemBackground(*painter, option,
                            index.data(RecentRole).toBool() ? QColor(Qt::blue) : option.palette.color(QPalette::Text));

    const QString name = index.data(Qt::DisplayRole).toString();
    const QString local = index.data(LocalNameRole).toString();
    const QString english = index.data(EnglishNameRole).toString();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // Returns the width of the text as drawn, after any shortening, so that the next part can
    // start right behind it.
    auto draw = [&](const QFont& font, const QRect& box, const QString& text) {
        painter->setFont(font);
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, box.width()));
        painter->drawText(box, flags, shown);
        return QFontMetrics(font).horizontalAdvance(shown);
    };
    if (!local.isEmpty() && !english.isEmpty() && local != english) {
        const int width = draw(NamedFont(QStringLiteral("Default"), 12), r, name);
        QRect rest = r;
        // Only the left edge moves: a name 80 wide in a row starting at 0 puts the bracket at 85.
        // A name that fills the row can leave a negative width, which draw treats as 0.
        rest.setLeft(r.left() + width + 5);
        draw(NamedFont(name, 12), rest, QStringLiteral(" (") + local + u')');
    } else {
        draw(NamedFont(name, 12), r, name);
    }

    if (index.data(LastRecentRole).toBool()) {
        painter->setPen(Qt::gray);
        // bottom() is the last pixel row inside this entry, so the next entry's background does
        // not cover the line.
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    painter->restore();
}

// The fixed height is what the list's uniform item sizes rely on.
QSize TFontListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight};
}

// Any other widget, or a null pointer, fails the cast and is left alone.
void CloseComboPopupForm(QWidget* control) {
    if (auto* combo = qobject_cast<TSpTbxFontComboBox*>(control))
        combo->ClosePopup();
}
