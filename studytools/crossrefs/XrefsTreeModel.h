#pragma once
// The cross-reference viewer's tree over one set: the 66 books, their
// chapters and verses with the count of cross-references below each, read
// from the set only as far as the user opens it, and a verse's targets in
// the columns (1)..(m), m the most targets any verse has. Deleting by book,
// chapter, verse or single pair updates the counts and rows in place.

#include "foundation/versification/ovConst.h"

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <vector>

class TBXrefs;

enum class TXrefLevel { Book, Chapter, Verse };
enum class TXrefDeletion { None, Pair, Verse, Chapter, Book };

class TXrefsTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The node's count of cross-references (int).
    static constexpr int CountRole = Qt::UserRole + 1;

    explicit TXrefsTreeModel(QObject* parent = nullptr);
    ~TXrefsTreeModel() override;

    // Reads the book counts and the most targets of a verse; none: empty.
    void Load(TBXrefs* set);
    TBXrefs* Set() const { return FSet; }
    int MaxPerVerse() const { return FMaxPerVerse; }
    // Column 0's title.
    void SetTitle(const QString& title);

    TXrefLevel Level(const QModelIndex& index) const;
    int Count(const QModelIndex& index) const;
    // The node's verse: (book, 0, 0), (book, chapter, 0) or the verse.
    TBCV NodeBCV(const QModelIndex& index) const;
    // The book name; the book name and the chapter; the verse's text (name
    // form 1).
    QString NodeTitle(const QModelIndex& index) const;
    // The stored target of a verse's target column (first verse with the
    // count of following verses in the low byte), 0 when there is none.
    TBCV StoredTarget(const QModelIndex& index) const;
    // What the hover preview shows: a verse in column 0, the target in a
    // target column; nothing elsewhere.
    TBCVR PreviewRange(const QModelIndex& index) const;

    // What a deletion at the cell takes, and how many pairs it names (1 for
    // a pair, else the node's count).
    TXrefDeletion DeletionAt(const QModelIndex& index) const;
    int DeletionCount(const QModelIndex& index) const;
    // Deletes in the set and updates the tree; false (the tree unchanged)
    // when the set failed.
    bool Delete(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct TNode;
    TNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(TNode* node, int column = 0) const;
    void LoadTargets(TNode& verse) const;
    void ChangeCounts(TNode* node, int delta);
    void RemoveNode(TNode* node);

    TBXrefs* FSet = nullptr;
    int FMaxPerVerse = 0;
    QString FTitle;
    std::vector<std::unique_ptr<TNode>> FBooks;
};
