/*
 * Presents search results as a three-level tree of Bibles, books and hits without building a node
 * per row: the row number and a packed internal id are enough to find the data again. Kind reads a
 * row's level from its id, and the other lookups then go through order arrays that map rows to
 * sets and books. Counts caches the per-book figures behind the lower levels until SetResults
 * drops them. The order arrays and their inverses have to change together, so sort renews both
 * before it hands Qt the moved persistent indexes.
 */
#include "search/views/SearchResultsModel.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/versification/BookNames.h"
#include "store/TVolume.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A row's internal id: 0 for a Bible row; the set + 1 shifted by 8 for its
// book rows; that with the book number in the low byte for its hit rows.
constexpr int BookBits = 8;
// Set 1 with book 40 gives (2 << 8) | 40 = 552; going back, 552 >> 8 is 2, less 1 is set 1, and
// the low byte is 40. The + 1 keeps set 0 apart from the id 0 of the Bible rows.
quintptr BookRowId(size_t set) { return quintptr(set + 1) << BookBits; }
quintptr HitRowId(size_t set, int book) { return BookRowId(set) | quintptr(book); }
// Meant for the ids of book and hit rows: the id 0 of a Bible row would wrap round to the largest
// size_t.
size_t SetOfId(quintptr id) { return size_t(id >> BookBits) - 1; }
int BookOfId(quintptr id) { return int(id & ((1u << BookBits) - 1)); }

// A form that is negative, past the end of the names or empty for this book falls back to the
// default name. The book number itself is passed on unchecked.
QString BookName(int book, int form) {
    const TBookInfo& info = BookInfos(book);
    if (form >= 0 && size_t(form) < info.Names.size() && !info.Names[size_t(form)].isEmpty())
        return info.Names[size_t(form)];
    return info.DefaultName;
}

// Rounds to the nearest whole number, halves upwards: 1 of 3 gives 33, 1 of 8 gives 13. The shares
// of a set's books therefore need not add up to 100. An empty whole gives 0 instead of a division
// by zero.
int Percent(int part, int whole) { return whole > 0 ? int(std::lround(part * 100.0 / whole)) : 0; }

} // namespace

TSearchResultsModel::TSearchResultsModel(QObject* parent) : QAbstractItemModel(parent) {
    FHeader = {QStringLiteral("Bible/Book"), QStringLiteral("Count"), QStringLiteral("Graph")};
}

// Takes the sets over inside a model reset, so indexes and pointers got earlier no longer hold.
// The counts start out not ready; no hit is looked at here.
void TSearchResultsModel::SetResults(std::vector<TSearchResultSet> sets) {
    beginResetModel();
    FSets = std::move(sets);
    FCounts.assign(FSets.size(), TCounts());
    FBibleOrder.resize(FSets.size());
    // Rows start in the order of the sets as given, and only a sort by column 0 departs from it.
    // The sort is stable, so Bibles with equal titles keep the given order.
    std::iota(FBibleOrder.begin(), FBibleOrder.end(), size_t(0));
    if (FSortColumn == 0)
        std::stable_sort(FBibleOrder.begin(), FBibleOrder.end(), [this](size_t a, size_t b) {
            const int order = QString::compare(FSets[a].Volume->ShortTitle(), FSets[b].Volume->ShortTitle());
            return FSortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
        });
    // The inverse of FBibleOrder, from set to row: an order of {2, 0, 1} gives {1, 2, 0}, so set 2
    // is found at row 0. BibleIndex relies on it to build a book row's parent.
    FBibleRow.assign(FSets.size(), 0);
    for (size_t row = 0; row < FBibleOrder.size(); ++row)
        FBibleRow[FBibleOrder[row]] = int(row);
    endResetModel();
}

// The form goes into book names, hit labels and tooltips, so no row moves and no index has to be
// remapped; views only need to lay out and draw the texts again.
void TSearchResultsModel::SetBookNameForm(int form) {
    if (form == FBookNameForm)
        return;
    FBookNameForm = form;
    if (!FSets.empty())
        Q_EMIT layoutChanged();
}

// A list of another length is ignored, which keeps one caption for each of the three columns.
void TSearchResultsModel::SetHeaderTexts(const QStringList& texts) {
    if (texts.size() != FHeader.size())
        return;
    FHeader = texts;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(FHeader.size()) - 1);
}

// --- Counts -------------------------------------------------------------------------------------

