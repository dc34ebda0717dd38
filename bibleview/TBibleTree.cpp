/*
 * Shows the books, chapters and verses of the Bible as a tree whose nodes exist only as packed
 * references. Each model index carries its TBCV as internal id, so parents, children and captions
 * are computed from that number whenever the view asks. The frame's event filter turns mouse and
 * key events on the view into calls: a click or Enter reports a reference, a right click opens a
 * palette of numbers, a long enough left drag carries verses, and hovering asks for a pop-up.
 * Dragging and hovering also need FVolume; without it the tree still navigates.
 */
#include "bibleview/TBibleTree.h"

#include "bibleview/BibleViewShell.h"
#include "bibleview/TBibleMenu.h"
#include "bibleview/TDraggedVerses.h"
#include "foundation/base/ovColors.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/versification/BookNames.h"
#include "markup/render/PopupRenderer.h"
#include "platform/docking/MenuItems.h"
#include "platform/richview/TRichView.h"

#include <QAbstractItemModel>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdlib>
#include <variant>
#include <vector>

namespace {

// Books count from 1, so 1 to 39 are the Old Testament and book 40 is row 0 of the tree in New
// Testament mode.
constexpr int NewTestamentOffset = 39;
// Pixels the pointer must travel along either axis before a press becomes a drag.
constexpr int DragDistance = 10;
constexpr int TextMargin = 2;

// Depth of a reference: 0 book, 1 chapter, 2 verse. A zero reference also answers 0, so callers
// that must tell "no node" from a book test the reference itself first.
int LevelOf(TBCV bcv) {
    return BCVVerse(bcv) ? 2 : BCVChapter(bcv) ? 1 : 0;
}

// The format with its "%s" and "%d" filled from the arguments in order, as
// the program's formatting routine does it ("%%" is a percent sign). Since
// a caption format holds both "%s" and "%d", any further specifier finds
// no argument or one of the wrong kind, and the format fails.
using TFormatArg = std::variant<QString, int>;
// Answers false on a lone "%" at the end, on an unknown letter, or when the next argument is
// absent or of the other type; result may then hold a partial text and must not be used. "%s %d"
// with {"Genesis", 1} gives "Genesis 1", while "%3d" fails at the "3" because widths are not
// understood. Letters match in either case.
bool FormatArgs(const QString& format, const std::vector<TFormatArg>& args, QString& result) {
    result.clear();
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            result += format[i];
            continue;
        }
        if (++i >= format.size())
            return false;
        const QChar kind = format[i].toLower();
        if (kind == u'%')
            result += u'%';
        else if (kind == u's' && next < args.size() && std::holds_alternative<QString>(args[next]))
            result += std::get<QString>(args[next++]);
        else if (kind == u'd' && next < args.size() && std::holds_alternative<int>(args[next]))
            result += QString::number(std::get<int>(args[next++]));
        else
            return false;
    }
    return true;
}

// The verse of the Bible in the shared hover pop-up, unless it shows it
// already or may not show now.
void ShowVerseInHoverPopup(QWidget* tree, TBCV verse, const TVolumePtr& volume) {
    IHoverPopup* const hover = SharedHoverPopup();
    if (!hover || !volume || !hover->CanShow())
        return;
    // A negative Key marks content that this function filled in. Together with the volume and the
    // first verse it tells whether the pop-up already holds this verse, which spares rendering it
    // again.
    THoverContent* const content = hover->Content();
    if (!content || (content->Key < 0 && content->Volume == volume && content->Range.First == verse))
        return;
    content->Key = -1;
    content->Module = nullptr;
    content->Volume = volume;
    content->Range = TBCVR{verse, 0};
    TRichView* const reader = hover->PrepareContent(THoverContentKind::Bible);
    if (!reader)
        return;
    // Rendering reads from the volume and may throw. The handler then clears the content, so that
    // the comparison above does not take the failed verse for one already on display.
    try {
        const TColor back = RvBibleUtil::RenderPopup(reader->Document(), volume, {content->Range}, {}, false,
                                                     RvBibleUtil::LoadViewOptions({}),
                                                     RvBibleUtil::ReadPopupSettings(), false);
        reader->SetColor(back);
        reader->Format();
        hover->PopupAtCursor(tree);
    } catch (const std::exception&) {
        // A verse that cannot be read shows no pop-up.
        *content = {};
    }
}

} // namespace

