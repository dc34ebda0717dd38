#pragma once
// The style that paints the window's bars with the current toolbar theme:
// tool buttons, menus and the menu bar (popups joined to the item that
// opened them, items reached with the keys hot as the theme draws them),
// tool bars with their grips and separators, the status bar, dock-panel
// captions and floating frames, edit fields (line edits, combo and spin
// boxes), check boxes and radio buttons. Each
// element is painted by the theme on an image of its own (item-local
// coordinates, the view's colour under it) and drawn where it belongs; the
// texts stay the base style's in the theme's text colours. While "Default"
// is current everything goes to the base style (the skin style).

#include <QProxyStyle>

class TThemeRegistry;
class TTBXTheme;
struct TThemeItemInfo;

class TThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the base style, which the style takes over.
    explicit TThemeStyle(QStyle* base, TThemeRegistry& registry);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The theme that paints; nullptr while "Default" is current.
    TTBXTheme* Theme() const;

private:
    TThemeRegistry& FRegistry;
};

// Makes the theme of that name current and shows it in every window (the
// theme style installed over the application's style when it is not yet);
// false for a name not registered.
bool ShowToolbarTheme(const QString& name);
