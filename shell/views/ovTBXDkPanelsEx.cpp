/*
 * Implements a dockable view panel and the floating window that hosts it, drawing its caption in a
 * selectable colour scheme. Scheme, settings pointer, panel list and last activation live in one
 * class-wide state, so a change made through one panel's menu repaints or updates every panel. An
 * event filter on the panel and its child widgets turns focus and mouse presses into SetActive,
 * which recolours this panel and dims the others of its group. The constructor builds the menus,
 * translates them and hooks the widgets, in that order. SetClassSettings should run before panels
 * are created, because the constructor reads its values.
 */
#include "shell/views/ovTBXDkPanelsEx.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/GradientFill.h"
#include "foundation/ui/SystemColors.h"
#include "shell/ShellSettings.h"
#include "shell/api/uDockInfoInterfaces.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

using namespace ShellSettings;

namespace {

constexpr int MaxCachedCaptions = 16;
constexpr int SchemeCount = 5;
// The array index is the scheme number kept in each menu item's data, and the string serves both
// as the item's object name and as its message key. Reordering the entries changes which painting
// a label selects.
const char* const SchemeKeys[SchemeCount] = {"rc_wctx_cc_no", "rc_wctx_cc_sch1", "rc_wctx_cc_sch2", "rc_wctx_cc_sch3",
                                             "rc_wctx_cc_scg4"};

// State shared by all panels. Scheme 3 applies until SetClassSettings reads another value. Panels
// holds plain pointers that each panel adds in its constructor and removes in its destructor;
// Settings may be null.
struct TClassState {
    int Scheme = 3;
    bool ShowMinMaxButtons = false;
    bool OverlayColorOnBorderItems = false;
    TTntCustomIniFile* Settings = nullptr;
    QList<TTbxDockablePanelEx*> Panels;
    // The panel activated last (SetActive(true)), and the press that did
    // it until its release: one press reaches the widget, each parent that
    // it passes on to and the floating window, and activates once.
    QPointer<TTbxDockablePanelEx> LastActivated;
    const QEvent* LastPress = nullptr;
    quint64 LastPressTime = 0;
};

// The function-local static is created on first use, so a panel built early still finds it ready.
// There is no locking; use it from the GUI thread.
TClassState& ClassState() {
    static TClassState state;
    return state;
}

// Without a settings file the limits count as off. The value is read again on each call, so a
// toggle in the menu acts on the next move of a floating window.
bool ScreenLimitsOn() {
    TTntCustomIniFile* ini = ClassState().Settings;
    return ini && Config::Read(*ini, kKeepViewsInScreenLimits);
}

// A colour as the schemes paint it: system colours resolved, "no colour"
// as the white it stands for in the stored encoding.
TColor PlainColor(TColor color) {
    if (color == clNone || color == clDefault)
        return RGB(255, 255, 255);
    return ColorToRGB(color);
}

int Clamp255(int value) {
    return std::clamp(value, 0, 255);
}

QString Message(const char* key) {
    return GetMessageText(key);
}

void FillHorizontalGradient(QPainter& painter, TColor from, TColor to, const QRect& rect) {
    FillGradientRect(painter, from, to, rect, 0);
}

void FillVerticalGradient(QPainter& painter, TColor from, TColor to, const QRect& rect) {
    FillGradientRect(painter, from, to, rect, 5);
}

QRect PrimaryWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

// --- Colours --------------------------------------------------------------------

TColor CaptionShift(TColor color, int d) {
    // Each channel is shifted and clamped on its own: with d = 30 a channel of 240 becomes 255,
    // not 270, and with d = -25 a channel of 10 becomes 0. Strong shifts can therefore alter the
    // hue as well as the brightness.
    const TColor c = PlainColor(color);
    return RGB(Clamp255(GetRValue(c) + d), Clamp255(GetGValue(c) + d), Clamp255(GetBValue(c) + d));
}

// Mixes per channel, with the weight of a given out of 255. The weights add up to 255 but the sum
// is divided by 256, so the result cannot overflow and comes out slightly dark: with weight 170,
// 200 and 100 give 42500 / 256 = 166, and white on white gives 254.
TColor CaptionBlend(TColor a, TColor b, int weight) {
    const TColor x = PlainColor(a);
    const TColor y = PlainColor(b);
    const auto mix = [weight](int p, int q) { return (weight * p + (255 - weight) * q) / 256; };
    return RGB(mix(GetRValue(x), GetRValue(y)), mix(GetGValue(x), GetGValue(y)), mix(GetBValue(x), GetBValue(y)));
}

// This and the next three functions ask the application palette on each call and cache nothing, so
// a palette change shows with the next repaint.
TColor SkinDockColorA() {
    return FromQColor(QApplication::palette().color(QPalette::Window));
}

TColor SkinPanelColorB() {
    return FromQColor(QApplication::palette().color(QPalette::Base));
}

TColor SkinPanelColorC() {
    return FromQColor(QApplication::palette().color(QPalette::Button));
}

TColor SkinPanelTextColor() {
    return FromQColor(QApplication::palette().color(QPalette::WindowText));
}

// --- The panel --------------------------------------------------------------------

TTbxDockablePanelEx::TTbxDockablePanelEx(QWidget* owner, ICustomizeDockSystemMenu* customizer)
    : TDockablePanel(owner), FCustomizer(customizer) {
    // Registered here and removed in the destructor, so the class-wide loops over Panels meet only
    // existing objects.
    ClassState().Panels.append(this);
    QFont panelFont = font();
    panelFont.setFamily(QStringLiteral("Default"));
    setFont(panelFont);

    MinimizeButton()->setVisible(ClassState().ShowMinMaxButtons);
    MaximizeButton()->setVisible(ClassState().ShowMinMaxButtons);
    CloseButton()->setVisible(true);

    // The caption grows with the font but keeps at least 19 pixels: a scaled text height of 13
    // gives 17 and is raised to 19, while 20 gives 24.
    const int textHeight = GlobalUtils::FontTextHeightOnDisplay(font().family(), font().pointSize(), QStringLiteral("W"));
    CaptionBar()->setFixedHeight(std::max(19, 4 + GlobalUtils::ScaleValueToDPI(textHeight)));
    CaptionToolbar()->setFont(QApplication::font("QMenu"));

    // Hidden until SetMaximizeHandler supplies something for it to call. It sits just before the
    // close button in the caption toolbar.
    FMaxRestoreButton = new QAction(QStringLiteral("min/max"), this);
    FMaxRestoreButton->setObjectName(QStringLiteral("_max_restore_button_"));
    FMaxRestoreButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    FMaxRestoreButton->setVisible(false);
    CaptionToolbar()->insertAction(CloseButton(), FMaxRestoreButton);
    connect(FMaxRestoreButton, &QAction::triggered, this, [this] { ToggleMaximize(); });

    // TranslateMenus uses the menu items and their object names, so the menu has to be built
    // first.
    BuildWindowMenu();
    TranslateMenus();

    // Hooking comes last to catch the widgets created above, including the menu button; later
    // children are picked up through ChildAdded in eventFilter.
    Hook(this);
}

// Without this, the next scheme change or activation would walk over a deleted panel.
// LastActivated needs no such step, since a QPointer clears itself.
TTbxDockablePanelEx::~TTbxDockablePanelEx() {
    ClassState().Panels.removeOne(this);
}

// Creates the menu button and its items with empty texts; the object names set here are the
// message keys that TranslateMenus looks up. Handlers are connected to triggered, which setChecked
// does not emit, so check marks can be refreshed from code without running them.
void TTbxDockablePanelEx::BuildWindowMenu() {
    FWindowMenu = new QMenu(this);
    auto* button = new QToolButton(CaptionToolbar());
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(FWindowMenu);
    button->setAutoRaise(true);
    button->setFixedWidth(15);
    button->setIcon(style()->standardIcon(QStyle::SP_TitleBarMenuButton));
    auto* item = new QWidgetAction(this);
    item->setDefaultWidget(button);
    FWindowMenuItem = item;
    // The menu button goes in front of whatever the toolbar already holds; with an empty toolbar
    // the null position simply appends it.
    const QList<QAction*> items = CaptionToolbar()->actions();
    CaptionToolbar()->insertAction(items.isEmpty() ? nullptr : items.first(), FWindowMenuItem);
    connect(FWindowMenu, &QMenu::aboutToShow, this, [this] { UpdateWindowMenu(); });

    FMaximizeItem = FWindowMenu->addAction(QString());
    FMaximizeItem->setObjectName(QStringLiteral("rc_wctx_maximize"));
    FMaximizeItem->setCheckable(true);
    connect(FMaximizeItem, &QAction::triggered, this, [this] { ToggleMaximize(); });

    FDockToMenu = FWindowMenu->addMenu(QString());
    FDockToMenu->menuAction()->setObjectName(QStringLiteral("rc_wctx_dockto"));
    connect(FDockToMenu, &QMenu::aboutToShow, this, [this] {
        if (FCustomizer)
            FCustomizer->FillDockToMenu(*FDockToMenu, false);
    });
    connect(FDockToMenu, &QMenu::aboutToHide, this, [this] {
        if (FCustomizer)
            FCustomizer->DockToMenuClosed();
    });

    FFloatingItem = FWindowMenu->addAction(QString());
    FFloatingItem->setObjectName(QStringLiteral("rc_wctx_floating"));
    FFloatingItem->setCheckable(true);
    connect(FFloatingItem, &QAction::triggered, this, [this](bool on) { SetAlwaysFloating(on); });
    if (FCustomizer)
        FCustomizer->RegisterPanel(FFloatingItem, this);

    FWindowMenu->addSeparator();

    FCaptionColorMenu = FWindowMenu->addMenu(QString());
    FCaptionColorMenu->menuAction()->setObjectName(QStringLiteral("rc_wctx_caption_color"));
    FSchemeGroup = new QActionGroup(this);
    FSchemeGroup->setExclusive(true);
    for (int scheme = 0; scheme < SchemeCount; ++scheme) {
        QAction* schemeItem = FCaptionColorMenu->addAction(QString());
        schemeItem->setObjectName(QLatin1String(SchemeKeys[scheme]));
        schemeItem->setCheckable(true);
        schemeItem->setData(scheme);
        schemeItem->setChecked(scheme == ClassState().Scheme);
        FSchemeGroup->addAction(schemeItem);
        // Pointing at a scheme shows it on every caption; a click keeps it.
        connect(schemeItem, &QAction::hovered, this, [scheme] { ApplyCaptionScheme(scheme); });
        // Works whichever comes first, the click or the hiding of the menu. If the menu hides
        // first, aboutToHide puts back the old checked scheme and this handler then applies the
        // new one; otherwise the new item is already checked when aboutToHide reads it.
        connect(schemeItem, &QAction::triggered, this, [schemeItem, scheme] {
            schemeItem->setChecked(true);
            ApplyCaptionScheme(scheme);
        });
    }
    // The class-wide scheme may have been changed from another panel's menu, so this panel's check
    // mark is brought up to date before it serves as the value to return to.
    connect(FCaptionColorMenu, &QMenu::aboutToShow, this, [this] {
        if (QAction* current = SchemeItem(ClassState().Scheme))
            current->setChecked(true);
    });
    connect(FCaptionColorMenu, &QMenu::aboutToHide, this, [this] {
        // Undoes a preview that no click kept.
        if (QAction* checked = FSchemeGroup->checkedAction())
            ApplyCaptionScheme(checked->data().toInt());
    });

    FScreenLimitsItem = FWindowMenu->addAction(QString());
    FScreenLimitsItem->setObjectName(QStringLiteral("rc_wctx_cc_screenlimits"));
    FScreenLimitsItem->setCheckable(true);
    // Flips the stored value rather than following the item's check mark; without a settings file
    // nothing is kept, and UpdateWindowMenu sets the mark anew when the menu next opens.
    connect(FScreenLimitsItem, &QAction::triggered, this, [] {
        if (TTntCustomIniFile* ini = ClassState().Settings)
            Config::Write(*ini, kKeepViewsInScreenLimits, !Config::Read(*ini, kKeepViewsInScreenLimits));
    });

    FMinMaxItem = FWindowMenu->addAction(QString());
    FMinMaxItem->setObjectName(QStringLiteral("rc_wctx_minmax"));
    FMinMaxItem->setCheckable(true);
    FMinMaxItem->setChecked(ClassState().ShowMinMaxButtons);
    connect(FMinMaxItem, &QAction::triggered, this, [](bool on) { SetShowMinMaxButtons(on); });
}

// Returns null for a scheme outside the menu's range, such as 5 read from the settings, so callers
// must test the result.
QAction* TTbxDockablePanelEx::SchemeItem(int scheme) const {
    for (QAction* item : FSchemeGroup->actions())
        if (item->data().toInt() == scheme)
            return item;
    return nullptr;
}

// Runs each time the menu opens, because these states can change elsewhere: through another
// panel's menu, the settings file or SetMaximized. Maximizing is offered only to a docked panel
// that has a handler.
void TTbxDockablePanelEx::UpdateWindowMenu() {
    FMaximizeItem->setEnabled(!Floating() && HasMaximizeHandler());
    FMaximizeItem->setChecked(FMaximized);
    TTntCustomIniFile* ini = ClassState().Settings;
    FMinMaxItem->setChecked(ini ? Config::Read(*ini, kMinMaxButtons) : ClassState().ShowMinMaxButtons);
    FFloatingItem->setChecked(AlwaysFloating());
    FScreenLimitsItem->setChecked(ScreenLimitsOn());
    if (QAction* current = SchemeItem(ClassState().Scheme))
        current->setChecked(true);
}

// Walks the window menu recursively and sets texts by object name, so renaming an item changes its
// label lookup. It only overwrites texts and tool tips and can be run again. The lambda refers to
// itself by reference, which is valid because it is used only within this function.
void TTbxDockablePanelEx::TranslateMenus() {
    const std::function<void(QMenu*)> translate = [&translate](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            if (!item->objectName().isEmpty())
                item->setText(GetMessageText(item->objectName().toStdString()));
            if (QMenu* sub = item->menu())
                translate(sub);
        }
    };
    // Submenus carry their key on their menu action; the items the
    // customizer puts into "Dock to" have no key and keep their texts.
    translate(FWindowMenu);
    FWindowMenuItem->setToolTip(Message("rc_wctx_options"));
    if (auto* action = qobject_cast<QWidgetAction*>(FWindowMenuItem))
        action->defaultWidget()->setToolTip(Message("rc_wctx_options"));
    FMaxRestoreButton->setToolTip(Message("rc_wctx_maximize"));
    MinimizeButton()->setToolTip(Message("rc_wctx_localminimize"));
    MaximizeButton()->setToolTip(Message("rc_wctx_localmaximize"));
}