const TSearchResultsModel::TCounts& TSearchResultsModel::Counts(size_t set) const {
    // The cache is mutable so that const lookups can fill it on first use. The set must be in
    // range, and the returned reference holds until SetResults reassigns the vector.
    TCounts& counts = FCounts[set];
    if (counts.Ready)
        return counts;
    const std::vector<TBSearchRec>& hits = FSets[set].Results.Hits();
    counts.OfBook.fill(0);
    counts.FirstHit.fill(0);
    // Walking backwards leaves the lowest index in FirstHit, because earlier hits overwrite later
    // ones: for hits in books 1, 1, 5 it ends as 0 for book 1 and 2 for book 5. HitIndexOf adds a
    // row number to it, so the hits of one book must lie next to each other in the list.
    for (size_t i = hits.size(); i-- > 0;) {
        const int book = GlobalUtils::BookOfVerseIndex(hits[i].VerseIndex);
        // Such a hit gets no row, yet it still belongs to the hit total that data divides by for
        // the percentages.
        if (book < 1 || book > 66)
            continue;
        ++counts.OfBook[size_t(book)];
        counts.FirstHit[size_t(book)] = int(i);
    }
    // Slot 0 stands for no book and stays 0, so it cannot affect the maximum; a set without
    // counted hits gets 0.
    counts.MaxCount = *std::max_element(counts.OfBook.begin(), counts.OfBook.end());
    counts.Books.clear();
    for (int book = 1; book <= 66; ++book)
        if (counts.OfBook[size_t(book)] > 0)
            counts.Books.push_back(book);
    SortBooks(counts);
    counts.Ready = true;
    return counts;
}

// Reorders the books already listed and then renews their row numbers. Columns other than 1 and 2,
// including the initial -1, give ascending book order. Counts calls this for a new list, sort for
// the lists that are ready.
void TSearchResultsModel::SortBooks(TCounts& counts) const {
    if (FSortColumn == 1 || FSortColumn == 2) {
        const bool byCount = FSortColumn == 2;
        // Stable, so books with equal counts stay in the order they had before: ascending on a
        // fresh list, otherwise that of the previous sort.
        std::stable_sort(counts.Books.begin(), counts.Books.end(), [&](int a, int b) {
            const int ka = byCount ? counts.OfBook[size_t(a)] : a;
            const int kb = byCount ? counts.OfBook[size_t(b)] : b;
            return FSortOrder == Qt::AscendingOrder ? ka < kb : ka > kb;
        });
    } else {
        std::sort(counts.Books.begin(), counts.Books.end());
    }
    // With Books as {40, 1, 19}, book 40 gets row 0, book 1 row 1 and book 19 row 2. The parent of
    // a hit row is built from this, so it must follow every change of Books.
    for (size_t row = 0; row < counts.Books.size(); ++row)
        counts.RowOfBook[size_t(counts.Books[row])] = int(row);
}

// Out-of-range sets and books give 0, so the -1 that BookOf returns for a row without a book can
// be passed straight in.
int TSearchResultsModel::CountOfBook(size_t set, int book) const {
    return set < FSets.size() && book >= 1 && book <= 66 ? Counts(set).OfBook[size_t(book)] : 0;
}

int TSearchResultsModel::BooksWithHits(size_t set) const {
    return set < FSets.size() ? int(Counts(set).Books.size()) : 0;
}

int TSearchResultsModel::MaxBookCount(size_t set) const { return set < FSets.size() ? Counts(set).MaxCount : 0; }

// --- Rows ---------------------------------------------------------------------------------------

TSearchResultsModel::TRowKind TSearchResultsModel::Kind(const QModelIndex& index) const {
    // An index of another model counts as no row at all, since its internal id would mean nothing
    // here.
    if (!index.isValid() || index.model() != this)
        return rowNone;
    if (index.internalId() == 0)
        return rowBible;
    return BookOfId(index.internalId()) == 0 ? rowBook : rowHit;
}

const TSearchResultSet* TSearchResultsModel::SetOf(const QModelIndex& index) const {
    switch (Kind(index)) {
    case rowBible:
        // A Bible row's id is 0 and holds no set, so the set follows from its position in the
        // current order; book and hit rows carry their set in the id and are independent of that
        // order.
        return size_t(index.row()) < FBibleOrder.size() ? &FSets[FBibleOrder[size_t(index.row())]] : nullptr;
    case rowBook:
    case rowHit:
        return &FSets[SetOfId(index.internalId())];
    default:
        return nullptr;
    }
}

