#pragma once
// The toolbar themes: the interface a theme answers (the item, view and
// environment records the toolbars hand in, the colour, metric and painting
// operations), the registry of theme classes by name with counted instances,
// and the "Default" theme that stays current.

#include "prefs/skins/ThemeCanvas.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace ViewKind {
constexpr int Toolbar = 0x1000;
constexpr int MenuBar = Toolbar | 0x0002;
constexpr int Embedded = 0x0200;
constexpr int Resizable = 0x0400;
constexpr int Floating = 0x0800;
constexpr int Popup = 0x2000;
constexpr int PopupMenu = Popup | 0x0001;
constexpr int List = Popup | 0x0002;
constexpr int ToolBox = Popup | 0x0004;
constexpr int DockPanel = 0x4000;
} // namespace ViewKind

namespace ItemOptions {
constexpr int ToolbarStyle = 0x01;
constexpr int HasSubmenu = 0x04;
constexpr int ComboItem = 0x08;
constexpr int Designing = 0x10;
constexpr int MenuBarText = 0x20;
} // namespace ItemOptions

enum THoverKind { hkNone = 0, hkKeyboard = 1, hkMouse = 2 };
enum TComboPart { cpNone = 0, cpCombo = 1, cpSplitLeft = 2, cpSplitRight = 3 };

struct TThemeItemInfo {
    int ViewType = 0;
    int ItemOptions = 0;
    bool Enabled = true;
    bool Pushed = false;
    THoverKind HoverKind = hkNone;
    bool Selected = false;
    int ImageWidth = 0;
    bool IsVertical = false;
    TComboPart ComboPart = cpNone;
    bool IsPopupParent = false;
    int PopupMargin = 0;
};

// The desktop's state the themes read; tests set it.
struct TThemeEnvironment {
    bool LowColor = false;
    bool HighContrast = false;
    // Linux has no visual styles: off.
    bool VisualStyles = false;
    bool FlatMenus = false;
    int FixedFrameX = 3, FixedFrameY = 3;
    int SizeFrameX = 4, SizeFrameY = 4;
    // The small caption's height (SM_CYSMCAPTION).
    int SmallCaptionHeight = 17;
};
TThemeEnvironment& ThemeEnvironment();

// The records of the painting operations (prefs/skins/ThemeInfo.h).
struct TThemeToolbarInfo;
struct TThemeDockPanelInfo;
struct TThemeEditButtonInfo;
struct TThemeEditInfo;
struct TThemeWindowInfo;
struct TThemePopupInfo;
struct TThemeImageList;

class TTBXTheme {
public:
    explicit TTBXTheme(const QString& name) : FName(name) {}
    virtual ~TTBXTheme() = default;
    QString Name() const { return FName; }

    virtual TColor GetItemColor(const TThemeItemInfo&) { return clBtnFace; }
    virtual TColor GetItemTextColor(const TThemeItemInfo&) { return clWindowText; }
    virtual TColor GetItemImageBackground(const TThemeItemInfo&) { return clBtnFace; }
    virtual TColor GetViewColor(int) { return clBtnFace; }
    virtual QPoint GetViewBorder(int) { return {0, 0}; }
    virtual int GetIntegerMetric(int) { return -1; }
    virtual bool GetBooleanMetric(int) { return false; }
    // Menu items (kind 2) keep 2 pixels at top and bottom.
    virtual TThemeRect GetMargins(int kind) { return kind == 2 ? TThemeRect{0, 2, 0, 2} : TThemeRect{}; }
    virtual int GetPopupShadowType() { return 0; }
    virtual void PaintBackground(TThemeCanvas& canvas, const TThemeRect& r, const TThemeRect& clip,
                                 TColor color, bool transparent, int /*viewType*/) {
        if (transparent)
            return;
        const TThemeRect x{std::max(r.Left, clip.Left), std::max(r.Top, clip.Top),
                           std::min(r.Right, clip.Right), std::min(r.Bottom, clip.Bottom)};
        canvas.Fill(x, color);
    }
    virtual void PaintButton(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&) {}
    // An image moves by (1, 1) while its item is pushed or selected.
    virtual QPoint GetImageOffset(const TThemeItemInfo& item, bool stateDrawingList) const;
    virtual TThemeRect GetViewMargins(int) { return {}; }
    // A tick in the item's text colour, centred.
    virtual void PaintCheckMark(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item);
    // The button, then two nested chevrons in the item's text colour
    // (pointing right, or down on a vertical item).
    virtual void PaintChevron(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item);
    // A change of system colours or settings.
    virtual void SystemChanged() {}

