#pragma once
// The custom set of the book-tab customisation dialog as a tree of folders
// and modules: filled from a layout, changed by drops, folders and deletes,
// and turned back into a layout. Drags carry the rows of the source tree
// under a MIME type of our own.

#include "bookview/layouts/uTabsLayout.h"
#include "foundation/ui/ovVirtualStringTreeEx.h"

#include <QStandardItemModel>
#include <functional>

namespace CustomTabsTree {

inline constexpr char MimeType[] = "application/x-orvanto-booktab-nodes";
// Item roles: the record's id, its module (void*), its caption.
enum TRole { IdRole = Qt::UserRole + 1, ModuleRole, CaptionRole };

// Where a drop lands relative to the node under the pointer.
enum class TDropAt { Above, On, Below, Empty };

TModule* ItemModule(const QStandardItem* item);
// The item and its children as rows of the model (under the parent, or the
// top level).
void AddLayoutItems(QStandardItemModel& model, const TTabsLayout& layout, QStandardItem* parent,
                    const QString& parentId, bool withAuthor);
// A drop onto a module node (not above or below it), or onto a node that is
// one of the dragged ones or lies inside one, is refused.
bool CanDrop(const QStandardItem* target, TDropAt at, const QList<QStandardItem*>& dragged);
// Puts the items at the drop place: above -> before, on -> first child,
// below -> after, empty -> first at the top level. Copies get new ids
// (made by newId) throughout; moved items keep theirs.
void DropItems(QStandardItemModel& model, QStandardItem* target, TDropAt at,
               const QList<QStandardItem*>& items, bool copy, const std::function<QString()>& newId);
// Where a new folder goes, relative to the selected node.
enum class TNewAt { FirstChild, SiblingBefore, LastChild, SiblingAfter };
// Puts the item there; without a reference node, first at the top level.
void InsertNew(QStandardItemModel& model, QStandardItem* reference, TNewAt at, QStandardItem* item);
// Sorts the children of the item (the model's invisible root for the top
// level) by the key, in the order given; equal keys keep their order.
void SortChildren(QStandardItem* parent, const std::function<QVariant(const QStandardItem*)>& key,
                  Qt::SortOrder order);
// A node is shown when the filter is empty or occurs, ignoring case, in its
// texts, each with a blank on both sides.
bool FilterMatches(const QStringList& texts, const QString& filter);

// One item per node in tree order, with its parent node's id.
std::unique_ptr<TTabsLayout> BuildLayout(const QStandardItemModel& model);

} // namespace CustomTabsTree

// The tree of the custom set: drops from the available modules (copies)
// and from itself (moves, copies with a modifier key held).
class TCustomTabsView : public TVirtualStringTreeEx {
public:
    explicit TCustomTabsView(QWidget* parent = nullptr);
    // The tree the available modules are dragged from.
    void SetSource(QTreeView* source) { FSource = source; }
    std::function<QString()> NewId;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<QStandardItem*> Dragged(const QMimeData* mime) const;
    CustomTabsTree::TDropAt DropAt(const QPoint& pos, QStandardItem*& target) const;
    QTreeView* FSource = nullptr;
};
