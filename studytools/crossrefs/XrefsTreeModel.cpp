/*
 * Feeds a Qt view a tree of books, chapters and verses that is read from a TBXrefs set in steps.
 * Load builds the book level, fetchMore adds the children of one opened node, and LoadTargets
 * reads a verse's targets when they are first needed. Each valid QModelIndex carries a pointer to
 * its TNode; NodeOf follows it and IndexOf goes the other way. Delete changes the set first and
 * the tree after it. The set is held by plain pointer and read again in these later steps, so it
 * must stay alive until Load replaces it.
 */
#include "studytools/crossrefs/XrefsTreeModel.h"

#include "foundation/versification/BookNames.h"
#include "store/TBXrefs.h"

#include <QColor>
#include <QFont>

// One row of the tree, owned through unique_ptr by its parent's Children, or by FBooks when Parent
// is null. Its address therefore stays the same while siblings come and go, which the pointers
// inside model indexes rely on.
struct TXrefsTreeModel::TNode {
    TNode* Parent = nullptr;
    TXrefLevel Level = TXrefLevel::Book;
    int Number = 0; // book, chapter or verse number
    int Count = 0;
    // Set once the children have been asked for, even when none came back.
    bool Fetched = false;
    bool TargetsLoaded = false;
    std::vector<TBCV> Targets;
    std::vector<std::unique_ptr<TNode>> Children;

    // Searches the owning list, because a stored row number would go wrong for later siblings once
    // one is erased. With verses 2, 5 and 9, verse 9 is at row 2, and at row 1 after verse 5 is
    // gone.
    int Row(const std::vector<std::unique_ptr<TNode>>& books) const {
        const auto& list = Parent ? Parent->Children : books;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == this)
                return int(i);
        return -1;
    }
    // Climbs until it meets a book, so chapter and verse nodes must have Parent set.
    int Book() const { return Level == TXrefLevel::Book ? Number : Parent->Book(); }
    int Chapter() const {
        return Level == TXrefLevel::Chapter ? Number : Level == TXrefLevel::Verse ? Parent->Number : 0;
    }
    // Parts below the node's level are 0: chapter 3 of book 1 gives MakeBCV(1, 3, 0), its verse 16
    // gives MakeBCV(1, 3, 16).
    TBCV BCV() const { return MakeBCV(Book(), Chapter(), Level == TXrefLevel::Verse ? Number : 0); }
};

namespace {

QString XrefBookName(int book) {
    const TBookInfo& info = BookInfos(book);
    if (info.Names.size() > 1 && !info.Names[1].isEmpty())
        return info.Names[1];
    return info.DefaultName;
}

} // namespace

TXrefsTreeModel::TXrefsTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TXrefsTreeModel::~TXrefsTreeModel() = default;

void TXrefsTreeModel::Load(TBXrefs* set) {
    // The old nodes die between beginResetModel and endResetModel, which makes views drop the
    // indexes that point at them.
    beginResetModel();
    FSet = set;
    FBooks.clear();
    FMaxPerVerse = 0;
    if (set) {
        const std::vector<int> counts = set->GetBookCounts();
        for (int book = 1; book <= BibleBookCount; ++book) {
            auto node = std::make_unique<TNode>();
            node->Level = TXrefLevel::Book;
            node->Number = book;
            // Book 1 is at position 0. If the set gives fewer counts than there are books, the
            // rest get 0: with 60 entries, book 61 looks for position 60 and finds none.
            node->Count = size_t(book - 1) < counts.size() ? counts[size_t(book - 1)] : 0;
            FBooks.push_back(std::move(node));
        }
        // Fixes the number of columns until the next Load; deletions do not lower it.
        FMaxPerVerse = std::max(0, set->GetMaxPerVerse());
    }
    endResetModel();
}

void TXrefsTreeModel::SetTitle(const QString& title) {
    FTitle = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

TXrefsTreeModel::TNode* TXrefsTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : nullptr;
}

// A null node stands for the invisible root, so the parent of a book becomes the invalid index
// that Qt expects.
QModelIndex TXrefsTreeModel::IndexOf(TNode* node, int column) const {
    return node ? createIndex(node->Row(FBooks), column, node) : QModelIndex();
}

TXrefLevel TXrefsTreeModel::Level(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    return node ? node->Level : TXrefLevel::Book;
}

int TXrefsTreeModel::Count(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    return node ? node->Count : 0;
}

TBCV TXrefsTreeModel::NodeBCV(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    return node ? node->BCV() : 0;
}

QString TXrefsTreeModel::NodeTitle(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    if (!node)
        return {};
    switch (node->Level) {
    case TXrefLevel::Book:
        return XrefBookName(node->Number);
    case TXrefLevel::Chapter:
        return XrefBookName(node->Book()) + u' ' + QString::number(node->Number);
    case TXrefLevel::Verse:
        return GlobalUtils::BCVRToDisplayText(BCVToBCVR(node->BCV()), 1);
    }
    return {};
}

