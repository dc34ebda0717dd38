// themedemo [--out FOLDER]
// Draws one scene per toolbar theme ("MirandaOV") and per skin ("Default",
// "Office 2010 Blue") into FOLDER (default: the current folder), one PNG
// each: buttons in every state, a menu bar and a popup menu, a dock panel's
// caption, a floating frame and a status bar.

#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/SkinManager.h"
#include "prefs/skins/SkinStyle.h"
#include "prefs/skins/ThemeColors.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyleOption>
#include <cstdio>

namespace {

QString FileName(const QString& folder, QString name) {
    return QDir(folder).filePath(u"theme-"_qs + name.replace(u' ', u'-').toLower() + u".png"_qs);
}

void ToolbarScene(const QString& folder) {
    TTBXTheme* base = ThemeRegistry().GetTheme(TTBXMirandaOVTheme::RegisteredName);
    auto* theme = static_cast<TTBXMirandaOVTheme*>(base);
    QImage image(420, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    TThemeCanvas canvas(image);
    // Dock and a tool bar of buttons in every state.
    theme->PaintDock(canvas, {0, 0, 420, 40});
    struct State {
        bool Enabled, Pushed, Selected;
        THoverKind Hover;
    };
    const State states[] = {{true, false, false, hkNone},     {true, false, false, hkMouse},
                            {true, true, false, hkMouse},     {true, false, true, hkNone},
                            {true, false, true, hkMouse},     {false, false, false, hkNone},
                            {false, false, false, hkKeyboard}};
    int x = 8;
    for (const State& s : states) {
        TThemeItemInfo item;
        item.ViewType = ViewKind::Toolbar;
        item.ItemOptions = ItemOptions::ToolbarStyle;
        item.Enabled = s.Enabled;
        item.Pushed = s.Pushed;
        item.Selected = s.Selected;
        item.HoverKind = s.Hover;
        theme->PaintButton(canvas, {x, 8, x + 24, 32}, item);
        canvas.Fill({x + 8, 16, x + 16, 24}, theme->GetItemTextColor(item));
        x += 30;
    }
    // Menu bar with a hot item, and the popup menu under it.
    TThemeItemInfo bar;
    bar.ViewType = ViewKind::MenuBar;
    bar.ItemOptions = ItemOptions::ToolbarStyle;
    canvas.Fill({0, 44, 420, 64}, theme->GetViewColor(ViewKind::MenuBar));
    bar.HoverKind = hkMouse;
    theme->PaintButton(canvas, {8, 44, 60, 64}, bar);
    theme->PaintPopupNCArea(canvas, {8, 64, 160, 160}, {8, 44, 60, 64});
    TThemeItemInfo menu;
    menu.ViewType = ViewKind::PopupMenu;
    menu.HoverKind = hkMouse;
    theme->PaintMenuItemFrame(canvas, {10, 68, 158, 86}, menu);
    menu.HoverKind = hkNone;
    theme->PaintCheckMark(canvas, {10, 88, 26, 106}, menu);
    theme->PaintSeparator(canvas, {10, 108, 158, 118}, menu, true);
    // Check boxes and radio buttons.
    x = 180;
    for (const int state : {0, 1, 8, 9, 16 | 8 | 1, 4 | 1}) {
        theme->PaintFrameControl(canvas, {x, 70, x + 13, 83}, 1, state);
        theme->PaintFrameControl(canvas, {x, 90, x + 13, 103}, 2, state);
        x += 20;
    }
    // Dock panel caption (raised edge stood in by a frame) and a floating frame.
    canvas.Frame({180, 120, 400, 200}, theme->ToolbarColor);
    MirandaDraw::GradientFill(canvas, {181, 121, 399, 137}, ThemeColors::Lighten(theme->ToolbarColor, 12),
                              ThemeColors::Lighten(theme->ToolbarColor, -12), true);
    canvas.Frame({10, 180, 160, 260}, clBtnShadow);
    canvas.Frame({11, 181, 159, 259}, clBtnHighlight);
    // Status bar with panes and grip.
    theme->PaintStatusBar(canvas, {0, 270, 420, 300}, 0);
    theme->PaintStatusBar(canvas, {0, 270, 150, 300}, 1);
    theme->PaintStatusBar(canvas, {150, 270, 300, 300}, 2);
    theme->PaintStatusBar(canvas, {404, 284, 420, 300}, 3);
    ThemeRegistry().ReleaseTheme(base);
    image.save(FileName(folder, TTBXMirandaOVTheme::RegisteredName));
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
    image.save(FileName(folder, skin));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString folder = QDir::currentPath();
    const QStringList args = app.arguments();
    const qsizetype out = args.indexOf(u"--out"_qs);
    if (out > 0 && out + 1 < args.size())
        folder = args[out + 1];
    ToolbarScene(folder);
    for (const QString& skin : SkinManager().SkinNames())
        SkinScene(folder, skin);
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
