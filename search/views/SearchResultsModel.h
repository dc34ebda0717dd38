#pragma once
// The rows of the Bible search view's results tree: one row per searched
// Bible, under it one per book with hits, under that one per hit. Rows are
// made only when the tree asks for them; a set's counts per book are worked
// out once, when its rows are first asked for. Three columns: "Bible/Book",
// "Count" and "Graph" (which the tree's delegate draws).
//
// Sorting: column 0 orders the Bible rows by their short titles, columns 1
// and 2 the book rows of every Bible by book number and by count. Hit rows
// keep the order of their verses.

#include "search/views/BibleSearchRun.h"

#include <QAbstractItemModel>
#include <QColor>

#include <array>

class TSearchResultsModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TRowKind { rowNone = -1, rowBible = 0, rowBook = 1, rowHit = 2 };
    enum TRoles {
        // " - 12 verses match" after a Bible's name, drawn in the regular font.
        StaticTextRole = Qt::UserRole + 1,
        // A book's count as a share of the set's largest (0..1), for the graph.
        GraphRole,
    };
    // Book rows and hit rows in the colour of their testament.
    static inline const QColor OldTestamentColor = QColor(0, 102, 0);
    static inline const QColor NewTestamentColor = QColor(128, 0, 0);

    explicit TSearchResultsModel(QObject* parent = nullptr);

    // The sets shown (none: the tree is empty); the sort order stays.
    void SetResults(std::vector<TSearchResultSet> sets);
    const std::vector<TSearchResultSet>& Sets() const { return FSets; }
    // 3 short book names, 1 full ones.
    void SetBookNameForm(int form);

    // What a row stands for.
    TRowKind Kind(const QModelIndex& index) const;
    const TSearchResultSet* SetOf(const QModelIndex& index) const;
    int BookOf(const QModelIndex& index) const;
    // The hit's index in its set; -1 for another row.
    int HitIndexOf(const QModelIndex& index) const;
    const TBSearchRec* HitOf(const QModelIndex& index) const;

    // Hits per book (books 1..66) of a set, worked out on first use.
    int CountOfBook(size_t set, int book) const;
    int BooksWithHits(size_t set) const;
    int MaxBookCount(size_t set) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    // Hit rows never have children: expanding every row then leaves them be.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The header's captions as translated.
    void SetHeaderTexts(const QStringList& texts);

private:
    struct TCounts {
        bool Ready = false;
        std::array<int, 67> OfBook{};     // hits per book 1..66
        std::array<int, 67> FirstHit{};   // index of the book's first hit
        std::vector<int> Books;           // books with hits, in the row order
        std::array<int, 67> RowOfBook{};  // the inverse of Books
        int MaxCount = 0;
    };
    const TCounts& Counts(size_t set) const;
    void SortBooks(TCounts& counts) const;
    QModelIndex BibleIndex(size_t set) const;

    std::vector<TSearchResultSet> FSets;
    mutable std::vector<TCounts> FCounts;
    // Bible rows: row -> set, and back.
    std::vector<size_t> FBibleOrder;
    std::vector<int> FBibleRow;
    int FBookNameForm = 3;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::DescendingOrder;
    QStringList FHeader;
};
