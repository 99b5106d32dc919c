/*
 * Draws the user's trial strokes into an off-screen pixmap, which paintEvent copies to the widget.
 * A stroke begins in StartStroke, grows by one line segment per call of OnMouseMove and ends when
 * m_bDrawing is cleared. Mouse events and tablet calls share this path, and m_nPressValue decides
 * between them: above 0 mouse presses and moves are ignored, at 0 the pressure is read from the
 * channel. DrawSinLine fills the same pixmap with the sample wave, and m_bSampleShown tells
 * StartStroke to wipe it first.
 */
#include "pages/device/ZPressureTestUI.h"

#include "common/ipc/PressureChannel.h"
#include "model/DevInterface.h"
#include "pages/device/PressureCurve.h"
#include "skin/ZProgressBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace {

// Pressure units per pixel of line width.
constexpr double kUnitsPerPixel = 800.0;

} // namespace

ZPressureTestUI::ZPressureTestUI(QWidget* parent) : ZControlUI(parent)
{
    m_pPen = new QPen(QBrush(QColor(234, 79, 23)), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

ZPressureTestUI::~ZPressureTestUI()
{
    delete m_pCanvas;
    delete m_pPen;
    delete m_pChannel;
}

qreal ZPressureTestUI::PenWidth() const { return m_pPen->widthF(); }

void ZPressureTestUI::SetPressValue(int value)
{
    if (value == m_nPressValue)
        return;
    m_nPressValue = value;
    m_pPen->setWidthF(value / kUnitsPerPixel);
}

void ZPressureTestUI::resizeEvent(QResizeEvent* e)
{
    ZControlUI::resizeEvent(e);
    // A new pixmap starts blank, so an event that leaves the size unchanged must keep the old one
    // or the drawing would be lost.
    if (m_pCanvas && m_pCanvas->size() == size())
        return;
    delete m_pCanvas;
    m_pCanvas = new QPixmap(size());
    m_pCanvas->fill(m_clrBK);
}

void ZPressureTestUI::paintEvent(QPaintEvent* e)
{
    ZControlUI::paintEvent(e);
    if (!m_pCanvas)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *m_pCanvas);
}

void ZPressureTestUI::Clear()
{
    if (!m_pCanvas)
        return;
    m_pCanvas->fill(m_clrBK);
    update();
    m_bSampleShown = false;
}

void ZPressureTestUI::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e);
}

void ZPressureTestUI::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_bDrawing = false;
    releaseMouse();
}

void ZPressureTestUI::mouseMoveEvent(QMouseEvent* e)
{
    // With a tablet pressure set, the points come through OnMouseMoveTablet; taking the mouse
    // moves too would feed the stroke from two sources.
    if (m_nPressValue > 0)
        return;
    OnMouseMove(e->localPos().toPoint());
}

void ZPressureTestUI::StartStroke(QPoint pos)
{
    if (m_bSampleShown)
        Clear();
    m_bDrawing = true;
    // The grab keeps move and release events coming while the pointer is outside the widget.
    grabMouse();
    m_ptLast = ZQX::POINT{pos.x(), pos.y()};
}

void ZPressureTestUI::OnLButtonDown(QMouseEvent* e)
{
    if (!e || e->button() != Qt::LeftButton || m_nPressValue >= 1)
        return;
    const QPoint pos = e->localPos().toPoint();
    if (Inside(pos))
        StartStroke(pos);
}

void ZPressureTestUI::OnLButtonUp(QMouseEvent* e)
{
    if (e && e->button() != Qt::LeftButton)
        return;
    m_bDrawing = false;
    releaseMouse();
}

void ZPressureTestUI::SetLMouseDown(QPoint globalPos, bool down)
{
    m_bDrawing = down;
    const QPoint pos = mapFromGlobal(globalPos);
    // A point outside the area ends the stroke, even when down is true.
    if (!Inside(pos)) {
        m_bDrawing = false;
        return;
    }
    if (down)
        StartStroke(pos);
    else
        releaseMouse();
}

void ZPressureTestUI::OnMouseMoveTablet(QPoint globalPos) { OnMouseMove(mapFromGlobal(globalPos)); }

void ZPressureTestUI::OnMouseMove(QPoint pos)
{
    // Points outside are skipped without touching m_ptLast, so a stroke that comes back in is
    // joined to its last point inside.
    if (!Inside(pos) || !m_bDrawing)
        return;
    if (m_nPressValue == 0) {
        unsigned pressure = 0, maximum = 0;
        if (!m_pChannel)   // opened when the user first draws, not with every page
            m_pChannel = new PressureChannel;
        m_pChannel->ReadPressure(pressure, maximum);
        float v = 0;
        // A maximum of 0 leaves v at 0 instead of dividing by it. A pressure of 4096 out of 8192
        // gives the bar 8191 and the line a width of about 10.2 pixels.
        if (maximum != 0)
            v = std::trunc(std::min(float(pressure) / float(maximum), 1e6f) * 16383.0f);
        const unsigned value = static_cast<unsigned>(v);
        if (m_pProBar)
            m_pProBar->SetValue(value);
        m_pPen->setWidthF(value / kUnitsPerPixel);
    }
    if (m_pCanvas) {
        QPainter painter(m_pCanvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(*m_pPen);
        const QPoint last(m_ptLast.x, m_ptLast.y);
        // A move that stays on the same pixel gets a line one pixel long, so that it still leaves
        // a mark.
        painter.drawLine(last, pos == last ? QPoint(last.x() + 1, last.y()) : pos);
        painter.end();
        update();
    }
    m_ptLast = ZQX::POINT{pos.x(), pos.y()};
}

void ZPressureTestUI::DrawSinLine()
{
    Clear();
    if (!m_pCanvas)
        return;
    const int maxP = DevInterface::GetCurTabletInfo().maxP;
    sUIPenConfig config;
    DevInterface::GetPenConfig(config);

    QPainter painter(m_pCanvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widths of the sample go into a copy, so the pen of the user's strokes keeps its own.
    QPen pen(*m_pPen);
    QPointF from(7.3, 80.3);
    for (int i = 1; i < 150; ++i) {
        const QPointF to(i + 7.3, 80.5 + 20 * std::sin(i * 2 * M_PI / 188));
        // The pressure rises evenly along the wave: with a maxP of 8192, step 75 gives 4096 and,
        // without a curve, a width of 5.12.
        double d = double(int64_t(i) * maxP) / 150;
        double width = d / kUnitsPerPixel;
        // A Ctr0X of 0 skips the curve and keeps the straight rise. Otherwise pressures up to
        // Ctr0X count as 0, and the result is held within 0 .. maxP - 1.
        if (config.Ctr0X != 0) {
            if (d <= config.Ctr0X)
                d = 0;
            const double t = EquationBesseP(config.Ctr0X, config.Ctr1X, config.Ctr2X, maxP, d);
            int32_t w = EquationBesseInt(float(config.Ctr0Y), float(config.Ctr1Y), float(config.Ctr2Y), float(maxP), t);
            // A device without a maximum pressure gets no width.
            if (w < 0 || maxP <= 0)
                w = 0;
            else if (w >= maxP)
                w = maxP - 1;
            width = w / kUnitsPerPixel;
        }
        pen.setWidthF(std::max(0.0, width));
        painter.setPen(pen);
        painter.drawLine(from, to);
        from = to;
        m_bSampleShown = true;
    }
    painter.end();
    update();
}