// ---- Model ----------------------------------------------------------------------

class TBibleTreeModel : public QAbstractItemModel {
public:
    int Mode = TfmBibleTree::tmOldTestament;
    int BookNameKind = 1;
    bool UseCaptionFormat = false;
    QString CaptionFormat = QStringLiteral("%s %d");
    bool ShowGreekNumerals = false;
    QList<QIcon> Images;

    // The reference behind an index, 0 for an invalid one. Since the whole path is in the id, no
    // node objects are kept and nothing has to be freed.
    static TBCV Bcv(const QModelIndex& index) { return index.isValid() ? TBCV(index.internalId()) : 0; }

    // Added to a root row, counted from 0, to reach the book number less one. IndexOf, index and
    // parent must all use it alike, or the rows they give for the same book disagree.
    int BookOffset() const { return Mode == TfmBibleTree::tmNewTestament ? NewTestamentOffset : 0; }
    int RootCount() const {
        switch (Mode) {
        case TfmBibleTree::tmOldTestament:
            return NewTestamentOffset;
        case TfmBibleTree::tmNewTestament:
            return BibleBookCount - NewTestamentOffset;
        default:
            return BibleBookCount;
        }
    }
    // The mode changes the number of root rows and the book each stands for, so the change has to
    // lie between the two reset calls. Indexes taken before it are invalid afterwards, the view's
    // current one included.
    void SetMode(int mode) {
        beginResetModel();
        Mode = mode;
        endResetModel();
    }
    // The node of the reference (book, chapter or verse level), invalid
    // when the tree does not hold it.
    QModelIndex IndexOf(TBCV bcv) const {
        const int book = BCVBook(bcv), chapter = BCVChapter(bcv), verse = BCVVerse(bcv);
        // In New Testament mode book 40 gives 40 - 39 - 1 = 0, the first row, and book 1 gives
        // -39, which the next test turns away. A zero reference has book 0 and fails there too in
        // each mode.
        const int row = book - BookOffset() - 1;
        if (row < 0 || row >= RootCount())
            return {};
        QModelIndex node = createIndex(row, 0, quintptr(MakeBCV(book, 0, 0)));
        if (chapter == 0)
            return node;
        // The book is known to be valid by now, so its chapter count can be looked up; the verse
        // is likewise checked only after its chapter has passed.
        if (chapter > ChildCount(Bcv(node)))
            return {};
        node = createIndex(chapter - 1, 0, quintptr(MakeBCV(book, chapter, 0)));
        if (verse == 0)
            return node;
        if (verse > ChildCount(Bcv(node)))
            return {};
        return createIndex(verse - 1, 0, quintptr(MakeBCV(book, chapter, verse)));
    }

    // Chapters of a book or verses of a chapter; a verse has none. The reference must name a real
    // book, since zero counts as book level and would look up book 0. The root is therefore
    // counted by RootCount instead.
    int ChildCount(TBCV bcv) const {
        switch (LevelOf(bcv)) {
        case 0:
            return BookInfos(BCVBook(bcv)).ChapterCount;
        case 1:
            return VersesPerChapter(GlobalUtils::BookChapterToChapterIndex(BCVBook(bcv), BCVChapter(bcv)));
        default:
            return 0;
        }
    }

    // The name of the chosen kind, or the default name when the kind is out of range for this book
    // or its entry is empty.
    QString BookName(int book) const {
        const TBookInfo& info = BookInfos(book);
        if (BookNameKind >= 0 && BookNameKind < int(info.Names.size()) &&
            !info.Names[size_t(BookNameKind)].isEmpty())
            return info.Names[size_t(BookNameKind)];
        return info.DefaultName;
    }

