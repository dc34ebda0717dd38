#pragma once
// The toolbar theme "StripesOV": the classic button-face look with fine
// horizontal stripes (a darker and a lighter line every 5 pixels on tool
// bars), raised one-pixel edges, buttons with cut corners showing their
// states as checkerboards of highlight tints, grips and free caption parts
// in a texture of highlight and shadow dot pairs, hot menu items in the
// highlight colour with the same stripes. It keeps the Default theme's image
// offset, image background, view margins, check mark, chevron, margins and
// the metrics it does not set.

#include "prefs/skins/ThemeInfo.h"

#include <QFont>

class TTBXStripesOVTheme : public TTBXTheme {
public:
    static inline const QString RegisteredName = QStringLiteral("StripesOV");

    explicit TTBXStripesOVTheme(const QString& name);
    ~TTBXStripesOVTheme() override;
    static int InstanceCount();

    // The colour set; low colour chooses the second column.
    void SetupColorCache(const TThemeEnvironment& env);
    void SystemChanged() override { SetupColorCache(ThemeEnvironment()); }
    const TThemeEnvironment& Environment() const { return FEnv; }
    TColor ToolbarColor = clNone, DockPanelColor = clNone, SoftShadow = clNone;

    // The tints computed while painting.
    TColor EdgeGrey() const;
    TColor LineGrey() const;
    TColor PushedTint() const;
    TColor PressedTint() const;
    TColor HotTint() const;
    TColor HotOutline() const;
    TColor CloseOutline(bool pressed) const;
    TColor EmbeddedFill() const;
    TColor EmbeddedOutline() const;
    TColor GripLight() const;
    TColor GripDark() const;
    // The menus' colour (clMenu).
    static TColor MenuColor();

    TColor GetItemColor(const TThemeItemInfo& item) override;
    TColor GetItemTextColor(const TThemeItemInfo& item) override;
    TColor GetViewColor(int viewType) override;
    QPoint GetViewBorder(int viewType) override;
    int GetIntegerMetric(int index) override;
    bool GetBooleanMetric(int) override { return false; }
    int GetPopupShadowType() override { return 3; }

    // The striped background.
    void PaintBackground(TThemeCanvas& canvas, const TThemeRect& r, const TThemeRect& clip, TColor color,
                         bool transparent, int viewType) override;
    void PaintButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                      const QString& text, int format, bool rotated, TColor fontColor = clNone,
                      const QFont& font = QFont()) override;
    void PaintDropDownArrow(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    // The frame of an edit field.
    void PaintFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintEditFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        const TThemeEditInfo& edit) override;
    void PaintEditButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                         const TThemeEditButtonInfo& button) override;
    // Nothing is painted.
    void PaintDock(TThemeCanvas&, const TThemeRect&, const TThemeRect&, int) override {}
    void PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& r,
                              const TThemeDockPanelInfo& info) override;
    void PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& r,
                             const TThemeWindowInfo& info) override;
    void PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                    const TThemeImageList& images, int index) override;
    void PaintMDIButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        int kind) override;
    void PaintMenuItemFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintMenuItem(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                       int checkWidth = 13) override;
    void PaintPageScrollButton(TThemeCanvas& canvas, const TThemeRect& r, int direction, bool hot) override;
    void PaintPopupNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TThemePopupInfo& popup) override;
    void PaintSeparator(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        bool horizontal) override;
    void PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& r,
                            const TThemeToolbarInfo& info) override;
    void PaintFrameControl(TThemeCanvas& canvas, const TThemeRect& r, int kind, int state) override;
    void PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& r, int part) override;

    // The cut-corner outline: left cut a, right cut b.
    static void CutCornerOutline(TThemeCanvas& canvas, const TThemeRect& r, int a, int b, TColor color);
    // The dot texture over r shrunk by the inset, in colour c (none: lone
    // highlight and shadow dot pairs).
    static void DotTexture(TThemeCanvas& canvas, const TThemeRect& r, int inset, TColor c);

private:
    bool IsHot(const TThemeItemInfo& item) const;
    // The close glyph (7 × 6) centred in r.
    static void CloseGlyph(TThemeCanvas& canvas, const TThemeRect& r, TColor color);
    TThemeEnvironment FEnv;
};
