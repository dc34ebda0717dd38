#pragma once
// "Page Margins": the empty space around the text of a book view's reader,
// in pixels, changed live. Modeless and shown without taking the focus from
// the view; "Cancel" (Esc) puts back the margins the reader had when the
// dialog was attached to the view. The mouse wheel anywhere over the dialog
// steps the spin edit under the pointer by one. The view keeps the margins
// with its own settings.

#include "foundation/ui/ovForms.h"

#include <QPointer>
#include <QRect>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TFmBookView;

class TfrmBookMargins : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmBookMargins(QWidget* owner = nullptr);
    ~TfrmBookMargins() override;

    // Remembers the view and its reader's margins, and shows them.
    void AttachToView(TFmBookView* view);
    // A change of the spin edit (typed, spun or by the wheel): with "Equal
    // values" its partner takes the value; the reader takes the four values
    // and is formatted at once.
    void SpinChanged(QSpinBox* spin);
    // The wheel over the dialog at the point of the screen: the spin edit
    // under it (top, bottom, left, right checked in that order) changes by
    // one in the wheel's direction; false when none is there.
    bool WheelAt(const QPoint& globalPos, int delta);
    // "Reset Defaults": 5, 5, 5 and 0 (left, top, right, bottom).
    void lblDefaultsClick();
    // The margins the dialog began with.
    QRect Original() const { return FOriginal; }

    QLabel* lblTitle;
    QLabel* lblSubtitle;
    QLabel* lblOffsets;
    QSpinBox* spnLeft;
    QSpinBox* spnTop;
    QSpinBox* spnRight;
    QSpinBox* spnBottom;
    QCheckBox* chkEqual;
    QLabel* lblHint;
    QLabel* lblDefaults;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    void SetValues(int left, int top, int right, int bottom);

    QPointer<TFmBookView> FView;
    QRect FOriginal; // left, top, right, bottom as coordinates
    bool FLoading = false;
};