// --- Active state --------------------------------------------------------------------

void TTbxDockablePanelEx::SetActive(bool active) {
    // Before the handler, whose focusing of the view must not activate the
    // panel again.
    if (active)
        ClassState().LastActivated = this;
    // The handler runs for deactivation too, and even if the panel already has the requested
    // state, because the early return comes after it.
    if (OnActivate) {
        try {
            OnActivate(*this);
        } catch (const std::exception&) {
            // The handler's failure leaves the panel's state as it is.
        }
    }
    // From here on only a real change of state recolours captions and touches the rest of the
    // group.
    if (active == FActive)
        return;
    FActive = active;
    const int scheme = ClassState().Scheme;
    if (scheme != 0 && active)
        SetCaptionTextColor(clWindowText);
    // Setting the same colour again is not idle: FWorkingColor depends on FActive and has to be
    // recomputed after the change.
    SetCaptionColor(FCaptionColor);
    if (!active)
        return;
    // At most the panels sharing this FGroupIndex lose their active state, so panels of different
    // groups can be active together. The others are changed through their fields, which means
    // their OnActivate handlers are not called.
    for (TTbxDockablePanelEx* other : ClassState().Panels) {
        if (other == this || other->FGroupIndex != FGroupIndex)
            continue;
        other->FActive = false;
        // The inactive captions take their text colour from the caption colour of the panel just
        // activated, not from their own.
        if (scheme != 0 && FCaptionColor != clNone)
            other->SetCaptionTextColor(GlobalUtils::ColorWithLuminance(FCaptionColor, 90));
        other->SetCaptionColor(other->FCaptionColor);
    }
}

