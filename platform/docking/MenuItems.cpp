/*
 * Adds data and behaviour to menu actions, and builds the widgets that stand in menus as items.
 * The free functions keep their data in dynamic properties of the QAction, so plain actions need
 * no subclass, and they tolerate a null item. The edit, label and cell items each wrap a default
 * widget that holds or draws their content. Accepted text and cell clicks both close the enclosing
 * menus, but the text is stored and its handler asked before that, while the cell handler runs
 * after it.
 */
#include "platform/docking/MenuItems.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ui/CustomColorSet.h"
#include "platform/docking/GlowLabel.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

const char* const TagProperty = "ovTag";
const char* const ObjectProperty = "ovItemObject";
// Set on items and on the action groups alike, which is how a group is found again by its number.
const char* const RadioGroupProperty = "ovRadioGroup";

} // namespace

void SetItemTag(QAction* item, qint64 tag) {
    if (item)
        item->setProperty(TagProperty, tag);
}

qint64 ItemTag(const QAction* item) {
    return item ? item->property(TagProperty).toLongLong() : 0;
}

// The QPointer turns null when the object is destroyed, so ItemObject never returns a dangling
// pointer. The item does not own the object.
void SetItemObject(QAction* item, QObject* object) {
    if (item)
        item->setProperty(ObjectProperty, QVariant::fromValue(QPointer<QObject>(object)));
}

QObject* ItemObject(const QAction* item) {
    return item ? item->property(ObjectProperty).value<QPointer<QObject>>().data() : nullptr;
}

void SetItemBold(QAction* item, bool bold) {
    if (!item)
        return;
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
}

bool ItemBold(const QAction* item) {
    return item && item->font().bold();
}

void SetItemRadioGroup(QAction* item, int groupIndex) {
    if (!item)
        return;
    // Leaving the old group comes first, so that group 0 and a change of number both start from an
    // ungrouped item.
    if (QActionGroup* old = item->actionGroup())
        old->removeAction(item);
    item->setProperty(RadioGroupProperty, groupIndex);
    QObject* owner = item->parent();
    // Groups live as children of the item's parent, so an item without a parent keeps its number
    // but joins no group.
    if (groupIndex == 0 || !owner)
        return;
    QActionGroup* group = nullptr;
    // Groups made elsewhere have no such property and read as 0, which cannot match since 0 has
    // already returned. The first item of number 2 creates the group; the next one with the same
    // parent finds and joins it.
    for (QActionGroup* g : owner->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        if (g->property(RadioGroupProperty).toInt() == groupIndex)
            group = g;
    if (!group) {
        group = new QActionGroup(owner);
        group->setExclusive(true);
        group->setProperty(RadioGroupProperty, groupIndex);
    }
    item->setCheckable(true);
    group->addAction(item);
}

int ItemRadioGroup(const QAction* item) {
    return item ? item->property(RadioGroupProperty).toInt() : 0;
}

void ConnectItemSelect(QAction* item, std::function<void(QAction& item)> handler) {
    if (!item || !handler)
        return;
    // The item is also the connection's context, so the captured pointer is not used after the
    // item is gone. Each call adds another handler beside the earlier ones.
    QObject::connect(item, &QAction::hovered, item, [item, handler = std::move(handler)] { handler(*item); });
}

// --- TEditItem -----------------------------------------------------------------------

TEditItem::TEditItem(QObject* parent) : QWidgetAction(parent) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 1, 6, 1);
    FCaption = new QLabel(box);
    FEditor = new QLineEdit(box);
    FEditor->setFixedWidth(100);
    layout->addWidget(FCaption);
    layout->addWidget(FEditor, 1);
    // The caption starts empty, and a hidden label takes no room in the layout; SetEditCaption
    // shows it when there is text.
    FCaption->hide();
    // The filter lets the item see Enter before the text box does.
    FEditor->installEventFilter(this);
    setDefaultWidget(box);
}

TEditItem::~TEditItem() = default;

QString TEditItem::EditCaption() const {
    return FCaption->text();
}

void TEditItem::SetEditCaption(const QString& caption) {
    FCaption->setText(caption);
    FCaption->setVisible(!caption.isEmpty());
}

void TEditItem::SetText(const QString& text) {
    FText = text;
    FEditor->setText(text);
}

int TEditItem::EditWidth() const {
    return FEditor->width();
}

void TEditItem::SetEditWidth(int width) {
    FEditor->setFixedWidth(width);
}

int TEditItem::MaxLength() const {
    return FEditor->maxLength();
}

void TEditItem::SetMaxLength(int length) {
    FEditor->setMaxLength(length);
}

// The handler works on a copy, so a refusal leaves both the typed text and the stored text
// untouched. Without a handler any text is accepted. SetText puts a version changed by the handler
// back into the box too.
bool TEditItem::AcceptText() {
    QString text = FEditor->text();
    if (OnAcceptText && !OnAcceptText(*this, text))
        return false;
    SetText(text);
    CloseEnclosingMenus(defaultWidget());
    return true;
}

bool TEditItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEditor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key, Enter the one on the keypad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The menu must not see the key: a refused text keeps it open.
            AcceptText();
            return true;
        }
    }
    return QWidgetAction::eventFilter(watched, event);
}

// --- TLabelItem -----------------------------------------------------------------------

namespace {

// The cast relies on the default widget being the TGlowLabel set in the constructor; replacing
// that widget would break every accessor below.
TGlowLabel* LabelOf(const QWidgetAction* item) {
    return static_cast<TGlowLabel*>(item->defaultWidget());
}

} // namespace

