#pragma once
// The Bible tree: a navigation panel of the Bible's books, chapters and
// verses. A left click on a node's caption, Enter, or a choice in the
// chapter or verse palette of a right click reports the node's reference
// through OnShowBCV; the main window shows it. Hovering a verse shows it in
// the shared hover pop-up, and chapter and verse nodes can be dragged (as
// verses) to other views; both need the Bible the main window sets.
//
// The nodes are made by the tree as they are expanded: the model computes
// every node from its packed reference (TBCV), book in the top byte,
// chapter and verse below it (0 for a book's chapter and for the verse of
// book and chapter nodes).

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QModelIndex;
class QTreeView;
class TBibleTreeModel;
class TDraggedVerses;
class TLabelItem;
class TMyToolPalette;

class TfmBibleTree : public QWidget {
    Q_OBJECT
public:
    // Which books the tree shows.
    enum TTreeMode : int { tmOldTestament = 0, tmNewTestament = 1, tmWholeBible = 2 };

    explicit TfmBibleTree(QWidget* parent = nullptr);
    ~TfmBibleTree() override;

    QTreeView& Tree() const { return *vt; }
    QMenu& PopupMenu() const { return *popup; }
    // The chapter or verse palette, made by the first right click.
    TMyToolPalette* Palette() const { return FPalette; }
    TLabelItem& BookChapterLabel() const { return *lblBookChapter; }

    int TreeMode() const;
    // Empties the tree and shows the mode's books (unless it is the current
    // mode and not forced), the focused reference selected again when its
    // book is still there.
    void SetTreeMode(int mode, bool force = false);
    // Which name form of the books their nodes show (1 the full name).
    int BookNameKind() const;
    void SetBookNameKind(int kind);
    bool UseCaptionFormat() const;
    void SetUseCaptionFormat(bool on);
    // Book captions with the name ("%s") and the book number ("%d").
    QString CaptionFormat() const;
    void SetCaptionFormat(const QString& format);
    bool ShowGreekNumerals() const;
    void SetShowGreekNumerals(bool on);
    // Images by node kind (book, chapter, verse, then the same for the New
    // Testament); without them the captions are coloured by testament.
    void SetImages(const QList<QIcon>& images);

    // Expands down to the reference and selects, centres and focuses it;
    // stops at the first level not found.
    void SelectReference(TBCV bcv);
    // The focused node's reference, 0 for none.
    TBCV SelectedBCV() const;

    // The Bible of hover texts and dragged verses; none: neither.
    const TVolumePtr& Volume() const { return FVolume; }
    void SetVolume(const TVolumePtr& volume) { FVolume = volume; }

    // The verses a drag of the node carries: every verse of a chapter, or
    // the verse; none for a book or without a Bible.
    std::unique_ptr<TDraggedVerses> DragData(const QModelIndex& index) const;

    std::function<void(TfmBibleTree& sender, TBCV bcv)> OnShowBCV;
    // Hover: shows a verse of the tree's Bible (called when the pointer comes
    // onto another verse caption), and hides at once (a drag begins). Both
    // use the shared hover pop-up unless replaced.
    std::function<void(TfmBibleTree& sender, TBCV verse, const TVolumePtr& volume)> HoverVerse;
    std::function<void(TfmBibleTree& sender)> HideHover;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The node under the point when the point lies on its caption.
    QModelIndex CaptionAt(const QPoint& pos) const;
    void ShowPalette(const QModelIndex& index, const QPoint& globalPos);
    void StartDrag(const QModelIndex& index);
    void ShowBCV(TBCV bcv);

    QTreeView* vt;
    QMenu* popup;
    TLabelItem* lblBookChapter;
    TMyToolPalette* FPalette = nullptr;
    std::unique_ptr<TBibleTreeModel> FModel;
    std::optional<QPoint> FDragStart;
    TBCV FHovered = 0;
    TVolumePtr FVolume;
};