// --- Colours --------------------------------------------------------------------------

void TTbxDockablePanelEx::SetCaptionColor(TColor color) {
    // FCaptionColor keeps the colour as given, while FWorkingColor is the derived shade that the
    // schemes paint, made with luminance 160 for an active panel and 205 for an inactive one. For
    // 0 and clNone the previous shade stays in use.
    FCaptionColor = color;
    if (color != 0 && color != clNone)
        FWorkingColor = GlobalUtils::ColorWithLuminance(color, FActive ? 160 : 205);
    RepaintCaption();
}

// The caption label item must be a QWidgetAction, since the cast is unchecked. If its widget is
// not a QLabel, the colour is only remembered.
void TTbxDockablePanelEx::SetCaptionTextColor(TColor color) {
    FCaptionTextColor = color;
    auto* label = qobject_cast<QLabel*>(static_cast<QWidgetAction*>(CaptionLabelItem())->defaultWidget());
    if (!label)
        return;
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(colors);
}

// Hiding applies to the docked state; a floating panel keeps its caption bar, though
// DrawCaptionBackground then paints no background in it.
void TTbxDockablePanelEx::SetCaptionVisible(bool visible) {
    FCaptionVisible = visible;
    SetShowCaptionWhenDocked(visible);
    CaptionBar()->setVisible(visible || Floating());
}

