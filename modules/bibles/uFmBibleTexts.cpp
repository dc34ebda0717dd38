/*
 * Shows the Bible rows in a tree view used as a flat grid, with actions to move, tick and sort
 * them and to pick the default. The view starts no edits itself: a click queues EditRow, which
 * asks the delegate for an editor, and the delegate writes the result back through the model's
 * setData. The model calls back into the frame to focus a row before its tick changes and to warn
 * when the default Bible would be unticked. Moves work while the order is editable, which
 * SetOrderEditable switches.
 */
#include "modules/bibles/uFmBibleTexts.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "store/TVolume.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using TColumn = TBibleTextsModel::TColumn;
constexpr int RowHeight = 20;
} // namespace

// --- Drawing and editors --------------------------------------------------------

TBibleTextsDelegate::TBibleTextsDelegate(QTreeView& view, TBibleTextsModel& model)
    : QStyledItemDelegate(&view), FView(view), FModel(model) {}

// Shown in the font list in place of an empty font name; setModelData compares against the same
// text to turn it back into an empty one.
QString TBibleTextsDelegate::DefaultFontEntry() {
    return QStringLiteral("--") + GetMessageText("rc_msg_use_def_font") + QStringLiteral("--");
}

// The base class calls this for painting and for measuring, so bold text is also measured as bold.
void TBibleTextsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Rows are compared, not cells, so the whole current row is bold.
    const bool focused = FView.currentIndex().isValid() && FView.currentIndex().row() == index.row();
    if (focused)
        option->font.setBold(true);
    if (FModel.IsDefaultRow(index.row())) {
        // The default row is filled with the highlight colour, with text to match. When it is also
        // the current row, the fill is left to the normal drawing, and the underline still marks
        // it.
        if (!focused) {
            option->backgroundBrush = option->palette.brush(QPalette::Highlight);
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::HighlightedText));
        }
        if (index.column() == TColumn::colTitle || index.column() == TColumn::colDescription)
            option->font.setUnderline(true);
    }
}

void TBibleTextsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Grid lines.
    const QRect rect = option.rect;
    // QRect's right and bottom are the last pixels inside the cell, so both lines stay within it.
    // Left and top edges come from the neighbouring cells. Save and restore keep the pen from
    // leaking into the next cell.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

// A fixed height fits the view's uniform row heights, where one measured row stands for all.
QSize TBibleTextsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowHeight);
    return size;
}

// The value is committed first, because closing disposes of the editor. The cast is needed since
// createEditor is const while the signals are not.
void TBibleTextsDelegate::CommitAndClose(QWidget* editor) const {
    auto* self = const_cast<TBibleTextsDelegate*>(this);
    Q_EMIT self->commitData(editor);
    Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget* TBibleTextsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                           const QModelIndex& index) const {
    switch (index.column()) {
    case TColumn::colTitle: {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edtTitle"));
        edit->setFrame(false);
        return edit;
    }
    case TColumn::colFont: {
        auto* combo = new TSpTbxFontComboBox(parent);
        combo->setObjectName(QStringLiteral("cmbFont"));
        // The default font heads the list.
        TTntStringList top;
        // Placed as the sole recent entry, which puts it above the installed fonts.
        top.Add(DefaultFontEntry());
        combo->SetRecentFonts(top);
        combo->OnFontChanged = [this, combo](TSpTbxFontComboBox&, const QString&) {
            // Chosen: committed once the combo has finished its own handling.
            QTimer::singleShot(0, combo, [this, combo] { CommitAndClose(combo); });
        };
        // Delayed because the view places and shows the editor after createEditor has returned.
        // The edit may be over by then, hence the visibility check; with the combo as context, the
        // call is dropped if the combo is gone.
        QTimer::singleShot(0, combo, [combo] {
            if (combo->isVisible())
                combo->OpenPopup();
        });
        return combo;
    }
    case TColumn::colSize: {
        auto* list = new QComboBox(parent);
        list->setObjectName(QStringLiteral("cmbSize"));
        for (int step = TBibleTextsModel::MinStep; step <= TBibleTextsModel::MaxStep; ++step)
            list->addItem(TBibleTextsModel::FormatStep(step));
        // From -10 to 10 makes 21 entries, so the list opens without scrolling.
        list->setMaxVisibleItems(TBibleTextsModel::MaxStep - TBibleTextsModel::MinStep + 1);
        // Qt sends activated for a choice by the user, even of the same entry, but not for
        // setCurrentIndex. Filling the editor therefore doesn't close it, while picking the old
        // step again does.
        connect(list, &QComboBox::activated, this, [this, list] { CommitAndClose(list); });
        QTimer::singleShot(0, list, [list] {
            if (list->isVisible())
                list->showPopup();
        });
        return list;
    }
    default:
        // The tick and the description have no editor.
        return nullptr;
    }
}

void TBibleTextsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<TSpTbxFontComboBox*>(editor)) {
        combo->setText(text);
        combo->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
        edit->selectAll();
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // Matched by the displayed text, so both sides must use FormatStep. A step outside the
        // list, such as 12, finds nothing and leaves no entry selected.
        list->setCurrentIndex(list->findText(TBibleTextsModel::FormatStep(index.data(Qt::EditRole).toInt())));
    }
}

void TBibleTextsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* combo = qobject_cast<TSpTbxFontComboBox*>(editor)) {
        combo->ClosePopup();
        const QString text = combo->text();
        // The default entry is stored as an empty name, so its translated text never reaches the
        // model.
        model->setData(index, text == DefaultFontEntry() ? QString() : text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, edit->text());
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // With no entry selected the stored step is kept. Otherwise the text goes to the model as
        // shown, and ParseStep turns "+3" into 3.
        if (list->currentIndex() >= 0)
            model->setData(index, list->currentText());
    }
}

// Lets Up and Down leave a font or size editor and move through the grid. While the list is open
// the keys belong to it; a title editor matches neither cast, so its keys go to the base class.
bool TBibleTextsDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is left out on purpose of this test, because some platforms set it for
        // ordinary arrow keys.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        const bool upDown = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        bool listClosed = false;
        if (auto* combo = qobject_cast<TSpTbxFontComboBox*>(watched))
            listClosed = !combo->PopupVisible();
        else if (auto* list = qobject_cast<QComboBox*>(watched))
            listClosed = !list->view()->isVisible();
        if (plain && upDown && listClosed) {
            auto* editor = static_cast<QWidget*>(watched);
            CommitAndClose(editor);
            // Posted rather than sent, so the grid handles the key after the editor has been
            // closed.
            QCoreApplication::postEvent(&FView, new QKeyEvent(QEvent::KeyPress, key->key(), Qt::NoModifier));
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void TBibleTextsDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& /*index*/) const {
    QRect rect = option.rect;
    // An editor taller than the 20-pixel row keeps its own height and reaches over the row below
    // instead of being cut off.
    rect.setHeight(std::max(rect.height(), editor->sizeHint().height()));
    editor->setGeometry(rect);
}

// --- The frame -----------------------------------------------------------------