    QString Caption(TBCV bcv) const {
        switch (LevelOf(bcv)) {
        case 0: {
            const int book = BCVBook(bcv);
            const QString name = BookName(book);
            // The format is used only if it holds both specifiers in lower case; otherwise, or if
            // it fails or yields an empty text, the caption is the bare book name.
            if (UseCaptionFormat && CaptionFormat.contains(QLatin1String("%d")) &&
                CaptionFormat.contains(QLatin1String("%s"))) {
                // FormatArgs takes its arguments strictly in order, so they are arranged as the
                // format names them: "%d. %s" needs {1, "Genesis"} to give "1. Genesis", and the
                // opposite order would fail on the type.
                const bool numberFirst =
                    CaptionFormat.indexOf(QLatin1String("%d")) < CaptionFormat.indexOf(QLatin1String("%s"));
                QString caption;
                const std::vector<TFormatArg> args =
                    numberFirst ? std::vector<TFormatArg>{book, name} : std::vector<TFormatArg>{name, book};
                if (FormatArgs(CaptionFormat, args, caption) && !caption.isEmpty())
                    return caption;
            }
            return name;
        }
        case 1: {
            const int chapter = BCVChapter(bcv);
            QString caption = QString::number(chapter);
            if (ShowGreekNumerals)
                caption += u'/' + GlobalUtils::GreekNumeral(chapter);
            return caption;
        }
        default:
            return QString::number(BCVVerse(bcv));
        }
    }

    // A child's id is built from its parent's reference by filling in the next part with row + 1:
    // row 2 below book 1 is chapter 3 of book 1. A row out of range answers an invalid index, so
    // no reference to a missing chapter or verse is made here.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        if (column != 0 || row < 0 || row >= rowCount(parent))
            return {};
        const TBCV up = Bcv(parent);
        if (!parent.isValid())
            return createIndex(row, 0, quintptr(MakeBCV(BookOffset() + row + 1, 0, 0)));
        if (LevelOf(up) == 0)
            return createIndex(row, 0, quintptr(MakeBCV(BCVBook(up), row + 1, 0)));
        return createIndex(row, 0, quintptr(MakeBCV(BCVBook(up), BCVChapter(up), row + 1)));
    }
    // Rebuilds the parent from the child's own id. Row and id must equal what index() gives for
    // that node, because Qt compares both when it matches indexes. Books have no parent.
    QModelIndex parent(const QModelIndex& child) const override {
        const TBCV bcv = Bcv(child);
        switch (LevelOf(bcv)) {
        case 2:
            return createIndex(BCVChapter(bcv) - 1, 0, quintptr(MakeBCV(BCVBook(bcv), BCVChapter(bcv), 0)));
        case 1:
            return createIndex(BCVBook(bcv) - BookOffset() - 1, 0, quintptr(MakeBCV(BCVBook(bcv), 0, 0)));
        default:
            return {};
        }
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? ChildCount(Bcv(parent)) : RootCount();
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        const TBCV bcv = Bcv(index);
        if (!bcv)
            return {};
        // Decided by the book number and not by the mode, so that both testaments get their own
        // look when the whole Bible is shown.
        const bool newTestament = BCVBook(bcv) > NewTestamentOffset;
        switch (role) {
        case Qt::DisplayRole:
            return Caption(bcv);
        case Qt::DecorationRole: {
            // Images 0 to 2 serve book, chapter and verse of the Old Testament, 3 to 5 those of
            // the New: a New Testament chapter takes 1 + 3 = 4. A shorter list leaves the nodes
            // beyond it without an icon.
            const int image = LevelOf(bcv) + (newTestament ? 3 : 0);
            return image < Images.size() ? QVariant(Images[image]) : QVariant();
        }
        case Qt::ForegroundRole:
            // The testament's text colour stands in for the icons and is given only while there
            // are none.
            if (Images.isEmpty())
                return ToQColor(newTestament ? NewTestamentColor : OldTestamentColor);
            return {};
        case Qt::UserRole:
            return QVariant::fromValue(uint(bcv));
        default:
            return {};
        }
    }
};

// Rows as high as a "W" of the tree's font and 2 more, measured once per
// screen density; the focused node in the ordinary text colour.
class TBibleTreeDelegate : public QStyledItemDelegate {
public:
    explicit TBibleTreeDelegate(QTreeView* tree) : QStyledItemDelegate(tree), FTree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int dpi = FTree->logicalDpiY();
        // FDpi starts at 0, so the first call measures. The cached values are mutable because the
        // view asks through a const method.
        if (dpi != FDpi) {
            FDpi = dpi;
            FHeight = GlobalUtils::TextHeightInControl(FTree, FTree->font(), QStringLiteral("W")) + 2;
        }
        size.setHeight(FHeight);
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call puts the model's ForegroundRole colour into the palette, so the focused
        // node's colour has to be set after it.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index == FTree->currentIndex())
            option->palette.setBrush(QPalette::Text, FTree->palette().brush(QPalette::Text));
    }

