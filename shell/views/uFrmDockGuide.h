#pragma once
// The dock guide: a borderless, translucent, round-cornered window that the
// program lays over a rectangle of the screen to point at something (the
// view a menu entry is about to act on, where a view will be docked, the
// main window under a modal page, a busy view). It never takes the focus
// and never gets a taskbar entry.
//
// One instance, made on first use by whichever caller needs it (Instance)
// and kept until the application object goes; Existing answers it without
// making it. Callers that change its look (SetColor, SetAlphaBlendValue,
// the text of Msg) call ResetAppearance before and after their use.
//
// White is the see-through colour: white pixels of the window are not drawn,
// so the white text of Msg shows as holes with a sky-blue glow.

#include "foundation/base/ovColors.h"

#include <QWidget>

class TGlowLabel;

class TfrmDockGuide : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDockGuide(QWidget* parent = nullptr);
    ~TfrmDockGuide() override;

    static TfrmDockGuide* Instance();
    static TfrmDockGuide* Existing();

    // Places the window over the screen rectangle with its corners rounded
    // by a 20 x 20 ellipse, on top and shown, without activating it. An empty
    // rectangle shows nothing (a shown guide goes away).
    void ShowAt(const QRect& screenRect);
    // Hides a shown guide without activating anything and repaints Msg; a
    // guide that is not shown stays as it is.
    void HideGuide();
    // Colour clActiveCaption, no text, alpha 100.
    void ResetAppearance();

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // 0 (invisible) .. 255 (opaque).
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int alpha);

    // The text, filling the window: centred, wrapped, white, 13 pixels
    // high in the "Default" font, glowing sky blue.
    TGlowLabel* Msg;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateShape();

    TColor FColor;
    int FAlphaBlendValue = 100;
    bool FShaping = false;
};
