/*
 * Shows one cross-reference set as a tree with a statistics panel beside it, previews verses under
 * the mouse and deletes from the set. BuildForm creates the widgets and their connections once;
 * Load then hands the set to the model, fits the columns and applies the saved settings, so the
 * volume and section must be in place before it. Mouse moves reach PreviewAt through the event
 * filter on the tree's viewport, and a right click goes through TreeContextMenu to DeleteAt.
 * Statistics are read from the set only while their panel is shown, and ShowStatistics reads them
 * afresh. Two small painters at the top draw the counts in column 0 and the title in its header.
 */
#include "studytools/crossrefs/uFrmViewXRefs.h"

#include "bibleview/BibleViewShell.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/render/PopupRenderer.h"
#include "platform/richview/TRichView.h"
#include "store/StoreSettings.h"
#include "store/TBXrefs.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "studytools/crossrefs/CrossrefsSettings.h"
#include "studytools/crossrefs/XrefRules.h"
#include "studytools/crossrefs/XrefsTreeModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

using CrossrefsSettings::kViewerHideStats;
using CrossrefsSettings::kViewerPopup;

// Column 0 of the tree: the node's text in bold, then its count "[n]" in
// blue.
class TXrefCountDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text is kept aside and emptied in the option, so that the style draws only the
        // background, selection and other decoration; the text and the count are then drawn by
        // hand in the area the style reserves for text.
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect area =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, 0, 0);
        painter->save();
        painter->setFont(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        // On a selected row both parts take the highlighted text colour: the model's own
        // foreground and the blue of the count apply to unselected rows alone.
        QColor color = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (const QVariant fore = index.data(Qt::ForegroundRole); fore.canConvert<QColor>() && !selected)
            color = fore.value<QColor>();
        painter->setPen(color);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text);
        // The count starts 4 pixels after the text. With the area beginning at 10 and a text 50
        // pixels wide, it starts at 64. In a column too narrow for that, the width is held at 0 so
        // that it does not turn negative.
        const int x = area.left() + QFontMetrics(opt.font).horizontalAdvance(text) + 4;
        painter->setPen(selected ? color : QColor(Qt::blue));
        painter->drawText(QRect(x, area.top(), std::max(0, area.right() - x), area.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          u'[' + QString::number(index.data(TXrefsTreeModel::CountRole).toInt()) + u']');
        painter->restore();
    }

    // Widens the usual hint by the count that paint() adds, since the base class measures the
    // node's text alone. The count is measured in bold, with a blank on either side to cover the
    // gap, plus 6 pixels. FitColumns depends on this: without it the count would be cut off in a
    // column fitted to its contents.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QFont bold = option.font;
        bold.setBold(true);
        size.rwidth() += QFontMetrics(bold).horizontalAdvance(
                             QStringLiteral(" [%1] ").arg(index.data(TXrefsTreeModel::CountRole).toInt())) +
                         6;
        return size;
    }
};

// The header: column 0's title drawn by the form in the highlight colour,
// cut with an ellipsis at the column's end; the others as usual.
class TXrefHeaderView final : public QHeaderView {
public:
    explicit TXrefHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // Takes over section 0 only. The style draws the empty section, without its label, and the
    // title is asked from the model at each painting, so a title set later appears as soon as the
    // header is repainted.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (logicalIndex != 0) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        painter->save();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        opt.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        const QString title = model() ? model()->headerData(0, Qt::Horizontal).toString() : QString();
        // The margin of 4 pixels on both sides also limits the elided text, so the ellipsis stays
        // clear of the column's border.
        const QRect area = rect.adjusted(4, 0, -4, 0);
        painter->setPen(ReadableTextColor(palette().color(QPalette::Highlight),
                                          palette().color(QPalette::Button),
                                          palette().color(QPalette::ButtonText)));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                          fontMetrics().elidedText(title, Qt::ElideRight, area.width()));
        painter->restore();
    }
};

} // namespace