int TSearchResultsModel::BookOf(const QModelIndex& index) const {
    switch (Kind(index)) {
    case rowBook: {
        // A book row's id names only its set, so the book is looked up by row. After a reorder the
        // same row and id mean another book, which is why sort remaps persistent indexes.
        const TCounts& counts = Counts(SetOfId(index.internalId()));
        return size_t(index.row()) < counts.Books.size() ? counts.Books[size_t(index.row())] : -1;
    }
    case rowHit:
        return BookOfId(index.internalId());
    default:
        return -1;
    }
}

int TSearchResultsModel::HitIndexOf(const QModelIndex& index) const {
    if (Kind(index) != rowHit)
        return -1;
    const TCounts& counts = Counts(SetOfId(index.internalId()));
    // A book's hits are consecutive: if its first hit has index 2, its row 1 is hit 3 of the set.
    return counts.FirstHit[size_t(BookOfId(index.internalId()))] + index.row();
}

// The pointer leads into the stored hits and must not be kept beyond the next SetResults.
const TBSearchRec* TSearchResultsModel::HitOf(const QModelIndex& index) const {
    const int hit = HitIndexOf(index);
    if (hit < 0)
        return nullptr;
    const std::vector<TBSearchRec>& hits = FSets[SetOfId(index.internalId())].Results.Hits();
    return size_t(hit) < hits.size() ? &hits[size_t(hit)] : nullptr;
}

QModelIndex TSearchResultsModel::BibleIndex(size_t set) const { return createIndex(FBibleRow[set], 0, quintptr(0)); }

// Checking against rowCount first means the parent's row is valid below and that a hit row, or a
// parent in a column other than 0, yields no child. The child's id is made from what the parent
// stands for.
QModelIndex TSearchResultsModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return {};
    switch (Kind(parent)) {
    case rowNone:
        return createIndex(row, column, quintptr(0));
    case rowBible:
        return createIndex(row, column, BookRowId(FBibleOrder[size_t(parent.row())]));
    case rowBook:
        return createIndex(row, column, HitRowId(SetOfId(parent.internalId()), BookOf(parent)));
    default:
        return {};
    }
}

QModelIndex TSearchResultsModel::parent(const QModelIndex& child) const {
    switch (Kind(child)) {
    case rowBook:
        return BibleIndex(SetOfId(child.internalId()));
    case rowHit: {
        const size_t set = SetOfId(child.internalId());
        const int book = BookOfId(child.internalId());
        // The id gives set and book, but Qt also needs the row where that book now stands. Parents
        // are given in column 0, the only column that has children.
        return createIndex(Counts(set).RowOfBook[size_t(book)], 0, BookRowId(set));
    }
    default:
        return {};
    }
}

int TSearchResultsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    switch (Kind(parent)) {
    case rowNone:
        return int(FSets.size());
    case rowBible:
        // Asking for the number of books is what triggers the counting of this Bible's hits.
        return BooksWithHits(FBibleOrder[size_t(parent.row())]);
    case rowBook:
        return CountOfBook(SetOfId(parent.internalId()), BookOf(parent));
    default:
        return 0;
    }
}

int TSearchResultsModel::columnCount(const QModelIndex&) const { return 3; }

bool TSearchResultsModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return false;
    switch (Kind(parent)) {
    case rowNone:
        return !FSets.empty();
    case rowBible:
        // Looks at the hit list instead of calling rowCount, so that a Bible that stays collapsed
        // need not be counted by book.
        return !SetOf(parent)->Results.Hits().empty();
    case rowBook:
        // A book is listed only when it has hits.
        return true;
    default:
        return false;
    }
}

