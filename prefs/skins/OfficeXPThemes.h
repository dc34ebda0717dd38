#pragma once
// The rules the two flat themes "NewOfficeXPOV" and "OfficeXPOV" share: the
// colour tables with their normal and low-colour columns, the row choice,
// view colours, metrics, and the painting of buttons, menu items, popup
// frames, separators, page-scroll buttons, edit fields, check boxes and
// close buttons. Each theme adds its toolbar colour, grips, borders,
// images, floating windows and status bar.

#include "prefs/skins/ThemeInfo.h"

#include <QFont>
#include <array>

class TTBXOfficeXPBaseTheme : public TTBXTheme {
public:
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

    explicit TTBXOfficeXPBaseTheme(const QString& name) : TTBXTheme(name) {}

    // The colour set, rebuilt from the desktop's state: low colour chooses
    // the second column, high contrast and visual styles are kept for the
    // painting.
    virtual void SetupColorCache(const TThemeEnvironment& env) = 0;
    void SystemChanged() override { SetupColorCache(ThemeEnvironment()); }
    // The state the colour set was last built from.
    const TThemeEnvironment& Environment() const { return FEnv; }

    TColor StatusBarColor = clNone, MenubarColor = clNone, ToolbarColor = clNone, PopupColor = clNone,
           DockPanelColor = clNone, PopupFrameColor = clNone;
    // The hot tint (H) and the soft shadow (S) the tables are built from.
    TColor HotColor = clNone, SoftShadow = clNone;
    std::array<TPartColors, bCount> ButtonColors;
    std::array<TPartColors, mCount> MenuItemColors;
    TColor ToolbarSeparatorColor = clNone, PopupSeparatorColor = clNone;

    static TButtonRow ButtonRow(const TThemeItemInfo& item);
    static TMenuRow MenuRow(const TThemeItemInfo& item);
    // A popup menu's own item (not toolbar-styled).
    static bool IsMenuItem(const TThemeItemInfo& item);
    // The part colours: the menu-item table for menu items, else the
    // button table; on embedded tool bars none bodies and frames filled in.
    TPartColors PartColors(const TThemeItemInfo& item) const;
    // Always the button table; on embedded tool bars clWindowFrame frames
    // selected items.
    TPartColors ButtonColorsOf(const TThemeItemInfo& item) const;

    TColor GetItemColor(const TThemeItemInfo& item) override;
    TColor GetItemTextColor(const TThemeItemInfo& item) override;
    TColor GetItemImageBackground(const TThemeItemInfo& item) override;
    TColor GetViewColor(int viewType) override;
    QPoint GetViewBorder(int viewType) override;
    int GetIntegerMetric(int index) override;
    TThemeRect GetMargins(int kind) override;
    int GetPopupShadowType() override { return 2; }
    TThemeRect GetViewMargins(int) override { return {}; }
    QPoint GetImageOffset(const TThemeItemInfo& item, bool stateDrawingList) const override;

    void PaintButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintCheckMark(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintChevron(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintDropDownArrow(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    void PaintEditFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        const TThemeEditInfo& edit) override;
    void PaintEditButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                         const TThemeEditButtonInfo& button) override;
    // Button kinds: close 0, minimise 1, maximise 2, restore 3.
    void PaintMDIButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        int kind) override;
    void PaintMenuItemFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) override;
    // checkWidth: the system's menu check width (SM_CXMENUCHECK).
    void PaintMenuItem(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                       int checkWidth = 13) override;
    // Directions: up 1, down 2, left 3, right 4.
    void PaintPageScrollButton(TThemeCanvas& canvas, const TThemeRect& r, int direction, bool hot) override;
    void PaintPopupNCArea(TThemeCanvas& canvas, const TThemeRect& r, const TThemePopupInfo& popup) override;
    void PaintSeparator(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                        bool horizontal) override;
    // Kinds: check box 1, radio button 2; state bits: checked 1, mixed 2,
    // disabled 4, hot 8, pushed 16.
    void PaintFrameControl(TThemeCanvas& canvas, const TThemeRect& r, int kind, int state) override;

    // The close cross (8 × 7) on a button of the table's pushed, hot or
    // normal row for the state bits (hot 2, pressed 4).
    void PaintCloseButton(TThemeCanvas& canvas, TThemeRect r, int state);
    // The text of an item in the canvas font colour (none: the item's text
    // colour), transparent, in the given format.
    void PaintCaptionText(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                          const QString& text, int format, bool rotated, TColor fontColor, const QFont& font);

    // The colours of a size grip's line groups for a grip of n pixels, the
    // face colour where a group starts with one.
    static std::vector<TColor> GripGroup(int n, TColor face);

protected:
    // The part of the rebuild both themes share, after the status-bar,
    // menu-bar and tool-bar colours are set: popup, dock-panel and popup
    // frame colours, H, S, the two tables and the separators.
    void BuildSharedColors(const TThemeEnvironment& env);
    // Nearest() over the shared colours but the status bar's.
    void SnapSharedColors();

    TThemeEnvironment FEnv;
};
