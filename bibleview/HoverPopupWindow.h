#pragma once
// A plain hover pop-up: a frameless tool window with a reader that a view
// fills, shown near the mouse pointer. It serves the view until the shell's
// pop-up takes its place.

#include "bibleview/BibleViewShell.h"

#include <QFrame>
#include <memory>

class TRVStyle;
class TRichView;

class THoverPopupWindow final : public QFrame, public IHoverPopup {
    Q_OBJECT
public:
    explicit THoverPopupWindow(QWidget* parent = nullptr);
    ~THoverPopupWindow() override;

    bool PopupVisible() const override { return isVisible(); }
    void HidePopup(int delay) override;
    void ActivatePopup() override;
    QPoint PopupTopLeft() const override { return frameGeometry().topLeft(); }

    bool CanShow() const override;
    THoverContent* Content() override { return &FContent; }
    TRichView* PrepareContent(THoverContentKind kind) override;
    void SetLinkHandler(std::function<void(TRichView* sender, int id)> handler) override;
    void PopupAtCursor(QWidget* control) override;

    TRichView& Reader() const { return *FReader; }

private:
    THoverContent FContent;
    std::unique_ptr<TRVStyle> FStyle;
    TRichView* FReader;
    std::function<void(TRichView*, int)> FLinkHandler;
    bool FActivated = false;
};