void TTbxDockablePanelEx::RepaintCaption() {
    CaptionBar()->update();
    CaptionToolbar()->update();
    UpdateBorder();
    update();
}

// Scheme 5 and above frame a docked panel one pixel inside its edge: the
// panel keeps two pixels free around its contents for it.
void TTbxDockablePanelEx::UpdateBorder() {
    const int margin = ClassState().Scheme >= SchemeCount && !Floating() ? 2 : 0;
    // Margins are written only if they differ. This also runs from paintEvent, where setting them
    // each time would invalidate the layout again and again.
    if (layout() && layout()->contentsMargins() != QMargins(margin, margin, margin, margin))
        layout()->setContentsMargins(margin, margin, margin, margin);
}

// The base class paints first so that the frame lies on top. The margins are checked here as well,
// which catches a switch between docked and floating that did not pass through RepaintCaption.
void TTbxDockablePanelEx::paintEvent(QPaintEvent* event) {
    TDockablePanel::paintEvent(event);
    UpdateBorder();
    if (ClassState().Scheme < SchemeCount || Floating())
        return;
    QPainter painter(this);
    const TColor frame = FActive && FCaptionColor != clNone ? GlobalUtils::ColorWithLuminance(FCaptionColor, 100) : RGB(255, 255, 255);
    painter.setPen(ToQColor(frame));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height.
    // For a panel 100 wide the lines fall on columns 1 and 98, one pixel inside columns 0 and 99.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

// --- Maximize ----------------------------------------------------------------------------

void TTbxDockablePanelEx::SetMaximized(bool maximized) {
    // Records the state and swaps the icon, nothing more; the resizing itself is left to the
    // maximize handler.
    FMaximized = maximized;
    FMaxRestoreButton->setIcon(
        style()->standardIcon(maximized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
}

// An empty handler is allowed and hides the button again.
void TTbxDockablePanelEx::SetMaximizeHandler(TPanelHandler handler) {
    FMaximizeHandler = std::move(handler);
    FMaxRestoreButton->setVisible(bool(FMaximizeHandler));
}

// A panel maximized locally is restored first, so that the two kinds of maximizing do not overlap.
// FMaximized is not changed here; that takes a call to SetMaximized.
void TTbxDockablePanelEx::ToggleMaximize() {
    if (LocallyMaximized())
        LocalRestore();
    if (FMaximizeHandler)
        FMaximizeHandler(*this);
}

// --- Always floating ---------------------------------------------------------------------

bool TTbxDockablePanelEx::AlwaysFloating() const {
    // There is no separate flag: a panel that may dock nowhere counts as always floating.
    return DockableTo() == TDockableTo();
}

// Moves the window but keeps its size. In a work area of 1920 by 1040 at the origin, a window at
// (-30, 1200) goes to (0, 990): x is raised to the left edge and y is set 50 above the bottom
// edge. A window that merely sticks out on the right or below is left there.
QRect TTbxDockablePanelEx::FitIntoWorkArea(const QRect& window, const QRect& workArea) {
    // Right and bottom are the edges just beyond the area.
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    QPoint topLeft = window.topLeft();
    topLeft.setX(std::max(topLeft.x(), workArea.left()));
    topLeft.setY(std::max(topLeft.y(), workArea.top()));
    if (topLeft.y() > bottom)
        topLeft.setY(bottom - 50);
    if (topLeft.x() > right)
        topLeft.setX(right - 50);
    return QRect(topLeft, window.size());
}

// Switching off only allows docking again; the panel stays where it is until something docks it.
// The check mark is set here too because SaveFloatingOption reads it, and calls can come from
// outside the menu.
void TTbxDockablePanelEx::SetAlwaysFloating(bool on) {
    FFloatingItem->setChecked(on);
    if (!on) {
        SetDockableTo(DockableToAll);
        return;
    }
    // Docking is forbidden before the panel is floated, and the rectangle is corrected last, once
    // the panel is floating.
    SetDockableTo(TDockableTo());
    SetResizable(true);
    SetFloating(true);
    SetFloatingRect(FitIntoWorkArea(FloatingRect(), PrimaryWorkArea()));
}

// Restores the permission only: a stored "on" forbids docking but neither floats nor moves the
// panel, and a stored "off" leaves the dockable sides as they are.
void TTbxDockablePanelEx::LoadFloatingOption(TTntCustomIniFile& ini, const QString& section) {
    const bool on = Config::Read(ini, kPanelFloatingOnly.For(section));
    FFloatingItem->setChecked(on);
    if (on)
        SetDockableTo(TDockableTo());
}

void TTbxDockablePanelEx::SaveFloatingOption(TTntCustomIniFile& ini, const QString& section) const {
    Config::Write(ini, kPanelFloatingOnly.For(section), FFloatingItem->isChecked());
}

// --- Hooks: focus, mouse and Esc inside the panel -------------------------------------------

void TTbxDockablePanelEx::Hook(QObject* object) {
    // Installs the filter on a widget and all widgets below it; other objects, such as actions,
    // are skipped together with their children. Hooking the same widget twice does no harm, as Qt
    // keeps a single installation of a filter per object.
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        Hook(child);
}

void TTbxDockablePanelEx::ActivateByPress(const QMouseEvent& event) {
    // Every click activates, also in the active panel: the handler makes
    // the view the window's active one, whatever other kind was before.
    TClassState& state = ClassState();
    // Address and time must both match for the event to count as the same press. The address alone
    // could be reused by a later event, and the time alone could be shared by different ones.
    if (state.LastPress == &event && state.LastPressTime == event.timestamp())
        return;
    state.LastPress = &event;
    state.LastPressTime = event.timestamp();
    SetActive(true);
}

// Handles Esc for a widget inside the panel and returns true in all cases, as the widget has
// already had the key and must not get it a second time. The close is queued, so it runs after
// this filter has returned and not while the key is still being handled for a widget of the panel.
bool TTbxDockablePanelEx::HandleEscape(QObject* watched, QKeyEvent* event) {
    // The widget has the key first; only a key it leaves unused asks.
    FInEscape = true;
    // Key events start out accepted, so the flag is cleared to see whether the widget takes the
    // key. Calling event() directly bypasses the event filters; FInEscape covers an Esc that the
    // widget sends on to another hooked widget meanwhile.
    event->ignore();
    watched->event(event);
    FInEscape = false;
    if (event->isAccepted())
        return true;
    event->accept();
    const QString text = u'\'' + Caption() + QStringLiteral("'\r") + Message("rc_close_view_warn");
    // Cancel is the default: an Enter or Space typed next keeps the view.
    if (ShowMessageBox(text, MB_OKCANCEL | MB_DEFBUTTON2) == IDOK)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return true;
}

// Returns true if the pointer is over the viewport of a scroll area nested in the widget that owns
// the hint. The caller then swallows the tool tip event.
bool TTbxDockablePanelEx::HintCoversText(QObject* watched, const QPoint& pos) {
    // The event reaches the widget under the pointer first, then each parent
    // in turn; only a parent's hint (the view's) is held back here.
    auto* owner = qobject_cast<QWidget*>(watched);
    if (!owner || owner->toolTip().isEmpty())
        return false;
    // childAt gives the deepest child, so the walk goes upwards until it meets a viewport or the
    // owner. The owner's own viewport does not count, which lets a scroll area show its own hint.
    for (QWidget* w = owner->childAt(pos); w && w != owner; w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (area && area != owner && area->viewport() == w)
            return true;
    }
    return false;
}

bool TTbxDockablePanelEx::eventFilter(QObject* watched, QEvent* event) {
    // While the panel is being dragged the events belong to the base class alone, so presses and
    // focus changes do not activate anything.
    if (Dragging())
        return TDockablePanel::eventFilter(watched, event);
    // A widget that moved out of the panel (a toolbar handed back to the
    // main window) keeps the filter but no longer speaks for the panel.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != this && !isAncestorOf(widget))
        return TDockablePanel::eventFilter(watched, event);
    switch (event->type()) {
    // A widget added later may bring children of its own; Hook takes them along, and children it
    // gets afterwards report themselves with their own ChildAdded.
    case QEvent::ChildAdded:
        Hook(static_cast<QChildEvent*>(event)->child());
        break;
    // FActive alone is not enough: a panel of another group may have been activated since, leaving
    // this one active in its own group. LastActivated reveals that case.
    case QEvent::FocusIn:
        // Focus that comes into the panel from elsewhere; moving within
        // the panel activates nothing again.
        if (watched != this && (!FActive || ClassState().LastActivated != this))
            SetActive(true);
        break;
    case QEvent::MouseButtonPress:
        ActivateByPress(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        // The press is over: the next one activates, even one made at the
        // same place in memory without a time (a press the program sends).
        ClassState().LastPress = nullptr;
        break;
    case QEvent::ToolTip:
        if (HintCoversText(watched, static_cast<QHelpEvent*>(event)->pos()))
            return true;
        break;
    // Only a plain Esc in a child widget asks to close; with a modifier, with FCloseOnEsc off or
    // during a nested Esc the key takes its normal way.
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && FCloseOnEsc && !FInEscape &&
            watched != this)
            return HandleEscape(watched, key);
        break;
    }
    default:
        break;
    }
    return TDockablePanel::eventFilter(watched, event);
}

// Local maximizing or minimizing is undone before the base class handles the close, so it deals
// with a panel of ordinary size.
void TTbxDockablePanelEx::closeEvent(QCloseEvent* event) {
    if (LocallyMaximized() || LocallyMinimized())
        LocalRestore();
    TDockablePanel::closeEvent(event);
}

// --- Caption painting -----------------------------------------------------------------------

const QPixmap& TTbxDockablePanelEx::StripedCaption(const QSize& size, TColor a, TColor v) {
    // The left end of the stripes is about two thirds v and one third a, since 170 / 256 is 0.66.
    const TColor from = CaptionBlend(v, a, 170);
    // v is missing from the key because it affects the picture only through the blended colour.
    // The returned reference points into the cache list and is good only until the next call that
    // adds a picture.
    const QString key = QString::asprintf("%d-%d-%d-%d", size.width(), size.height(), int(a), int(from));
    for (const auto& entry : FCaptionCache)
        if (entry.first == key)
            return entry.second;
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), ToQColor(a));
    // Only even rows get the gradient; the odd ones keep the plain fill, which makes the stripes.
    for (int y = 0; y < size.height(); y += 2)
        FillHorizontalGradient(painter, from, a, QRect(0, y, size.width(), 1));
    painter.end();
    // A full cache gives up its newest entry, at index 15, so the first 15 pictures stay for the
    // life of the panel.
    if (FCaptionCache.size() >= MaxCachedCaptions)
        FCaptionCache.removeAt(MaxCachedCaptions - 1);
    FCaptionCache.append({key, picture});
    return FCaptionCache.last().second;
}

