#include "foundation/ui/ovSpTbxToolbarEx.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/ui/CustomColorSet.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace {

constexpr qreal ImageOpacity = 50.0 / 255.0;
constexpr int ShadowDensity = 2;

bool AtRest(const QStyleOption& option) {
    return option.state.testFlag(QStyle::State_Enabled) &&
           !(option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On));
}

// --- Chevrons ---

// The chevrons Qt makes: a toolbar's, and a menu bar's.
const QLatin1String ToolbarChevronName("qt_toolbar_ext_button");
const QLatin1String MenuBarChevronName("qt_menubar_ext_button");
const char* const ChevronWatched = "ovChevronWatched";

using TSplitTest = std::function<bool(const QAction*)>;

// The menus close first, as they do for an entry of their own; then the
// command runs.
void RunSplitEntry(QMenu& menu, QAction* action) {
    const QPointer<QAction> command(action);
    if (QMenu* list = action->menu(); list && list->isVisible())
        list->hide();
    CloseEnclosingMenus(&menu);
    if (command)
        command->trigger();
}

// True when the event was a split entry's and is used up.
bool SplitEntryEvent(QMenu& menu, QEvent* event, const TSplitTest& split) {
    const auto isSplit = [&split](const QAction* action) {
        return action && action->isEnabled() && action->menu() && split && split(action);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QAction* action = menu.actionAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || !isSplit(action))
            return false;
        // The press does not open the list; the release runs the command.
        if (event->type() == QEvent::MouseButtonRelease)
            RunSplitEntry(menu, action);
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QAction* action = menu.activeAction();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) || !isSplit(action))
            return false;
        RunSplitEntry(menu, action);
        return true;
    }
    default:
        return false;
    }
}

// The split entries of one menu.
class TSplitEntries : public QObject {
public:
    TSplitEntries(QMenu* menu, TSplitTest split) : QObject(menu), FSplit(std::move(split)) {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        return menu && SplitEntryEvent(*menu, event, FSplit);
    }

private:
    TSplitTest FSplit;
};

// A chevron Qt made: its hint, and the menus it makes (Qt makes one when
// the bar cannot grow in place, and fills it anew at each layout). A bar
// that grows in place and would then reach past the screen (its window
// partly off it) grows back and shows its hidden commands as a menu, which
// lies on the screen.
class TQtChevron : public QObject {
public:
    explicit TQtChevron(QToolButton* chevron)
        : QObject(chevron), FToolbar(qobject_cast<QToolBar*>(chevron->parentWidget())),
          FBar(FToolbar.data()) {
        chevron->installEventFilter(this);
        for (QMenu* menu : chevron->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            menu->installEventFilter(this);
        if (FToolbar)
            FToolbar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            if (event->type() == QEvent::ToolTip)
                static_cast<QWidget*>(watched)->setToolTip(ChevronHint());
            // Not yet a menu while it is being made: it is asked at its
            // events.
            else if (event->type() == QEvent::ChildAdded)
                if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                    child->installEventFilter(this);
            return false;
        }
        // The bar by its address: asked while it is being destroyed, it is
        // no toolbar any more.
        if (watched == FBar) {
            // Grown (or growing: the window may move it there step by step),
            // it is measured once the event is over.
            if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && Chevron().isChecked() &&
                !FMeasuring) {
                FMeasuring = true;
                QTimer::singleShot(0, this, [this] {
                    FMeasuring = false;
                    KeepOnScreen();
                });
            }
            return false;
        }
        auto* menu = qobject_cast<QMenu*>(watched);
        return menu && !FToolbar.isNull() &&
               SplitEntryEvent(*menu, event, [this](const QAction* action) { return Split(action); });
    }

