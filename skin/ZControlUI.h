// Base of every skinned control: a widget painted from its skin record, hot
// while the mouse is over it, recognisable through the "ZControlUI" property.
#pragma once

#include "skin/sProperty_UI.h"

#include <QWidget>

class ZControlUI : public QWidget, public sProperty_UI {
    Q_OBJECT
public:
    explicit ZControlUI(QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    // The visibility last asked for (Qt's is false for children of hidden windows).
    bool IsInnerVisible() const { return m_bInnerVisible; }
    void EnableTransmitMousePressEvent(bool on) { m_bTransmitMousePress = on; }
    void PaintControlUI(QPainter& painter);

    virtual QString GetClass() { return QStringLiteral("ZControlUI"); }
    // Hot state from the cursor position; optionally sends Enter/Leave events.
    virtual void UpdateMouseEnterAndLeaveStatus(bool sendEvent);

    int GetFixedWidth() const { return minimumWidth(); }
    int GetFixedHeight() const { return minimumHeight(); }
    QString GetName() const { return objectName(); }

    // The control behind an object's "ZControlUI" property, or null.
    static ZControlUI* FromObject(const QObject* object);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

    bool m_bInnerVisible = true;
    bool m_bTransmitMousePress = true;
};
