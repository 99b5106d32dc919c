/*
 * Maps a value in 0..range to a thumb position and a dragged thumb back to a value. A press
 * records the point and the thumb rectangle; each move computes the new start from that record in
 * DragTo and emits ValueChanged if the value differs. The bar's own mouse events and the Do...
 * methods feed the same drag state, the first with local and the second with screen positions.
 */
#include "skin/ZScrollBarUI.h"

#include "common/res/ZColorCfg.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

QColor ZScrollBarUI::s_dwThumbColor(210, 213, 218);

QColor ZScrollBarUI::AccentThumb()
{
    return QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ScrollBar_AccentThumb")));
}

ZScrollBarUI::ZScrollBarUI(emType type, QWidget* parent) : ZControlUI(parent), m_nType(type)
{
    setFocusPolicy(Qt::ClickFocus);
}

// The value is stored before the signal goes out, so a slot that sets the same value again returns
// at once instead of looping.
void ZScrollBarUI::SetValue(int value, bool notify)
{
    if (value == m_nValue)
        return;
    m_nValue = std::max(0, std::min(value, m_nRange));
    if (notify)
        emit ValueChanged(this, m_nValue);
    update();
}

// The thumb shrinks by one pixel per unit of range, down to 50 when vertical. Height 300 and range
// 100 give length 200; range 400 gives 50, and value 200 then puts the top at 250 * 200 / 400 =
// 125.
QRect ZScrollBarUI::ThumbRect(bool vertical, int w, int h, int range, int value, ZQX::RECT in)
{
    if (range == 0)
        return QRect();
    if (vertical) {
        const int length = h - range >= 51 ? h - range : 50;
        const int top = (h - length) * value / range;
        const int lr = in.left + in.right;
        // Both side insets are added and split evenly: width 10 with 2 and 2 covers x from 2 to 7.
        return QRect(QPoint(lr / 2, top), QPoint((w - 1) - lr + lr / 2, top + length - 1));
    }
    const int length = w - range > 0 ? w - range : 20;
    const int left = (w - length) * value / range;
    const int tb = in.top + in.bottom;
    return QRect(QPoint(left, tb / 2), QPoint(left + length - 1, (h - 1) - tb + tb / 2));
}

QRect ZScrollBarUI::GetThumbRect() const
{
    return ThumbRect(m_nType == Vertical, width(), height(), m_nRange, m_nValue, m_rcThumbInset);
}

// Inverse of the position in ThumbRect: start 125 of travel 250 with range 400 gives 200. Starts
// beyond either end are clamped, so dragging past the bar holds the end value.
int ZScrollBarUI::ValueForStart(int start, int travel, int range)
{
    // A thumb as long as the bar cannot travel: the drag is ignored.
    if (travel <= 0)
        return -1;
    return std::max(0, std::min(start, travel)) * range / travel;
}

// Works from the thumb at the press and not from the last position, so rounding does not add up
// during a drag. Only the difference to the press point counts; both must be in the same
// coordinates.
void ZScrollBarUI::DragTo(QPoint pos)
{
    const bool vertical = m_nType == Vertical;
    const int moved = vertical ? pos.y() - m_ptPress.y() : pos.x() - m_ptPress.x();
    const int start = (vertical ? m_rcThumbAtPress.top() : m_rcThumbAtPress.left()) + moved;
    const int travel = vertical ? height() - m_rcThumbAtPress.height() : width() - m_rcThumbAtPress.width();
    const int value = ValueForStart(start, travel, m_nRange);
    if (value < 0 || value == m_nValue)
        return;
    m_nValue = std::max(0, std::min(value, m_nRange));
    emit ValueChanged(this, m_nValue);
    update();
}

void ZScrollBarUI::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    setMouseTracking(true);
    m_ptPress = e->localPos().toPoint();
    const QRect thumb = GetThumbRect();
    // A press beside the thumb starts no drag and leaves the value alone.
    m_bDragging = !thumb.isNull() && thumb.contains(m_ptPress);
    m_rcThumbAtPress = thumb;
}

void ZScrollBarUI::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragging)
        DragTo(e->localPos().toPoint());
}

void ZScrollBarUI::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    m_bDragging = false;
    setMouseTracking(false);
}

void ZScrollBarUI::DoMousePressEvent(QMouseEvent* e)
{
    // Screen positions here must be paired with DoMouseMoveEvent, which also uses them.
    m_ptPress = e->screenPos().toPoint();
    m_rcThumbAtPress = GetThumbRect();
    m_bDragging = true;
}

void ZScrollBarUI::DoMouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragging)
        DragTo(e->screenPos().toPoint());
}

void ZScrollBarUI::DoMouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }

// Ignoring the event lets Qt offer it to the parent widget.
void ZScrollBarUI::wheelEvent(QWheelEvent* e) { e->ignore(); }

void ZScrollBarUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintUI(painter, QRect(0, 0, width(), height()));
    m_rcLastThumb = GetThumbRect();
    // Without a range there is no thumb, and only the PaintUI part is shown.
    if (m_rcLastThumb.isNull())
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_clrThumb.isValid() ? m_clrThumb : s_dwThumbColor);
    painter.drawRoundedRect(QRectF(m_rcLastThumb),
                            std::max(0, m_szThumbRound.cx), std::max(0, m_szThumbRound.cy), Qt::AbsoluteSize);
}
