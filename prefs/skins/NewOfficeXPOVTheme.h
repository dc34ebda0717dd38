#pragma once
// The toolbar theme "NewOfficeXPOV": flat menus and buttons (a near-white
// popup with a button-face image column, hot and checked items tinted
// towards the highlight and framed in it) on tool bars of the plain button
// face; docks, grips, the status bar and floating frames in the visual
// style where one is active, else in the classic raised look.

#include "prefs/skins/OfficeXPThemes.h"

class TTBXNewOfficeXPOVTheme : public TTBXOfficeXPBaseTheme {
public:
    static inline const QString RegisteredName = QStringLiteral("NewOfficeXPOV");

    explicit TTBXNewOfficeXPOVTheme(const QString& name);
    ~TTBXNewOfficeXPOVTheme() override;
    // Live instances (the shared glyph cells are held while any lives).
    static int InstanceCount();

    void SetupColorCache(const TThemeEnvironment& env) override;

    bool GetBooleanMetric(int index) override;

    // rotated: reads bottom to top. fontColor: the canvas font colour (none:
    // the item's text colour).
    void PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                      const QString& text, int format, bool rotated, TColor fontColor = clNone,
                      const QFont& font = QFont()) override;
    // Dock positions: top 1, bottom 2, left 3, right 4.
    void PaintDock(TThemeCanvas& canvas, const TThemeRect& client, const TThemeRect& dock,
                   int position) override;
    void PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& r,
                              const TThemeDockPanelInfo& info) override;
    void PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& r,
                             const TThemeWindowInfo& info) override;
    void PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                    const TThemeImageList& images, int index) override;
    void PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& r,
                            const TThemeToolbarInfo& info) override;
    // Parts: background 0, pane 1, last pane 2, size grip 3.
    void PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& r, int part) override;

    // The colour of the right and bottom tool-bar border lines under visual
    // styles.
    static TColor ToolbarBorderColor();
};