// The model must exist before BuildForm, which connects the tree to it. The translator comes last,
// when the widgets and their captions are in place.
TfrmViewXRefs::TfrmViewXRefs(QWidget* owner)
    : TOVForm(owner), FModel(new TXrefsTreeModel(this)), FMenuIndex(new QPersistentModelIndex()) {
    setObjectName(QStringLiteral("frmViewXRefs"));
    BuildForm();
    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

// The persistent index is no QObject and has no parent to free it, unlike the model and the
// widgets.
TfrmViewXRefs::~TfrmViewXRefs() {
    delete FMenuIndex;
}

void TfrmViewXRefs::BuildForm() {
    setWindowTitle(QStringLiteral("Cross-references Statistics"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setMinimumSize(350, 300);
    setSizeGripEnabled(true);
    resize(780, 520);

    lblTips = new QLabel(this);
    lblTips->setObjectName(QStringLiteral("lblTips"));
    lblTips->setWordWrap(true);
    lblTips->setText(QStringLiteral(
        "Tips: open a book and a chapter to see its verses and their cross-references. Click a verse or a "
        "cross-reference with the right mouse button to delete it; books and chapters can be deleted the "
        "same "
        "way. Before deleting many cross-references, hide the statistics: they are computed again after "
        "every "
        "deletion."));
    QPalette tips = lblTips->palette();
    tips.setColor(QPalette::WindowText,
                  ReadableTextColor(tips.color(QPalette::Highlight), tips.color(QPalette::Window),
                                    tips.color(QPalette::WindowText)));
    lblTips->setPalette(tips);

    vt = new QTreeView(this);
    vt->setObjectName(QStringLiteral("vt"));
    vt->setHeader(new TXrefHeaderView(vt));
    // Setting the model gives the view its selection model, so the connection to selectionChanged
    // further down has to stay after this line.
    vt->setModel(FModel);
    vt->setItemDelegateForColumn(0, new TXrefCountDelegate(vt));
    // Lets the view measure one row and use that height for the rest, which keeps large sets quick
    // to scroll. It holds only as long as no row needs more height than another.
    vt->setUniformRowHeights(true);
    vt->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, move events would arrive only while a button is held down, and hovering
    // would show no preview.
    vt->setMouseTracking(true);
    // An item view receives its mouse events on the viewport, so the filter sits there and not on
    // the tree itself.
    vt->viewport()->installEventFilter(this);
    vt->header()->setStretchLastSection(false);
    connect(vt, &QTreeView::customContextMenuRequested, this, &TfrmViewXRefs::TreeContextMenu);
    connect(vt, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Opening a chapter brings verse rows with their targets into view, and these may need
        // wider columns; opening other nodes leaves the widths alone.
        if (FModel->Level(index) == TXrefLevel::Chapter)
            FitColumns();
    });
    // The user's selection names the node (not the current row the view
    // takes when it gets the focus).
    connect(vt->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // When the selection is cleared, the list is empty and the header keeps the title of the
        // last node.
        const QModelIndexList rows = vt->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            SelectionChanged(rows.front());
    });

    grpStats = new QGroupBox(QStringLiteral("Statistics"), this);
    grpStats->setObjectName(QStringLiteral("grpStats"));
    auto* stats = new QFormLayout(grpStats);
    const QStringList captions = {QStringLiteral("Total number of cross-references:"),
                                  QStringLiteral("in Old Testament:"),
                                  QStringLiteral("in New Testament:"),
                                  QStringLiteral("Books with cross-references:"),
                                  QStringLiteral("Chapters with cross-references:"),
                                  QStringLiteral("Verses with cross-references:"),
                                  QStringLiteral("cross-references per book:"),
                                  QStringLiteral("cross-references per chapter:"),
                                  QStringLiteral("cross-references per verse:")};
    // The position of a caption is the link to its value: label i is named lblStat followed by i
    // and receives entry i in FillStatistics. A caption added or moved here needs the same change
    // there. The heading before entry 6 has no value label and does not shift the numbering.
    for (int i = 0; i < captions.size(); ++i) {
        if (i == 6) {
            auto* averages = new QLabel(QStringLiteral("Averages"), grpStats);
            QFont bold = averages->font();
            bold.setBold(true);
            averages->setFont(bold);
            stats->addRow(averages);
        }
        auto* value = new QLabel(QStringLiteral("0"), grpStats);
        value->setObjectName(QStringLiteral("lblStat%1").arg(i));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        stats->addRow(captions[i], value);
        FStatValues << value;
    }

    chkPopup = new QCheckBox(QStringLiteral("&Popup verse when mouse hovers over the tree"), this);
    chkPopup->setObjectName(QStringLiteral("chkPopup"));
    // Each toggle is saved at once, which is why Load silences the box while it sets it.
    connect(chkPopup, &QCheckBox::toggled, this, [](bool on) { Config::Write(kViewerPopup, on); });
    cmdHideStats = new QPushButton(QStringLiteral("Hide &statistics"), this);
    cmdHideStats->setObjectName(QStringLiteral("cmdHideStats"));
    cmdShowStats = new QPushButton(QStringLiteral("Show &statistics"), this);
    cmdShowStats->setObjectName(QStringLiteral("cmdShowStats"));
    // One of the two buttons is visible at a time; the form starts with the statistics open.
    cmdShowStats->hide();
    connect(cmdHideStats, &QPushButton::clicked, this, &TfrmViewXRefs::HideStatistics);
    connect(cmdShowStats, &QPushButton::clicked, this, &TfrmViewXRefs::ShowStatistics);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    mnuDelete = new QMenu(this);
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    QAction* del = mnuDelete->addAction(QStringLiteral("Delete..."));
    del->setObjectName(QStringLiteral("mnuDeleteItem"));
    connect(del, &QAction::triggered, this, [this] {
        // The index was stored when the menu opened. Being persistent, it follows its row if the
        // model changes meanwhile and turns invalid if the row goes, in which case nothing is
        // deleted.
        if (FMenuIndex->isValid())
            DeleteAt(*FMenuIndex);
    });

    auto* middle = new QHBoxLayout;
    middle->addWidget(vt, 1);
    middle->addWidget(grpStats, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkPopup);
    buttons->addStretch(1);
    buttons->addWidget(cmdHideStats);
    buttons->addWidget(cmdShowStats);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTips);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
}

