// themedemo [--out FOLDER]
// Draws into FOLDER (default: the current folder), one PNG each:
// - theme-NAME.png for every registered toolbar theme but "Default": the
//   theme's operations called directly (a docked tool bar with buttons in
//   every state, a menu bar and its popup menu, an embedded tool bar with
//   edit fields, check boxes and radio buttons, a dock panel, a floating
//   window and a status bar);
// - window-NAME.png for every registered theme: the same kinds of things
//   drawn through the theme style with the theme current, as the program's
//   widgets are ("Default" shows the plain style);
// - skin-NAME.png for each skin ("Default", "Office 2010 Blue").

#include "foundation/ui/SystemColors.h"
#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/NewOfficeXPOVTheme.h"
#include "prefs/skins/OfficeXPOVTheme.h"
#include "prefs/skins/SkinManager.h"
#include "prefs/skins/SkinStyle.h"
#include "prefs/skins/StripesOVTheme.h"
#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeStyle.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <cstdio>

namespace {

// kind-name.png, the name in lower case with hyphens for blanks.
QString FileName(const QString& folder, const QString& kind, QString name) {
    return QDir(folder).filePath(kind + u"-"_qs + name.replace(u' ', u'-').toLower() + u".png"_qs);
}

// One scene drawn through the theme style with the theme current: a tool
// bar with its grip, buttons in every state and a split button, a menu bar
// with a hot item and its popup menu, a dock panel's caption, a floating
// frame, edit fields (a line edit, a combo box, a spin box), check boxes and
// radio buttons in their states, and a status bar with panes and grip.
void WindowScene(const QString& folder, const QString& theme) {
    ThemeRegistry().SetCurrentTheme(theme);
    TThemeStyle style(nullptr, ThemeRegistry());
    const QPalette palette = style.standardPalette();
    QImage image(480, 400, QImage::Format_RGB32);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    const QStyle::State on = QStyle::State_Enabled;
    const auto init = [&](QStyleOption& option, const QRect& rect, QStyle::State state) {
        option.rect = rect;
        option.state = state;
        option.palette = palette;
        option.fontMetrics = painter.fontMetrics();
    };

    // The tool bar, its grip, buttons in every state, a separator and a split button.
    QStyleOptionToolBar bar;
    init(bar, QRect(0, 0, 480, 36), on | QStyle::State_Horizontal);
    style.drawControl(QStyle::CE_ToolBar, &bar, &painter);
    QStyleOption grip;
    init(grip, QRect(3, 3, 8, 30), on | QStyle::State_Horizontal);
    style.drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &grip, &painter);
    struct State {
        const char* Text;
        QStyle::State Flags;
    };
    const State states[] = {{"N", on},
                            {"H", on | QStyle::State_MouseOver},
                            {"P", on | QStyle::State_Sunken | QStyle::State_MouseOver},
                            {"C", on | QStyle::State_On},
                            {"CH", on | QStyle::State_On | QStyle::State_MouseOver},
                            {"D", QStyle::State_None},
                            {"DC", QStyle::State_On}};
    int x = 14;
    for (const State& s : states) {
        QStyleOptionToolButton button;
        init(button, QRect(x, 4, 28, 28), s.Flags | QStyle::State_AutoRaise | QStyle::State_Raised);
        button.text = QString::fromLatin1(s.Text);
        button.toolButtonStyle = Qt::ToolButtonTextOnly;
        button.font = painter.font();
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &button, &painter);
        style.drawControl(QStyle::CE_ToolButtonLabel, &button, &painter);
        x += 30;
    }
    QStyleOption separator;
    init(separator, QRect(x, 4, 6, 28), on | QStyle::State_Horizontal);
    style.drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &separator, &painter);
    x += 10;
    for (const QStyle::State s : {on | QStyle::State_MouseOver, on | QStyle::State_Sunken}) {
        QStyleOptionToolButton split;
        init(split, QRect(x, 4, 28, 28), s | QStyle::State_AutoRaise | QStyle::State_Raised);
        split.text = u"S"_qs;
        split.toolButtonStyle = Qt::ToolButtonTextOnly;
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &split, &painter);
        style.drawControl(QStyle::CE_ToolButtonLabel, &split, &painter);
        split.rect = QRect(x + 28, 4, 12, 28);
        style.drawPrimitive(QStyle::PE_IndicatorButtonDropDown, &split, &painter);
        x += 46;
    }

    // The menu bar with "File" hot and its popup menu.
    QStyleOption menuBar;
    init(menuBar, QRect(0, 40, 480, 22), on);
    style.drawPrimitive(QStyle::PE_PanelMenuBar, &menuBar, &painter);
    x = 4;
    for (const State& s :
         {State{"File", on | QStyle::State_Selected}, State{"Edit", on}, State{"View", on}}) {
        QStyleOptionMenuItem item;
        init(item, QRect(x, 40, 44, 22), s.Flags);
        item.text = QString::fromLatin1(s.Text);
        item.menuItemType = QStyleOptionMenuItem::Normal;
        style.drawControl(QStyle::CE_MenuBarItem, &item, &painter);
        x += 46;
    }
    const QRect popup(4, 62, 180, 130);
    QStyleOption panel;
    init(panel, popup, on);
    style.drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter);
    struct Item {
        const char* Text;
        QStyleOptionMenuItem::MenuItemType Type;
        QStyle::State Flags;
        bool Checked;
    };
    const Item items[] = {{"Open\tCtrl+O", QStyleOptionMenuItem::Normal, on | QStyle::State_Selected, false},
                          {"Status bar", QStyleOptionMenuItem::Normal, on, true},
                          {"", QStyleOptionMenuItem::Separator, on, false},
                          {"Close", QStyleOptionMenuItem::Normal, QStyle::State_None, false},
                          {"Recent", QStyleOptionMenuItem::SubMenu, on, false}};
    int y = popup.top() + 3;
    for (const Item& it : items) {
        const int h = it.Type == QStyleOptionMenuItem::Separator ? 9 : 24;
        QStyleOptionMenuItem item;
        init(item, QRect(popup.left() + 2, y, popup.width() - 4, h), it.Flags);
        item.text = QString::fromLatin1(it.Text);
        item.menuItemType = it.Type;
        item.checkType = it.Checked ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
        item.checked = it.Checked;
        item.menuHasCheckableItems = true;
        item.maxIconWidth = 16;
        item.reservedShortcutWidth = 50;
        style.drawControl(QStyle::CE_MenuItem, &item, &painter);
        y += h;
    }
    style.drawPrimitive(QStyle::PE_FrameMenu, &panel, &painter);

    // A docked panel's caption over its client, and a floating panel in its frame.
    QStyleOptionDockWidget caption;
    init(caption, QRect(210, 70, 260, 20), on);
    caption.title = u"Bookmarks"_qs;
    style.drawControl(QStyle::CE_DockWidgetTitle, &caption, &painter);
    painter.fillRect(QRect(210, 90, 260, 80), Qt::white);
    QStyleOptionFrame frame;
    init(frame, QRect(210, 185, 260, 110), on);
    style.drawPrimitive(QStyle::PE_FrameDockWidget, &frame, &painter);
    const int w = style.pixelMetric(QStyle::PM_DockWidgetFrameWidth);
    caption.rect = QRect(210 + w, 185 + w, 260 - 2 * w, 20);
    caption.title = u"Floating"_qs;
    style.drawControl(QStyle::CE_DockWidgetTitle, &caption, &painter);
    painter.fillRect(QRect(210 + w, 205 + w, 260 - 2 * w, 110 - 20 - 2 * w), Qt::white);

    // Edit fields: a line edit idle and being typed into, a combo box with its
    // drop-down button hot, a spin box with its up button pressed.
    for (const QStyle::State s : {on, on | QStyle::State_HasFocus}) {
        QStyleOptionFrame edit;
        init(edit, QRect(4, s & QStyle::State_HasFocus ? 224 : 200, 190, 22), s);
        edit.lineWidth = 1;
        QLineEdit typed;
        style.drawPrimitive(QStyle::PE_PanelLineEdit, &edit, &painter, &typed);
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(edit.rect.adjusted(5, 0, 0, 0), Qt::AlignVCenter,
                         s & QStyle::State_HasFocus ? u"Typing"_qs : u"Line edit"_qs);
    }
    QStyleOptionComboBox combo;
    init(combo, QRect(4, 250, 190, 22), on | QStyle::State_MouseOver);
    combo.activeSubControls = QStyle::SC_ComboBoxArrow;
    combo.currentText = u"Genesis"_qs;
    style.drawComplexControl(QStyle::CC_ComboBox, &combo, &painter);
    style.drawControl(QStyle::CE_ComboBoxLabel, &combo, &painter);
    QStyleOptionSpinBox spin;
    init(spin, QRect(4, 276, 90, 22), on | QStyle::State_Sunken);
    spin.activeSubControls = QStyle::SC_SpinBoxUp;
    spin.frame = true;
    spin.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    style.drawComplexControl(QStyle::CC_SpinBox, &spin, &painter);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(QRect(10, 276, 40, 22), Qt::AlignVCenter, u"12"_qs);

    // Check boxes (idle, checked, hot, pressed, mixed, disabled) and radio
    // buttons (idle, checked, hot).
    x = 100;
    for (const QStyle::State s :
         {on | QStyle::State_Off, on | QStyle::State_On, on | QStyle::State_Off | QStyle::State_MouseOver,
          on | QStyle::State_On | QStyle::State_MouseOver | QStyle::State_Sunken, on | QStyle::State_NoChange,
          QStyle::State(QStyle::State_On)}) {
        QStyleOptionButton box;
        init(box, QRect(x, 280, 13, 13), s);
        style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter);
        x += 17;
    }
    for (const QStyle::State s :
         {on | QStyle::State_Off, on | QStyle::State_On, on | QStyle::State_On | QStyle::State_MouseOver}) {
        QStyleOptionButton radio;
        init(radio, QRect(x, 280, 13, 13), s);
        style.drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, &painter);
        x += 17;
    }

    // The status bar with two panes and the size grip.
    QStyleOption status;
    init(status, QRect(0, 374, 480, 26), on);
    style.drawPrimitive(QStyle::PE_PanelStatusBar, &status, &painter);
    for (const QRect& pane : {QRect(2, 376, 150, 22), QRect(154, 376, 150, 22)}) {
        QStyleOption item;
        init(item, pane, on);
        style.drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &painter);
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(pane.adjusted(4, 0, 0, 0), Qt::AlignVCenter, u"Pane"_qs);
    }
    QStyleOptionSizeGrip sizeGrip;
    init(sizeGrip, QRect(464, 384, 16, 16), on);
    sizeGrip.corner = Qt::BottomRightCorner;
    style.drawControl(QStyle::CE_SizeGrip, &sizeGrip, &painter);
    painter.end();
    ThemeRegistry().SetCurrentTheme(u"Default"_qs);
    image.save(FileName(folder, u"window"_qs, theme));
}

