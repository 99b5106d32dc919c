/*
 * Draws a bar filled in proportion to a value within a range. Setters only store state; at paint
 * time a static function turns size, inset, range and value into the filled rectangle, and
 * DrawFill covers it with the image or the colour. The vertical bar shares all of this and differs
 * in its rectangle and paint order.
 */
#include "skin/ZProgressBar.h"

#include "skin/ZGDI.h"

#include <QPainter>

ZHProgressBar::ZHProgressBar(QWidget* parent) : ZControlUI(parent) {}

ZHProgressBar::~ZHProgressBar() { delete m_pProgressImg; }

void ZHProgressBar::SetRange(unsigned int range) { m_nRange = range; }

// Clamps against the range in force now, so SetRange belongs before it: 15000 under the default
// range is stored as 10000.
void ZHProgressBar::SetValue(unsigned int value)
{
    if (value == m_nValue)
        return;
    m_nValue = value < m_nRange ? value : m_nRange;
    update();
}

void ZHProgressBar::SetProgressImg(const QString& prop)
{
    SetProgressImg(sProperty_UI::LoadImg(prop, nullptr, nullptr, nullptr));
}

// Takes ownership of the image and frees the previous one. Without the equality test, setting the
// same image again would delete the one being kept.
void ZHProgressBar::SetProgressImg(QImage* image)
{
    if (image == m_pProgressImg)
        return;
    delete m_pProgressImg;
    m_pProgressImg = image;
}

// Example: 200 wide, insets of 2, value 5000 of 10000: 196 are available, the fill is 98 and
// covers x from 2 to 99.
QRect ZHProgressBar::HFillRect(int w, int h, ZQX::RECT in, unsigned range, unsigned value)
{
    // A zero range draws nothing instead of dividing by zero.
    if (range == 0)
        return QRect();
    const unsigned available = static_cast<unsigned>(w - in.left - in.right);
    // The product is formed in 64 bits, as width times a large value can exceed 32.
    const int fill = static_cast<int>(static_cast<unsigned>(static_cast<unsigned long long>(available) * value / range));
    if (fill <= 0)
        return QRect();
    return QRect(QPoint(in.left, in.top), QPoint(in.left + fill - 1, h - 1 - in.bottom));
}

// Same proportion as HFillRect, but growing upwards from the bottom inset.
QRect ZHProgressBar::VFillRect(int w, int h, ZQX::RECT in, unsigned range, unsigned value)
{
    if (range == 0)
        return QRect();
    const int bottom = h - 1 - in.bottom;
    const unsigned available = static_cast<unsigned>(bottom - in.top + 1);
    const int fill = static_cast<int>(static_cast<unsigned>(static_cast<unsigned long long>(available) * value / range));
    if (fill <= 0)
        return QRect();
    return QRect(QPoint(in.left, bottom - fill), QPoint(w - 1 - in.right, bottom));
}

// An image wins over the colour; a colour of 0 means there is none.
void ZHProgressBar::DrawFill(QPainter& painter, const QRect& fill)
{
    if (fill.isEmpty())
        return;
    if (m_pProgressImg) {
        if (!m_rcCorner.IsAllZero())
            ZUI::DrawImgWithCorner(painter, fill, m_pProgressImg, m_rcCorner);
        else
            painter.drawImage(QRectF(fill), *m_pProgressImg);
    } else if (m_dwProgressColor != 0) {
        painter.fillRect(fill, ZGDI::RGBColor(m_dwProgressColor));
    }
}

void ZHProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawFill(painter, HFillRect(width(), height(), m_rcInset, m_nRange, m_nValue));
    // Painted after the fill, so what PaintUI draws here lies on top; the vertical bar does it the
    // other way round.
    PaintUI(painter, QRect(0, 0, width(), height()));
}

void ZVProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintUI(painter, QRect(0, 0, width(), height()));
    DrawFill(painter, VFillRect(width(), height(), m_rcInset, m_nRange, m_nValue));
}
