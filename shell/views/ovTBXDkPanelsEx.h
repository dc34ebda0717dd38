#pragma once
// The dockable panel of every view of the main window. On top of the
// docking layer's panel it has:
//
// - an active state shared by the panels of one group (GroupIndex): making
//   one active makes the others of its group inactive;
// - a caption coloured by the view's colour (CaptionColor) in one of the
//   program-wide caption schemes 0..4 (5 and above only through the
//   setting): the working colour is the view's colour at luminance 160
//   while active, 205 while not;
// - a window menu first on the caption bar (maximize, dock to, always
//   floating, caption colours, screen limits, local minimize/maximize
//   buttons) and a maximize/restore button wired to the main window;
// - an event filter on every widget put inside it: a widget that takes the
//   focus or the mouse makes the panel active, and Esc that the widget does
//   not use asks whether to close the view;
// - a floating window (TTBXFloatingWindowParentEx) that hands its keys to
//   the main window and keeps itself on the screen.
//
// Class-wide values (scheme, local minimize/maximize buttons) are read from
// the settings object given to SetClassSettings, which also takes what the
// window menu writes; without one the defaults hold and nothing is written.

#include "foundation/base/ovColors.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/FloatingWindow.h"

#include <QPixmap>
#include <functional>
#include <utility>

class ICustomizeDockSystemMenu;
class QActionGroup;
class QMouseEvent;
class QMenu;
class QToolButton;
class TTntCustomIniFile;

enum class TTitleColor { tcNone, tcBlue, tcOrange, tcGreen, tcPurple, tcYellow };

// --- Caption colours, per channel on the plain colours -----------------------

// The colour with d added to red, green and blue, each kept in 0..255.
TColor CaptionShift(TColor color, int d);
// (weight x a + (255 - weight) x b) / 256 per channel: blend(a, b, 170) is
// (170 a + 85 b) / 256.
TColor CaptionBlend(TColor a, TColor b, int weight);
// The skin's colours the schemes paint with: A the docks' background, B and
// C the panels' second and third body colours, and the panels' text.
TColor SkinDockColorA();
TColor SkinPanelColorB();
TColor SkinPanelColorC();
TColor SkinPanelTextColor();

class TTbxDockablePanelEx : public TDockablePanel {
    Q_OBJECT
public:
    using TPanelHandler = std::function<void(TTbxDockablePanelEx& panel)>;

    TTbxDockablePanelEx(QWidget* owner, ICustomizeDockSystemMenu* customizer);
    ~TTbxDockablePanelEx() override;

