#pragma once
// The preview of a new reading plan's sessions: a pop-up list, one row per
// session (its date or number, then its passages), with a "Close" link.
// Made for one showing; when it closes it calls OnClosed, and its owner
// frees it. Of the program's dialogs the one not owned by the main window.

#include "foundation/ui/ovForms.h"
#include "studytools/readingplans/NewReadingPlanBuilder.h"

#include <functional>

class QLabel;
class QTreeWidget;

class TfrmRPPreview : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmRPPreview(QWidget* parent = nullptr);
    ~TfrmRPPreview() override;

    // Fills the list (hourglass cursor meanwhile).
    void Fill(const TNewReadingPlanBuilder::TPreview& preview);
    // Shows it 2 pixels below the widget, inside the work area.
    void PopupBelow(const QWidget* anchor);

    QTreeWidget* lvPreview;
    QLabel* lblClose;
    std::function<void()> OnClosed;

protected:
    void hideEvent(QHideEvent* event) override;
};

// Where a pop-up of that size goes 2 pixels below the point: moved left or
// up to stay 2 pixels inside the right and 15 pixels inside the bottom of
// the work area.
QPoint PopupPosition(const QPoint& below, const QSize& size, const QRect& workArea);
