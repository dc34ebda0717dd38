#pragma once
// The soft toolbar icons of the main window and the views: a tool button at
// rest shows its icon as a shadow with the image faded over it; hot, pushed,
// checked and disabled buttons show the icon as usual.
//
// The painter is a style over the application's style, one for the whole
// program (made on first use, freed with the application object), that the
// toolbars' buttons use. The main window's title bar is the window system's
// own, so it needs no class here.
//
// Also the toolbars' chevrons: their hint and the menus they show.

#include <QProxyStyle>
#include <functional>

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

class QAction;
class QMenu;
class QString;

// The hint of every chevron, the button at a bar's end that shows what the
// bar has no room for ("More buttons"), in the present language.
QString ChevronHint();

// A menu of a chevron lists the bar's hidden items; an item with a list of
// its own is an entry with a submenu there, which only opens the list. The
// entries that are split buttons on the bar (their command at a click,
// their list at the arrow) stay split in the menu: a click on the entry, or
// Return, Enter or Space while it is the current one, closes the menus and
// runs the command, as the click on the bar's button does; the pointer
// resting on it or the Right key open its list. Split answers for each
// entry whether it is such an item (asked at each click and key).
void KeepSplitEntries(QMenu* menu, std::function<bool(const QAction*)> split);

// The toolbar's chevron: its hint is ChevronHint() (also the chevron of a
// menu bar inside the toolbar), and the menu it shows when the bar cannot
// grow in place to show its hidden items (a bar in no main window, or
// floating) keeps the bar's split buttons split (KeepSplitEntries). Again
// on the same toolbar only renews the hint.
void InstallToolbarChevron(QToolBar* toolbar);