Qt::ItemFlags TSearchResultsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (Kind(index) == rowHit || index.column() > 0)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QVariant TSearchResultsModel::data(const QModelIndex& index, int role) const {
    const TRowKind kind = Kind(index);
    if (kind == rowNone)
        return {};
    // SetOf gives a set for the three kinds left here, as long as a Bible row lies within the
    // current order.
    const TSearchResultSet& set = *SetOf(index);
    const int column = index.column();
    const int hitCount = int(set.Results.Hits().size());
    switch (role) {
    case Qt::DisplayRole:
        if (kind == rowBible)
            return column == 0 ? set.Volume->ShortTitle() : QString();
        if (kind == rowBook) {
            const int book = BookOf(index);
            const int count = CountOfBook(SetOfId(index.internalId()), book);
            if (column == 0)
                return BookName(book, FBookNameForm);
            // The share is of all hits in the set: 12 of 48 shows as 12 (25%).
            if (column == 1)
                return QStringLiteral("%1 (%2%)").arg(count).arg(Percent(count, hitCount));
            return QString();
        }
        if (column == 0) {
            const TBSearchRec* hit = HitOf(index);
            // An end verse is passed only for a hit with a span: index 100 with span 2 runs to
            // 102, while span 0 passes 0 as the end.
            return hit ? GlobalUtils::VerseIndexRangeToDisplayText(hit->VerseIndex, FBookNameForm,
                                                                   hit->Span > 0 ? hit->VerseIndex + hit->Span : 0)
                       : QString();
        }
        return QString();
    case StaticTextRole:
        if (kind == rowBible && column == 0)
            return QString(QStringLiteral(" - ")
                           + FormatMessage(GetMessageText("rc_searchview_matches"), {QString::number(hitCount)}));
        return {};
    case GraphRole:
        if (kind == rowBook && column == 2) {
            const size_t s = SetOfId(index.internalId());
            const int most = MaxBookCount(s);
            // Measured against the fullest book, not the total: 12 hits where the largest count is
            // 30 give 0.4, and the fullest book itself gives 1.
            return most > 0 ? double(CountOfBook(s, BookOf(index))) / most : 0.0;
        }
        return {};
    case Qt::FontRole:
        if (kind == rowBible && column == 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if ((kind == rowBook && column == 0) || kind == rowHit)
            return BookOf(index) <= 39 ? OldTestamentColor : NewTestamentColor;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (kind == rowBook) {
            const int book = BookOf(index);
            const int count = CountOfBook(SetOfId(index.internalId()), book);
            const QString name = BookName(book, FBookNameForm);
            return FormatMessage(GetMessageText("rc_searchview_bookhint"),
                                 {QString::number(hitCount), name, QString::number(count), name,
                                  QString::number(Percent(count, hitCount))});
        }
        return {};
    default:
        return {};
    }
}

QVariant TSearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= FHeader.size())
        return {};
    if (role == Qt::DisplayRole)
        return FHeader[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Rows are about to move, so persistent indexes are first noted by what they stand for, then the
// orders are changed, and at the end the indexes are rebuilt at their new rows. Views keep
// selection and expansion through them.
void TSearchResultsModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column > 2)
        return;
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    struct TPlace {
        int Kind;
        size_t Set;
        int Book;
        int Row;
        int Column;
    };
    std::vector<TPlace> places;
    places.reserve(size_t(before.size()));
    for (const QModelIndex& index : before) {
        const TRowKind kind = Kind(index);
        // Must be read before the orders change, because Bible and book rows are identified by
        // position.
        const size_t set = kind == rowBible ? FBibleOrder[size_t(index.row())] : SetOfId(index.internalId());
        places.push_back({kind, set, kind == rowNone ? 0 : BookOf(index), index.row(), index.column()});
    }
    // Set before the sorting below, since SortBooks reads both fields, as does Counts for sets
    // that are counted later.
    FSortColumn = column;
    FSortOrder = order;
    if (column == 0) {
        std::stable_sort(FBibleOrder.begin(), FBibleOrder.end(), [this, order](size_t a, size_t b) {
            const int compared = QString::compare(FSets[a].Volume->ShortTitle(), FSets[b].Volume->ShortTitle());
            return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
        });
        for (size_t row = 0; row < FBibleOrder.size(); ++row)
            FBibleRow[FBibleOrder[row]] = int(row);
    } else {
        // Sets not counted yet are left alone; Counts sorts them by the new fields when their rows
        // are first needed.
        for (TCounts& counts : FCounts)
            if (counts.Ready)
                SortBooks(counts);
    }
    // Has to match the old list entry for entry, so an unknown kind still adds an invalid index.
    QModelIndexList after;
    after.reserve(before.size());
    for (const TPlace& place : places) {
        switch (place.Kind) {
        case rowBible:
            after << createIndex(FBibleRow[place.Set], place.Column, quintptr(0));
            break;
        case rowBook:
            after << createIndex(Counts(place.Set).RowOfBook[size_t(place.Book)], place.Column, BookRowId(place.Set));
            break;
        case rowHit:
            // Hits do not move within their book, so row and id stay as they were.
            after << createIndex(place.Row, place.Column, HitRowId(place.Set, place.Book));
            break;
        default:
            after << QModelIndex();
        }
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}