// Fills the node's cache on first use. Delete clears TargetsLoaded after removing a pair, which
// forces a new read here.
void TXrefsTreeModel::LoadTargets(TNode& verse) const {
    if (verse.TargetsLoaded || !FSet)
        return;
    verse.TargetsLoaded = true;
    verse.Targets.clear();
    for (const TBCVR& pair : FSet->GetXrefsInRange(BCVToBCVR(verse.BCV()), false))
        verse.Targets.push_back(pair.Last);
}

TBCV TXrefsTreeModel::StoredTarget(const QModelIndex& index) const {
    TNode* node = NodeOf(index);
    if (!node || node->Level != TXrefLevel::Verse || index.column() < 1)
        return 0;
    LoadTargets(*node);
    // Column 1 is the first target. For a verse with 3 targets, column 3 reads position 2, while
    // column 4 finds nothing and gives 0.
    const size_t n = size_t(index.column() - 1);
    return n < node->Targets.size() ? node->Targets[n] : 0;
}

TBCVR TXrefsTreeModel::PreviewRange(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    if (!node || node->Level != TXrefLevel::Verse)
        return {};
    if (index.column() == 0)
        return BCVToBCVR(node->BCV());
    const TBCV target = StoredTarget(index);
    // A target carries its number of following verses and needs the span conversion, unlike the
    // plain verse of column 0.
    return target ? SpanBCVToBCVR(target) : TBCVR{};
}

TXrefDeletion TXrefsTreeModel::DeletionAt(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    if (!node || !FSet)
        return TXrefDeletion::None;
    switch (node->Level) {
    case TXrefLevel::Book:
        // Books stay listed when their count is 0, so an empty one has to be ruled out here.
        return node->Count > 0 ? TXrefDeletion::Book : TXrefDeletion::None;
    case TXrefLevel::Chapter:
        return TXrefDeletion::Chapter;
    case TXrefLevel::Verse:
        if (index.column() == 0)
            return TXrefDeletion::Verse;
        return StoredTarget(index) ? TXrefDeletion::Pair : TXrefDeletion::None;
    }
    return TXrefDeletion::None;
}

int TXrefsTreeModel::DeletionCount(const QModelIndex& index) const {
    switch (DeletionAt(index)) {
    case TXrefDeletion::None:
        return 0;
    case TXrefDeletion::Pair:
        return 1;
    default:
        return Count(index);
    }
}

// Applies delta to the node and each of its ancestors and has their rows repainted. With a verse
// at 3, its chapter at 10 and the book at 40, a delta of -1 leaves 2, 9 and 39.
void TXrefsTreeModel::ChangeCounts(TNode* node, int delta) {
    for (; node; node = node->Parent) {
        node->Count = std::max(0, node->Count + delta);
        const QModelIndex at = IndexOf(node);
        Q_EMIT dataChanged(at, at.siblingAtColumn(columnCount() - 1));
    }
}

// Destroys the node and all below it, so a caller must take the parent and the count beforehand
// and not touch the node afterwards.
void TXrefsTreeModel::RemoveNode(TNode* node) {
    TNode* parent = node->Parent;
    auto& list = parent ? parent->Children : FBooks;
    const int row = node->Row(FBooks);
    beginRemoveRows(IndexOf(parent), row, row);
    list.erase(list.begin() + row);
    endRemoveRows();
}

bool TXrefsTreeModel::Delete(const QModelIndex& index) {
    TNode* node = NodeOf(index);
    const TXrefDeletion kind = DeletionAt(index);
    if (!node || kind == TXrefDeletion::None)
        return false;
    // The set is changed before any node, so an exception here leaves the tree as it was.
    try {
        switch (kind) {
        case TXrefDeletion::Pair:
            FSet->DeleteXref(TBCVR{node->BCV(), StoredTarget(index)});
            break;
        case TXrefDeletion::Verse:
            FSet->DeleteFromVerse(node->BCV());
            break;
        case TXrefDeletion::Chapter:
            FSet->DeleteChapter(node->BCV());
            break;
        case TXrefDeletion::Book:
            FSet->DeleteBook(node->BCV());
            break;
        case TXrefDeletion::None:
            break;
        }
    } catch (const std::exception&) {
        return false;
    }

    switch (kind) {
    case TXrefDeletion::Pair: {
        // Must come before ChangeCounts: its dataChanged makes views ask for the cells again, and
        // they would get the old targets, the deleted one included.
        node->TargetsLoaded = false;
        ChangeCounts(node, -1);
        // The last pair takes its verse row along, and the last verse its chapter row.
        if (node->Count == 0) {
            TNode* chapter = node->Parent;
            RemoveNode(node);
            if (chapter->Children.empty())
                RemoveNode(chapter);
        }
        break;
    }
    case TXrefDeletion::Verse: {
        TNode* chapter = node->Parent;
        // Starts at the chapter, as the verse itself is about to go.
        ChangeCounts(chapter, -node->Count);
        RemoveNode(node);
        if (chapter->Children.empty())
            RemoveNode(chapter);
        break;
    }
    case TXrefDeletion::Chapter:
        ChangeCounts(node->Parent, -node->Count);
        RemoveNode(node);
        break;
    case TXrefDeletion::Book:
        // The book row stays and only its chapters go. A book that was never opened has none, and
        // beginRemoveRows must not be given an empty range.
        if (!node->Children.empty()) {
            beginRemoveRows(index.siblingAtColumn(0), 0, int(node->Children.size()) - 1);
            node->Children.clear();
            endRemoveRows();
        }
        node->Fetched = true;
        ChangeCounts(node, -node->Count);
        break;
    case TXrefDeletion::None:
        break;
    }
    return true;
}

