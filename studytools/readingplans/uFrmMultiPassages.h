#pragma once
// How much to read each time of each passage line of a new reading plan:
// a pop-up with one row per line (its ranges, an amount, chapters or
// verses, and "Cycle if needed"). Made for one showing; when it closes it
// calls OnClosed, and its owner reads Params and frees it.

#include "studytools/readingplans/NewReadingPlanBuilder.h"

#include <QFrame>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class TfrmMultiPassages : public QFrame {
    Q_OBJECT
public:
    explicit TfrmMultiPassages(QWidget* parent = nullptr);
    ~TfrmMultiPassages() override;

    // One row per line; the parameters fill the rows when they have one
    // entry per line (else 3 chapters, cycling).
    void SetPassages(const TBCVRsArray& lines, const TPassageReadParams& params);
    TPassageReadParams Params() const;
    // Shows it 2 pixels below the widget, inside the work area.
    void PopupBelow(const QWidget* anchor);

    struct TRow {
        QLabel* Label;
        QSpinBox* Amount;
        QComboBox* Unit;
        QCheckBox* Cycle;
    };
    const std::vector<TRow>& Rows() const { return FRows; }
    QLabel* lblTitle;
    QLabel* lblClose;
    std::function<void()> OnClosed;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<TRow> FRows;
};
