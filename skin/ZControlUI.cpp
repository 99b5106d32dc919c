/*
 * Tracks whether the mouse is over a control or has pressed it, and repaints when the hot state
 * changes. Mouse events set m_nStatus (0 normal, 1 hot) and m_bPressed, and update() leads through
 * paintEvent to the skin's PaintUI. UpdateMouseEnterAndLeaveStatus drives the same enter and leave
 * handlers from the cursor position, passing them null events.
 */
#include "skin/ZControlUI.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariant>

ZControlUI::ZControlUI(QWidget* parent) : QWidget(parent), sProperty_UI(this)
{
    // Holds the address as a ZControlUI*, the exact type FromObject casts back to.
    setProperty("ZControlUI", QVariant::fromValue<qint64>(reinterpret_cast<qintptr>(this)));
    setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette;
    palette.setBrush(QPalette::All, backgroundRole(), QBrush(Qt::transparent));
    setPalette(palette);
    setAutoFillBackground(true);
}

ZControlUI* ZControlUI::FromObject(const QObject* object)
{
    if (!object)
        return nullptr;
    const QVariant value = object->property("ZControlUI");
    return value.isValid() ? reinterpret_cast<ZControlUI*>(static_cast<qintptr>(value.toLongLong())) : nullptr;
}

void ZControlUI::setVisible(bool visible)
{
    m_bInnerVisible = visible;
    QWidget::setVisible(visible);
}

void ZControlUI::mousePressEvent(QMouseEvent* e)
{
    // QWidget's handler ignores the press, which hands it on to the parent; without this call the
    // press stops here.
    if (e && m_bTransmitMousePress)
        QWidget::mousePressEvent(e);
    m_bPressed = true;
}

void ZControlUI::enterEvent(QEvent* e)
{
    if (e)
        QWidget::enterEvent(e);
    // Repaints on a change of state only, so repeated calls while hot cost nothing and keep
    // m_bPressed.
    if (m_nStatus != 1) {
        m_nStatus = 1;
        m_bPressed = false;
        update();
    }
}

void ZControlUI::leaveEvent(QEvent* e)
{
    if (e)
        QWidget::leaveEvent(e);
    if (m_nStatus != 0) {
        m_nStatus = 0;
        update();
    }
}

void ZControlUI::PaintControlUI(QPainter& painter)
{
    if (width() >= 1 && height() >= 1)
        PaintUI(painter, QRect(0, 0, width(), height()));
}

void ZControlUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintControlUI(painter);
}

void ZControlUI::UpdateMouseEnterAndLeaveStatus(bool sendEvent)
{
    const QPoint cursor = QCursor::pos();
    const QRect global(mapToGlobal(QPoint(0, 0)), size());
    const QPoint corner = global.topLeft();
    if (global.contains(cursor)) {
        const int before = m_nStatus;
        enterEvent(nullptr);
        if (sendEvent) {
            QMouseEvent enter(QEvent::Enter, mapFromGlobal(corner), corner, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(this, &enter);
        }
        if (m_bPressed)
            return;
        // A control that was already hot keeps its visible tip where it is instead of having it
        // follow the cursor.
        if (before != 0 && QToolTip::isVisible() && QToolTip::text() == toolTip())
            return;
        QToolTip::showText(cursor + QPoint(5, -5), toolTip(), this);
    } else {
        leaveEvent(nullptr);
        if (sendEvent) {
            QMouseEvent leave(QEvent::Leave, mapFromGlobal(corner), corner, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(this, &leave);
        }
    }
}