QModelIndex TXrefsTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= columnCount())
        return {};
    const TNode* owner = NodeOf(parent);
    const auto& list = owner ? owner->Children : FBooks;
    if (row < 0 || size_t(row) >= list.size())
        return {};
    return createIndex(row, column, list[size_t(row)].get());
}

QModelIndex TXrefsTreeModel::parent(const QModelIndex& child) const {
    const TNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TXrefsTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, the usual rule for Qt tree models; hasChildren keeps to it too.
    if (parent.column() > 0)
        return 0;
    const TNode* node = NodeOf(parent);
    return int(node ? node->Children.size() : FBooks.size());
}

int TXrefsTreeModel::columnCount(const QModelIndex&) const {
    return 1 + FMaxPerVerse;
}

// Lets a view draw the expander without reading the set: before the fetch the answer comes from
// level and count, afterwards from the real children.
bool TXrefsTreeModel::hasChildren(const QModelIndex& parent) const {
    const TNode* node = NodeOf(parent);
    if (!node)
        return !FBooks.empty();
    if (parent.column() > 0)
        return false;
    if (node->Fetched)
        return !node->Children.empty();
    return node->Level == TXrefLevel::Chapter || (node->Level == TXrefLevel::Book && node->Count > 0);
}

bool TXrefsTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TNode* node = NodeOf(parent);
    return node && FSet && !node->Fetched && node->Level != TXrefLevel::Verse &&
           (node->Level == TXrefLevel::Chapter || node->Count > 0);
}

void TXrefsTreeModel::fetchMore(const QModelIndex& parent) {
    TNode* node = NodeOf(parent);
    if (!canFetchMore(parent))
        return;
    // Set before reading, so that a failed or empty read is not repeated whenever the view asks.
    node->Fetched = true;
    // Gathered aside, because beginInsertRows needs the final number of rows before the model
    // changes.
    std::vector<std::unique_ptr<TNode>> children;
    try {
        const int book = node->Book();
        if (node->Level == TXrefLevel::Book) {
            const int n = FSet->CountChapters(book);
            for (int i = 0; i < n; ++i) {
                int chapter = 0;
                // The loop index is only a position; the chapter number comes back in the last
                // argument, and an entry that leaves it at 0 is skipped.
                const int count = FSet->GetChapterCounts(book, i, chapter);
                if (chapter < 1)
                    continue;
                auto child = std::make_unique<TNode>();
                child->Parent = node;
                child->Level = TXrefLevel::Chapter;
                child->Number = chapter;
                child->Count = count;
                children.push_back(std::move(child));
            }
        } else {
            const int n = FSet->CountVerses(book, node->Number);
            for (int i = 0; i < n; ++i) {
                int verse = 0;
                const int count = FSet->GetVerseCounts(book, node->Number, i, verse);
                if (verse < 1)
                    continue;
                auto child = std::make_unique<TNode>();
                child->Parent = node;
                child->Level = TXrefLevel::Verse;
                child->Number = verse;
                child->Count = count;
                children.push_back(std::move(child));
            }
        }
    } catch (const std::exception&) {
        // A set that cannot be read shows what it gave.
    }
    if (children.empty())
        return;
    beginInsertRows(parent.siblingAtColumn(0), 0, int(children.size()) - 1);
    node->Children = std::move(children);
    endInsertRows();
}

QVariant TXrefsTreeModel::data(const QModelIndex& index, int role) const {
    TNode* node = NodeOf(index);
    if (!node)
        return {};
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return node->Level == TXrefLevel::Book ? XrefBookName(node->Number)
                                                   : QString::number(node->Number);
        case CountRole:
            return node->Count;
        case Qt::FontRole: {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        case Qt::ForegroundRole:
            if (node->Level == TXrefLevel::Book && node->Count == 0)
                return QColor(Qt::gray);
            return {};
        default:
            return {};
        }
    }
    // Target cells have text on verse rows only. StoredTarget reads the targets on demand, so a
    // verse whose cells are not asked for costs no read.
    if (role == Qt::DisplayRole && node->Level == TXrefLevel::Verse) {
        const TBCV target = StoredTarget(index);
        return target ? GlobalUtils::BCVRToDisplayText(SpanBCVToBCVR(target), 3) : QString();
    }
    return {};
}

QVariant TXrefsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? FTitle : u'(' + QString::number(section) + u')';
}