private:
    QTreeView* FTree;
    mutable int FDpi = 0;
    mutable int FHeight = 0;
};

// ---- Frame ----------------------------------------------------------------------

TfmBibleTree::TfmBibleTree(QWidget* parent)
    : QWidget(parent), vt(new QTreeView(this)), popup(new QMenu(this)), lblBookChapter(new TLabelItem(popup)),
      FModel(std::make_unique<TBibleTreeModel>()) {
    setObjectName(QStringLiteral("fmBibleTree"));
    // Default handlers for hovering. Both are function members that a caller may replace or clear;
    // the event filter tests them before each call.
    HoverVerse = [](TfmBibleTree& sender, TBCV verse, const TVolumePtr& volume) {
        ShowVerseInHoverPopup(&sender, verse, volume);
    };
    HideHover = [](TfmBibleTree&) {
        if (IHoverPopup* hover = ExistingHoverPopup())
            hover->HidePopup(0);
    };
    vt->setObjectName(QStringLiteral("vt"));
    vt->setFrameShape(QFrame::NoFrame);
    vt->setHeaderHidden(true);
    vt->setIndentation(10);
    // The view may take one row's height for all, which fits the delegate's single height and
    // spares measuring every node of an expanded tree.
    vt->setUniformRowHeights(true);
    vt->setRootIsDecorated(true);
    // Without tracking, move events would arrive only while a button is held and hovering would go
    // unnoticed.
    vt->setMouseTracking(true);
    vt->viewport()->setMouseTracking(true);
    vt->setSelectionMode(QAbstractItemView::SingleSelection);
    vt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vt->setItemDelegate(new TBibleTreeDelegate(vt));
    vt->setModel(FModel.get());
    vt->header()->setStretchLastSection(true);
    // Two filters are needed because the view itself receives the keys while its viewport receives
    // the mouse.
    vt->installEventFilter(this);
    vt->viewport()->installEventFilter(this);

    popup->setObjectName(QStringLiteral("popup"));
    lblBookChapter->setObjectName(QStringLiteral("lblBookChapter"));
    lblBookChapter->SetAlignment(Qt::AlignCenter);
    popup->addAction(lblBookChapter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vt);
}

// FModel, a member, is destroyed before the QWidget base deletes the child view, so the view would
// otherwise outlast its model.
TfmBibleTree::~TfmBibleTree() {
    // The view lets go of the model before the model goes.
    vt->setModel(nullptr);
}

int TfmBibleTree::TreeMode() const {
    return FModel->Mode;
}

// An unknown mode is normalised first so that it compares equal to the stored one. With force the
// tree is reset even if the mode is unchanged.
void TfmBibleTree::SetTreeMode(int mode, bool force) {
    // A mode that is neither testament shows the whole Bible.
    if (mode != tmOldTestament && mode != tmNewTestament)
        mode = tmWholeBible;
    if (!force && mode == FModel->Mode)
        return;
    // Read before the reset, which clears the current index. SelectReference then makes a focused
    // verse current again if the new mode holds it; a focused book or chapter is merely expanded.
    const TBCV focused = SelectedBCV();
    FModel->SetMode(mode);
    if (focused)
        SelectReference(focused);
}

int TfmBibleTree::BookNameKind() const {
    return FModel->BookNameKind;
}
void TfmBibleTree::SetBookNameKind(int kind) {
    FModel->BookNameKind = kind;
    // Captions are computed each time they are painted, so a repaint brings in the new setting
    // without a reset that would collapse the tree. The other caption setters rely on the same.
    vt->viewport()->update();
}
bool TfmBibleTree::UseCaptionFormat() const {
    return FModel->UseCaptionFormat;
}
void TfmBibleTree::SetUseCaptionFormat(bool on) {
    FModel->UseCaptionFormat = on;
    vt->viewport()->update();
}
QString TfmBibleTree::CaptionFormat() const {
    return FModel->CaptionFormat;
}
void TfmBibleTree::SetCaptionFormat(const QString& format) {
    FModel->CaptionFormat = format;
    vt->viewport()->update();
}
bool TfmBibleTree::ShowGreekNumerals() const {
    return FModel->ShowGreekNumerals;
}
void TfmBibleTree::SetShowGreekNumerals(bool on) {
    FModel->ShowGreekNumerals = on;
    vt->viewport()->update();
}
void TfmBibleTree::SetImages(const QList<QIcon>& images) {
    FModel->Images = images;
    vt->viewport()->update();
}

