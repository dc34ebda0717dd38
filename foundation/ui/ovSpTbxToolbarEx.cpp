#include "foundation/ui/ovSpTbxToolbarEx.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr qreal ImageOpacity = 50.0 / 255.0;
constexpr int ShadowDensity = 2;

bool AtRest(const QStyleOption& option) {
    return option.state.testFlag(QStyle::State_Enabled) &&
           !(option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On));
}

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