QColor TTbxDockablePanelEx::OwnColor() const {
    return ToQColor(FWorkingColor);
}

// Paints the caption according to the shared scheme, using this panel's FWorkingColor. Schemes 0
// to 3 paint over the base class's caption, scheme 4 covers it entirely, and other numbers leave
// the base painting alone.
void TTbxDockablePanelEx::DrawCaptionBackground(QPainter& painter, const QRect& rect) {
    if (!FCaptionVisible)
        return;
    // A toolbar theme's caption replaces the schemes.
    if (style()->styleHint(SH_PaintsDockPanels, nullptr, this)) {
        TDockablePanel::DrawCaptionBackground(painter, rect);
        return;
    }
    const TColor v = FWorkingColor;
    // Kept at 1 by 1 or more, because a pixmap of zero size is null and cannot be painted on.
    const QSize inner(std::max(rect.width() - 1, 1), std::max(rect.height() - 1, 1));
    switch (ClassState().Scheme) {
    case 0:
        TDockablePanel::DrawCaptionBackground(painter, rect);
        // An inactive caption is paled with white at 130 of 255, roughly half opaque.
        if (!FActive)
            painter.fillRect(rect, QColor(255, 255, 255, 130));
        break;
    case 1:
        TDockablePanel::DrawCaptionBackground(painter, rect);
        painter.drawPixmap(rect.topLeft(), StripedCaption(inner, SkinDockColorA(), v));
        break;
    case 2:
        TDockablePanel::DrawCaptionBackground(painter, rect);
        FillHorizontalGradient(painter, CaptionShift(v, -25), SkinPanelColorC(), rect);
        break;
    case 3: {
        TDockablePanel::DrawCaptionBackground(painter, rect);
        // The gradient is built in a separate layer and then laid over the base caption at about
        // 24 percent opacity, so the base painting still shows through. save and restore keep that
        // opacity from affecting later drawing.
        QPixmap layer(inner);
        QPainter layerPainter(&layer);
        FillVerticalGradient(layerPainter, PlainColor(v), SkinPanelColorB(), layer.rect());
        layerPainter.end();
        painter.save();
        painter.setOpacity(60.0 / 255.0);
        painter.drawPixmap(rect.topLeft(), layer);
        painter.restore();
        break;
    }
    case 4: {
        FillVerticalGradient(painter, CaptionShift(v, -5), CaptionShift(v, 30), rect);
        const QRect edge = rect.adjusted(0, 0, -1, -1);
        painter.setPen(ToQColor(PlainColor(v)));
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        // The bottom and right lines are drawn after the top and left ones, so the two corners
        // they share take this second colour.
        painter.setPen(ToQColor(CaptionBlend(v, SkinPanelColorC(), 170)));
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
        break;
    }
    default:
        TDockablePanel::DrawCaptionBackground(painter, rect);
        break;
    }
}

