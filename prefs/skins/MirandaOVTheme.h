#pragma once
// The toolbar theme "MirandaOV": buttons with cut corners smoothed into the
// background, hot, checked and pressed states as vertical gradients between
// the button face, its highlight and a shadow tint, menus in the window
// colour with dotted separators, graded status bars.

#include "prefs/skins/ThemeInfo.h"
#include "prefs/skins/ToolbarTheme.h"

#include <array>

class TTBXMirandaOVTheme : public TTBXTheme {
public:
    static inline const QString RegisteredName = QStringLiteral("MirandaOV");

    // The rows of the button and menu-item colour tables.
    enum TButtonRow {
        bNormal,
        bDisabled,
        bSelected,
        bPushed,
        bHot,
        bDisabledHot,
        bSelectedHot,
        bPopupParent,
        bCount
    };
    enum TMenuRow { mNormal, mDisabled, mHot, mDisabledHot, mCount };
    struct TPartColors {
        TColor Body = clNone, Text = clNone, Frame = clNone;
    };

    explicit TTBXMirandaOVTheme(const QString& name);
    ~TTBXMirandaOVTheme() override;
    // Live instances (the shared glyph cells are held while any lives).
    static int InstanceCount();

    // The colour set.
    void SetupColorCache();
    TColor MenubarColor = clNone, ToolbarColor = clNone, PopupColor = clNone, DockPanelColor = clNone;
    TColor PopupFrameColor = clNone, EditFrameColor = clNone, EditFrameHotColor = clNone,
           DisabledColor = clNone;
    std::array<TPartColors, bCount> ButtonColors;
    std::array<TPartColors, mCount> MenuItemColors;

    static TButtonRow ButtonRow(const TThemeItemInfo& item);
    static TMenuRow MenuRow(const TThemeItemInfo& item);
    static bool IsMenuItem(const TThemeItemInfo& item);
    TPartColors PartColors(const TThemeItemInfo& item) const;
    TPartColors ButtonColorsOf(const TThemeItemInfo& item) const;

    TColor GetItemColor(const TThemeItemInfo& item) override;
    TColor GetItemTextColor(const TThemeItemInfo& item) override;
    TColor GetItemImageBackground(const TThemeItemInfo& item) override;
    TColor GetViewColor(int viewType) override;
    QPoint GetViewBorder(int viewType) override;
    int GetIntegerMetric(int index) override;
    bool GetBooleanMetric(int index) override;
    TThemeRect GetMargins(int kind) override;
    int GetPopupShadowType() override { return 3; }
    void SystemChanged() override { SetupColorCache(); }

    void PaintButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintMenuItemFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    // The shared glyph cells, 16 × 16, rows most significant bit leftmost:
    // 0 close cross, 2 minimise bar, 3 restore symbol (1, maximise, unused).
    static const std::array<uint16_t, 16>* GlyphCell(int cell);
    void PaintMDIButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        int kind) override;
    using TDockPanelInfo = TThemeDockPanelInfo;
    void PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TDockPanelInfo& info) override;
    using TEditButtonInfo = TThemeEditButtonInfo;
    using TEditInfo = TThemeEditInfo;
    void PaintEditFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        const TEditInfo& edit) override;
    void PaintEditButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                         const TEditButtonInfo& button) override;
    void PaintMenuItem(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                       int checkWidth = 13) override;
    // (-1, -1) for a hot idle icon of a list that does not draw its own states.
    QPoint GetImageOffset(const TThemeItemInfo& item, bool stateDrawingList) const override;
    using TToolbarInfo = TThemeToolbarInfo;
    void PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TToolbarInfo& info) override;
    void PaintCheckMark(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintChevron(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintDropDownArrow(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintSeparator(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        bool horizontal) override;
    void PaintFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintPopupNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TThemePopupInfo& popup) override;
    // The dock rectangle filled with the button face.
    void PaintDock(TThemeCanvas& canvas, const TThemeRect& client, const TThemeRect& dock,
                   int position) override;
    void PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& r, int part) override;
    void PaintFrameControl(TThemeCanvas& canvas, const TThemeRect& r, int kind, int state) override;
    // Shifted by (1, 1) when pressed or checked (not on menu bars while
    // menus are flat); disabled text flat, never embossed.
    void PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                      const QString& text, int format, bool rotated, TColor fontColor = clNone,
                      const QFont& font = QFont()) override;
    // The desktop's raised frame and small caption; visual styles are off.
    void PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& r,
                             const TThemeWindowInfo& info) override;
    // Disabled icons as a silhouette or a shadow, idle ones mixed with the
    // window colour.
    void PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                    const TThemeImageList& images, int index) override;
    // The desktop's scroll button, flat when hot.
    void PaintPageScrollButton(TThemeCanvas& canvas, const TThemeRect& r, int direction, bool hot) override;
};

// The drawing helpers of the theme.
namespace MirandaDraw {
void RoundFrame(TThemeCanvas& canvas, const TThemeRect& q, int p, int r, TColor main, TColor second);
void CutCornerOutline(TThemeCanvas& canvas, const TThemeRect& q, int p, int r, TColor color);
// One-pixel bands (Linux has no gradient-fill service).
void GradientFill(TThemeCanvas& canvas, const TThemeRect& q, TColor first, TColor last, bool vertical);
void RoundGradientBox(TThemeCanvas& canvas, const TThemeRect& q, TColor bottom, TColor top, TColor topRow);
} // namespace MirandaDraw
