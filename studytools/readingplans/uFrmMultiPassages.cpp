/*
 * Lays out a small pop-up that asks for a reading amount per passage line and reads the answers
 * back. SetPassages builds the rows and sizes the frame, PopupBelow then places it by that size
 * and shows it, and Params reads the values straight from the row widgets. Closing by the link or,
 * as Qt pop-ups allow, by a click outside hides the frame, which ends in hideEvent and so in
 * OnClosed; the two ways are not told apart.
 */
#include "studytools/readingplans/uFrmMultiPassages.h"

#include "foundation/ui/FormUtils.h"
#include "foundation/versification/BookNames.h"
#include "studytools/readingplans/uFrmRPPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>

namespace {

constexpr int RowStep = 25;
constexpr int FirstRowTop = 36;
constexpr int DesignedHeight = 90; // the title, one row and the close link

} // namespace

TfrmMultiPassages::TfrmMultiPassages(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("TfrmMultiPassages"));
    setFrameShape(QFrame::Box);
    lblTitle = new QLabel(QStringLiteral("How much do you want to read of each passage each time?"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->move(8, 8);
    lblTitle->adjustSize();
    lblClose = new QLabel(QStringLiteral("<a href=\"close\">Close</a>"), this);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->adjustSize();
    connect(lblClose, &QLabel::linkActivated, this, [this] { close(); });
}

TfrmMultiPassages::~TfrmMultiPassages() = default;

void TfrmMultiPassages::SetPassages(const TBCVRsArray& lines, const TPassageReadParams& params) {
    for (const TRow& row : FRows) {
        delete row.Label;
        delete row.Amount;
        delete row.Unit;
        delete row.Cycle;
    }
    FRows.clear();
    // Parameters belong to lines by position, so with a different count none of them is used and
    // the rows get their defaults.
    const bool fill = params.size() == lines.size();
    int labelWidth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        TRow row;
        row.Label = new QLabel(GlobalUtils::BCVRsToDisplayText(lines[i], 3) + QStringLiteral(":"), this);
        row.Label->adjustSize();
        row.Amount = new QSpinBox(this);
        row.Amount->setRange(1, 9999);
        row.Amount->setValue(fill ? params[i].Size : 3);
        row.Unit = new QComboBox(this);
        row.Unit->addItems({QStringLiteral("chapter(s)"), QStringLiteral("verse(s)")});
        row.Unit->setCurrentIndex(fill && params[i].ByVerses ? 1 : 0);
        row.Cycle = new QCheckBox(QStringLiteral("Cycle if needed"), this);
        row.Cycle->setChecked(fill ? params[i].Cycle : true);
        for (QWidget* w : {static_cast<QWidget*>(row.Amount), static_cast<QWidget*>(row.Unit),
                           static_cast<QWidget*>(row.Cycle)})
            w->adjustSize();
        labelWidth = std::max(labelWidth, row.Label->width());
        FRows.push_back(row);
    }
    // Placing needs a second pass because the amounts line up behind the widest label, which is
    // known only after the first one.
    int right = 0;
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TRow& row = FRows[i];
        const int top = FirstRowTop + int(i) * RowStep;
        row.Label->move(8, top + 3);
        row.Amount->move(8 + labelWidth + 5, top);
        row.Unit->move(row.Amount->x() + row.Amount->width() + 5, top);
        row.Cycle->move(row.Unit->x() + row.Unit->width() + 5, top + 2);
        right = std::max(right, row.Cycle->x() + row.Cycle->width());
    }
    const int width = std::max(lblTitle->x() + lblTitle->width() + 20, right + 10);
    // One row fits the designed height. Three rows give 90 + 25 * 2 = 140; no rows give -1 after
    // the cast to int, raised to 0, so the height stays 90.
    const int height = DesignedHeight + RowStep * std::max(0, int(FRows.size()) - 1);
    resize(width, height);
    lblClose->move(width - lblClose->width() - 8, height - lblClose->height() - 6);
}

TPassageReadParams TfrmMultiPassages::Params() const {
    TPassageReadParams params;
    for (const TRow& row : FRows)
        params.push_back({row.Amount->value(), row.Unit->currentIndex() == 1, row.Cycle->isChecked()});
    return params;
}

void TfrmMultiPassages::PopupBelow(const QWidget* anchor) {
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    move(PopupPosition(below, size(), WorkAreaNearestTo(below)));
    show();
}

// Qt is still busy hiding the frame when OnClosed runs, so the handler must not delete the frame
// on the spot.
void TfrmMultiPassages::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (OnClosed)
        OnClosed();
}