TLabelItem::TLabelItem(QObject* parent) : QWidgetAction(parent) {
    auto* label = new TGlowLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(6, 2, 6, 2);
    setDefaultWidget(label);
}

QString TLabelItem::Caption() const {
    return LabelOf(this)->text();
}

void TLabelItem::SetCaption(const QString& caption) {
    LabelOf(this)->setText(caption);
    // The action's own text follows, for code that reads the item as a plain QAction.
    setText(caption);
}

Qt::Alignment TLabelItem::Alignment() const {
    return LabelOf(this)->alignment();
}

void TLabelItem::SetAlignment(Qt::Alignment alignment) {
    LabelOf(this)->setAlignment(alignment);
}

TColor TLabelItem::GlowColor() const {
    return LabelOf(this)->GlowColor();
}

void TLabelItem::SetGlowColor(TColor color) {
    LabelOf(this)->SetGlowColor(color);
}

// --- TCellPalette -----------------------------------------------------------------------

class TCellPaletteView : public QWidget {
public:
    explicit TCellPaletteView(TCellPalette* palette) : FPalette(palette) { setMouseTracking(true); }

    // The whole grid: 5 columns and 4 rows of 40 by 40 cells give 200 by 160. The minimum is the
    // same, so a layout that respects it does not cut cells off.
    QSize sizeHint() const override {
        return {FPalette->FCellSize.width() * FPalette->FColCount, FPalette->FCellSize.height() * FPalette->FRowCount};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int index = 0; index < FPalette->CellCount(); ++index) {
            const QRect cell = FPalette->CellRect(index);
            const bool hot = index == FPalette->FHotCell;
            // Saved and restored around each cell, so that a pen, clip or transform set by the
            // owner's drawing does not carry over to the next.
            painter.save();
            if (FPalette->OnDrawCell) {
                FPalette->OnDrawCell(*FPalette, painter, index, hot, cell);
            } else {
                if (hot)
                    painter.fillRect(cell, palette().color(QPalette::Highlight));
                painter.setPen(palette().color(QPalette::Mid));
                // Leaves a pixel free on each side: in a 40-pixel cell the outline runs from pixel
                // 1 to 38.
                painter.drawRect(cell.adjusted(1, 1, -2, -2));
            }
            painter.restore();
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override { FPalette->SetHotCell(FPalette->CellAt(event->position().toPoint())); }
    void leaveEvent(QEvent*) override { FPalette->SetHotCell(-1); }
    void mousePressEvent(QMouseEvent* event) override {
        // Any other button, or a press outside the grid, stores -1 and so cancels a pending click.
        FPressed = event->button() == Qt::LeftButton ? FPalette->CellAt(event->position().toPoint()) : -1;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const int index = FPalette->CellAt(event->position().toPoint());
        // A click counts only when press and release hit the same cell; sliding off before letting
        // go cancels it.
        const bool same = FPressed >= 0 && index == FPressed;
        FPressed = -1;
        if (same)
            FPalette->ClickCell(index);
    }

private:
    TCellPalette* FPalette;
    int FPressed = -1;
};

TCellPalette::TCellPalette(QObject* parent) : QWidgetAction(parent) {
    setDefaultWidget(new TCellPaletteView(this));
}

TCellPalette::~TCellPalette() = default;

void TCellPalette::SetGrid(int colCount, int rowCount) {
    // Checked before anything changes, so a throw leaves the old grid intact.
    if (colCount < 1 || colCount > 100 || rowCount < 1 || rowCount > 100)
        throw ERangeError();
    FColCount = colCount;
    FRowCount = rowCount;
    // Cell numbers depend on the column count, so the old hot index could now mean another cell.
    FHotCell = -1;
    defaultWidget()->updateGeometry();
    defaultWidget()->update();
}

void TCellPalette::SetCellSize(const QSize& size) {
    // At least one pixel each way, because CellAt divides by the cell size.
    FCellSize = size.expandedTo(QSize(1, 1));
    defaultWidget()->updateGeometry();
    defaultWidget()->update();
}

// With 5 columns of 40 by 40 cells, index 7 is column 2 of row 1, at (80, 40). An index outside
// the grid gives an empty rectangle.
QRect TCellPalette::CellRect(int index) const {
    if (index < 0 || index >= CellCount())
        return {};
    return {(index % FColCount) * FCellSize.width(), (index / FColCount) * FCellSize.height(), FCellSize.width(),
            FCellSize.height()};
}

int TCellPalette::CellAt(const QPoint& pos) const {
    // Integer division rounds towards zero, so without this test x = -5 would land in column 0.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int col = pos.x() / FCellSize.width();
    const int row = pos.y() / FCellSize.height();
    if (col >= FColCount || row >= FRowCount)
        return -1;
    return row * FColCount + col;
}

void TCellPalette::SetHotCell(int index) {
    // An index outside the grid counts as no hot cell. The next test spares a repaint for every
    // move within one cell.
    if (index < -1 || index >= CellCount())
        index = -1;
    if (index == FHotCell)
        return;
    FHotCell = index;
    defaultWidget()->update();
}

void TCellPalette::ClickCell(int index) {
    if (index < 0 || index >= CellCount())
        return;
    CloseEnclosingMenus(defaultWidget());
    if (OnCellClick)
        OnCellClick(*this, index);
}

// --- Split button -----------------------------------------------------------------------

QToolButton* AddSplitButton(QToolBar* toolbar, QAction* action, QMenu* menu) {
    if (!toolbar || !action)
        return nullptr;
    action->setMenu(menu);
    toolbar->addAction(action);
    // A toolbar makes a QToolButton for a plain action, but a widget action can bring a widget of
    // another kind; the result is then null although the action has been added.
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
    if (button)
        button->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
}
