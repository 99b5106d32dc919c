// Small helpers of the device page tests: screenshots and mouse events.
#pragma once

#include "common/res/ZColorCfg.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

inline void DeviceShot(QWidget& w, const QString& name)
{
    const QString dir = QStringLiteral(PELLAN_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(ZColorCfg::dwColor_MainWindow_Bk));
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    img.save(dir + "/device_" + name + ".png");
}

// A left-button press, move (button held) or release at p of w.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
