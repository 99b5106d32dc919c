/*
 * Keeps the three handles in widget pixels with y counted downwards, as they are painted. SetPoint
 * converts device units into them, paintEvent turns them over to evaluate the curve, and the
 * release handler turns them over again for its message. Press picks a handle, move drags it and
 * release posts the result, so the message bus sees one change for each drag and not one for each
 * move.
 */
#include "pages/device/ZPressureControlUI.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/sys/ZPublicFuncs.h"
#include "model/DevInterface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor kCurve(234, 79, 23);

// Whole pixels far enough from the int range for any arithmetic below.
int ToPixel(double v)
{
    // Converting NaN, an infinity or a value outside the range of int is undefined in C++, so
    // these are dealt with before the cast.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

} // namespace

ZPressureControlUI::ZPressureControlUI(QWidget* parent) : ZControlUI(parent)
{
    // Each skin gives the handles colours that stand out on its page.
    for (int i = 0; i < 3; ++i)
        m_clrHandle[i] = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZPressureControlUI_Handle%1").arg(i)));
    // An edge that shows where the square lies.
    m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    m_clrBorder = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZPressureControlUI_BD")));
    // The default curve in a 188-pixel square, kept until a maximum is known.
    m_pt[0] = ZQX::POINT{0, 188};
    // In both inner points x and y add up to 188, so they lie on the rising diagonal.
    m_pt[1] = ZQX::POINT{62, 126};
    m_pt[2] = ZQX::POINT{125, 63};
    SetPoint(ZQX::POINT{10, 10}, ZQX::POINT{20, 150}, ZQX::POINT{150, 20});
}

// Scales by the maximum and turns y over. With m 8192 in a 188 x 188 square, (2048, 6144) becomes
// x 47 and y 188 - 141 = 47. m must be above 0, which SetPoint checks.
ZQX::POINT ZPressureControlUI::ToHandle(ZQX::POINT p, float m, int w, int h)
{
    const float fw = float(w), fh = float(h);
    return ZQX::POINT{ToPixel(std::trunc(fw * (float(p.x) / m))), h - ToPixel(std::trunc(fh * (float(p.y) / m)))};
}

// Reads the tablet record anew each time, so the maximum is that of the current device. The
// widget's size enters the result: after a resize the points must be set again.
void ZPressureControlUI::SetPoint(ZQX::POINT p0, ZQX::POINT p1, ZQX::POINT p2)
{
    m_TabletInfo = DevInterface::GetCurTabletInfo();
    const float m = float(m_TabletInfo.maxP);
    if (m > 0) {
        const ZQX::POINT p[3] = {p0, p1, p2};
        for (int i = 0; i < 3; ++i)
            m_pt[i] = ToHandle(p[i], m, width(), height());
    }
    update();
}

// A handle catches a 10 x 10 field, from 5 pixels before its centre to 4 after: one at x 62 takes
// 57 to 66.
int ZPressureControlUI::HitHandle(const ZQX::POINT pt[3], QPoint p)
{
    for (int i = 2; i >= 0; --i) {
        if (pt[i].x - 5 <= p.x() && p.x() <= pt[i].x + 4 && pt[i].y - 5 <= p.y() && p.y() <= pt[i].y + 4)
            return i;
    }
    return -1;
}

// Works on the array it is given and first pulls the pixel into the square, so a drag may leave
// the widget.
void ZPressureControlUI::DragHandle(ZQX::POINT pt[3], int sel, int cx, int cy, int w, int h)
{
    cx = std::clamp(cx, 0, std::max(w, 0));
    cy = std::clamp(cy, 0, std::max(h, 0));
    // Keeps y between 5 and h - 5. In a square 188 high, 186 becomes 183 and 3 becomes 5.
    const auto dragY = [&] {
        int y = cy + 5 <= h ? cy : h - 5;
        return y < 6 ? 5 : y;
    };
    switch (sel) {
    // Handle 0 moves sideways alone; its y stays. Under 5 it snaps to the left edge, and beyond
    // handle 1 it goes 8 pixels before it: with handle 1 at 62, a pixel at 80 gives 54.
    case 0: {
        int x = cx + 15 <= w ? cx : w + 15;
        if (x < 5)
            x = 0;
        if (x > pt[1].x)
            x = pt[1].x - 8;
        pt[0].x = x;
        break;
    }
    // The neighbours' limits come after the edge limits. With handle 2 at 125, a pixel at 185
    // first becomes 176 and then 117. The check against handle 0 is last and so has the final say.
    case 1: {
        int x = cx + 10 <= w ? cx : w - 12;
        if (x < 10)
            x = 12;
        if (x > pt[2].x)
            x = pt[2].x - 8;
        if (x < pt[0].x + 8)
            x = pt[0].x + 8;
        pt[1] = ZQX::POINT{x, dragY()};
        break;
    }
    // Stops 5 pixels short of either side; left of handle 1 it jumps 8 pixels past it, so with
    // handle 1 at 62 a pixel at 50 gives 70.
    case 2: {
        int x = cx + 5 <= w ? cx : w - 5;
        if (x < 6)
            x = 5;
        if (x < pt[1].x)
            x = pt[1].x + 8;
        pt[2] = ZQX::POINT{x, dragY()};
        break;
    }
    default:
        break;
    }
}

// Evaluates the curve once for each pixel column, in coordinates with y upwards, and turns each
// result back for painting.
void ZPressureControlUI::paintEvent(QPaintEvent* e)
{
    ZControlUI::paintEvent(e);
    const int w = width(), h = height();
    if (w - 1 < 0)
        return;
    std::vector<ZQX::POINT> points;
    for (const ZQX::POINT& p : m_pt)
        points.push_back(ZQX::POINT{p.x, (h - 1) - p.y});
    // The curve's fixed end: full pressure gives full output, at the top right corner.
    points.push_back(ZQX::POINT{w - 1, h - 1});

    QPainterPath path;
    for (int x = 0; x < w; ++x) {
        const QPointF pt(x, (h - 1) - ToPixel(std::trunc(ZPublicFuncs::AdjustPressValue(points, x))));
        if (x == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kCurve, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    for (int i = 2; i >= 0; --i) {
        painter.setBrush(m_clrHandle[i]);
        painter.drawEllipse(QRect(m_pt[i].x - 4, m_pt[i].y - 4, 8, 8));
    }
}

void ZPressureControlUI::mousePressEvent(QMouseEvent* e)
{
    // The grab brings moves and the release here even when the pointer has left the square.
    grabMouse();
    m_bPressed = true;
    m_nSelected = HitHandle(m_pt, e->localPos().toPoint());
}

void ZPressureControlUI::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bPressed || m_nSelected < 0)
        return;
    const QPoint p = e->localPos().toPoint();
    DragHandle(m_pt, m_nSelected, p.x(), p.y(), width(), height());
    update();
}

// Ends the grab whether or not a handle was held, but posts only if one was. The y values are
// turned upwards: a handle at (62, 126) in a square 188 high is sent as (62, 62).
void ZPressureControlUI::mouseReleaseEvent(QMouseEvent*)
{
    m_bPressed = false;
    releaseMouse();
    if (m_nSelected >= 0) {
        const int h = height();
        Json::Value v(Json::objectValue);
        v["Width"] = width();
        v["Height"] = h;
        for (int i = 0; i < 3; ++i) {
            v["PtX" + std::to_string(i)] = m_pt[i].x;
            v["PtY" + std::to_string(i)] = h - m_pt[i].y;
        }
        ZCmd::PostCmd(ZMsg::PressureControlPointChanged, sCmdParam(0, 0, v));
    }
    m_nSelected = -1;
}
