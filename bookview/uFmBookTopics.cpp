/*
 * Shows the topics of one module as a tree and carries topics by drag and drop within that tree or
 * between two of them. The model stores nothing but topic ids and asks the module for the rest, so
 * whoever changes the module's list must call LoadModule again before the tree is used. A drag
 * travels as a list of ids tagged with its process and module; the tree judges each position with
 * the shared rules and hands an accepted drop to the frame once the drag is over. The frame then
 * asks its questions, copies or moves the topics inside transactions on both modules, and reloads
 * the trees with their selection restored.
 */
#include "bookview/uFmBookTopics.h"

#include "bibleview/BibleViewShell.h"
#include "bookview/BookViewSettings.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/HintPause.h"
#include "foundation/ui/ScreenCursors.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/TopicRenderer.h"
#include "platform/richview/TRichView.h"
#include "store/StoreSettings.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIODevice>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <unistd.h>

using namespace TopicsTreeRules;

const char* const TfmBookTopics::MimeType = "application/x-orvanto-topics";

namespace {

// In pixels. LoadModule starts from it and only raises it, so rows are not lower than this however
// small the module's font is.
constexpr int DefaultNodeHeight = 18;

// The children of a topic as the loaded tree has them (none in a flat list).
std::vector<int> ChildTopics(const TModule& module, int id) {
    // Id 0 stands for the top level and is asked without the HasChildTopics test. A negative id is
    // a group and is asked like a topic. Places for which the module gives id 0 are left out, so
    // the result may be shorter than the module's count.
    std::vector<int> children;
    if (id != 0 && !module.HasChildTopics(id))
        return children;
    const int count = module.GetChildTopicCount(id);
    children.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        if (const int child = module.GetChildTopicId(id, i))
            children.push_back(child);
    return children;
}

// The topic and its descendants, each before its own.
void CollectBranch(const TModule& module, int id, std::vector<int>& ids) {
    // The topic itself comes first, so the list is not empty even for a topic without children.
    // CopyBranch counts on that when it starts at the second entry.
    ids.push_back(id);
    for (int child : ChildTopics(module, id))
        CollectBranch(module, child, ids);
}

// A topic counts as its own ancestor: the walk tests the id before it goes up. AcceptsDrop needs
// this to notice a drop onto the dragged topic itself, while TopLevelTopics has to leave the equal
// case out. With 7 under 3 and 3 at the top, the walk from 7 sees 7, then 3, then ends at 0.
bool IsAncestor(const TModule& module, int ancestor, int id) {
    // A damaged file's parents may form a ring: the walk is bounded.
    for (int up = id, steps = 0; up != 0 && steps < 10000; ++steps) {
        if (up == ancestor)
            return true;
        up = module.GetParentTopicId(up);
    }
    return false;
}

// The real topics among the ids that no other of them holds; a group stands
// for its members.
QList<int> TopLevelTopics(const TModule& module, const QList<int>& ids) {
    // Works in two passes: groups are first replaced by their members and repeated ids dropped,
    // then a topic goes if another one in the list is above it. For 3, 7, 3 with 7 under 3, the
    // first pass gives 3, 7 and the second leaves 3. Without this a child would be copied once
    // with its parent and once more by itself. The order of the ids is kept.
    QList<int> expanded;
    const std::function<void(int)> add = [&](int id) {
        if (id < 0) {
            for (int child : ChildTopics(module, id))
                add(child);
        } else if (id > 0 && !expanded.contains(id)) {
            expanded.push_back(id);
        }
    };
    for (int id : ids)
        add(id);
    QList<int> tops;
    for (int id : expanded) {
        bool held = false;
        for (int other : expanded)
            held = held || (other != id && IsAncestor(module, other, id));
        if (!held)
            tops.push_back(id);
    }
    return tops;
}

// The verse range a topic stands for in a commentary.
std::optional<TBCVR> TopicRange(const TModule& module, int id) {
    // A commentary knows the range of its topics, and a first verse of 0 means the topic has none.
    // In other modules the caption has to read as a verse reference; there is no range when it
    // does not.
    if (module.GetModuleKind() == TModuleKind::Commentary) {
        const TBCVR range = module.GetTopicVerseRange(id);
        if (range.First != 0)
            return range;
        return std::nullopt;
    }
    return CaptionRange(module.GetTopicCaption(id));
}

// A colour outside the three gives an invalid QColor. The model turns that into an empty value,
// which leaves the view's own text colour in place.
QColor CaptionColor(TCaptionColor color) {
    switch (color) {
    case TCaptionColor::Blue:
        return QColor(0, 0, 255);
    case TCaptionColor::Black:
        return QColor(0, 0, 0);
    case TCaptionColor::Grey:
        return QColor(128, 128, 128);
    default:
        return {};
    }
}

// The caption with the count of children after it in green.
class TTopicsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int RowHeight = DefaultNodeHeight;

    // The count is drawn over the finished row, since the base delegate paints the caption in one
    // font and colour. Its left edge is measured with the item's own font, because a bold caption
    // is wider, and the style's text margin is added as the base does when it draws. The rectangle
    // ends at the row's right edge, with width 0 when the caption already fills the row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString extra = index.data(TTopicsModel::ChildCountRole).toString();
        if (extra.isEmpty())
            return;
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int left = text.left() + margin + QFontMetrics(item.font).horizontalAdvance(item.text) + 4;
        painter->save();
        QFont font = widget ? widget->font() : item.font;
        font.setBold(false);
        font.setItalic(false);
        painter->setFont(font);
        painter->setPen(QColor(0, 128, 0));
        painter->drawText(QRect(left, text.top(), std::max(0, option.rect.right() - left), text.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, extra);
        painter->restore();
    }

    // The width grows by the count and the same gap of 4 that paint leaves. The height is the same
    // for each row, which the view's uniform row heights require.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString extra = index.data(TTopicsModel::ChildCountRole).toString();
        if (!extra.isEmpty())
            size.rwidth() += QFontMetrics(option.font).horizontalAdvance(extra) + 4;
        size.setHeight(RowHeight);
        return size;
    }
};

