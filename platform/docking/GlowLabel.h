#pragma once
// A label whose text has a glow of another colour towards the bottom-right,
// as captions of menu labels and of the dock guide show it.

#include "foundation/base/ovColors.h"

#include <QLabel>

class TGlowLabel : public QLabel {
    Q_OBJECT
public:
    explicit TGlowLabel(QWidget* parent = nullptr);

    // clNone: no glow.
    TColor GlowColor() const { return FGlowColor; }
    void SetGlowColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FGlowColor = clNone;
};