// Goes down as far as the reference reaches and the tree allows. Only a verse becomes current and
// is scrolled to the middle: chapter 3 with verse 0 opens the book and the chapter but leaves the
// current node alone, and a book outside the mode does nothing.
void TfmBibleTree::SelectReference(TBCV bcv) {
    const int book = BCVBook(bcv), chapter = BCVChapter(bcv);
    const QModelIndex bookNode = FModel->IndexOf(MakeBCV(book, 0, 0));
    if (!bookNode.isValid())
        return;
    vt->expand(bookNode);
    const QModelIndex chapterNode = chapter ? FModel->IndexOf(MakeBCV(book, chapter, 0)) : QModelIndex();
    if (!chapterNode.isValid())
        return;
    vt->expand(chapterNode);
    const QModelIndex verseNode = BCVVerse(bcv) ? FModel->IndexOf(bcv) : QModelIndex();
    if (!verseNode.isValid())
        return;
    vt->setCurrentIndex(verseNode);
    vt->scrollTo(verseNode, QAbstractItemView::PositionAtCenter);
}

// Answers 0 when no node is current.
TBCV TfmBibleTree::SelectedBCV() const {
    return TBibleTreeModel::Bcv(vt->currentIndex());
}

// Null without a volume, for no node and for a whole book, which cannot be dragged. The caller
// owns the result.
std::unique_ptr<TDraggedVerses> TfmBibleTree::DragData(const QModelIndex& index) const {
    const TBCV bcv = TBibleTreeModel::Bcv(index);
    if (!FVolume || !bcv || LevelOf(bcv) == 0)
        return nullptr;
    auto data = std::make_unique<TDraggedVerses>();
    if (LevelOf(bcv) == 1) {
        const int chapterIndex = GlobalUtils::BookChapterToChapterIndex(BCVBook(bcv), BCVChapter(bcv));
        const int first = FirstVerseOfChapter(chapterIndex);
        // Verse indexes of a chapter are consecutive, so one with 31 verses adds first to first +
        // 30.
        for (int i = 0; i < VersesPerChapter(chapterIndex); ++i)
            data->Add(first + i, 0, FVolume);
    } else {
        data->Add(BCVToVerseIndex(bcv), 0, FVolume);
    }
    return data;
}

// The node whose icon or text lies under the point. The view's indexAt answers for the full width
// of the row, so the horizontal check keeps clicks on the expanding arrow or the empty space to
// the right from counting as clicks on the caption.
QModelIndex TfmBibleTree::CaptionAt(const QPoint& pos) const {
    const QModelIndex index = vt->indexAt(pos);
    if (!index.isValid())
        return {};
    const QRect rect = vt->visualRect(index);
    // Estimated from the text: 50 pixels of text give 50 + 4 * 2 = 58, and a 16 pixel icon adds 16
    // + 4, making 78. With the row starting at 20, x from 20 to 97 hits.
    int width = vt->fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4 * TextMargin;
    if (!index.data(Qt::DecorationRole).isNull())
        width += vt->iconSize().width() + 4;
    return pos.x() >= rect.left() && pos.x() < rect.left() + width ? index : QModelIndex();
}

// Zero is dropped here, so callers may pass the result of a missed click directly. References of
// all three levels are reported.
void TfmBibleTree::ShowBCV(TBCV bcv) {
    if (bcv && OnShowBCV)
        OnShowBCV(*this, bcv);
}