    // The rest of the painting interface. The "Default" answers paint the
    // caption text and plain images, nothing else.
    // Format: Qt's alignment and text flags; fontColor the canvas font
    // colour (none: the item's text colour); rotated reads bottom to top.
    virtual void PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                              const QString& text, int format, bool rotated, TColor fontColor = clNone,
                              const QFont& font = QFont());
    virtual void PaintDropDownArrow(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&) {}
    virtual void PaintEditFrame(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&,
                                const TThemeEditInfo&) {}
    virtual void PaintEditButton(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&,
                                 const TThemeEditButtonInfo&) {}
    // Dock positions: top 1, bottom 2, left 3, right 4.
    virtual void PaintDock(TThemeCanvas&, const TThemeRect& /*client*/, const TThemeRect& /*dock*/,
                           int /*position*/) {}
    virtual void PaintDockPanelNCArea(TThemeCanvas&, const TThemeRect&, const TThemeDockPanelInfo&) {}
    virtual void PaintFloatingBorder(TThemeCanvas&, const TThemeRect&, const TThemeWindowInfo&) {}
    virtual void PaintFrame(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&) {}
    virtual void PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                            const TThemeImageList& images, int index);
    // Button kinds: close 0, minimise 1, maximise 2, restore 3.
    virtual void PaintMDIButton(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&, int /*kind*/) {}
    // checkWidth: the system's menu check width (SM_CXMENUCHECK).
    virtual void PaintMenuItem(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&,
                               int /*checkWidth*/ = 13) {}
    virtual void PaintMenuItemFrame(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&) {}
    // Directions: up 1, down 2, left 3, right 4.
    virtual void PaintPageScrollButton(TThemeCanvas&, const TThemeRect&, int /*direction*/, bool /*hot*/) {}
    virtual void PaintPopupNCArea(TThemeCanvas&, const TThemeRect&, const TThemePopupInfo&) {}
    virtual void PaintSeparator(TThemeCanvas&, const TThemeRect&, const TThemeItemInfo&,
                                bool /*horizontal*/) {}
    virtual void PaintToolbarNCArea(TThemeCanvas&, const TThemeRect&, const TThemeToolbarInfo&) {}
    // Kinds: check box 1, radio button 2; state bits: checked 1, mixed 2,
    // disabled 4, hot 8, pushed 16.
    virtual void PaintFrameControl(TThemeCanvas&, const TThemeRect&, int /*kind*/, int /*state*/) {}
    // Parts: background 0, pane 1, last pane 2, size grip 3.
    virtual void PaintStatusBar(TThemeCanvas&, const TThemeRect&, int /*part*/) {}

private:
    QString FName;
};

// Theme classes by name. Registering refuses an empty name, a missing class
// and a name registered twice (std::invalid_argument). A theme object is
// made on the first request for its name and freed when its last user
// releases it. "Default" is registered from the start and is current.
class TThemeRegistry {
public:
    using TFactory = std::function<std::unique_ptr<TTBXTheme>(const QString& name)>;

    TThemeRegistry();
    ~TThemeRegistry();
    TThemeRegistry(const TThemeRegistry&) = delete;
    TThemeRegistry& operator=(const TThemeRegistry&) = delete;
    void RegisterTheme(const QString& name, TFactory factory);
    QStringList Names() const;
    bool IsRegistered(const QString& name) const;

    // The theme of that name with one more user; nullptr when not registered.
    TTBXTheme* GetTheme(const QString& name);
    // One user less; the theme goes with its last user.
    void ReleaseTheme(TTBXTheme* theme);
    int UseCount(const QString& name) const;

    // The current theme (held while current).
    TTBXTheme& CurrentTheme();
    bool SetCurrentTheme(const QString& name);

    // The system's colours or settings changed: every live theme rebuilds
    // its colours.
    void SystemChanged();
    // From now on a change of the application's palette is the system
    // change. Needs the application object; once is enough.
    void WatchPalette();

private:
    struct TLive {
        std::unique_ptr<TTBXTheme> Theme;
        int Users = 0;
    };
    std::map<QString, TFactory> FFactories;
    QStringList FOrder;
    std::map<QString, TLive> FLive;
    TTBXTheme* FCurrent = nullptr;
    QPointer<QObject> FPaletteWatch;
};

// The program's registry, with "Default", "MirandaOV", "NewOfficeXPOV",
// "StripesOV" and "OfficeXPOV".
TThemeRegistry& ThemeRegistry();
