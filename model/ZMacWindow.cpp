/*
 * Turns a QWidget into a floating panel and adjusts it afterwards, with its panel state kept on
 * the widget in two dynamic properties. Mac_SetWindNotActive2 has to come first, because
 * Mac_EnableMove does nothing on a widget without the panel property. A click on the icon is
 * passed on as a posted command.
 */
#include "model/ZMacWindow.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
const char* const kPanelProperty = "NSPanel";
const char* const kMovableProperty = "PanelMovable";

bool IsPanel(QWidget* widget)
{
    return widget && widget->property(kPanelProperty).isValid();
}
} // namespace

void Mac_SetupDockClickHandler()
{
    qDebug() << "No dock: dock click handler not installed";
}

bool Mac_DockClickHandler()
{
    ZCmd::PostCmd(ZMsg::ShowCfgWnd_Force);
    return false;
}

void Mac_SetWindNotActive2(QWidget* widget)
{
    if (!widget)
        return;
    // Both branches give the panel its minimum size, whatever size it had before.
    const QSize size = widget->minimumSize();
    if (!IsPanel(widget)) {
        widget->setWindowFlags(widget->windowFlags() | Qt::Tool | Qt::FramelessWindowHint
                               | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->setAttribute(Qt::WA_TranslucentBackground);
        // Set after the flags, since changing those can recreate the native window and with it the
        // id. Once valid, it sends later calls to the short branch below.
        widget->setProperty(kPanelProperty, qlonglong(widget->winId()));
        widget->setProperty(kMovableProperty, true);
        QPoint origin;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            origin = screen->geometry().topLeft();
        widget->setGeometry(QRect(origin, size));
        widget->show();
        return;
    }
    widget->setGeometry(QRect(widget->mapToGlobal(QPoint(0, 0)), size));
    widget->show();
}

void Mac_AcceptMouseEvent(QWidget* widget)
{
    if (!widget)
        return;
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void Mac_EnableMove(QWidget* widget, bool enable)
{
    if (!IsPanel(widget))
        return;
    widget->setProperty(kMovableProperty, enable);
    widget->update();
    // Handles the pending events before returning, so other handlers may run inside this call.
    QCoreApplication::processEvents();
}

void Mac_SetWndToTop(QWidget* widget, bool top)
{
    if (!widget)
        return;
    // Changing a window flag hides the widget, so its visibility is read first; a hidden widget
    // stays hidden.
    const bool visible = widget->isVisible();
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, top);
    if (visible)
        widget->show();
}