// Starts afresh for a set: the change flag and the last preview are reset before the tree is
// filled. Null is accepted and gives an empty description and statistics of zero. The set is
// reached through the model afterwards, also for deletions.
void TfrmViewXRefs::Load(TBXrefs* set) {
    FChanged = false;
    FStatsStale = false;
    FLastPreview = {};
    FDescription = set ? set->Description() : QString();
    FModel->Load(set);
    FModel->SetTitle(FDescription);
    // Interactive sections keep the widths given by FitColumns and still let the user drag them.
    vt->header()->setSectionResizeMode(QHeaderView::Interactive);
    FitColumns();
    if (Config::Read(kViewerHideStats))
        HideStatistics();
    {
        // Without a Bible the box is unticked and disabled. If its signal were not blocked, that
        // would be saved as the user's choice and switch previews off for later openings as well.
        const QSignalBlocker quiet(chkPopup);
        chkPopup->setChecked(FVolume && Config::Read(kViewerPopup));
        chkPopup->setEnabled(bool(FVolume));
    }
    if (StatisticsShown())
        FillStatistics();
}

bool TfrmViewXRefs::StatisticsShown() const {
    // Asks whether the panel itself was hidden, not whether it is visible: before the form is
    // shown, isVisible() would be false for each child, and Load would skip the statistics.
    return !grpStats->isHidden();
}

QStringList TfrmViewXRefs::StatisticsTexts() const {
    QStringList texts;
    for (const QLabel* value : FStatValues)
        texts << value->text();
    return texts;
}

// Reads the totals from the set again and writes them to the labels. The order of the values must
// match the captions in BuildForm. With no set all counts stay 0.
void TfrmViewXRefs::FillStatistics() {
    TBXrefs* set = FModel->Set();
    int total = 0, books = 0, chapters = 0, verses = 0, oldTestament = 0, newTestament = 0;
    if (set) {
        // The wait cursor lasts to the end of this block, as counting a large set can take time.
        const Utils::TWaitCursor wait;
        try {
            set->GetTotals(total, books, chapters, verses);
            set->GetTestamentCounts(oldTestament, newTestament);
        } catch (const std::exception&) {
            // A set that cannot be read counts nothing.
        }
    }
    const QStringList values = {
        QString::number(total),        QString::number(oldTestament),    QString::number(newTestament),
        QString::number(books),        QString::number(chapters),        QString::number(verses),
        XrefAverageText(total, books), XrefAverageText(total, chapters), XrefAverageText(total, verses)};
    for (int i = 0; i < values.size(); ++i)
        FStatValues[i]->setText(values[i]);
    FStatsStale = false;
}

// Fits the columns to their contents, then holds column 0 to at least 310 pixels: a fitted width
// of 240 becomes 310, one of 400 stays.
void TfrmViewXRefs::FitColumns() {
    for (int column = 0; column < FModel->columnCount(); ++column)
        vt->resizeColumnToContents(column);
    vt->setColumnWidth(0, std::max(vt->columnWidth(0), 310));
}

void TfrmViewXRefs::HideStatistics() {
    grpStats->hide();
    cmdHideStats->hide();
    cmdShowStats->show();
    Config::Write(kViewerHideStats, true);
}

void TfrmViewXRefs::ShowStatistics() {
    // Filled before the panel appears, because deletions made while it was hidden did not update
    // the numbers.
    FillStatistics();
    grpStats->show();
    cmdShowStats->hide();
    cmdHideStats->show();
    Config::Write(kViewerHideStats, false);
}

void TfrmViewXRefs::SelectionChanged(const QModelIndex& current) {
    if (current.isValid())
        FModel->SetTitle(FModel->NodeTitle(current));
    // The title is painted by the header view, so the header has to be repainted for the new one
    // to be seen.
    vt->header()->viewport()->update();
}