// DecodeDrag reads the fields in this order and with these widths; change both together. The
// module's address serves as a mark for comparison and is not followed by the reader.
QByteArray EncodeDrag(TModule* module, const QList<int>& ids) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(getpid()) << quint64(reinterpret_cast<quintptr>(module)) << qint32(ids.size());
    for (int id : ids)
        out << qint32(id);
    return bytes;
}

// The ids of a drag of this process from that module; none otherwise.
QList<int> DecodeDrag(const QByteArray& bytes, const TModule* module) {
    // All or nothing: a short stream, another process, another module or an unlikely count gives
    // an empty list, which callers take as "not a drag from there". The process is compared
    // because an address means nothing outside the program that wrote it.
    QDataStream in(bytes);
    qint64 process = 0;
    quint64 pointer = 0;
    qint32 count = 0;
    in >> process >> pointer >> count;
    if (in.status() != QDataStream::Ok || process != getpid() ||
        pointer != quint64(reinterpret_cast<quintptr>(module)) || count < 0 || count > 1000000)
        return {};
    QList<int> ids;
    for (qint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        in >> id;
        if (in.status() != QDataStream::Ok)
            return {};
        ids.push_back(id);
    }
    return ids;
}

} // namespace

// ---- Model ---------------------------------------------------------------------------------

void TTopicsModel::SetModule(TModule* module) {
    // Also called with the module already shown, after its topic list was reloaded. The reset
    // makes views forget their indexes and selection, so callers that want the selection back save
    // it before and restore it after.
    beginResetModel();
    FModule = module;
    endResetModel();
}

void TTopicsModel::SetFonts(const QFont& regular) {
    FRegular = regular;
}

// The row must be the one index() would use for the same topic, as Qt compares indexes by row as
// well as by id. A flat list takes the position in the module's list; a tree searches the siblings
// one by one. The callers have checked that there is a module. Gives -1 for a topic that is not
// found.
int TTopicsModel::RowInParent(int topicId) const {
    if (!FModule->IsTopicTree()) {
        const TTopic* topic = FModule->FindTopic(topicId);
        return topic ? FModule->Topics().IndexOf(topic) : -1;
    }
    const int parent = FModule->GetParentTopicId(topicId);
    const int count = FModule->GetChildTopicCount(parent);
    for (int i = 0; i < count; ++i)
        if (FModule->GetChildTopicId(parent, i) == topicId)
            return i;
    return -1;
}

// The parents are looked up too, up to the top, so a topic below a node that is not in the tree
// gives an invalid index rather than one the view cannot reach.
QModelIndex TTopicsModel::IndexOfTopic(int topicId) const {
    if (!FModule || topicId == 0 || !FModule->FindTopic(topicId))
        return {};
    const int row = RowInParent(topicId);
    if (row < 0)
        return {};
    const int parent = FModule->IsTopicTree() ? FModule->GetParentTopicId(topicId) : 0;
    const QModelIndex parentIndex = parent != 0 ? IndexOfTopic(parent) : QModelIndex();
    if (parent != 0 && !parentIndex.isValid())
        return {};
    // The index carries the topic id itself, not a pointer, so nothing has to be allocated or
    // freed for it. A negative group id goes through 32 unsigned bits: -5 is stored as 4294967291,
    // which as a signed 32-bit number is -5 again.
    return createIndex(row, 0, quintptr(quint32(topicId)));
}

