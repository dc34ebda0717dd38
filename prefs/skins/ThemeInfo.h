#pragma once
// The records the toolbars hand to a theme's painting operations besides the
// item info: tool bars, dock panels, edit fields, floating windows and image
// lists, and the view kinds the core does not name.

#include "prefs/skins/ToolbarTheme.h"

#include <QImage>
#include <functional>
#include <vector>

namespace ViewKind {
constexpr int ChevronMenu = Popup | 0x0008;
// A dock-panel view that gets no stripes.
constexpr int PlainDockPanel = DockPanel | 0x0001;
constexpr int StatusBar = 0x10000;
} // namespace ViewKind

// The view kinds and item states the themes test.
namespace ThemeViews {
inline bool HasFlags(int value, int flags) {
    return (value & flags) == flags;
}
inline bool IsEmbedded(int viewType) {
    return HasFlags(viewType, ViewKind::Toolbar | ViewKind::Embedded);
}
inline bool IsMenuBar(int viewType) {
    return HasFlags(viewType, ViewKind::MenuBar);
}
inline bool IsHovered(const TThemeItemInfo& item) {
    return item.HoverKind != hkNone;
}
inline bool IsToolbarStyled(const TThemeItemInfo& item) {
    return item.ItemOptions & ItemOptions::ToolbarStyle;
}
} // namespace ThemeViews

// The border, grip and close button of a tool bar.
struct TThemeToolbarInfo {
    int ViewType = ViewKind::Toolbar;
    bool IsVertical = false;
    // Dragging allowed: a grip is shown.
    bool AllowDrag = true;
    // Single 1.
    int BorderStyle = 1;
    // Double 0, none 1, single 2.
    int GripStyle = 0;
    // Shown 1, hot 2, pressed 4.
    int CloseButtonState = 0;
    // The grip size the tool bar gives its grip.
    int GripSize = 8;
    // The tool bar's close-button rectangle.
    TThemeRect CloseButton;
    // The canvas brush when the operation starts (the tool bar's colour);
    // a clear brush paints no fills.
    TColor Brush = clBtnFace;
    bool BrushClear = false;
};

// A dock panel's caption and frame.
struct TThemeDockPanelInfo {
    // Caption on top when vertical, on the left otherwise.
    bool IsVertical = true;
    bool ShowCaption = true;
    // Shown 1, hot 2, pressed 4.
    int CloseButtonState = 0;
    QString Caption;
    // The panel's effective colour and its own colour (none when it has none).
    TColor EffectiveColor = clBtnFace;
    TColor Color = clNone;
    QPoint BorderSize{2, 2};
};

// Edit buttons: kind drop-down 1, spin 2; state bits disabled 1, hot 2,
// pressed 4 (spin: up pressed 4, down pressed 8).
struct TThemeEditButtonInfo {
    int ButtonType = 1;
    int ButtonState = 0;
};

struct TThemeEditInfo {
    int LeftBtnWidth = 0;
    int RightBtnWidth = 0;
    TThemeEditButtonInfo RightBtnInfo;
};

// The border of a floating tool bar or dock panel.
struct TThemeWindowInfo {
    int ViewType = ViewKind::Toolbar | ViewKind::Floating;
    QPoint BorderSize{3, 3};
    int ClientWidth = 0;
    int ClientHeight = 0;
    QString Caption;
    bool Active = true;
    bool ShowCaption = true;
    bool ShowCloseButton = true;
    // Hot 2, pressed 4.
    int CloseButtonState = 0;
    // Border 1, caption 2, close button 4.
    int RedrawPart = 1 | 2 | 4;
    // The canvas brush when the operation starts (the view's colour).
    TColor Brush = clBtnFace;
};

// A popup's view kind and the rectangle of the item that opened it (empty
// when none did).
struct TThemePopupInfo {
    int ViewType = ViewKind::PopupMenu;
    TThemeRect ParentItem;
};

// The images of a tool bar. A list of the pack's own state-drawing kind
// draws its images itself at a point with the enabled, hot and selected
// flags; the others hold plain icons with alpha.
struct TThemeImageList {
    std::vector<QImage> Images;
    std::function<void(TThemeCanvas& canvas, QPoint at, int index, bool enabled, bool hot, bool selected)>
        DrawState;
    bool DrawsStates() const { return bool(DrawState); }
};