TfmBibleTexts::TfmBibleTexts(QWidget* parent)
    : QWidget(parent), FModel(new TBibleTextsModel(this)), vtBibles(new QTreeView(this)) {
    setObjectName(QStringLiteral("fmBibleTexts"));
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tlbBibleTexts"));
    const auto action = [this, toolbar](const char* name, const QString& caption, const QString& hint) {
        QAction* item = toolbar->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setToolTip(hint);
        item->setStatusTip(hint);
        // Added to the frame as well, because a shortcut limited to a widget and its children
        // counts from the widgets holding the action. With the toolbar alone, Ctrl+Up wouldn't
        // work while the grid has the focus.
        addAction(item);
        return item;
    };
    actUp = action("actUp", QStringLiteral("Move Up"), QStringLiteral("Move Up selected (CTRL + Up Arrow)"));
    actDown = action("actDown", QStringLiteral("Move Down"),
                     QStringLiteral("Move Down selected (CTRL + Down Arrow)"));
    actSelAll = action("actSelAll", QStringLiteral("Check all"), QStringLiteral("Check all/selected"));
    actDelAll = action("actDelAll", QStringLiteral("Uncheck all"), QStringLiteral("Uncheck all/selected"));
    actUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    actUp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actDown->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actUp, &QAction::triggered, this, [this] { MoveSelected(-1); });
    connect(actDown, &QAction::triggered, this, [this] { MoveSelected(1); });
    connect(actSelAll, &QAction::triggered, this, [this] { CheckSelectedOrAll(true); });
    connect(actDelAll, &QAction::triggered, this, [this] { CheckSelectedOrAll(false); });
    // Needs both actions to exist. Moving stays off until the frame's user allows it.
    SetOrderEditable(false);
    cmdSetAsDefault = new QPushButton(QStringLiteral("Set as default"), this);
    cmdSetAsDefault->setObjectName(QStringLiteral("cmdSetAsDefault"));
    connect(cmdSetAsDefault, &QPushButton::clicked, this, &TfmBibleTexts::SetAsDefault);

    vtBibles->setObjectName(QStringLiteral("vtBibles"));
    vtBibles->setModel(FModel);
    vtBibles->setItemDelegate(new TBibleTextsDelegate(*vtBibles, *FModel));
    vtBibles->setRootIsDecorated(false);
    vtBibles->setItemsExpandable(false);
    vtBibles->setUniformRowHeights(true);
    vtBibles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vtBibles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts through EditRow alone, so that keys and double clicks don't open an editor.
    vtBibles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtBibles->setAllColumnsShowFocus(false);
    QHeaderView* header = vtBibles->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no arrow, since the rows come in the order given. The view's own sorting
    // isn't enabled; header clicks go to SortByColumn.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    header->setTextElideMode(Qt::ElideRight);
    header->setMinimumHeight(header->fontMetrics().boundingRect(QStringLiteral("Wg")).height() + 4);
    header->setSectionResizeMode(TColumn::colVisible, QHeaderView::Fixed);
    // Widths for the first four columns in the order of TColumn; the fifth takes the remaining
    // space as the stretched last section.
    const int widths[] = {40, 95, 220, 142};
    for (int column = 0; column < 4; ++column)
        header->resizeSection(column, widths[column]);
    connect(header, &QHeaderView::sectionClicked, this, &TfmBibleTexts::SortByColumn);

    // A click opens the editor of the focused cell once the click is done.
    connect(vtBibles, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // The row number is carried instead of the index, which may be stale when the queued call
        // runs; EditRow checks the number again.
        const int row = index.row();
        QMetaObject::invokeMethod(
            this, [this, row] { EditRow(row); }, Qt::QueuedConnection);
    });
    connect(vtBibles, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const QModelIndex box = FModel->index(index.row(), TColumn::colVisible);
        // Goes through setData like a click on the box, so the row is focused first and unticking
        // the default Bible brings the warning.
        FModel->setData(box, FModel->Rows()[size_t(index.row())].Visible ? Qt::Unchecked : Qt::Checked,
                        Qt::CheckStateRole);
    });
    // Scrolling the grid cancels an open edit.
    for (QScrollBar* bar : {vtBibles->verticalScrollBar(), vtBibles->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (CancelEdit())
                vtBibles->setFocus();
        });
    // The current row is bold: repaint both rows when it changes.
    connect(vtBibles->selectionModel(), &QItemSelectionModel::currentRowChanged, vtBibles->viewport(),
            qOverload<>(&QWidget::update));
    FModel->OnBeforeCheck = [this](int row) { FocusRow(row, TColumn::colVisible); };
    FModel->OnDefaultUnchecked = [this] {
        AppMessageBox(GetMessageText("rc_msg_default_always_visible"), MB_OK | MB_ICONWARNING, this);
    };

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(toolbar, 1);
    buttons->addWidget(cmdSetAsDefault);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(vtBibles, 1);
}

TfmBibleTexts::~TfmBibleTexts() = default;

void TfmBibleTexts::SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    FModel->SetVolumes(volumes, defaultVolume);
    // Forgets the last sorted column, so the next header click sorts ascending whichever column it
    // hits.
    FSortColumn = -1;
    vtBibles->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TfmBibleTexts::SelectVolume(const TVolumePtr& volume) {
    const int row = FModel->RowOf(volume);
    if (row < 0)
        return;
    vtBibles->clearSelection();
    // Clearing the selection leaves the current cell, so its column is still known here and is
    // kept; without one the title column is used.
    FocusRow(row, vtBibles->currentIndex().isValid() ? vtBibles->currentIndex().column() : TColumn::colTitle);
    vtBibles->scrollTo(FModel->index(row, 0), QAbstractItemView::PositionAtCenter);
}