private:
    QToolButton& Chevron() const { return *static_cast<QToolButton*>(parent()); }

    bool Split(const QAction* action) const {
        const auto* button =
            qobject_cast<QToolButton*>(FToolbar->widgetForAction(const_cast<QAction*>(action)));
        return button && button->popupMode() == QToolButton::MenuButtonPopup;
    }

    void KeepOnScreen() {
        QToolButton& chevron = Chevron();
        const QScreen* screen = chevron.screen();
        if (!FToolbar || !chevron.isChecked() || !screen)
            return;
        const QRect screenArea = screen->availableGeometry();
        if (screenArea.contains(QRect(FToolbar->mapToGlobal(QPoint()), FToolbar->size())))
            return;
        // The chevron's click grows the bar back, its hidden items hidden
        // again.
        chevron.click();
        auto* menu = new QMenu(&chevron);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* action : FToolbar->actions()) {
            // Separators between the entries only (the menu leaves out the
            // ones at its ends and those in a row).
            if (action->isSeparator()) {
                menu->addSeparator();
                continue;
            }
            const QWidget* item = FToolbar->widgetForAction(action);
            // A box on the bar (a QWidgetAction's widget) cannot be in the
            // menu too: it is there once the bar has room for it.
            if (action->isVisible() && item && !item->isVisible() && !qobject_cast<QWidgetAction*>(action))
                menu->addAction(action);
        }
        KeepSplitEntries(menu, [this](const QAction* action) { return FToolbar && Split(action); });
        const QList<QAction*> entries = menu->actions();
        if (std::all_of(entries.begin(), entries.end(),
                        [](const QAction* entry) { return entry->isSeparator(); })) {
            delete menu;
            return;
        }
        // Below the chevron, else above it; inside the screen either way.
        const QSize size = menu->sizeHint();
        QPoint at = chevron.mapToGlobal(QPoint(0, chevron.height()));
        if (at.y() + size.height() > screenArea.bottom() + 1)
            at.setY(chevron.mapToGlobal(QPoint()).y() - size.height());
        at.setX(std::clamp(at.x(), screenArea.left(),
                           std::max(screenArea.left(), screenArea.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screenArea.top(),
                           std::max(screenArea.top(), screenArea.bottom() + 1 - size.height())));
        menu->popup(at);
    }

    QPointer<QToolBar> FToolbar; // none for a menu bar's chevron
    const QObject* const FBar;
    bool FMeasuring = false;
};

} // namespace

// Over the style the application has when the painter is first needed.
TTlbDrawIconHelper::TTlbDrawIconHelper() : QProxyStyle(QApplication::style()->name()) {}

TTlbDrawIconHelper::~TTlbDrawIconHelper() = default;

TTlbDrawIconHelper* TTlbDrawIconHelper::Instance() {
    static QPointer<TTlbDrawIconHelper> instance;
    if (!instance) {
        instance = new TTlbDrawIconHelper();
        // Freed with the application object; buttons hold the style weakly.
        instance->setParent(qApp);
    }
    return instance.data();
}

void TTlbDrawIconHelper::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (element != CE_ToolButtonLabel || !button || button->icon.isNull() || !AtRest(*button))
        return QProxyStyle::drawControl(element, option, painter, widget);
    const qreal ratio = widget ? widget->devicePixelRatioF() : painter->device()->devicePixelRatioF();
    QStyleOptionToolButton resting(*button);
    resting.icon = QIcon(RestingIcon(button->icon.pixmap(button->iconSize, ratio)));
    QProxyStyle::drawControl(element, &resting, painter, widget);
}

QPixmap TTlbDrawIconHelper::RestingIcon(const QPixmap& image) {
    const QString key = QStringLiteral("ovRestingIcon:%1").arg(image.cacheKey());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QImage source = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shadow = source;
    {
        QPainter p(&shadow);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), QColor(0, 0, 0, 255 - 255 / ShadowDensity));
    }
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(Qt::transparent);
    {
        QPainter p(&result);
        p.drawImage(0, 0, shadow);
        p.setOpacity(ImageOpacity);
        p.drawImage(0, 0, source);
    }
    QPixmap pixmap = QPixmap::fromImage(result);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void InstallToolbarIconPainter(QToolBar* toolbar) {
    TTlbDrawIconHelper* painter = TTlbDrawIconHelper::Instance();
    for (QAction* action : toolbar->actions())
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
            button->setStyle(painter);
}

QString ChevronHint() { return GetMessageText("rc_morebuttons_hint"); }

void KeepSplitEntries(QMenu* menu, std::function<bool(const QAction*)> split) {
    if (menu)
        new TSplitEntries(menu, std::move(split));
}

void InstallToolbarChevron(QToolBar* toolbar) {
    if (!toolbar)
        return;
    const QString hint = ChevronHint();
    for (QToolButton* chevron : toolbar->findChildren<QToolButton*>()) {
        if (chevron->objectName() != ToolbarChevronName && chevron->objectName() != MenuBarChevronName)
            continue;
        chevron->setToolTip(hint);
        if (chevron->property(ChevronWatched).toBool())
            continue;
        chevron->setProperty(ChevronWatched, true);
        new TQtChevron(chevron);
    }
}
