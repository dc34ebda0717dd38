/*
 * Converts between a tab layout and a tree model of folders and modules, and carries out the drags
 * that rearrange the tree. The layout comes in through AddLayoutItems and goes out through
 * BuildLayout; in between, each node keeps its record in item roles, and a null module marks a
 * folder. A drag travels as row paths plus a pointer to its source tree. The view turns the paths
 * back into items, works out the drop place from the pointer, and leaves the change of the model
 * to DropItems.
 */
#include "bookview/CustomTabsTree.h"

#include "foundation/ui/ScreenCursors.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <algorithm>

namespace CustomTabsTree {

// Null comes back both for a missing item and for a folder, so a caller that must tell them apart
// tests the item first, as CanDrop does.
TModule* ItemModule(const QStandardItem* item) {
    return item ? static_cast<TModule*>(item->data(ModuleRole).value<void*>()) : nullptr;
}

namespace {

QStandardItem* MakeItem(const TTabLayoutRec& rec, bool withAuthor) {
    auto* item = new QStandardItem(
        rec.Module ? (withAuthor ? DistinctModuleCaption(*rec.Module, rec.Module->GetCaptionWithAuthor())
                                 : rec.Module->Abbreviation())
                   : rec.Caption);
    item->setData(rec.Id, IdRole);
    item->setData(QVariant::fromValue<void*>(rec.Module), ModuleRole);
    item->setData(rec.Caption, CaptionRole);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (!rec.Module) {
        // Folders: bold, renamed in place, and they take drops.
        flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    item->setFlags(flags);
    return item;
}

void Append(QStandardItemModel& model, QStandardItem* parent, const QList<QStandardItem*>& row) {
    if (parent)
        parent->appendRow(row);
    else
        model.appendRow(row);
}

// QStandardItem::clone copies data and flags but not children, hence the recursion. Without a
// newId function the copies keep the ids of their originals.
QStandardItem* CloneWithIds(const QStandardItem* item, const std::function<QString()>& newId) {
    QStandardItem* copy = item->clone();
    if (TModule* module = ItemModule(item))
        copy->setText(DistinctModuleCaption(*module, module->GetCaptionWithAuthor()));
    if (newId)
        copy->setData(newId(), IdRole);
    for (int row = 0; row < item->rowCount(); ++row)
        copy->appendRow(CloneWithIds(item->child(row), newId));
    return copy;
}

// The walk starts at the node itself, so a node counts as inside itself.
bool Inside(const QStandardItem* node, const QStandardItem* ancestor) {
    for (const QStandardItem* at = node; at; at = at->parent())
        if (at == ancestor)
            return true;
    return false;
}

// A folder's name is read from CaptionRole, not from the text displayed, so a rename in place
// reaches the layout only once that role is set too.
void AddToLayout(TTabsLayout& layout, const QStandardItem* item, const QString& parentId) {
    TModule* module = ItemModule(item);
    const QString id = item->data(IdRole).toString();
    layout.Add(TTabsLayout::NewItem(
        id, parentId, true, module ? module->Abbreviation() : item->data(CaptionRole).toString(), module));
    for (int row = 0; row < item->rowCount(); ++row)
        AddToLayout(layout, item->child(row), id);
}

} // namespace

// Goes down one level per call: it takes the records whose parent is parentId and calls itself
// with each new item's id. BuildLayout stores top-level nodes with an empty parent id, so an empty
// parentId stands for the top level.
void AddLayoutItems(QStandardItemModel& model, const TTabsLayout& layout, QStandardItem* parent,
                    const QString& parentId, bool withAuthor) {
    for (const TTabLayoutRec& rec : layout.GetChildren(parentId)) {
        QStandardItem* item = MakeItem(rec, withAuthor);
        Append(model, parent, {item});
        // An item whose id is that of a folder above it would nest for ever.
        bool loops = false;
        for (QStandardItem* at = parent; at && !loops; at = at->parent())
            loops = at->data(IdRole).toString() == rec.Id;
        // An empty id would ask for the top-level records again, so such an item gets no children.
        // An item that repeats an ancestor's id is still added, only not descended into.
        if (!loops && !rec.Id.isEmpty())
            AddLayoutItems(model, layout, item, rec.Id, withAuthor);
    }
}

bool CanDrop(const QStandardItem* target, TDropAt at, const QList<QStandardItem*>& dragged) {
    if (!target)
        return true;
    if (at == TDropAt::On && ItemModule(target))
        return false;
    // Holds for drops above and below as well: once the dragged items are taken out, a target
    // among or under them would no longer be in the tree to give a place.
    for (const QStandardItem* item : dragged)
        if (Inside(target, item))
            return false;
    return true;
}

void DropItems(QStandardItemModel& model, QStandardItem* target, TDropAt at,
               const QList<QStandardItem*>& items, bool copy, const std::function<QString()>& newId) {
    if (!CanDrop(target, at, items))
        return;
    // The new items first (copies, or the moved ones taken out).
    QList<QStandardItem*> placed;
    for (QStandardItem* item : items) {
        if (copy) {
            placed << CloneWithIds(item, newId);
            continue;
        }
        // A top-level item has no parent item, so the model itself must give up the row. Taking a
        // row, unlike removing it, keeps the item and its children alive; they belong to this
        // function until inserted again.
        QStandardItem* parent = item->parent();
        const QList<QStandardItem*> row = parent ? parent->takeRow(item->row()) : model.takeRow(item->row());
        placed << row.front();
    }
    // Inserting at row 0 from last to first keeps the order: for A, B the tree gets B, then A
    // before it.
    if (!target || at == TDropAt::Empty) {
        for (int i = int(placed.size()) - 1; i >= 0; --i)
            model.insertRow(0, placed[i]);
        return;
    }
    if (at == TDropAt::On) {
        for (int i = int(placed.size()) - 1; i >= 0; --i)
            target->insertRow(0, placed[i]);
        return;
    }
    QStandardItem* parent = target->parent();
    // The row is read only now, after moved items have left, so it already allows for the gap.
    // With A, B, C, D and A dropped below C, C has moved from row 2 to row 1, and A goes in at row
    // 2: B, C, A, D.
    int row = target->row() + (at == TDropAt::Below ? 1 : 0);
    for (QStandardItem* item : placed) {
        if (parent)
            parent->insertRow(row++, item);
        else
            model.insertRow(row++, item);
    }
}

void InsertNew(QStandardItemModel& model, QStandardItem* reference, TNewAt at, QStandardItem* item) {
    if (!reference) {
        model.insertRow(0, item);
        return;
    }
    if (at == TNewAt::FirstChild || at == TNewAt::LastChild) {
        reference->insertRow(at == TNewAt::FirstChild ? 0 : reference->rowCount(), item);
        return;
    }
    // parent() is null for a top-level item; the invisible root then stands in, so both cases
    // insert the same way.
    QStandardItem* parent = reference->parent() ? reference->parent() : model.invisibleRootItem();
    parent->insertRow(reference->row() + (at == TNewAt::SiblingAfter ? 1 : 0), item);
}

void SortChildren(QStandardItem* parent, const std::function<QVariant(const QStandardItem*)>& key,
                  Qt::SortOrder order) {
    // The rows are detached while they are sorted, so the key function must rely on an item's
    // data, not on its row, parent or model. Views lose the expanded and selected state of these
    // rows.
    QList<QList<QStandardItem*>> rows;
    while (parent->rowCount() > 0)
        rows << parent->takeRow(0);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const QVariant left = key(a.front()), right = key(b.front());
        // Two integers compare by value, 9 before 10; as text, "10" would come before "9".
        const bool numbers = left.typeId() == QMetaType::Int && right.typeId() == QMetaType::Int;
        const int compared = numbers
                                 ? (left.toInt() > right.toInt()) - (left.toInt() < right.toInt())
                                 : QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
        // Descending order tests for greater instead of reversing the sorted list, which would
        // also reverse rows with equal keys.
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    for (const QList<QStandardItem*>& row : rows)
        parent->appendRow(row);
}

bool FilterMatches(const QStringList& texts, const QString& filter) {
    if (filter.isEmpty())
        return true;
    // The blanks let a filter pin the start or end of a text: " no" finds "Notes" but not
    // "Annotated". Neighbouring texts end up two blanks apart, so a filter with single blanks
    // cannot match across them.
    QString all;
    for (const QString& text : texts)
        all += u' ' + text + u' ';
    return all.contains(filter, Qt::CaseInsensitive);
}

// Goes depth first, each folder before its children. Parent ids come from the position in the
// tree, so moved and copied nodes need no update of a stored parent.
std::unique_ptr<TTabsLayout> BuildLayout(const QStandardItemModel& model) {
    auto layout = std::make_unique<TTabsLayout>();
    for (int row = 0; row < model.rowCount(); ++row)
        AddToLayout(*layout, model.item(row), QString());
    return layout;
}

} // namespace CustomTabsTree

using namespace CustomTabsTree;

namespace {

// The rows of the items as "r/r/r" paths, one a line.
QByteArray EncodePaths(const QModelIndexList& indexes) {
    QByteArray data;
    for (const QModelIndex& index : indexes) {
        // The selection has an index for each selected column; keeping column 0 yields one path
        // per row.
        if (index.column() != 0)
            continue;
        QStringList path;
        // Climbs from the item to the top, prepending rows: the third child of the second
        // top-level node becomes "1/2".
        for (QModelIndex at = index; at.isValid(); at = at.parent())
            path.prepend(QString::number(at.row()));
        data += path.join(u'/').toLatin1() + '\n';
    }
    return data;
}

QStandardItem* ItemAt(const QStandardItemModel* model, const QString& path) {
    QModelIndex at;
    for (const QString& row : path.split(u'/'))
        at = model->index(row.toInt(), 0, at);
    return at.isValid() ? model->itemFromIndex(at) : nullptr;
}

} // namespace

TCustomTabsView::TCustomTabsView(QWidget* parent) : TVirtualStringTreeEx(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHeaderHidden(true);
}

void TCustomTabsView::startDrag(Qt::DropActions) {
    // The drag object takes over the MIME data, and Qt deletes the drag object once the drag is
    // over.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeType), EncodePaths(selectedIndexes()));
    mime->setProperty("source", QVariant::fromValue<void*>(this));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (acceptDrops())
        ArmDragPointerJump();
    else if (const QPixmap copy = ScreenCursor(55).pixmap(); !copy.isNull())
        // The available modules are always copied: the program's copy cursor.
        drag->setDragCursor(copy, Qt::CopyAction);
    // Returns only when the drag has ended, so the pointer jump stays armed throughout. The
    // resulting action is not used: dropEvent has by then moved the rows itself.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    DisarmDragPointerJump();
}

QList<QStandardItem*> TCustomTabsView::Dragged(const QMimeData* mime) const {
    QList<QStandardItem*> items;
    if (!mime || !mime->hasFormat(QString::fromLatin1(MimeType)))
        return items;
    auto* from = static_cast<QTreeView*>(mime->property("source").value<void*>());
    // The pointer is compared with the two known trees before it is followed; a drag from another
    // tree gives an empty list, which the handlers ignore.
    if (from != this && from != FSource)
        return items;
    auto* model = qobject_cast<QStandardItemModel*>(from->model());
    if (!model)
        return items;
    // All paths become item pointers before the model changes. Rows shift as items are taken out,
    // but the pointers stay with their items.
    for (const QByteArray& line : mime->data(QString::fromLatin1(MimeType)).split('\n'))
        if (!line.isEmpty())
            if (QStandardItem* item = ItemAt(model, QString::fromLatin1(line)))
                items << item;
    return items;
}

TDropAt TCustomTabsView::DropAt(const QPoint& pos, QStandardItem*& target) const {
    const QModelIndex index = indexAt(pos);
    target = index.isValid()
                 ? static_cast<QStandardItemModel*>(model())->itemFromIndex(index.siblingAtColumn(0))
                 : nullptr;
    if (!target)
        return TDropAt::Empty;
    // The top and bottom quarters mean above and below, the middle half means on. For a row 20
    // high at y 100, 100 to 104 is above, 105 to 114 on, 115 to 119 below.
    const QRect rect = visualRect(index);
    if (pos.y() < rect.top() + rect.height() / 4)
        return TDropAt::Above;
    if (pos.y() > rect.bottom() - rect.height() / 4)
        return TDropAt::Below;
    return TDropAt::On;
}

// Only the format is checked here; whether the place suits is decided on each move.
void TCustomTabsView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(MimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCustomTabsView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class goes first because it may accept or ignore the event itself; the decision
    // below must come last.
    TVirtualStringTreeEx::dragMoveEvent(event);
    QStandardItem* target = nullptr;
    const TDropAt at = DropAt(event->position().toPoint(), target);
    const QList<QStandardItem*> items = Dragged(event->mimeData());
    const bool ours = event->source() == this;
    // Items from the other tree cannot contain the target, so for them only the module test is
    // needed.
    if (items.isEmpty() || (ours && !CanDrop(target, at, items)) ||
        (!ours && at == TDropAt::On && ItemModule(target))) {
        event->ignore();
        return;
    }
    // Any modifier copies; the available modules are always copied.
    event->setDropAction(!ours || event->modifiers() != Qt::NoModifier ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void TCustomTabsView::dropEvent(QDropEvent* event) {
    QStandardItem* target = nullptr;
    const TDropAt at = DropAt(event->position().toPoint(), target);
    const QList<QStandardItem*> items = Dragged(event->mimeData());
    const bool ours = event->source() == this;
    auto* own = static_cast<QStandardItemModel*>(model());
    if (items.isEmpty() || (!ours && at == TDropAt::On && ItemModule(target))) {
        event->ignore();
        return;
    }
    const bool copy = !ours || event->modifiers() != Qt::NoModifier;
    DropItems(*own, target, at, items, copy, NewId);
    // Opens the folder so that the items just put into it can be seen.
    if (target && at == TDropAt::On)
        expand(target->index());
    event->setDropAction(Qt::CopyAction); // the source removes nothing itself
    event->accept();
}
