#pragma once
// The soft toolbar icons of the main window and the views: a tool button at
// rest shows its icon as a shadow with the image faded over it; hot, pushed,
// checked and disabled buttons show the icon as usual.
//
// The painter is a style over the application's style, one for the whole
// program (made on first use, freed with the application object), that the
// toolbars' buttons use. The main window's title bar is the window system's
// own, so it needs no class here.

#include <QProxyStyle>

class QToolBar;

class TTlbDrawIconHelper : public QProxyStyle {
public:
    TTlbDrawIconHelper();
    ~TTlbDrawIconHelper() override;

    // The program-wide instance.
    static TTlbDrawIconHelper* Instance();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // The icon as a button at rest shows it: the image's shape as a shadow
    // (the background darkened to half, density 2), and the image blended
    // over it at opacity 50 of 255.
    static QPixmap RestingIcon(const QPixmap& image);
};

// Gives every tool button among the toolbar's items the resting-icon
// painter.
void InstallToolbarIconPainter(QToolBar* toolbar);
