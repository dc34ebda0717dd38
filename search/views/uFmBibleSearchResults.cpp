// The Bible search view's results: the tree's rows, their verses in text
// mode, the zoom and the verse pop-ups.

#include "bibleview/BibleViewShell.h"
#include "foundation/ui/SystemColors.h"
#include "markup/document/uDataMod.h"
#include "markup/render/PopupRenderer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichView.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/SearchResultsTree.h"
#include "search/views/uFmBibleSearch.h"
#include "store/TVolume.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLayout>

namespace {

// The least and most zoom of verse rows, and its step.
constexpr int LeastRowPpi = 56;
constexpr int MostRowPpi = 400;
constexpr int RowPpiStep = 8;
// The pictures kept before the cache starts again.
constexpr size_t MostRowImages = 100;

} // namespace

void TfmBibleSearch::BuildResults() {
    FRunner = new TBibleSearchRunner(this);
    FRunner->OnProgress = [this](const TBibleSearchRunProgress& progress) { SearchProgress(progress); };
    FRunner->OnFinished = [this](TBibleSearchRunOutcome& outcome) { SearchFinished(outcome); };
    // The editor that draws verse rows lies off screen, with its own copy
    // of the Bible style sheet. It is no window of the program's: it never
    // keeps the program running once the main window has closed.
    FRowStyle = std::make_unique<TRVStyle>(MakeBibleDefStyle());
    RvApplyTextEngine(FRowStyle.get());
    FRVE = new TRichView;
    FRVE->setObjectName(QStringLiteral("FRVE"));
    FRVE->SetStyle(FRowStyle.get());
    FRVE->SetReadOnly(true);
    FRVE->SetMargins(2, 0, 2, 0);
    FRVE->setAttribute(Qt::WA_DontShowOnScreen);
    FRVE->setAttribute(Qt::WA_QuitOnClose, false);
    // A window of its own: its size is the row's, however short the verse
    // (the editor inside would keep it some lines high).
    FRVE->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    FRVE->show();
    vt->RowImage = [this](const QModelIndex& row, int width) { return RenderVerseBitmap(row, width); };
    vt->viewport()->installEventFilter(this);
    vt->installEventFilter(this);
    connect(vt->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { vtFocusChanged(current); });
    connect(vt->header(), &QHeaderView::sectionClicked, this, [this](int column) { vtHeaderClick(column); });
    connect(vt->header(), &QHeaderView::sectionResized, this, [this] {
        FRowImages.clear();
        if (FTextMode)
            vt->RowsChanged();
    });
    connect(vt, &QTreeView::expanded, this, [this](const QModelIndex&) { vt->viewport()->update(); });
    connect(vt, &QTreeView::collapsed, this, [this](const QModelIndex&) { vt->viewport()->update(); });
    connect(vt->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Automatic expansion: the focused row opens; leaving a
                // book row for a row outside its Bible closes that Bible.
                if (!FAutoExpand)
                    return;
                if (Results().Kind(current) != TSearchResultsModel::rowHit)
                    vt->expand(current.siblingAtColumn(0));
                if (Results().Kind(previous) != TSearchResultsModel::rowBook)
                    return;
                const QModelIndex bible = previous.parent();
                QModelIndex above = current.parent();
                while (above.isValid() && above != bible)
                    above = above.parent();
                if (current.parent() != bible && above != bible)
                    vt->collapse(bible);
            });
}

TSearchResultsModel& TfmBibleSearch::Results() const { return *vt->ResultsModel(); }

void TfmBibleSearch::ClearRowCache() {
    FRowImages.clear();
}

void TfmBibleSearch::ShowResults(bool clear) {
    if (clear) {
        Results().SetResults({});
        FHitRefs.clear();
        ClearRowCache();
        return;
    }
    vt->setUpdatesEnabled(false);
    const size_t sets = Results().Sets().size();
    if (cmdExpandAll->isChecked())
        vt->expandAll();
    else if (sets == 1)
        vt->expand(Results().index(0, 0));
    if (!FHeaderClicked) {
        vt->setColumnWidth(0, 10);
        vt->resizeColumnToContents(0);
        vt->setColumnWidth(0, vt->columnWidth(0) + 20);
    }
    vt->setUpdatesEnabled(true);
}

void TfmBibleSearch::cmdExpandAllClick(bool on) {
    if (on)
        vt->expandAll();
    else
        vt->collapseAll();
}

void TfmBibleSearch::cmdShowTextClick(bool on) {
    FTextMode = on;
    if (!on)
        ClearRowCache();
    vt->SetTextMode(on);
    if (vt->columnWidth(0) < 60)
        vt->setColumnWidth(0, 60);
    // The labels' width: the verses take the rest.
    vt->resizeColumnToContents(0);
    for (QAction* zoom : {cmdZoomIn, cmdZoomOut})
        zoom->setEnabled(true);
}

void TfmBibleSearch::vtHeaderClick(int column) {
    FHeaderClicked = true;
    if (column == FSortColumn)
        FSortOrder = FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        FSortOrder = Qt::DescendingOrder;
    FSortColumn = column;
    vt->header()->setSortIndicatorShown(true);
    vt->header()->setSortIndicator(column, FSortOrder);
    Results().sort(column, FSortOrder);
}

// --- Verses of the rows -----------------------------------------------------------------------------

TVolumePtr TfmBibleSearch::GetRenderVolume(const QModelIndex& row) {
    const TSearchResultSet* set = Results().SetOf(row);
    if (!set)
        return nullptr;
    const TVolumePtr current = AskSearchVolume();
    if (chkSyncVerseText->isChecked() && FSearchParams.Volumes.size() == 1 && current)
        return current;
    return set->Volume;
}

