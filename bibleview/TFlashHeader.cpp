/*
 * Keeps a strip of column captions over the top of the reader's viewport. A resize of the viewport
 * moves and sizes the strip unless it is hidden; a paint builds the whole strip anew as an image,
 * first the background, then the captions, then the reader's own pixels blended in. The captions
 * belong to the table whose item number the view's parsing helper holds; without such a table the
 * strip is painted bare. The strip starts hidden and without a size, and UpdateBounds places it
 * but does not show it.
 */
#include "bibleview/TFlashHeader.h"

#include "bibleview/BibleViewHosts.h"
#include "foundation/ui/AlphaFill.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "markup/links/TBibleFormatOptions.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichView.h"
#include "store/TVolume.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QToolBar>

#include <algorithm>

TFlashHeader::TFlashHeader(IFlashHeaderHost& view, TRichView& reader)
    : QWidget(view.Frame()), FBV(view), FReader(reader) {
    setObjectName(QStringLiteral("FlashHeader"));
    // Each paint covers the whole strip with the rendered image, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would reach mouseMoveEvent only while a button is held.
    setMouseTracking(true);
    resize(0, 0);
    hide();
    // The text area narrows when its scroll bar comes and goes, not only
    // when the reader is resized.
    reader.viewport()->installEventFilter(this);
}

bool TFlashHeader::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == FReader.viewport() && !isHidden())
        UpdateBounds();
    // The resize is only watched; the viewport still has to handle it itself.
    return false;
}

int TFlashHeader::StripHeight(int measured, int ppi) {
    if (measured <= 0)
        return MinimumHeight;
    // For example 15 measured at 144 pixels per inch gives 17, then 17 * 144 / 96 = 25 (rounded
    // down); 10 measured at 96 gives 12, which is raised to 14.
    int height = measured + 2;
    if (ppi != 96 && ppi > 0)
        height = height * ppi / 96;
    return std::max(height, MinimumHeight);
}

QString TFlashHeader::ColumnCaption(TViewType viewType, int column, const TVolumes& shownParallel,
                                    const TVolumePtr& current, const TModules& inlineCmts) {
    const auto commentary = [&](int index) {
        return index >= 0 && index < int(inlineCmts.size()) && inlineCmts[size_t(index)]
                 ? inlineCmts[size_t(index)]->Abbreviation()
                 : QString();
    };
    const auto withBlankAfter = [](const QString& text) { return text.isEmpty() ? text : text + u' '; };
    if (column < 0)
        return {};
    if (viewType == TViewType::vtParallel) {
        const int bibles = int(shownParallel.size());
        // With two Bibles shown, column 2 is commentary 0 and column 3 commentary 1.
        if (column >= bibles)
            return withBlankAfter(commentary(column - bibles));
        const QString title = shownParallel[size_t(column)] ? shownParallel[size_t(column)]->ShortTitle() : QString();
        return title.isEmpty() ? title : u' ' + title + u' ';
    }
    if (column == 0)
        return withBlankAfter(current ? current->ShortTitle() : QString());
    return withBlankAfter(commentary(column - 1));
}

void TFlashHeader::UpdateBounds() {
    const int measured = GlobalUtils::TextHeightInControl(this, font(), QStringLiteral("Wpy"));
    const int height = StripHeight(measured, logicalDpiY());
    QWidget* area = FReader.viewport();
    // The strip is a child of the view's frame, so the viewport's corner is converted to the
    // frame's coordinates; mapTo needs the frame to be an ancestor of the viewport.
    setGeometry(QRect(area->mapTo(parentWidget(), QPoint(0, 0)), QSize(area->width(), height)));
    raise();
    update();
}

QImage TFlashHeader::Render() {
    const QSize size = this->size();
    QImage strip(size, QImage::Format_ARGB32);
    if (size.isEmpty())
        return strip;
    // The text under the strip, as the reader paints it.
    QImage snapshot(size, QImage::Format_ARGB32);
    snapshot.fill(Qt::white);
    // The strip does not lie inside the viewport's widget tree, so this render cannot paint the
    // strip into its own snapshot.
    FReader.viewport()->render(&snapshot, QPoint(0, 0), QRegion(QRect(QPoint(0, 0), size)));

    const QColor back = ToQColor(FBV.ParsingHelper().BackColor);
    strip.fill(back.isValid() ? back : palette().color(QPalette::Base));
    {
        // The inner scope ends the painter before the blend works on the same image.
        QPainter painter(&strip);
        PaintCaptions(painter);
    }
    AlphaBlendConstant(strip, snapshot, SnapshotAlpha, SnapshotBias);
    return strip;
}

void TFlashHeader::PaintCaptions(QPainter& painter) {
    const TParsingHelper& helper = FBV.ParsingHelper();
    TRVDocument& doc = FReader.Document();
    const int t = helper.TableItemNo;
    if (t < 0 || t >= doc.ItemCount() || !doc.GetTable(t))
        return;
    const TRVTableItem& table = *doc.GetTable(t);
    const std::optional<QRect> tableRect = FReader.GetItemRect(doc, t);
    if (!tableRect)
        return;

    // Only the family follows the tab bar; size and weight are fixed.
    QFont font(FBV.TabBar()->font().family());
    font.setPointSize(9);
    font.setBold(true);
    painter.setFont(font);
    // A system colour as the text colour draws black.
    const TColor textColor = helper.FormatOptions.FontColor;
    painter.setPen(textColor >= 0 ? ToQColor(textColor) : QColor(Qt::black));
    const QFontMetrics metrics(font);

    for (int col = 0; col < table.ColCount(); ++col) {
        const TRVTableCell* cell = nullptr;
        // A cell that spans columns would give the caption a place wider than its column, so the
        // rows are searched downwards for the first cell of exactly one column.
        for (int row = 0; row < table.RowCount() && !cell; ++row)
            if (const TRVTableCell* candidate = table.Cells(row, col); candidate && candidate->ColSpan() == 1)
                cell = candidate;
        if (!cell)
            continue;
        const std::optional<QRect> cellRect = FReader.GetCellRect(cell->Data());
        if (!cellRect)
            continue;
        const QString text = ColumnCaption(FBV.ViewType(), col, FBV.ShownParallelVolumes(), FBV.CurrentVolume(),
                                           helper.FormatOptions.InlineCmts);
        // The first column without a caption ends the loop, so the columns to its right get none
        // either.
        if (text.isEmpty())
            break;
        // The cell's place in the table, 8 pixels in, as wide as the cell.
        const QRect box(cellRect->left() - tableRect->left() + 8, 0, cellRect->width(), height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, box.width()));
    }
}

void TFlashHeader::paintEvent(QPaintEvent*) {
    if (!isVisible())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

void TFlashHeader::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // The snapshot is as old as the last paint; a move over the strip takes a new one.
    update();
}