QModelIndex TTopicsModel::index(int row, int column, const QModelIndex& parent) const {
    if (!FModule || column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const int id = FModule->GetChildTopicId(TopicId(parent), row);
    return id != 0 ? createIndex(row, 0, quintptr(quint32(id))) : QModelIndex();
}

// A flat list answers here at once: its topics are at the top level whatever parent the module may
// name. In a tree the parent's row has to be searched for, since the child's index does not hold
// it.
QModelIndex TTopicsModel::parent(const QModelIndex& child) const {
    if (!FModule || !child.isValid() || !FModule->IsTopicTree())
        return {};
    const int parent = FModule->GetParentTopicId(TopicId(child));
    if (parent == 0)
        return {};
    const int row = RowInParent(parent);
    return row >= 0 ? createIndex(row, 0, quintptr(quint32(parent))) : QModelIndex();
}

// By Qt's convention only the first column of a tree has children, hence the test of the parent's
// column. An invalid parent is the hidden root and gives the top-level count.
int TTopicsModel::rowCount(const QModelIndex& parent) const {
    if (!FModule || parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return FModule->GetChildTopicCount(0);
    const int id = TopicId(parent);
    return FModule->HasChildTopics(id) ? FModule->GetChildTopicCount(id) : 0;
}

bool TTopicsModel::hasChildren(const QModelIndex& parent) const {
    if (!FModule)
        return false;
    return parent.isValid() ? FModule->HasChildTopics(TopicId(parent)) : FModule->GetChildTopicCount(0) > 0;
}

QVariant TTopicsModel::data(const QModelIndex& index, int role) const {
    if (!FModule || !index.isValid())
        return {};
    const int id = TopicId(index);
    const bool commentary = FModule->GetModuleKind() == TModuleKind::Commentary;
    switch (role) {
    case Qt::DisplayRole:
        return FModule->FindTopic(id) ? NodeText(FModule->GetTopicCaption(id), commentary) : QString();
    case Qt::ToolTipRole:
        return FModule->FindTopic(id) ? FModule->GetTopicCaption(id) : QString();
    case ChildCountRole:
        return FModule->HasChildTopics(id) ? ChildCountText(FModule->GetChildTopicCount(id)) : QString();
    case TopicIdRole:
        return id;
    case Qt::FontRole:
    case Qt::ForegroundRole: {
        // Font and colour come from the same facts, so the two roles cannot disagree about a node.
        // A group counts as having content without the module being asked, because it is not a
        // topic with a text of its own. HoverAt reads the font role as well, to measure the
        // caption as it is drawn.
        TNodeFacts facts;
        facts.Commentary = commentary;
        facts.Level = FModule->AlphaTreeLevel();
        facts.HasChildren = FModule->HasChildTopics(id);
        facts.Group = FModule->IsGroupTopic(id);
        facts.HasContent = facts.Group || FModule->TopicHasContent(id);
        facts.Caption = FModule->GetTopicCaption(id);
        const TCaptionStyle style = CaptionStyle(facts);
        if (role == Qt::ForegroundRole) {
            const QColor color = CaptionColor(style.Color);
            return color.isValid() ? QVariant(color) : QVariant();
        }
        QFont font = FRegular;
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        return font;
    }
    case Qt::DecorationRole:
        if (FModule->FindTopic(id) && FModule->IsMetaTopic(id))
            return QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon);
        return {};
    default:
        return {};
    }
}

// The invalid index stands for the space below the last node. It takes drops so that topics can be
// added at the end.
Qt::ItemFlags TTopicsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TTopicsModel::mimeTypes() const {
    return {QString::fromLatin1(TfmBookTopics::MimeType)};
}

// ---- Tree ----------------------------------------------------------------------------------

TTopicsTreeView::TTopicsTreeView(TfmBookTopics& frame) : TVirtualStringTreeEx(&frame), FFrame(frame) {
    // DragSource looks for this tag as well as for the class before it takes a widget for a topics
    // tree.
    setProperty("tag", TfmBookTopics::TreeTag);
}

// Replaces the base method entirely, because that one removes the selected rows from the model
// after a move. Here the result of the drag is ignored: DropTopics deletes or moves the topics in
// the modules and reloads the trees.
void TTopicsTreeView::startDrag(Qt::DropActions) {
    TModule* module = FFrame.Module();
    const QList<int> ids = FFrame.SelectedTopics();
    if (!module || ids.isEmpty())
        return;
    // The shared pop-up would cover the places to drop on.
    if (IHoverPopup* popup = ExistingHoverPopup())
        popup->HidePopup(0);
    ArmDragPointerJump();
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(TfmBookTopics::MimeType), EncodeDrag(module, ids));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap copy = ScreenCursor(55).pixmap();
    if (!copy.isNull())
        drag->setDragCursor(copy, Qt::CopyAction);
    // Blocks in its own event loop until the drag ends, so the pointer jump is armed just before
    // it and released just after. The drag object owns the mime data, and Qt disposes of the drag
    // itself.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    DisarmDragPointerJump();
    // Both trees keep their selection.
    viewport()->update();
}

// A drag from another program has no source widget and fails the first test. The ids are decoded
// against the module the source shows now, so a drag is refused if that frame has changed its
// module since the drag began.
TfmBookTopics* TTopicsTreeView::DragSource(const QDropEvent* e) const {
    auto* tree = dynamic_cast<TTopicsTreeView*>(e->source());
    if (!tree || tree->property("tag").toInt() != TfmBookTopics::TreeTag || !tree->FFrame.Module())
        return nullptr;
    if (DecodeDrag(e->mimeData()->data(QString::fromLatin1(TfmBookTopics::MimeType)), tree->FFrame.Module())
            .isEmpty())
        return nullptr;
    return &tree->FFrame;
}

// A quarter of the row at the top and at the bottom means beside the node, the middle means onto
// it. For a row of 18 pixels the band is 4: pixels 0 to 3 are above, 14 to 17 below, and 4 to 13
// on the node. An empty place gives id 0 and Nowhere.
TDropMark TTopicsTreeView::MarkAt(const QPoint& pos, int& targetId) const {
    const QModelIndex index = indexAt(pos);
    targetId = TTopicsModel::TopicId(index);
    if (!index.isValid())
        return TDropMark::Nowhere;
    const QRect rect = visualRect(index);
    const int band = std::max(2, rect.height() / 4);
    if (pos.y() < rect.top() + band)
        return TDropMark::Above;
    if (pos.y() > rect.bottom() - band)
        return TDropMark::Below;
    return TDropMark::OnNode;
}

// Used both while the drag moves and at the drop, so that what the pointer promised is what the
// drop does. When there is no source the other results keep the values the caller gave them, which
// is why callers set them first.
bool TTopicsTreeView::Judge(QDropEvent* e, TfmBookTopics*& source, int& targetId, TDropMark& mark,
                            bool& moves) const {
    source = DragSource(e);
    if (!source)
        return false;
    mark = MarkAt(e->position().toPoint(), targetId);
    const bool modifier = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    moves = DropMoves(source == &FFrame, modifier);
    const QList<int> ids =
        DecodeDrag(e->mimeData()->data(QString::fromLatin1(TfmBookTopics::MimeType)), source->Module());
    return FFrame.AcceptsDrop(*source, ids, targetId, mark);
}

