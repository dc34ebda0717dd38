#pragma once
// A pop-up that shows a form (a panel of controls) under a point of the
// screen, as a drop-down menu shows its items: the Bible choice of the
// search view and the book view's pop-ups put whole forms there. Unlike the
// borderless drop-downs of the verse pickers (bibleview/TPopupForm.h) it
// takes the keyboard focus, the user may resize it at its bottom-right
// corner, and it tells its owner the size to open with and that it closes.
//
// It closes like a menu: a click outside it, Escape, or ClosePopup (the
// form's own close button calls it). Whatever closed it, OnClosePopup runs
// once per showing, while the pop-up still has the size the user left it.

#include <QFrame>
#include <QPointer>
#include <functional>

class QRect;
class QVBoxLayout;

class TFormPopup : public QFrame {
    Q_OBJECT
public:
    explicit TFormPopup(QWidget* parent = nullptr);
    ~TFormPopup() override;

    // The form shown; the pop-up becomes its parent (the caller may take it
    // back with setParent). Setting another leaves the old one with the
    // pop-up.
    QWidget* PopupForm() const { return FForm; }
    void SetPopupForm(QWidget* form);

    // Shows the pop-up with its top-left corner at the screen point, moved
    // into the work area of the point's screen (PlaceInWorkArea). Its size
    // is the form's, unless OnBeforePopup changes it; the form then takes
    // the focus.
    void Popup(const QPoint& topLeft, int bottomGap = 0);
    void ClosePopup();
    bool IsPoppedUp() const { return FShowing; }

    // Where a pop-up of the size opens for the point: moved left when it
    // would pass the right edge of the work area, and up when it would end
    // less than bottomGap pixels above its bottom.
    static QPoint PlaceInWorkArea(const QPoint& point, const QSize& size, const QRect& workArea, int bottomGap);

    // Before it shows: the size it will have (the form's own at first).
    std::function<void(TFormPopup& sender, QSize& size)> OnBeforePopup;
    // As it closes.
    std::function<void(TFormPopup& sender)> OnClosePopup;

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceGrip();

    QVBoxLayout* FLayout;
    QWidget* FGrip;
    QPointer<QWidget> FForm;
    bool FShowing = false;
};
