// The square in which the user tries the pen: strokes whose width follows
// the pressure, a bar beside it showing the pressure, and a sample stroke
// drawn through the stored curve until the user's first stroke. The pressure
// comes from tablet events (handed over by the pressure page) or, for plain
// mouse events, from the driver's pressure channel.
#pragma once

#include "common/base/ZQXTypes.h"
#include "skin/ZControlUI.h"

class PressureChannel;
class QPen;
class QPixmap;
class ZVProgressBar;

class ZPressureTestUI : public ZControlUI {
    Q_OBJECT
public:
    explicit ZPressureTestUI(QWidget* parent = nullptr);
    ~ZPressureTestUI() override;

    void SetProBar(ZVProgressBar* bar) { m_pProBar = bar; }
    // Tablet pressure in device units; 0 hands the area back to the mouse.
    void SetPressValue(int value);
    int GetPressValue() const { return m_nPressValue; }
    void SetLMouseDown(QPoint globalPos, bool down);
    void OnMouseMoveTablet(QPoint globalPos);
    void OnMouseMove(QPoint pos);
    void OnLButtonDown(QMouseEvent* e);
    void OnLButtonUp(QMouseEvent* e = nullptr);
    void Clear();
    void DrawSinLine();

    bool IsDrawing() const { return m_bDrawing; }
    bool IsSampleShown() const { return m_bSampleShown; }
    qreal PenWidth() const;
    const QPixmap* Canvas() const { return m_pCanvas; }
    QString GetClass() override { return QStringLiteral("ZPressureTestUI"); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    bool Inside(QPoint p) const { return p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height(); }
    void StartStroke(QPoint pos);

    bool m_bDrawing = false;
    int m_nPressValue = 0;
    ZQX::POINT m_ptLast;
    QPixmap* m_pCanvas = nullptr;
    QPen* m_pPen = nullptr;
    bool m_bSampleShown = false;
    ZVProgressBar* m_pProBar = nullptr;
    PressureChannel* m_pChannel = nullptr;
};