// A 16 × 16 icon: a red disc with a dark outline on a clear ground.
QImage DemoIcon() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setPen(QColor(60, 30, 10));
    painter.setBrush(QColor(220, 60, 40));
    painter.drawEllipse(1, 1, 13, 13);
    painter.fillRect(6, 4, 4, 8, QColor(250, 220, 80));
    return icon;
}

// The scene of a theme's operations called directly: a docked tool bar with
// its border, grip and close button and buttons in every state, a menu bar
// and its popup menu, an embedded tool bar with edit fields, check boxes and
// radio buttons, a dock panel, a floating window and a status bar.
void ThemeScene(const QString& folder, const QString& name) {
    TTBXTheme* theme = ThemeRegistry().GetTheme(name);
    QImage image(520, 400, QImage::Format_RGB32);
    image.fill(QColor(236, 233, 216));
    TThemeCanvas canvas(image);
    const int toolbar = ViewKind::Toolbar;
    const TColor toolbarColor = theme->GetViewColor(toolbar);

    // Dock and a docked tool bar.
    theme->PaintDock(canvas, {0, 0, 520, 40}, {0, 0, 520, 40}, 1);
    theme->PaintBackground(canvas, {0, 0, 520, 40}, {0, 0, 520, 40}, clBtnFace, true, 0);
    // The tool bar's border and grip, then its client area's background.
    const TThemeRect bar{2, 4, 400, 36};
    TThemeToolbarInfo info;
    info.GripSize = 9;
    info.Brush = toolbarColor;
    theme->PaintToolbarNCArea(canvas, bar, info);
    const QPoint border = theme->GetViewBorder(toolbar);
    const TThemeRect client{bar.Left + border.x() + info.GripSize, bar.Top + border.y(),
                            bar.Right - border.x(), bar.Bottom - border.y()};
    theme->PaintBackground(canvas, client, client, toolbarColor, false, toolbar);
    struct State {
        bool Enabled, Pushed, Selected;
        THoverKind Hover;
    };
    const State states[] = {{true, false, false, hkNone},     {true, false, false, hkMouse},
                            {true, true, false, hkMouse},     {true, false, true, hkNone},
                            {true, false, true, hkMouse},     {false, false, false, hkNone},
                            {false, false, false, hkKeyboard}};
    TThemeImageList images;
    images.Images.push_back(DemoIcon());
    int x = 16;
    for (const State& s : states) {
        TThemeItemInfo item;
        item.ViewType = toolbar;
        item.ItemOptions = ItemOptions::ToolbarStyle;
        item.Enabled = s.Enabled;
        item.Pushed = s.Pushed;
        item.Selected = s.Selected;
        item.HoverKind = s.Hover;
        theme->PaintButton(canvas, {x, 8, x + 24, 32}, item);
        const QPoint offset = theme->GetImageOffset(item, false);
        theme->PaintImage(canvas, {x + 4 + offset.x(), 12 + offset.y(), x + 20, 28}, item, images, 0);
        x += 28;
    }
    // A split button with its left part open, a separator and a chevron.
    TThemeItemInfo split;
    split.ViewType = toolbar;
    split.ItemOptions = ItemOptions::ToolbarStyle;
    split.HoverKind = hkMouse;
    split.ComboPart = cpSplitLeft;
    theme->PaintButton(canvas, {x, 8, x + 22, 32}, split);
    theme->PaintImage(canvas, {x + 3, 12, x + 19, 28}, split, images, 0);
    split.ComboPart = cpSplitRight;
    theme->PaintButton(canvas, {x + 22, 8, x + 33, 32}, split);
    TThemeItemInfo separator;
    separator.ViewType = toolbar;
    separator.ItemOptions = ItemOptions::ToolbarStyle;
    theme->PaintSeparator(canvas, {x + 36, 8, x + 42, 32}, separator, false);
    TThemeItemInfo labelled = separator;
    labelled.Pushed = true;
    labelled.HoverKind = hkMouse;
    theme->PaintButton(canvas, {x + 46, 8, x + 96, 32}, labelled);
    theme->PaintCaption(canvas, {x + 46, 8, x + 96, 32}, labelled, u"Label"_qs, Qt::AlignCenter, false);
    separator.HoverKind = hkMouse;
    theme->PaintChevron(canvas, {bar.Right - 14, 6, bar.Right - 2, 34}, separator);

    // Menu bar with a hot item, the popup menu under it.
    TThemeItemInfo menuBar;
    menuBar.ViewType = ViewKind::MenuBar;
    menuBar.ItemOptions = ItemOptions::ToolbarStyle | ItemOptions::MenuBarText;
    theme->PaintBackground(canvas, {0, 44, 520, 64}, {0, 44, 520, 64}, theme->GetViewColor(ViewKind::MenuBar),
                           false, ViewKind::MenuBar);
    const QString titles[] = {u"File"_qs, u"Edit"_qs, u"View"_qs};
    for (int i = 0; i < 3; ++i) {
        menuBar.Pushed = i == 1;
        menuBar.IsPopupParent = i == 1;
        menuBar.HoverKind = i == 1 ? hkMouse : hkNone;
        const TThemeRect r{4 + i * 44, 44, 46 + i * 44, 64};
        theme->PaintButton(canvas, r, menuBar);
        theme->PaintCaption(canvas, r, menuBar, titles[i], Qt::AlignCenter, false);
    }
    TThemePopupInfo popup;
    popup.ParentItem = {48, 44, 90, 64};
    theme->PaintPopupNCArea(canvas, {48, 64, 230, 208}, popup);
    struct MenuLine {
        QString Text;
        bool Enabled, Selected;
        THoverKind Hover;
        int Options;
    };
    const MenuLine lines[] = {{u"Normal item"_qs, true, false, hkNone, 0},
                              {u"Hot item"_qs, true, false, hkMouse, 0},
                              {u"Checked item"_qs, true, true, hkNone, 0},
                              {u"Disabled, keyboard"_qs, false, false, hkKeyboard, 0},
                              {u"Submenu"_qs, true, false, hkNone, ItemOptions::HasSubmenu}};
    int y = 68;
    for (const MenuLine& line : lines) {
        // Menu items paint in their own coordinates, as the popup hands them.
        QImage row(176, 20, QImage::Format_RGB32);
        row.fill(Qt::black);
        TThemeCanvas rowCanvas(row);
        rowCanvas.Fill({0, 0, 176, 20}, theme->GetViewColor(ViewKind::PopupMenu));
        TThemeItemInfo item;
        item.ViewType = ViewKind::PopupMenu;
        item.ItemOptions = line.Options;
        item.Enabled = line.Enabled;
        item.Selected = line.Selected;
        item.HoverKind = line.Hover;
        item.PopupMargin = 22;
        item.ImageWidth = 16;
        theme->PaintMenuItem(rowCanvas, {0, 0, 176, 20}, item);
        if (line.Selected)
            theme->PaintCheckMark(rowCanvas, {1, 0, 23, 20}, item);
        else
            theme->PaintImage(rowCanvas, {3, 2, 19, 18}, item, images, 0);
        theme->PaintCaption(rowCanvas, {30, 0, 170, 20}, item, line.Text, Qt::AlignLeft | Qt::AlignVCenter,
                            false);
        QPainter(&image).drawImage(51, y, row);
        y += 20;
    }
    QImage sepRow(176, 10, QImage::Format_RGB32);
    TThemeCanvas sepCanvas(sepRow);
    sepCanvas.Fill({0, 0, 176, 10}, theme->GetViewColor(ViewKind::PopupMenu));
    TThemeItemInfo menuSeparator;
    menuSeparator.ViewType = ViewKind::PopupMenu;
    menuSeparator.PopupMargin = 22;
    theme->PaintSeparator(sepCanvas, {0, 0, 176, 10}, menuSeparator, true);
    QPainter(&image).drawImage(51, y, sepRow);
    theme->PaintPageScrollButton(canvas, {51, 190, 227, 204}, 2, true);

    // An embedded tool bar with edit fields, check boxes and radio buttons.
    const int embedded = ViewKind::Toolbar | ViewKind::Embedded;
    theme->PaintBackground(canvas, {240, 64, 516, 150}, {240, 64, 516, 150}, theme->GetViewColor(embedded),
                           false, embedded);
    TThemeItemInfo edit;
    edit.ViewType = embedded;
    edit.ItemOptions = ItemOptions::ToolbarStyle;
    TThemeEditInfo drop;
    drop.RightBtnWidth = 13;
    drop.RightBtnInfo = {1, 0};
    theme->PaintEditFrame(canvas, {248, 70, 360, 92}, edit, drop);
    edit.HoverKind = hkMouse;
    TThemeEditInfo spin;
    spin.RightBtnWidth = 13;
    spin.RightBtnInfo = {2, 2 | 4};
    theme->PaintEditFrame(canvas, {370, 70, 470, 92}, edit, spin);
    TThemeItemInfo plain;
    plain.ViewType = embedded;
    plain.ItemOptions = ItemOptions::ToolbarStyle;
    theme->PaintButton(canvas, {478, 70, 502, 92}, plain);
    x = 248;
    for (const int state : {0, 1, 8, 9, 16 | 8 | 1, 2, 4 | 1}) {
        theme->PaintFrameControl(canvas, {x, 100, x + 13, 113}, 1, state);
        theme->PaintFrameControl(canvas, {x, 120, x + 13, 133}, 2, state);
        x += 20;
    }
    TThemeItemInfo mdi;
    mdi.ViewType = toolbar;
    mdi.ItemOptions = ItemOptions::ToolbarStyle;
    x = 400;
    for (const int kind : {1, 3, 0}) {
        mdi.HoverKind = kind == 0 ? hkMouse : hkNone;
        theme->PaintMDIButton(canvas, {x, 100, x + 18, 116}, mdi, kind);
        x += 20;
    }

    // A dock panel with its caption and close button.
    TThemeDockPanelInfo panel;
    panel.Caption = u"Dock panel"_qs;
    panel.CloseButtonState = 1 | 2;
    panel.EffectiveColor = theme->GetViewColor(ViewKind::DockPanel);
    const TThemeRect panelRect{240, 160, 516, 260};
    canvas.Fill(panelRect, panel.EffectiveColor);
    theme->PaintDockPanelNCArea(canvas, panelRect, panel);

    // A floating tool bar window.
    TThemeWindowInfo window;
    window.ViewType = ViewKind::Toolbar | ViewKind::Floating;
    const QPoint frame = theme->GetViewBorder(window.ViewType);
    window.BorderSize = frame.x() > 0 ? frame : QPoint(3, 3);
    window.Caption = u"Floating"_qs;
    window.ClientWidth = 200 - 2 * window.BorderSize.x();
    window.ClientHeight = 40;
    window.Brush = toolbarColor;
    const TThemeRect floating{10, 220, 210, 220 + 40 + 17 + 2 * window.BorderSize.y()};
    canvas.Fill(floating, toolbarColor);
    theme->PaintFloatingBorder(canvas, floating, window);

    // Status bar with panes and grip.
    theme->PaintStatusBar(canvas, {0, 376, 520, 400}, 0);
    theme->PaintStatusBar(canvas, {0, 378, 200, 400}, 1);
    theme->PaintStatusBar(canvas, {200, 378, 500, 400}, 2);
    theme->PaintStatusBar(canvas, {504, 384, 520, 400}, 3);
    ThemeRegistry().ReleaseTheme(theme);
    image.save(FileName(folder, u"theme"_qs, name));
}

