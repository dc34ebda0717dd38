#pragma once
// The style that paints from the current skin's option table: panels, docks,
// tool bars, menus, buttons, tabs, headers and the status bar take the body
// and borders of their component in their state; whatever the table leaves
// unset the plain style paints.

#include "prefs/skins/SkinOptions.h"

#include <QProxyStyle>

class TSkinManager;
class QPainter;

namespace SkinPaint {

// Paints an entry's body (types 0, 1, 7, 9; no colour paints nothing).
void PaintBody(QPainter& painter, const QRect& rect, const TSkinEntry& body);
// Paints an entry's borders (type 0 square, 1 with the corner pixels left out).
void PaintBorders(QPainter& painter, const QRect& rect, const TSkinEntry& borders);
// Body, then borders; false when the option has neither (nothing painted).
bool PaintOption(QPainter& painter, const QRect& rect, const TSkinOption& option);

// The table's state of an item: disabled, then pushed, then checked (and
// hot), then hot, else normal.
TSkinState StateOf(bool enabled, bool pushed, bool checked, bool hot);

} // namespace SkinPaint

class TSkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the application's plain style.
    explicit TSkinStyle(const TSkinManager& skins);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    const TSkinOptions& Table() const;
    // Paints the component's option for the state; false when unset.
    bool Paint(QPainter* painter, const QRect& rect, TSkinComponent component, TSkinState state) const;

    const TSkinManager& FSkins;
};