void TTopicsTreeView::dragEnterEvent(QDragEnterEvent* e) {
    // The base method keeps its own drag state, and its verdict is then replaced. Here just the
    // origin of the drag counts; the place is judged when the pointer moves.
    TVirtualStringTreeEx::dragEnterEvent(e);
    if (DragSource(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTopicsTreeView::dragMoveEvent(QDragMoveEvent* e) {
    // The base comes first for the drop indicator and the scrolling at the edges. It also accepts
    // or refuses by the model's flags, so the verdict below has to follow it.
    TVirtualStringTreeEx::dragMoveEvent(e);
    TfmBookTopics* source = nullptr;
    int targetId = 0;
    TDropMark mark = TDropMark::Nowhere;
    bool moves = false;
    if (!Judge(e, source, targetId, mark, moves)) {
        e->ignore();
        return;
    }
    const bool user = FFrame.Module() && FFrame.Module()->GetIsUserModule();
    // This sets the pointer shown during the drag and nothing else. dropEvent works out anew
    // whether the topics move and sets the action from that.
    e->setDropAction(ShowsCopyCursor(user, moves) ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
}

void TTopicsTreeView::dropEvent(QDropEvent* e) {
    TfmBookTopics* source = nullptr;
    int targetId = 0;
    TDropMark mark = TDropMark::Nowhere;
    bool moves = false;
    const bool accepted = Judge(e, source, targetId, mark, moves);
    QDragLeaveEvent leave;
    // The base dropEvent is not called, as it would hand the data to the model. A leave event sent
    // to the base ends its drag state instead, on refusal too, so that no drop mark stays behind.
    TVirtualStringTreeEx::dragLeaveEvent(&leave);
    if (!accepted) {
        e->ignore();
        return;
    }
    // Decoded now because the event and its data are gone by the time the timer fires.
    const QList<int> ids =
        DecodeDrag(e->mimeData()->data(QString::fromLatin1(TfmBookTopics::MimeType)), source->Module());
    e->setDropAction(moves ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
    // After the drag has ended: the drop may ask questions.
    QPointer<TfmBookTopics> target(&FFrame);
    // Either frame may be closed before the timer fires, hence the guarded pointers. The list of
    // ids is copied into the call.
    QPointer<TfmBookTopics> from(source);
    QTimer::singleShot(0, &FFrame, [target, from, ids, targetId, mark, moves] {
        if (target && from)
            target->DropTopics(*from, ids, targetId, mark, moves);
    });
}

void TTopicsTreeView::mouseMoveEvent(QMouseEvent* e) {
    TVirtualStringTreeEx::mouseMoveEvent(e);
    // Qt sends moves without a pressed button because the frame switches mouse tracking on. With a
    // button down the user is selecting or dragging, and no pop-up should appear.
    if (e->buttons() == Qt::NoButton)
        FFrame.HoverAt(e->position().toPoint());
}

// ---- Frame ---------------------------------------------------------------------------------

TfmBookTopics::TfmBookTopics(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fmTopics"));
    vt = new TTopicsTreeView(*this);
    vt->setObjectName(QStringLiteral("vt"));
    FModel = new TTopicsModel(this);
    vt->setModel(FModel);
    vt->setItemDelegate(new TTopicsDelegate(vt));
    vt->setHeaderHidden(true);
    vt->header()->setStretchLastSection(true);
    vt->setUniformRowHeights(true);
    vt->setIndentation(10);
    vt->setMouseTracking(true);
    vt->setTextElideMode(Qt::ElideRight);
    vt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both filters are needed: tooltips and double clicks reach the viewport, key presses reach
    // the tree itself. eventFilter tells them apart by the watched object.
    vt->viewport()->installEventFilter(this);
    vt->installEventFilter(this);
    SetDragEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vt);
}

// Selection goes with dragging: several topics can be chosen while dragging is on, one at a time
// when it is off.
void TfmBookTopics::SetDragEnabled(bool enabled) {
    vt->setSelectionMode(enabled ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    vt->setDragEnabled(enabled);
    vt->setAcceptDrops(enabled);
    vt->setDragDropMode(enabled ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    vt->setDropIndicatorShown(enabled);
}

// Also the way to show a module again after its topic list changed. A null module leaves an empty
// tree in the default font.
void TfmBookTopics::LoadModule(TModule* module) {
    Utils::ShowStatusText(GetMessageText("rc_bookview_buildingtree"));
    FModule = module;
    const QString standard = DefaultFontName().isEmpty() ? QApplication::font().family() : DefaultFontName();
    QFont font(standard);
    font.setPointSize(8);
    int height = DefaultNodeHeight;
    if (module) {
        // The program's Greek and Hebrew fonts, when set, stand for the
        // module's placeholders.
        const auto programFont = [](const Config::TString& setting) -> std::optional<QString> {
            if (!Config::Exists(setting))
                return std::nullopt;
            return Config::Read(setting);
        };
        // An unset program font is passed as no value rather than as an empty name. An empty
        // result keeps the default face.
        const QString face = module->ResolveSubjectsFont(programFont(StoreSettings::kFontGreekName),
                                                         programFont(StoreSettings::kFontHebrewName));
        if (!face.isEmpty())
            font.setFamily(face);
        if (module->GetSubjectsFontSize() > 0) {
            font.setPointSize(module->GetSubjectsFontSize());
            height = std::max(height, QFontMetrics(font).boundingRect(QStringLiteral("Wqj")).height() + 2);
        }
    }
    // The row keeps at least 4 pixels more than the font's height: 13 gives 17, so the default 18
    // stays, while 20 gives 24. Font and height are set before the model is reset, so the rows are
    // laid out with the new values. The cast below relies on the delegate the constructor
    // installed.
    height = std::max(height, QFontMetrics(font).height() + 4);
    vt->setFont(font);
    FModel->SetFonts(font);
    static_cast<TTopicsDelegate*>(vt->itemDelegate())->RowHeight = height;
    FModel->SetModule(module);
    Utils::RestoreStatusText();
}

// Does nothing if the topic is focused already, even if the user has scrolled it out of sight. A
// topic that is not in the tree leaves the selection as it was.
void TfmBookTopics::SelectTopic(int topicId) {
    if (topicId == 0 || !FModule || FocusedTopic() == topicId)
        return;
    const QModelIndex index = FModel->IndexOfTopic(topicId);
    if (!index.isValid())
        return;
    // Signals of the selection model are blocked below, so that a selection made by the program is
    // not taken for a click of the user. The view does not hear of the change either, which is why
    // the scrolling and the repaint are done by hand.
    vt->scrollTo(index, QAbstractItemView::PositionAtCenter);
    QItemSelectionModel* selection = vt->selectionModel();
    const QSignalBlocker blocker(selection);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vt->viewport()->update();
}

int TfmBookTopics::FocusedTopic() const {
    return TTopicsModel::TopicId(vt->currentIndex());
}

QList<int> TfmBookTopics::SelectedTopics() const {
    // Tree order: by the rows from the top down to the node.
    std::vector<std::pair<std::vector<int>, int>> keyed;
    // The path is the list of row numbers from the top level down. Sorting compares paths number
    // by number and puts a shorter one before those it begins: the paths 0, then 0 2, then 1 come
    // out in that order, so a parent precedes its children whatever order they were clicked in.
    for (const QModelIndex& index : vt->selectionModel()->selectedRows()) {
        std::vector<int> path;
        for (QModelIndex up = index; up.isValid(); up = up.parent())
            path.insert(path.begin(), up.row());
        keyed.emplace_back(std::move(path), TTopicsModel::TopicId(index));
    }
    std::sort(keyed.begin(), keyed.end());
    QList<int> ids;
    for (const auto& entry : keyed)
        ids.push_back(entry.second);
    return ids;
}

// Ids that are no longer in the tree are skipped, as after a move that deleted them. The first one
// found becomes the current topic. With an empty list the selection is cleared, but the current
// index stays. Like SelectTopic it blocks signals and repaints by hand.
void TfmBookTopics::SelectTopics(const QList<int>& ids) {
    QItemSelectionModel* selection = vt->selectionModel();
    const QSignalBlocker blocker(selection);
    selection->clearSelection();
    bool first = true;
    for (int id : ids) {
        const QModelIndex index = FModel->IndexOfTopic(id);
        if (!index.isValid())
            continue;
        if (first)
            selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        first = false;
    }
    vt->viewport()->update();
}

// Saves ids, not indexes, because a reload in between makes indexes invalid. There is one saved
// state per frame, and the next call replaces it.
void TfmBookTopics::SaveTreeState(bool withOffsets) {
    FSavedSelection = SelectedTopics();
    FSavedWithOffsets = withOffsets;
    if (withOffsets)
        FSavedOffsets = QPoint(vt->horizontalScrollBar()->value(), vt->verticalScrollBar()->value());
}

void TfmBookTopics::RestoreTreeState() {
    SelectTopics(FSavedSelection);
    // Scroll positions come last. Without saved offsets the bars are left alone, so a scroll made
    // between the reload and the restore survives.
    if (FSavedWithOffsets) {
        vt->horizontalScrollBar()->setValue(FSavedOffsets.x());
        vt->verticalScrollBar()->setValue(FSavedOffsets.y());
    }
}

void TfmBookTopics::ExpandAll() {
    vt->expandAll();
}

void TfmBookTopics::CollapseAll() {
    vt->collapseAll();
}

// ---- Hover, hints, diagnostics ---------------------------------------------------------------

void TfmBookTopics::HoverAt(const QPoint& viewportPos) {
    if (!FModule ||
        !(FHoverMode == 1 || (FHoverMode == 2 && (QApplication::keyboardModifiers() & Qt::ControlModifier))))
        return;
    const QModelIndex index = vt->indexAt(viewportPos);
    const int id = TTopicsModel::TopicId(index);
    if (id <= 0 || !Config::Read(BookViewSettings::kShowTipsOnTopicsTree))
        return;
    // Over the caption, not the blank after it.
    const QRect rect = vt->visualRect(index);
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    // Measured with the node's own font plus 8 pixels of slack. With the row starting at 30 and a
    // caption 100 wide, the pointer counts as over it up to x 138.
    if (viewportPos.x() > rect.left() + QFontMetrics(font).horizontalAdvance(index.data().toString()) + 8)
        return;
    IHoverPopup* popup = SharedHoverPopup();
    THoverContent* content = popup ? popup->Content() : nullptr;
    // This runs for each mouse move, so a topic the pop-up holds already is not loaded again. Id
    // and module are compared together, since two modules may use the same id.
    if (!content || !popup->CanShow() || (content->Key == id && content->Module == FModule))
        return;
    TRichView* reader = popup->PrepareContent(THoverContentKind::Book);
    if (!reader)
        return;
    content->Key = id;
    content->Module = FModule;
    content->Volume.reset();
    RvBookUtil::TTopicLoad load;
    load.Fonts = RvBibleUtil::ReadTopicFonts();
    load.Module = FModule;
    load.TopicId = id;
    if (!RvBookUtil::LoadTopic(reader->Document(), load))
        return;
    reader->Format();
    content->Anchor = QString::fromStdString(FModule->GetTopicAnchor(id));
    if (FHostReader && FHostReader->OnJump()) {
        // The pop-up is shared and may outlive the reader, so the handler holds a guarded pointer.
        // It also looks up the reader's jump handler again at the click, because that may have
        // been changed or removed meanwhile.
        QPointer<QWidget> host = FHostReader;
        popup->SetLinkHandler([host](TRichView* sender, int linkId) {
            if (host && static_cast<TRichView*>(host.data())->OnJump())
                static_cast<TRichView*>(host.data())->OnJump()(sender, linkId);
        });
    }
    popup->PopupAtCursor(vt);
}

// The detailed form gives the size in whole kilobytes, rounded down: 1536 bytes show as 1 and less
// than 1024 as 0. Without a focused topic nothing is shown.
void TfmBookTopics::ShowDiagnostics(bool details) {
    const int id = FocusedTopic();
    if (!FModule || id == 0)
        return;
    const QString caption = FModule->GetTopicCaption(id);
    if (details)
        AppMessageBox(FormatMessage(QStringLiteral("Module: %s\rTopic ID: %d\rTopic: %s\rSize: %dKB"),
                                    {FModule->Abbreviation(), QString::number(id), caption,
                                     QString::number(FModule->GetStoredDataSize(id) / 1024)}),
                      MB_ICONINFORMATION);
    else
        AppMessageBox(QStringLiteral("Module: \"%1\", Topid: \"%2\", Topic id: \"%3\"")
                          .arg(FModule->Abbreviation(), caption, QString::number(id)));
}

// A true result stops the event. That keeps Qt from showing its own tooltip next to the wrapped
// one, and keeps a diagnostic double click from opening or closing the node.
bool TfmBookTopics::eventFilter(QObject* watched, QEvent* event) {
    if (watched == vt->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = vt->indexAt(help->pos());
        const QString caption = index.data(Qt::ToolTipRole).toString();
        if (caption.isEmpty()) {
            QToolTip::hideText();
        } else {
            const QString wrapped = GlobalUtils::WordWrapText(caption, std::max(vt->width(), 400));
            ShowHint(help->globalPos(), QString(wrapped).replace(u'\r', u'\n'), vt);
        }
        return true;
    }
    if (watched == vt && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl and Alt are both required; the mask leaves other modifiers, such as Shift, out of
        // the comparison.
        if (key->key() == Qt::Key_Insert && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ==
                                                (Qt::ControlModifier | Qt::AltModifier)) {
            ShowDiagnostics(false);
            return true;
        }
    }
    if (watched == vt->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto modifiers = static_cast<QMouseEvent*>(event)->modifiers();
        if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) ==
            (Qt::ShiftModifier | Qt::ControlModifier)) {
            ShowDiagnostics(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Dropping ------------------------------------------------------------------------------

bool TfmBookTopics::AcceptsDrop(const TfmBookTopics& source, const QList<int>& ids, int targetId,
                                TDropMark mark) const {
    // Gathers plain facts and leaves the decision to the shared rules. It changes nothing, so it
    // can run for each move of a drag. The branch test applies within one tree, where a topic
    // dropped onto itself or below itself would become its own ancestor.
    TDropQuery query;
    query.HasModule = FModule != nullptr;
    if (FModule) {
        query.Target = FModule->GetModuleKind();
        query.TargetIsUserModule = FModule->GetIsUserModule();
    }
    query.SameTree = &source == this;
    query.Mark = mark;
    if (query.SameTree && FModule && targetId != 0)
        for (int id : ids)
            query.OntoDraggedBranch = query.OntoDraggedBranch || IsAncestor(*FModule, id, targetId);
    return TopicsTreeRules::AcceptsDrop(query);
}

// Looks through the whole branches, not just the chosen topics, because a copy takes the
// descendants along. The question is put once, at the first caption that is no verse reference and
// before anything is removed, so a refusal leaves the ids as they were.
bool TfmBookTopics::DeselectUnconvertibleTopics(TfmBookTopics& source, QList<int>& ids) {
    const TModule& from = *source.Module();
    bool asked = false;
    std::vector<int> branch;
    for (int id : QList<int>(ids))
        CollectBranch(from, id, branch);
    for (int id : branch) {
        if (id < 0 || CaptionRange(from.GetTopicCaption(id)))
            continue;
        if (!asked) {
            if (AppMessageBox(GetMessageText("rc_bookview_dnd_cannot_convert"), MB_YESNO | MB_ICONWARNING) !=
                IDYES)
                return false;
            asked = true;
        }
        // The ancestors have to go too, since copying one of them would bring the topic back in.
        // If 3 is chosen and 7 below it cannot be converted, the walk removes 7 and then 3, and
        // nothing of that branch is copied unless another topic of it was chosen itself.
        for (int up = id, steps = 0; up != 0 && steps < 10000; ++steps, up = from.GetParentTopicId(up))
            ids.removeAll(up);
    }
    // The source tree shows what is left, so the user sees which topics will be copied.
    if (asked)
        source.SelectTopics(ids);
    return true;
}

// Called just for a commentary as the target, so the cast is used without a test. Topics without a
// range and ranges the target does not hold yet need no question; with none to ask about the
// answer is yes.
bool TfmBookTopics::ConfirmOverwrites(TfmBookTopics& source, const QList<int>& ids) {
    auto* target = dynamic_cast<TCommentary*>(FModule);
    const TModule& from = *source.Module();
    std::vector<int> branch;
    for (int id : ids)
        CollectBranch(from, id, branch);
    int count = 0;
    QStringList texts;
    for (int id : branch) {
        if (id < 0)
            continue;
        const std::optional<TBCVR> range = TopicRange(from, id);
        if (!range || target->FindTopicByRange(*range) == 0)
            continue;
        ++count;
        texts << GlobalUtils::BCVRToDisplayText(*range, 3);
    }
    if (count == 0)
        return true;
    QString list = texts.join(QStringLiteral(", "));
    // The list of references is cut after 500 characters to keep the message readable, while the
    // count before it stays complete. The default button is No, so pressing Enter does not
    // overwrite.
    if (list.size() > 500)
        list = list.left(500) + QStringLiteral("...");
    return AppMessageBox(
               FormatMessage(GetMessageText("rc_bookview_dnd_cmt_exist"), {QString::number(count), list}),
               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

namespace {

// One drop's work on the two modules.
class TDropWork {
public:
    TDropWork(TModule& from, TModule& target) : FFrom(from), FTarget(target) {}
    // In the order they were made, descendants included. DropTopics selects them after a drop into
    // a commentary.
    std::vector<int> NewIds;

    // The topic with its subtree at the place; a commentary places by range.
    void CopyBranch(int id, int refId, TAttachMode attach) {
        // Parents are copied before their children, as a book needs the id of the new parent to
        // place them under it. In a commentary the children pass 0, since the verse range alone
        // decides the place there.
        const int made = CopyTopic(id, refId, attach);
        auto* book = dynamic_cast<TBook*>(&FTarget);
        if (FTarget.GetModuleKind() == TModuleKind::Commentary || book) {
            for (int child : ChildTopics(FFrom, id))
                CopyBranch(child, book ? made : 0, TAttachMode::LastChild);
            return;
        }
        // A dictionary has no levels: the descendants follow as siblings.
        std::vector<int> branch;
        CollectBranch(FFrom, id, branch);
        // The first entry of the branch is the topic just copied, so the loop starts at the
        // second. Each copy is put after the one before it: if 3 holds 5 and 8, and 5 holds 6, the
        // dictionary gets 3, 5, 6, 8 in a row.
        int previous = made;
        for (size_t i = 1; i < branch.size(); ++i)
            previous = CopyTopic(branch[i], previous, TAttachMode::After);
    }

    // Within one module: the topic goes to the place, in the file.
    void MoveWithin(int id, int targetId, TAttachMode attach) {
        // Ids stay the same in a move, so nothing is added to NewIds. Failures are thrown and
        // reach the question in DropTopics. In a book the parent is set before the place among the
        // new siblings; a dictionary has just the place.
        auto* dictionary = dynamic_cast<TDictionary*>(&FTarget);
        auto* book = dynamic_cast<TBook*>(&FTarget);
        const QString caption = FTarget.GetTopicCaption(id);
        const auto fail = [&caption] {
            throw Exception(FormatMessage(QStringLiteral("Cannot move [%s] there."), {caption}));
        };
        if (!dictionary)
            fail();
        if (targetId == 0 || attach == TAttachMode::LastChild) {
            if (book && FTarget.GetParentTopicId(id) != 0 && !book->SetTopicParent(id, 0))
                fail();
            if (!dictionary->MoveTopic(id, 0, false))
                fail();
        } else if (attach == TAttachMode::FirstChild) {
            if (!book || !book->SetTopicParent(id, targetId))
                fail();
            // Read after the parent was set, so the first child may be the moved topic itself.
            // Then it stands where it should, and a move before itself is skipped.
            const int first = FTarget.GetChildTopicId(targetId, 0);
            if (first != 0 && first != id && !dictionary->MoveTopic(id, first, true))
                fail();
        } else {
            // Before and after make the topic a sibling of the target, so it takes the target's
            // parent. In a book that step is left out when both have the same parent already.
            const int parent = FTarget.GetParentTopicId(targetId);
            if (book && FTarget.GetParentTopicId(id) != parent && !book->SetTopicParent(id, parent))
                fail();
            if (!dictionary->MoveTopic(id, targetId, attach == TAttachMode::Before))
                fail();
        }
    }

    // A move out of another module: the source branch goes.
    void DeleteSourceBranch(int id) {
        // Runs after the whole branch was copied; a copy that throws does not get here, and the
        // topic stays in the source. A book deletes the branch in one call. In other modules the
        // topics go one by one, and groups are passed over because they are not stored topics.
        if (auto* book = dynamic_cast<TBook*>(&FFrom)) {
            if (!book->DeleteTopicBranch(id, true))
                throw Exception(
                    FormatMessage(QStringLiteral("Cannot delete [%s]."), {FFrom.GetTopicCaption(id)}));
            return;
        }
        std::vector<int> branch;
        CollectBranch(FFrom, id, branch);
        for (int topic : branch)
            if (topic > 0 && !FFrom.DeleteTopic(topic))
                throw Exception(
                    FormatMessage(QStringLiteral("Cannot delete [%s]."), {FFrom.GetTopicCaption(topic)}));
    }

private:
    int CopyTopic(int id, int refId, TAttachMode attach) {
        const QString caption = FFrom.GetTopicCaption(id);
        Utils::ShowStatusText(FormatMessage(GetMessageText("rc_bookview_dnd_copying"), {caption}));
        // Into another module a link topic takes its target's content, so
        // that the copy does not point into a module it does not live in.
        const bool resolve = &FFrom != &FTarget;
        const QByteArray content = FFrom.ReadTopicContent(id, resolve).value_or(QByteArray());
        // Asked with the same flag as the content. Otherwise a link's own type could be stored
        // with the text of its target.
        const std::string type = FFrom.GetTopicContentType(id, resolve);
        // Built with the length, so content with zero bytes in it is not cut short.
        const std::string data(content.constData(), size_t(content.size()));
        const QString plain = TopicContentToText(type, data);
        int made = 0;
        if (auto* commentary = dynamic_cast<TCommentary*>(&FTarget)) {
            const std::optional<TBCVR> range = TopicRange(FFrom, id);
            if (!range)
                throw Exception(FormatMessage(
                    QStringLiteral("Cannot convert [%s] to a valid verse reference."), {caption}));
            made = commentary->AddTopicForRange(*range, false);
            if (made == 0 || !commentary->SaveTopicContent(made, data, plain))
                throw Exception("Failed to add topic");
        } else if (auto* dictionary = dynamic_cast<TDictionary*>(&FTarget)) {
            const QString subject =
                FFrom.GetModuleKind() == TModuleKind::Commentary ? caption.trimmed() : caption;
            // Read before the topic is added, because afterwards the new one could be the first
            // child itself.
            const int first = attach == TAttachMode::FirstChild ? FTarget.GetChildTopicId(refId, 0) : 0;
            const bool asChild =
                refId != 0 && (attach == TAttachMode::FirstChild || attach == TAttachMode::LastChild);
            made =
                dictionary->AddTopic(subject, data, plain, refId, attach == TAttachMode::Before, asChild, {});
            if (made == 0)
                throw Exception("Failed to add topic");
            // AddTopic is told that the topic is a child, not that it should be the first one. So
            // it is moved before the former first child: N dropped on a node holding X ends up as
            // N, X. Without former children there is nothing to move.
            if (first != 0 && refId != 0 && FTarget.HasChildTopics(refId) &&
                !dictionary->MoveTopic(made, first, true))
                throw Exception("Failed to add topic");
        } else {
            throw Exception("Failed to add topic");
        }
        FTarget.SetTopicContentType(made, type);
        // Reached when the topic and its content type are stored, so a copy that failed on the way
        // is not listed.
        NewIds.push_back(made);
        return made;
    }

    TModule& FFrom;
    TModule& FTarget;
};

} // namespace

// Tests and questions come first, then the work on the modules, then the reload of the trees. A
// false result means nothing was attempted or the work was aborted.
bool TfmBookTopics::DropTopics(TfmBookTopics& source, const QList<int>& ids, int targetId, TDropMark mark,
                               bool move) {
    TModule* target = FModule;
    TModule* from = source.Module();
    // Judged again although the tree did so at the drop: this call comes later, and the modules
    // may have changed since.
    if (!target || !from || ids.isEmpty() || from->GetModuleKind() == TModuleKind::ReadingPlan ||
        !AcceptsDrop(source, ids, targetId, mark))
        return false;
    const bool sameTree = &source == this;
    const int level = target->AlphaTreeLevel();
    // A dictionary shown in groups of initials (levels 1 to 3) has no place of its own choosing
    // for a topic, so the user is told and the drop ends here.
    if (dynamic_cast<TDictionary*>(target) && !target->HasHierarchy() && level >= 1 && level <= 3) {
        AppMessageBox(GetMessageText("rc_bookview_dnd_dct_groupinitials"), MB_ICONWARNING);
        return false;
    }
    // The questions work on a copy of the ids. The first may take topics out of it, so the second
    // asks about overwriting just for those that remain.
    QList<int> chosen = ids;
    const bool commentary = target->GetModuleKind() == TModuleKind::Commentary;
    if (commentary && dynamic_cast<TDictionary*>(from) && !DeselectUnconvertibleTopics(source, chosen))
        return false;
    if (commentary && !ConfirmOverwrites(source, chosen))
        return false;
    const QList<int> tops = TopLevelTopics(*from, chosen);
    if (tops.isEmpty())
        return false;

    // Without a target node the topics go to the top level, and LastChild with id 0 stands for
    // that.
    const TAttachMode attach = targetId != 0 ? AttachModeFor(mark) : TAttachMode::LastChild;
    // A topic the user did not write stays where it is.
    const bool moving = move && from->GetIsUserModule();
    target->BuildContentSearchIndex(true, false);
    // Taken before the work starts, because LoadModule further down loses both the selection and
    // the scroll position.
    SaveTreeState(true);
    bool aborted = false;
    TDropWork work(*from, *target);
    {
        Utils::TWaitCursor wait;
        // If both are the same module, it is begun twice here and ended twice on each way out
        // below. Keep that balance when adding another exit.
        target->BeginTransaction();
        from->BeginTransaction();
        QList<int> order = tops;
        // A topic dropped after or into a node goes straight behind it or in front of its
        // children, so the last one has to go first. For A and B dropped after T, B gives T, B and
        // then A gives T, A, B. Dropping before a node needs the given order: A, T and then A, B,
        // T.
        if (AttachModeFor(mark) != TAttachMode::Before)
            std::reverse(order.begin(), order.end());
        for (int id : order) {
            // Each topic has its own handler, so one failure does not end the drop by itself. Yes
            // stops and undoes the work on both modules; another answer goes on with the next
            // topic.
            try {
                if (sameTree && moving)
                    work.MoveWithin(id, targetId, attach);
                else {
                    work.CopyBranch(id, targetId, attach);
                    if (moving)
                        work.DeleteSourceBranch(id);
                }
            } catch (const std::exception& error) {
                const QString text =
                    FormatMessage(GetMessageText("rc_bookview_dnd_err"), {QString::fromUtf8(error.what())});
                if (AppMessageBox(text, MB_YESNO | MB_ICONERROR) == IDYES) {
                    aborted = true;
                    break;
                }
            }
        }
        // The target first: when it cannot keep the copies, the source keeps
        // what a move would have taken from it.
        if (aborted) {
            target->RollbackTransaction();
            from->RollbackTransaction();
        } else {
            const auto report = [](const std::exception& error) {
                AppMessageBox(
                    FormatMessage(GetMessageText("rc_bookview_dnd_err"), {QString::fromUtf8(error.what())}),
                    MB_ICONERROR);
            };
            try {
                target->CommitTransaction();
            } catch (const std::exception& error) {
                aborted = true;
                from->RollbackTransaction();
                report(error);
            }
            if (!aborted) {
                try {
                    from->CommitTransaction();
                } catch (const std::exception& error) {
                    aborted = true;
                    report(error);
                }
            }
        }
        // Needed after a rollback too, as the lists in memory may still show topics the file no
        // longer has. The level is passed back unchanged, so the grouping stays as it was.
        target->LoadTopicList(target->AlphaTreeLevel());
        if (from != target)
            from->LoadTopicList(from->AlphaTreeLevel());
        Utils::RestoreStatusText();
    }

    // The trees show the reloaded lists.
    QList<int> selection = FSavedSelection;
    // A commentary places topics by verse, possibly far from the drop point, so the copies are
    // selected to show where they went.
    if (commentary && !aborted)
        for (int id : work.NewIds)
            selection.push_back(id);
    const QPoint offsets = FSavedOffsets;
    LoadModule(target);
    // Scrolls to the first copy. For that reason the old scroll offsets are switched off below for
    // a commentary; restoring them would move the copy out of sight again.
    if (commentary && !aborted && !work.NewIds.empty())
        SelectTopic(work.NewIds.front());
    FSavedSelection = selection;
    FSavedOffsets = offsets;
    FSavedWithOffsets = !commentary;
    RestoreTreeState();
    // Covers two frames that show the same module as well, since both trees must be built again
    // from the reloaded list. A source that shows another module by now is left alone.
    if (&source != this && source.Module() == from) {
        source.SaveTreeState(true);
        source.LoadModule(from);
        source.RestoreTreeState();
    }
    // The reload closed the nodes, so the one dropped on is opened to show its new children. If
    // the topic is gone, the index is invalid and Qt ignores the call.
    if (mark == TDropMark::OnNode && targetId != 0)
        vt->expand(FModel->IndexOfTopic(targetId));
    vt->viewport()->update();
    source.vt->viewport()->update();
    // Called last, when both trees show the new state, and also after aborted work. Drops refused
    // before the work began are not reported.
    if (OnDnDOccured)
        OnDnDOccured(this, &source, this, from, target);
    return !aborted;
}