void SkinScene(const QString& folder, const QString& skin) {
    TSkinManager skins;
    skins.SetSkin(skin);
    TSkinStyle style(skins);
    QImage image(420, 200, QImage::Format_RGB32);
    const QPalette palette = skins.Palette(style.standardPalette());
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    QStyleOption dock;
    dock.rect = QRect(0, 0, 420, 40);
    dock.palette = palette;
    style.drawControl(QStyle::CE_ToolBar, &dock, &painter);
    const QStyle::State on = QStyle::State_Enabled;
    int x = 8;
    for (const QStyle::State s :
         {on, on | QStyle::State_MouseOver, on | QStyle::State_Sunken, on | QStyle::State_On,
          on | QStyle::State_On | QStyle::State_MouseOver, QStyle::State(QStyle::State_None)}) {
        QStyleOptionToolButton button;
        button.rect = QRect(x, 8, 24, 24);
        button.state = s | QStyle::State_AutoRaise;
        button.palette = palette;
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &button, &painter);
        QStyleOptionButton push;
        push.rect = QRect(x, 150, 50, 24);
        push.state = s;
        push.text = u"OK"_qs;
        push.palette = palette;
        style.drawControl(QStyle::CE_PushButton, &push, &painter);
        x += 60;
    }
    QStyleOptionMenuItem item;
    item.rect = QRect(8, 50, 150, 22);
    item.state = on | QStyle::State_Selected;
    item.text = u"Hot item"_qs;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.palette = palette;
    style.drawPrimitive(QStyle::PE_PanelMenu, &item, &painter);
    style.drawControl(QStyle::CE_MenuItem, &item, &painter);
    QStyleOption bar;
    bar.rect = QRect(0, 180, 420, 20);
    bar.palette = palette;
    style.drawPrimitive(QStyle::PE_PanelStatusBar, &bar, &painter);
    painter.end();
    image.save(FileName(folder, u"skin"_qs, skin));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // System colours from the palette, as the program reads them.
    InstallPaletteColorResolver();
    QString folder = QDir::currentPath();
    const QStringList args = app.arguments();
    const qsizetype out = args.indexOf(u"--out"_qs);
    if (out > 0 && out + 1 < args.size())
        folder = args[out + 1];
    for (const QString& theme : ThemeRegistry().Names()) {
        if (theme != u"Default"_qs)
            ThemeScene(folder, theme);
        WindowScene(folder, theme);
    }
    for (const QString& skin : SkinManager().SkinNames())
        SkinScene(folder, skin);
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