TVsRefArray TfmBibleSearch::HitRefs(const QModelIndex& row, const TVolumePtr& renderVolume) {
    const TSearchResultSet* set = Results().SetOf(row);
    if (!set || !Results().HitOf(row))
        return {};
    const TVsRefArray& kept = SetHitRefs(*set, Results().HitIndexOf(row));
    if (renderVolume == set->Volume)
        return kept;
    // Another Bible's wording: the verses without marks.
    TVsRefArray plain;
    for (const TVsRef& ref : kept) {
        TVsRef verse;
        verse.VerseIndex = ref.VerseIndex;
        plain.push_back(verse);
    }
    return plain;
}

namespace {

// A Strong's number or a morphology code searched for is marked where the
// text shows it: the verses of such hits show the numbers or the codes,
// whatever the view hides.
RvBibleUtil::TPopupSettings HitPopupSettings(const TVsRefArray& refs) {
    RvBibleUtil::TPopupSettings popup = RvBibleUtil::ReadPopupSettings();
    for (const TVsRef& ref : refs) {
        if (!ref.StrongTerms.empty())
            popup.ShowStrongs = true;
        if (!ref.MorphTerms.empty())
            popup.ShowMorph = true;
    }
    return popup;
}

} // namespace

void TfmBibleSearch::RenderVerseInto(TRichView& editor, const QModelIndex& row) {
    const TBSearchRec* hit = Results().HitOf(row);
    const TVolumePtr volume = GetRenderVolume(row);
    if (!hit || !volume)
        return;
    const TVsRefArray refs = HitRefs(row, volume);
    RvBibleUtil::RenderPopup(editor.Document(), volume, {HitVerses(*hit)}, refs, false,
                             RvBibleUtil::LoadViewOptions(FSearchParams.ViewSection), HitPopupSettings(refs),
                             false);
}

QImage TfmBibleSearch::RenderVerseBitmap(const QModelIndex& row, int width) {
    const TSearchResultSet* set = Results().SetOf(row);
    const int hitIndex = Results().HitIndexOf(row);
    if (!set || hitIndex < 0 || width < 10)
        return {};
    if (FRowImages.size() > MostRowImages)
        FRowImages.clear();
    const std::pair<int, const TVolume*> key{hitIndex, set->Volume.get()};
    if (const auto found = FRowImages.find(key); found != FRowImages.end()) {
        if (found->second.width() == width)
            return found->second;
        FRowImages.erase(found);
    }
    FRowStyle->SetPixelsPerInch(FPixelsPerInch);
    FRVE->Clear();
    FRVE->SetColor(FromQColor(SearchRowColor({TSearchResultsModel::rowHit, Results().BookOf(row), row.row()})));
    FRVE->resize(width, 20);
    QImage image;
    try {
        RenderVerseInto(*FRVE, row);
        FRVE->Format();
        // No space above the first line: the row starts with the verse.
        TRVDocument& doc = FRVE->Document();
        if (doc.ItemCount() > 0 && FRowStyle->ParaStyle(doc.GetItemPara(0)).SpaceBefore != 0) {
            FRowStyle->ParaStyle(doc.GetItemPara(0)).SpaceBefore = 0;
            FRVE->Format();
        }
        FRVE->resize(width, std::max(FRVE->DocumentHeight(), 1));
        image = QImage(FRVE->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        FRVE->viewport()->render(&image);
    } catch (const std::exception&) {
        // A verse that cannot be read shows as a plain row.
        image = QImage();
    }
    FRowImages.emplace(key, image);
    return image;
}

void TfmBibleSearch::ZoomRows(int delta) {
    if (FPixelsPerInch == 0)
        FPixelsPerInch = 96;
    if (delta < 0 && FPixelsPerInch > LeastRowPpi)
        FPixelsPerInch = std::max(LeastRowPpi, FPixelsPerInch - RowPpiStep);
    else if (delta > 0 && FPixelsPerInch < MostRowPpi)
        FPixelsPerInch = std::min(MostRowPpi, FPixelsPerInch + RowPpiStep);
    if (FTextMode) {
        ClearRowCache();
        vt->RowsChanged();
    }
}

void TfmBibleSearch::ShowRowTooltip(const QPoint& at) {
    if (!chkTooltips->isChecked() || (FTextMode && chkNoTooltipsInTextMode->isChecked()))
        return;
    IHoverPopup* hover = SharedHoverPopup();
    const QModelIndex row = vt->indexAt(at);
    const TBSearchRec* hit = Results().HitOf(row);
    if (!hover || !hit || row.column() != 0 || !hover->CanShow())
        return;
    const TBCVR range = HitVerses(*hit);
    THoverContent* content = hover->Content();
    if (content && content->Key < 0 && content->Range == range && content->Volume)
        return;
    const TSearchResultSet* set = Results().SetOf(row);
    const TVolumePtr volume = GetRenderVolume(row);
    TRichView* popup = hover->PrepareContent(THoverContentKind::Bible);
    if (!popup || !volume)
        return;
    if (content) {
        content->Volume = volume;
        content->Range = range;
        content->Key = -1;
        content->Module = nullptr;
    }
    try {
        const QString section = volume == set->Volume ? FSearchParams.ViewSection : FActiveViewSection;
        const TVsRefArray refs = HitRefs(row, volume);
        const TColor back =
            RvBibleUtil::RenderPopup(popup->Document(), volume, {range}, refs, true,
                                     RvBibleUtil::LoadViewOptions(section), HitPopupSettings(refs), true);
        popup->SetColor(back);
        popup->Format();
        hover->PopupAtCursor(vt);
    } catch (const std::exception&) {
        // A passage that cannot be read shows no pop-up.
    }
}