// Offers the chapters of a book or the verses of a chapter as numbers to click. A verse has
// nothing below it and opens nothing.
void TfmBibleTree::ShowPalette(const QModelIndex& index, const QPoint& globalPos) {
    const TBCV bcv = TBibleTreeModel::Bcv(index);
    const int level = LevelOf(bcv);
    if (!bcv || level == 2)
        return;
    // Made at the first use and kept in the menu; later calls only replace its items.
    if (!FPalette) {
        FPalette = new TMyToolPalette(popup);
        FPalette->setObjectName(QStringLiteral("palette"));
        popup->addAction(FPalette);
        FPalette->SetAlignment(Qt::AlignCenter);
        // The menu opens without waiting, so a click comes after this method has returned. Each
        // item therefore carries its full reference as its value and the handler captures nothing
        // but the frame.
        FPalette->OnItemClick = [this](TMyToolPalette& palette, const QString&, TObject*, int item) {
            ShowBCV(TBCV(palette.ItemValue(item)));
        };
    }
    FPalette->ClearItems();
    const int book = BCVBook(bcv), chapter = BCVChapter(bcv);
    const int count = FModel->ChildCount(bcv);
    for (int n = 1; n <= count; ++n)
        FPalette->AddItem(QString::number(n), nullptr,
                          int(level == 0 ? MakeBCV(book, n, 0) : MakeBCV(book, chapter, n)));
    // 59 items still pass 5, 60 pass 10.
    FPalette->ArrangeRows(count > 59 ? 10 : 5);
    // The heading takes the default book name, whatever kind of name or caption format the tree
    // shows.
    QString caption = BookInfos(book).DefaultName;
    if (level == 1)
        caption += u' ' + QString::number(chapter);
    lblBookChapter->SetCaption(QStringLiteral("  ") + caption + QStringLiteral("  "));
    popup->popup(globalPos + QPoint(5, 5));
}

void TfmBibleTree::StartDrag(const QModelIndex& index) {
    std::unique_ptr<TDraggedVerses> data = DragData(index);
    if (!data)
        return;
    auto* drag = new QDrag(vt);
    // QDrag takes ownership of the data, hence the release. Qt disposes of the drag object itself,
    // and exec does not return until the drag has ended.
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction);
}

bool TfmBibleTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == vt && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on a current node is consumed here; all other keys go on to the view, which needs
        // them to move the focus.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && vt->currentIndex().isValid()) {
            ShowBCV(SelectedBCV());
            return true;
        }
        return false;
    }
    if (watched != vt->viewport())
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Remembers where a drag might begin. The event still reaches the view, so that selecting
        // and expanding work as usual.
        if (mouse->button() == Qt::LeftButton)
            FDragStart = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (FDragStart && (mouse->buttons() & Qt::LeftButton)) {
            // A press at (40, 100) moved to (46, 109) is not yet a drag, as 6 and 9 are below 10;
            // at (50, 100) it is. Until then the move is not treated as hovering either.
            if (std::abs(pos.x() - FDragStart->x()) >= DragDistance ||
                std::abs(pos.y() - FDragStart->y()) >= DragDistance) {
                // The node under the press is dragged, not the one the pointer has reached
                // meanwhile.
                const QModelIndex dragged = vt->indexAt(*FDragStart);
                // Cleared before the drag starts, because exec handles events while it runs and
                // the old start point must not set off a second drag.
                FDragStart.reset();
                if (HideHover)
                    HideHover(*this);
                StartDrag(dragged);
                return true;
            }
            break;
        }
        const QModelIndex caption = CaptionAt(pos);
        const TBCV bcv = TBibleTreeModel::Bcv(caption);
        // FHovered holds the verse last reported, so moving within one caption calls HoverVerse
        // once. Leaving the caption sets it to 0, and coming back to the same verse reports it
        // again.
        if (!FVolume || LevelOf(bcv) != 2) {
            FHovered = 0;
        } else if (bcv != FHovered) {
            FHovered = bcv;
            if (HoverVerse)
                HoverVerse(*this, bcv, FVolume);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        FDragStart.reset();
        const QPoint pos = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton) {
            // Outside a caption the reference is 0 and ShowBCV ignores it.
            ShowBCV(TBibleTreeModel::Bcv(CaptionAt(pos)));
        } else if (mouse->button() == Qt::RightButton) {
            // Unlike the left click, the right one accepts the whole row, so the palette also
            // opens beside the caption.
            const QModelIndex index = vt->indexAt(pos);
            if (index.isValid())
                ShowPalette(index, mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::Leave:
        // No move event follows once the pointer has left, so the hovered verse is forgotten here
        // and is reported anew on return.
        FHovered = 0;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
