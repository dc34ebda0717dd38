#pragma once
// The toolbar theme "OfficeXPOV": flat throughout, whatever the visual
// style: tool bars in a light tint of the button face as blocks with cut
// corners and a grip of short lines, menus and hot items as in
// "NewOfficeXPOV", hot icons lifted over a flat shadow, idle icons faded
// towards the window colour, flat coloured frames for floating windows and
// dock panels, status panes framed in one flat colour.

#include "prefs/skins/OfficeXPThemes.h"

class TTBXOfficeXPOVTheme : public TTBXOfficeXPBaseTheme {
public:
    static inline const QString RegisteredName = QStringLiteral("OfficeXPOV");

    explicit TTBXOfficeXPOVTheme(const QString& name);
    ~TTBXOfficeXPOVTheme() override;
    static int InstanceCount();

    void SetupColorCache(const TThemeEnvironment& env) override;

    // Border, caption and caption text of a floating window's frame.
    struct TFrameColors {
        TColor Border = clNone, Caption = clNone, Text = clNone;
    };
    TFrameColors WindowFrameColors[2], PanelFrameColors[2]; // inactive 0, active 1
    TColor GripColor = clNone, IconShadowColor = clNone, StatusPaneFrameColor = clNone;

    bool GetBooleanMetric(int index) override;

    void PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                      const QString& text, int format, bool rotated, TColor fontColor = clNone,
                      const QFont& font = QFont()) override;
    // Nothing is painted.
    void PaintDock(TThemeCanvas&, const TThemeRect&, const TThemeRect&, int) override {}
    void PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& r,
                              const TThemeDockPanelInfo& info) override;
    void PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& r,
                             const TThemeWindowInfo& info) override;
    void PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                    const TThemeImageList& images, int index) override;
    void PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& r,
                            const TThemeToolbarInfo& info) override;
    void PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& r, int part) override;
};
