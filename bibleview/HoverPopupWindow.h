#pragma once
// A plain hover pop-up: a frameless tool window that holds whatever its
// owner puts in it. It serves the view until the shell's pop-up takes its
// place.

#include "bibleview/BibleViewShell.h"

#include <QFrame>

class TRichView;

class THoverPopupWindow final : public QFrame, public IHoverPopup {
    Q_OBJECT
public:
    explicit THoverPopupWindow(QWidget* parent = nullptr);

    bool PopupVisible() const override { return isVisible(); }
    void HidePopup(int delay) override;
    void ActivatePopup() override;
    QPoint PopupTopLeft() const override { return frameGeometry().topLeft(); }
    // Its own reader, emptied.
    TRichView* PrepareContent(int kind) override;
    // Near the pointer, as high as its content (within limits).
    void PopupAtCursor(QWidget* control) override;

private:
    TRichView* FReader = nullptr;
};
