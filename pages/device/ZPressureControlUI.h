// The square in which the user shapes the pen's pressure curve: the curve
// drawn across it and three handles for its inner control points. A handle
// let go posts "PressureControlPointChanged" with the handle positions in
// pixels, y counted upwards; the pen page stores them.
#pragma once

#include "common/base/ZQXTypes.h"
#include "settings/records/sTabletInfo.h"
#include "skin/ZControlUI.h"

class ZPressureControlUI : public ZControlUI {
    Q_OBJECT
public:
    explicit ZPressureControlUI(QWidget* parent = nullptr);

    // Points in device units; without a known maximum pressure the handles
    // keep their positions.
    void SetPoint(ZQX::POINT p0, ZQX::POINT p1, ZQX::POINT p2);
    const ZQX::POINT& Handle(int i) const { return m_pt[i]; }
    int Selected() const { return m_nSelected; }
    QString GetClass() override { return QStringLiteral("ZPressureControlUI"); }

    // Device units to a handle position in a w x h square with maximum m.
    static ZQX::POINT ToHandle(ZQX::POINT p, float m, int w, int h);
    // Moves handle `sel` of `pt` towards the pixel (cx, cy) of a w x h square,
    // keeping the handles in order and apart.
    static void DragHandle(ZQX::POINT pt[3], int sel, int cx, int cy, int w, int h);
    // The handle under a pixel, 2 before 1 before 0; -1 for none.
    static int HitHandle(const ZQX::POINT pt[3], QPoint p);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    sTabletInfo m_TabletInfo;
    ZQX::POINT m_pt[3];
    QColor m_clrHandle[3];
    bool m_bPressed = false;
    int m_nSelected = -1;
};