// The owner's top-level window becomes the parent, and that is where keyPressEvent sends the keys.
// Without an owner form the window has no parent and handles keys itself.
TFloatingWindowParent* TTbxDockablePanelEx::CreateFloatingWindow() {
    return new TTBXFloatingWindowParentEx(OwnerForm() ? OwnerForm()->window() : nullptr);
}

// --- Class-wide values ---------------------------------------------------------------------

void TTbxDockablePanelEx::SetClassSettings(TTntCustomIniFile* ini) {
    // Keeps the pointer without taking ownership, so the file must stay valid until another call
    // replaces it. Null detaches the settings but leaves scheme and button state as they were.
    // Existing panels are not refreshed here.
    TClassState& state = ClassState();
    state.Settings = ini;
    if (!ini)
        return;
    state.Scheme = Config::Read(*ini, kCaptionColorScheme);
    state.ShowMinMaxButtons = Config::Read(*ini, kMinMaxButtons);
}

TTntCustomIniFile* TTbxDockablePanelEx::ClassSettings() {
    return ClassState().Settings;
}

int TTbxDockablePanelEx::GetCaptionColorScheme() {
    return ClassState().Scheme;
}

// Changes the scheme for all panels at once and serves menu previews as well as final choices, so
// it does not write to the settings file. All captions get the same text colour, the dimmed
// inactive ones included, until the next activation.
void TTbxDockablePanelEx::ApplyCaptionScheme(int scheme) {
    ClassState().Scheme = scheme;
    const TColor text = scheme == 0 ? SkinPanelTextColor() : clWindowText;
    for (TTbxDockablePanelEx* panel : ClassState().Panels) {
        panel->SetCaptionTextColor(text);
        panel->RepaintCaption();
    }
}

