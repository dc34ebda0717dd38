#pragma once
// A window as the screen would show it at a device pixel ratio (1: its own
// pixels, 2: twice as many each way), rendered the way Qt paints it there:
// the tests of where pictures land read it pixel by pixel.

#include <QImage>
#include <QSizeF>
#include <QWidget>

inline QImage WindowPicture(QWidget& window, qreal ratio) {
    QImage shot((QSizeF(window.size()) * ratio).toSize(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::white);
    window.render(&shot);
    shot.setDevicePixelRatio(1);
    return shot;
}
