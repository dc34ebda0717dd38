#pragma once
// The Bible search view's results tree over TSearchResultsModel: rows drawn
// by its own delegate (the Bible rows on a gradient, the books' bar graph,
// the rows tinted by testament), and in text mode each hit row showing the
// picture of its verses that the view renders (RowImage).

#include <QColor>
#include <QImage>
#include <QTreeView>

#include <functional>

class TSearchResultsModel;

// A row's background: a book row white while collapsed, tinted by its
// testament while expanded; a hit row white at an even place among its
// siblings and tinted at an odd one; a selected row 20 darker in each of
// red, green and blue.
struct TSearchRowPlace {
    int Kind = -1; // TSearchResultsModel::TRowKind
    int Book = 0;
    int Row = 0;
    bool Expanded = false;
    bool Selected = false;
};
QColor SearchRowColor(const TSearchRowPlace& place);

class TSearchResultsTree final : public QTreeView {
    Q_OBJECT
public:
    explicit TSearchResultsTree(QWidget* parent = nullptr);

    TSearchResultsModel* ResultsModel() const;
    // Hit rows show their verses: the picture the hook gives for a row at
    // the width of columns 1 and 2 (a null picture: a plain row).
    void SetTextMode(bool on);
    bool TextMode() const { return FTextMode; }
    std::function<QImage(const QModelIndex& row, int width)> RowImage;
    // The width of a row's picture: columns 1 and 2 as far as they show.
    int TextWidth() const;
    // Every row measured and drawn again (the pictures changed).
    void RowsChanged();
    // A row's height: "W" in the tree's font + 4, a hit row in text mode as
    // high as its picture.
    int BaseRowHeight() const;
    // The row under the mouse pointer (its label carries the Bible's name).
    QModelIndex HotRow() const { return FHot; }

protected:
    // The selection keeps to the rows of one level (Bibles, books or hits).
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // In text mode the pictures follow the width.
    void resizeEvent(QResizeEvent* event) override;

private:
    bool FTextMode = false;
    bool FKeepingLevel = false;
    QPersistentModelIndex FHot;
};