bool TTbxDockablePanelEx::GetShowMinMaxButtons() {
    return ClassState().ShowMinMaxButtons;
}

// Updates all panels and their menu marks and then stores the choice. setChecked does not emit
// triggered, so the menu handler is not entered again.
void TTbxDockablePanelEx::SetShowMinMaxButtons(bool show) {
    TClassState& state = ClassState();
    state.ShowMinMaxButtons = show;
    for (TTbxDockablePanelEx* panel : state.Panels) {
        panel->MinimizeButton()->setVisible(show);
        panel->MaximizeButton()->setVisible(show);
        panel->FMinMaxItem->setChecked(show);
    }
    if (state.Settings)
        Config::Write(*state.Settings, kMinMaxButtons, show);
}

bool TTbxDockablePanelEx::GetOverlayColorOnBorderItems() {
    return ClassState().OverlayColorOnBorderItems;
}

// This is the live list, not a copy: creating or destroying a panel while iterating over it
// changes it underneath the loop.
const QList<TTbxDockablePanelEx*>& TTbxDockablePanelEx::AllViewPanels() {
    return ClassState().Panels;
}

// --- Floating window -------------------------------------------------------------------------

QRect TTBXFloatingWindowParentEx::KeepInScreenLimits(const QRect& proposed, const QRect& workArea) {
    // Right and bottom are corrected before left and top, so for a window larger than the area the
    // top left corner wins. With a 1920 wide area at 0, a window 2000 wide at x = 100 first moves
    // to -80 and then to 0.
    QRect r = proposed;
    if (r.x() + r.width() > workArea.x() + workArea.width())
        r.moveLeft(workArea.x() + workArea.width() - r.width());
    if (r.y() + r.height() > workArea.y() + workArea.height())
        r.moveTop(workArea.y() + workArea.height() - r.height());
    r.moveLeft(std::max(r.x(), workArea.x()));
    r.moveTop(std::max(r.y(), workArea.y()));
    return r;
}

