#pragma once
// The toolbar theme "MirandaOV": buttons with cut corners smoothed into the
// background, hot, checked and pressed states as vertical gradients between
// the button face, its highlight and a shadow tint, menus in the window
// colour with dotted separators, graded status bars.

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
    void PaintMenuItemFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item);
    // The shared glyph cells, 16 × 16, rows most significant bit leftmost:
    // 0 close cross, 2 minimise bar, 3 restore symbol (1, maximise, unused).
    static const std::array<uint16_t, 16>* GlyphCell(int cell);
    // Button kinds: close 0, minimise 1, maximise 2, restore 3.
    void PaintMDIButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item, int kind);
    struct TDockPanelInfo {
        bool IsVertical = true;
        TColor Color = clNone;
        bool ShowCaption = true;
        int CloseButtonState = 0;
        QString Caption;
    };
    void PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TDockPanelInfo& info);
    // Edit buttons: kind drop-down 1, spin 2; state bits disabled 1, hot 2,
    // pressed 4 (spin: up pressed 4, down pressed 8).
    struct TEditButtonInfo {
        int ButtonType = 1;
        int ButtonState = 0;
    };
    struct TEditInfo {
        int LeftBtnWidth = 0;
        int RightBtnWidth = 0;
        TEditButtonInfo RightBtnInfo;
    };
    void PaintEditFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        const TEditInfo& edit);
    void PaintEditButton(TThemeCanvas& canvas, const TThemeRect& r, TThemeItemInfo item,
                         const TEditButtonInfo& button);
    // W is the system's menu check width (SM_CXMENUCHECK).
    void PaintMenuItem(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                       int checkWidth = 13);
    // (-1, -1) for a hot idle icon of a list that does not draw its own states.
    QPoint GetImageOffset(const TThemeItemInfo& item, bool stateDrawingList) const;
    // The border, grip bar and close button of a tool bar; g the grip size,
    // closeButton the close button's rectangle.
    struct TToolbarInfo {
        int ViewType = ViewKind::Toolbar;
        bool IsVertical = false;
        bool AllowDrag = true;
        int BorderStyle = 1;
        int GripStyle = 0;
        int CloseButtonState = 0;
    };
    void PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TToolbarInfo& info, int g,
                            TThemeRect closeButton);
    void PaintCheckMark(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item);
    void PaintChevron(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item);
    void PaintDropDownArrow(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item);
    void PaintSeparator(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        bool horizontal);
    void PaintFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item);
    void PaintPopupNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TThemeRect& parentItem);
    void PaintDock(TThemeCanvas& canvas, const TThemeRect& dock);
    // Parts: background 0, pane 1, last pane 2, size grip 3.
    void PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& r, int part);
    // Kinds: check box 1, radio button 2; state bits: checked 1, mixed 2,
    // disabled 4, hot 8, pushed 16.
    void PaintFrameControl(TThemeCanvas& canvas, const TThemeRect& r, int kind, int state);
};

// The drawing helpers of the theme.
namespace MirandaDraw {
void RoundFrame(TThemeCanvas& canvas, const TThemeRect& q, int p, int r, TColor main, TColor second);
void CutCornerOutline(TThemeCanvas& canvas, const TThemeRect& q, int p, int r, TColor color);
// One-pixel bands (Linux has no gradient-fill service).
void GradientFill(TThemeCanvas& canvas, const TThemeRect& q, TColor first, TColor last, bool vertical);
void RoundGradientBox(TThemeCanvas& canvas, const TThemeRect& q, TColor bottom, TColor top, TColor topRow);
} // namespace MirandaDraw