void TfmBibleTexts::SetOrderEditable(bool on) {
    // Both actions are switched together, which lets MoveSelected test just one of them.
    actUp->setEnabled(on);
    actDown->setEnabled(on);
}

// Moves the focus and adds the row to the selection without deselecting others. A caller that
// wants a single selected row clears the selection first, as SelectVolume does.
void TfmBibleTexts::FocusRow(int row, int column) {
    const QModelIndex index = FModel->index(row, column);
    vtBibles->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Current);
    vtBibles->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<int> TfmBibleTexts::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : vtBibles->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt promises no order here, while MoveSelected depends on ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfmBibleTexts::CheckSelectedOrAll(bool on) {
    std::vector<int> rows = SelectedRows();
    // One selected row is usually just the focused one, so it doesn't narrow the action. Of five
    // rows, one selected means all five are changed; two selected means those two.
    if (rows.size() < 2) {
        rows.clear();
        for (int row = 0; row < FModel->rowCount(); ++row)
            rows.push_back(row);
    }
    // Uncheck all passes over the default Bible without asking.
    for (int row : rows)
        FModel->SetChecked(row, on, true);
}

void TfmBibleTexts::SetAsDefault() {
    const QModelIndex current = vtBibles->currentIndex();
    if (!current.isValid())
        return;
    FModel->SetDefaultRow(current.row());
    FocusRow(current.row(), current.column());
    vtBibles->viewport()->update();
    // Clicking the button may have taken the focus, so it goes back to the grid for the keys.
    vtBibles->setFocus();
}

// Drops the typed value, because the editor is closed without a commit. The result says whether
// one was open; the scroll handler uses it to avoid taking the focus when there was none.
bool TfmBibleTexts::CancelEdit() {
    // The open editor is the viewport's shown child (the delegate makes it
    // there; a closed one is hidden until it goes).
    bool closed = false;
    for (QWidget* editor : vtBibles->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible()) {
            Q_EMIT vtBibles->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            closed = true;
        }
    return closed;
}

void TfmBibleTexts::MoveSelected(int delta) {
    if (!actUp->isEnabled())
        return;
    std::vector<int> rows = SelectedRows();
    // With at most one row selected, the current row is moved, even if it isn't the selected one.
    if (rows.size() <= 1) {
        rows.clear();
        if (vtBibles->currentIndex().isValid())
            rows.push_back(vtBibles->currentIndex().row());
    }
    if (rows.empty())
        return;
    CancelEdit();
    // Moving up goes from the top, moving down from the bottom, so that a
    // block keeps its inner order; a block that reached an end stays whole.
    if (delta > 0)
        std::reverse(rows.begin(), rows.end());
    const int count = FModel->rowCount();
    // The limit is the first place that cannot be moved past. Moving rows 0, 1 and 3 up starts at
    // 0: row 0 stays and the limit becomes 1, row 1 stays and it becomes 2, then row 3 moves to 2.
    int limit = delta < 0 ? 0 : count - 1;
    for (int row : rows) {
        if (row == limit) {
            limit -= delta;
            continue;
        }
        FModel->MoveRow(row, delta);
        // The old place of the moved row is now free for the next one. With rows 3 and 4 going up,
        // 3 moves to 2, then 4 moves to 3.
        limit = row;
    }
    // The current index has followed its row through the moves, so this keeps the moved row in
    // sight.
    vtBibles->scrollTo(vtBibles->currentIndex());
    vtBibles->viewport()->update();
}

void TfmBibleTexts::SortByColumn(int column) {
    // A new column starts ascending; repeated clicks on the same one alternate between ascending
    // and descending.
    const Qt::SortOrder order =
        column != FSortColumn || FSortOrder == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    FSortColumn = column;
    FSortOrder = order;
    FModel->sort(column, order);
    vtBibles->header()->setSortIndicator(column, order);
}

// The row comes from the click and the column from the current cell. The row is checked again
// because the call was queued and the grid may have been refilled meanwhile.
void TfmBibleTexts::EditRow(int row) {
    const QModelIndex current = vtBibles->currentIndex();
    if (row < 0 || row >= FModel->rowCount() || !current.isValid())
        return;
    const QModelIndex index = FModel->index(row, current.column());
    // The tick and description columns lack this flag, so clicking them opens nothing.
    if (FModel->flags(index) & Qt::ItemIsEditable)
        vtBibles->edit(index);
}