// Lets a window leave the area as long as a strip of 20 pixels remains. With edges at 0 and 1920,
// x = 1950 becomes 1900, and a window 300 wide at x = -400 moves to -280, so its right edge lies
// at 20.
QRect TTBXFloatingWindowParentEx::KeepPartOnScreen(const QRect& proposed, const QRect& workArea) {
    const int left = workArea.x();
    const int top = workArea.y();
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    QRect r = proposed;
    r.moveLeft(std::min(r.x(), right - 20));
    r.moveTop(std::min(r.y(), bottom - 20));
    if (r.x() + r.width() < left + 20)
        r.moveLeft(left + 20 - r.width());
    if (r.y() + r.height() < top + 20)
        r.moveTop(top + 20 - r.height());
    return r;
}

// Picks the rule for a proposed position. With screen limits on, the window must fit the screen
// under the mouse pointer; otherwise a strip has to remain on the screen it overlaps most. With no
// screen at all the proposal is returned unchanged.
QRect TTBXFloatingWindowParentEx::ConstrainGeometry(const QRect& proposed) const {
    if (ScreenLimitsOn()) {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? KeepInScreenLimits(proposed, screen->availableGeometry()) : proposed;
    }
    QScreen* nearest = nullptr;
    // Starting at -1 lets a screen with no overlap be chosen too, so a window lying wholly outside
    // falls back to the first screen in the list. On equal overlap the earlier screen is kept.
    qint64 best = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(proposed);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > best) {
            best = area;
            nearest = screen;
        }
    }
    return nearest ? KeepPartOnScreen(proposed, nearest->availableGeometry()) : proposed;
}

void TTBXFloatingWindowParentEx::keyPressEvent(QKeyEvent* event) {
    // The main window's shortcuts work in floating views too.
    QWidget* form = parentWidget();
    if (!form) {
        TFloatingWindowParent::keyPressEvent(event);
        return;
    }
    try {
        // The main window gets its own copy, so what it does to the accepted flag does not touch
        // the original. The original is accepted below in any case and goes no further.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        QCoreApplication::sendEvent(form, &copy);
    } catch (const std::exception&) {
        // A failing handler leaves the floating view as it is.
    }
    event->accept();
}

// Child widgets pass the request for the next focus widget up to their window, so refusing it here
// switches off Tab traversal for the whole floating view. Tab then arrives as an ordinary key
// press.
bool TTBXFloatingWindowParentEx::focusNextPrevChild(bool) {
    return false;
}

// The caption bar is repainted whenever the window gains or loses activation, as nothing else here
// requests it for that change.
void TTBXFloatingWindowParentEx::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && Panel())
        Panel()->CaptionBar()->update();
    TFloatingWindowParent::changeEvent(event);
}

void TTBXFloatingWindowParentEx::mousePressEvent(QMouseEvent* event) {
    // A press on a side of the frame resizes and activates nothing; a
    // corner, as the rest of the window, activates.
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    // A corner carries two edge flags and so equals none of the single ones; neither does a point
    // away from the frame, which has no flag set.
    const bool side = edges == Qt::LeftEdge || edges == Qt::RightEdge || edges == Qt::TopEdge ||
                      edges == Qt::BottomEdge;
    // A press that already activated the panel through its event filter is recognised in
    // ActivateByPress and not counted twice. The base class gets the event in any case.
    if (auto* panel = qobject_cast<TTbxDockablePanelEx*>(Panel()); panel && !side)
        panel->ActivateByPress(*event);
    TFloatingWindowParent::mousePressEvent(event);
}