    // --- Active state -----------------------------------------------------------
    bool Active() const { return FActive; }
    // Calls OnActivate first (errors swallowed), even when nothing changes.
    void SetActive(bool active);
    // A press of the mouse in the panel (or its floating window): every one
    // activates, also in the active panel. One press that reaches several
    // widgets activates once.
    void ActivateByPress(const QMouseEvent& event);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int index) { FGroupIndex = index; }
    TPanelHandler OnActivate;

    // --- Colours --------------------------------------------------------------------
    TColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(TColor color);
    TColor CaptionColor2() const { return FCaptionColor2; }
    void SetCaptionColor2(TColor color) { FCaptionColor2 = color; }
    // The colour the caption is painted with (see above); clNone until a
    // colour other than 0 and clNone was given.
    TColor WorkingCaptionColor() const { return FWorkingColor; }
    // The working caption colour.
    QColor OwnColor() const override;
    // The colour of the caption's text.
    TColor CaptionTextColor() const { return FCaptionTextColor; }
    void SetCaptionTextColor(TColor color);
    TTitleColor TitleColor() const { return FTitleColor; }
    void SetTitleColor(TTitleColor color) { FTitleColor = color; }

    bool CaptionVisible() const { return FCaptionVisible; }
    void SetCaptionVisible(bool visible);

    // --- Maximize (the view filling the main window) -----------------------------
    bool Maximized() const { return FMaximized; }
    void SetMaximized(bool maximized);
    bool HasMaximizeHandler() const { return bool(FMaximizeHandler); }
    // The maximize/restore button shows exactly while a handler is set.
    void SetMaximizeHandler(TPanelHandler handler);
    // Ends a local maximize first, then calls the handler with the panel.
    void ToggleMaximize();

    // --- Always floating ------------------------------------------------------------
    // The panel may dock nowhere.
    bool AlwaysFloating() const;
    // What the window menu's item does: on, the panel floats, resizable,
    // with its window moved into the primary screen's work area; off, it
    // may dock into every multi-dock again.
    void SetAlwaysFloating(bool on);
    // "ex.floating" of the section.
    void LoadFloatingOption(TTntCustomIniFile& ini, const QString& section);
    void SaveFloatingOption(TTntCustomIniFile& ini, const QString& section) const;

    bool CloseOnEsc() const { return FCloseOnEsc; }
    void SetCloseOnEsc(bool on) { FCloseOnEsc = on; }

    // --- Window menu ----------------------------------------------------------------
    QAction* WindowMenuItem() const { return FWindowMenuItem; }
    QMenu* WindowMenu() const { return FWindowMenu; }
    QAction* MaximizeItem() const { return FMaximizeItem; }
    QMenu* DockToMenu() const { return FDockToMenu; }
    QAction* FloatingItem() const { return FFloatingItem; }
    QMenu* CaptionColorMenu() const { return FCaptionColorMenu; }
    // The caption colour item of scheme 0..4.
    QAction* SchemeItem(int scheme) const;
    QAction* ScreenLimitsItem() const { return FScreenLimitsItem; }
    QAction* MinMaxItem() const { return FMinMaxItem; }
    QAction* MaxRestoreButton() const { return FMaxRestoreButton; }
    // What opening the window menu does to its items.
    void UpdateWindowMenu();
    // The texts of the window menu in the current language.
    void TranslateMenus();

    // --- Caption painting -----------------------------------------------------------
    // How many scheme-1 caption pictures the panel keeps (at most 16).
    int CaptionCacheCount() const { return int(FCaptionCache.size()); }

    // --- Class-wide values ------------------------------------------------------------
    // Reads [general] "caption.color.scheme3" and "minmaxbuttons"; the object
    // also takes the window menu's writes.
    static void SetClassSettings(TTntCustomIniFile* ini);
    static TTntCustomIniFile* ClassSettings();
    static int GetCaptionColorScheme();
    // The scheme on every panel: caption texts in the window-text colour
    // (scheme 0: the skin's), captions repainted.
    static void ApplyCaptionScheme(int scheme);
    static bool GetShowMinMaxButtons();
    // Every panel's local minimize and maximize buttons.
    static void SetShowMinMaxButtons(bool show);
    static bool GetOverlayColorOnBorderItems();
    static const QList<TTbxDockablePanelEx*>& AllViewPanels();

    // Where "Always floating" moves a floating window: left and top at least
    // the work area's; a top below its bottom becomes bottom - 50, a left
    // beyond its right becomes right - 50.
    static QRect FitIntoWorkArea(const QRect& window, const QRect& workArea);

protected:
    TFloatingWindowParent* CreateFloatingWindow() override;
    void DrawCaptionBackground(QPainter& painter, const QRect& rect) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A hint that the widget under the pointer inherits from a parent (the
    // view's hint, on its frame or on the panel) is not shown over a text,
    // list or tree: there it would cover the hover pop-up.
    static bool HintCoversText(QObject* watched, const QPoint& pos);
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildWindowMenu();
    void Hook(QObject* object);
    bool HandleEscape(QObject* watched, QKeyEvent* event);
    void RepaintCaption();
    void UpdateBorder();
    const QPixmap& StripedCaption(const QSize& size, TColor a, TColor v);

    ICustomizeDockSystemMenu* FCustomizer;
    bool FActive = false;
    int FGroupIndex = 0;
    TColor FCaptionColor = clNone;
    TColor FCaptionColor2 = clNone;
    TColor FWorkingColor = clNone;
    TColor FCaptionTextColor = clWindowText;
    TTitleColor FTitleColor = TTitleColor::tcNone;
    bool FCaptionVisible = true;
    bool FMaximized = false;
    bool FCloseOnEsc = true;
    bool FInEscape = false;
    TPanelHandler FMaximizeHandler;

    QAction* FWindowMenuItem = nullptr;
    QMenu* FWindowMenu = nullptr;
    QAction* FMaximizeItem = nullptr;
    QMenu* FDockToMenu = nullptr;
    QAction* FFloatingItem = nullptr;
    QMenu* FCaptionColorMenu = nullptr;
    QActionGroup* FSchemeGroup = nullptr;
    QAction* FScreenLimitsItem = nullptr;
    QAction* FMinMaxItem = nullptr;
    QAction* FMaxRestoreButton = nullptr;

    QList<std::pair<QString, QPixmap>> FCaptionCache;
};

// The window of a floating view panel.
class TTBXFloatingWindowParentEx : public TFloatingWindowParent {
    Q_OBJECT
public:
    using TFloatingWindowParent::TFloatingWindowParent;

    // With [general] "keep.views.in.screen.limits" on, within the work area
    // of the screen under the pointer; off, at least 20 pixels on the work
    // area of the screen nearest the rectangle.
    QRect ConstrainGeometry(const QRect& proposed) const override;

    // The rules on a given work area.
    static QRect KeepInScreenLimits(const QRect& proposed, const QRect& workArea);
    static QRect KeepPartOnScreen(const QRect& proposed, const QRect& workArea);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
