// themedemo [--out FOLDER]
// Draws one scene per registered toolbar theme, through the theme style
// with the theme current, and one per skin ("Default", "Office 2010 Blue")
// into FOLDER (default: the current folder), one PNG each (toolbar-NAME.png,
// skin-NAME.png): buttons in every
// state, a menu bar and a popup menu, a dock panel's caption, a floating
// frame and a status bar. The "Default" theme's picture is the plain style.

#include "foundation/ui/SystemColors.h"
#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/SkinManager.h"
#include "prefs/skins/SkinStyle.h"
#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeStyle.h"

#include <QApplication>
#include <QDir>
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
// frame and a status bar with panes and grip.
void ThemeScene(const QString& folder, const QString& theme) {
    ThemeRegistry().SetCurrentTheme(theme);
    TThemeStyle style(nullptr, ThemeRegistry());
    const QPalette palette = style.standardPalette();
    QImage image(480, 340, QImage::Format_RGB32);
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

    // The status bar with two panes and the size grip.
    QStyleOption status;
    init(status, QRect(0, 314, 480, 26), on);
    style.drawPrimitive(QStyle::PE_PanelStatusBar, &status, &painter);
    for (const QRect& pane : {QRect(2, 316, 150, 22), QRect(154, 316, 150, 22)}) {
        QStyleOption item;
        init(item, pane, on);
        style.drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &painter);
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(pane.adjusted(4, 0, 0, 0), Qt::AlignVCenter, u"Pane"_qs);
    }
    QStyleOptionSizeGrip sizeGrip;
    init(sizeGrip, QRect(464, 324, 16, 16), on);
    sizeGrip.corner = Qt::BottomRightCorner;
    style.drawControl(QStyle::CE_SizeGrip, &sizeGrip, &painter);
    painter.end();
    ThemeRegistry().SetCurrentTheme(u"Default"_qs);
    image.save(FileName(folder, u"toolbar"_qs, theme));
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
    // System colours from the palette, as in the program.
    InstallPaletteColorResolver();
    QString folder = QDir::currentPath();
    const QStringList args = app.arguments();
    const qsizetype out = args.indexOf(u"--out"_qs);
    if (out > 0 && out + 1 < args.size())
        folder = args[out + 1];
    for (const QString& theme : ThemeRegistry().Names())
        ThemeScene(folder, theme);
    for (const QString& skin : SkinManager().SkinNames())
        SkinScene(folder, skin);
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