// Decides both whether the menu appears and whether DeleteAt goes on, so a read-only form refuses
// a direct call too.
bool TfrmViewXRefs::OffersDeletion(const QModelIndex& index) const {
    return !FReadOnly && FModel->DeletionAt(index) != TXrefDeletion::None;
}

void TfrmViewXRefs::TreeContextMenu(const QPoint& pos) {
    const QModelIndex index = vt->indexAt(pos);
    if (!OffersDeletion(index))
        return;
    // A preview still open would lie in the way of the menu. Only a pop-up that exists already is
    // asked for, as there is no point in creating one to hide it.
    if (IHoverPopup* hover = ExistingHoverPopup(); hover && hover->PopupVisible())
        hover->HidePopup(0);
    *FMenuIndex = index;
    // The position comes in viewport coordinates and must be mapped from the viewport; from the
    // tree it would be off by the height of the header.
    mnuDelete->popup(vt->viewport()->mapToGlobal(pos) + QPoint(5, 5));
}

bool TfrmViewXRefs::DeleteAt(const QModelIndex& index) {
    if (!OffersDeletion(index))
        return false;
    // Kind and count are taken before the deletion, since the index may no longer name the same
    // node after it. The count goes into the question, the kind selects the wording of a failure.
    const TXrefDeletion kind = FModel->DeletionAt(index);
    const int count = FModel->DeletionCount(index);
    const QString question =
        FormatMessage(GetMessageText("rc_xref_confirm_delete2"), {QString::number(count)});
    // Cancel is the default button, so pressing Enter by habit deletes nothing.
    if (AppMessageBox(question, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, this) == IDCANCEL)
        return false;
    const bool done = FModel->Delete(index);
    // Set before the result is looked at, so a failed deletion counts as a change as well; a
    // cancelled one has returned earlier.
    FChanged = true;
    if (!done) {
        AppMessageBox(kind == TXrefDeletion::Pair
                          ? QStringLiteral("Failed to delete cross-reference. Please, report this error")
                          : QStringLiteral("Failed to delete cross-references. Please, report this error"),
                      MB_ICONERROR, this);
        return false;
    }
    // Counting again after each deletion is the costly part, so it is left out while the panel is
    // hidden.
    if (StatisticsShown())
        FillStatistics();
    else
        FStatsStale = true;
    return true;
}

bool TfrmViewXRefs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == vt->viewport() && event->type() == QEvent::MouseMove)
        PreviewAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The event is passed on, so the tree still handles the move itself.
    return TOVForm::eventFilter(watched, event);
}

// Runs at every mouse move over the tree, so the cheap tests come first and a passage is rendered
// only when the range differs from the last one.
void TfrmViewXRefs::PreviewAt(const QPoint& pos) {
    if (!chkPopup->isChecked() || !FVolume)
        return;
    const TBCVR range = FModel->PreviewRange(vt->indexAt(pos));
    // A first verse of 0 means that the cell has no passage to preview.
    if (range.First == 0)
        return;
    IHoverPopup* hover = SharedHoverPopup();
    if (!hover || !hover->CanShow() || range == FLastPreview)
        return;
    TRichView* popup = hover->PrepareContent(THoverContentKind::Bible);
    if (!popup)
        return;
    // Remembered before rendering, so a passage that fails is not tried again at each further move
    // within the same cell.
    FLastPreview = range;
    // There may be no volume manager or no default Bible; the form's own Bible then stands in as
    // the second choice. The keys held down and the setting also have a say in which one is used.
    const TVolumePtr defaultVolume = VolumeManager() ? VolumeManager()->DefaultVolume() : TVolumePtr();
    const TVolumePtr volume = TVolume::ChooseVolumeForVerse(
        FVolume, defaultVolume ? defaultVolume : FVolume, false, range.First,
        QApplication::keyboardModifiers(), Config::Read(StoreSettings::kReverseBibleSelectionLogic));
    // The pop-up is shared with other users, so all four fields are written and none is left from
    // an earlier content.
    if (THoverContent* content = hover->Content()) {
        content->Volume = volume;
        content->Range = range;
        content->Key = -1;
        content->Module = nullptr;
    }
    try {
        const TColor back = RvBibleUtil::RenderPopup(popup->Document(), volume, {range}, {}, false,
                                                     RvBibleUtil::LoadViewOptions(FSection),
                                                     RvBibleUtil::ReadPopupSettings(), true);
        // The document has to be formatted after it is filled and before the pop-up opens, or the
        // view would have no layout to show.
        popup->SetColor(back);
        popup->Format();
        hover->PopupAtCursor(vt);
    } catch (const std::exception&) {
        // A passage that cannot be read shows no pop-up.
    }
}
