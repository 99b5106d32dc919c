// Small helper of the device page tests: mouse events.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A left-button press, move (button held) or release at p of w.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
