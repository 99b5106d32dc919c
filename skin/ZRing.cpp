/*
 * Draws a ring of labelled arcs and finds the arc under a point. Draw paints the bare ring and
 * then runs DrawItem once per status, so that highlighted arcs cover their neighbours. Hit
 * testing, drawing and labels work from the same centre, radius, width and start angles, so Rotate
 * moves them together. Lookups return pointers into the arc vector, which become invalid when it
 * reallocates or the arc is removed.
 */
#include "skin/ZRing.h"

#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"

#include <QPainter>

namespace {

// The pen is centred on radius r, so callers pass the middle of the band they want. Angles are in
// sixteenths of a degree, as drawArc takes them: 5760 is the full circle.
void DrawCircleArc(QPainter& painter, ZQX::POINT c, int r, int start16, int span16)
{
    painter.drawArc(QRect(c.x - r, c.y - r, 2 * r, 2 * r), start16, span16);
}

} // namespace

ZRingArc::ZRingArc(int start, int span, QColor colour, QString name)
    : sProperty_UI(nullptr), m_nStartAngle(start), m_nSpanAngle(span), m_strName(std::move(name))
{
    m_clrBK = colour;
}

// The base starts out fresh instead of being copied; CopyPlainFields then brings over its plain
// fields. The vector uses this copy when it grows.
ZRingArc::ZRingArc(const ZRingArc& other)
    : sProperty_UI(nullptr),
      m_nStartAngle(other.m_nStartAngle),
      m_nSpanAngle(other.m_nSpanAngle),
      m_strName(other.m_strName),
      m_clrAccent(other.m_clrAccent)
{
    CopyPlainFields(other);
}

ZRingArc& ZRingArc::operator=(const ZRingArc& other)
{
    if (this != &other) {
        CopyPlainFields(other);
        m_nStartAngle = other.m_nStartAngle;
        m_nSpanAngle = other.m_nSpanAngle;
        m_strName = other.m_strName;
        m_clrAccent = other.m_clrAccent;
    }
    return *this;
}

// Up to four arcs can be added before the vector moves them.
ZRing::ZRing() { m_vArcs.reserve(4); }

ZRing::ZRing(ZQX::POINT centre, int radius, int width) : m_ptCenter(centre), m_nRadius(radius), m_nWidth(width)
{
    m_vArcs.reserve(4);
}

// The order is the layering: ring, normal arcs, outline, hot arcs, selected arcs. Hot and selected
// arcs therefore cover the outline.
void ZRing::Draw(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int R = m_nRadius;
    const int W = m_nWidth;
    if (W >= 2) {
        painter.setPen(QPen(m_clrRing, W - 2, Qt::SolidLine, Qt::FlatCap));
        // With R = 100 and W = 40 the pen is 38 wide at radius 80 and covers 61 to 99, one pixel
        // inside the band on either side.
        DrawCircleArc(painter, m_ptCenter, (R - 1) - (W - 2) / 2, 0, 5760);
    }
    painter.save();
    DrawItem(painter, Normal);
    painter.setPen(QPen(m_clrOutline, 1, Qt::SolidLine, Qt::FlatCap));
    DrawCircleArc(painter, m_ptCenter, R - 1, 0, 5760);
    DrawItem(painter, Hot);
    DrawItem(painter, Selected);
    painter.restore();
}

// The anchor lies in the middle of the band, halfway along the arc. For R = 100 and W = 40 its
// radius is 80, quarter is 15 and third is 23.
ZQX::RECT ZRing::LabelRect(const ZRingArc& arc, int textHeight) const
{
    const int R = m_nRadius;
    const int W = m_nWidth;
    ZQX::POINT anchor = ZGDI::GetPoint(m_ptCenter, (2 * R - W) / 2, -(arc.m_nStartAngle + arc.m_nSpanAngle / 2));
    const int quarter = (2 * R / 4 - 20) / 2;
    const int third = (2 * R / 3 - 20) / 2;
    if (!m_bQuadrantText)
        return ZGDI::GetRect(anchor, quarter, textHeight / 2);
    // For quadrants of 90 degrees these starts are top, left, bottom and right. Each label shifts
    // 10 pixels towards the centre, and the larger extent runs along the arc. Other start angles
    // get a square box.
    switch (arc.m_nStartAngle) {
    case 45: anchor.y += 10; return ZGDI::GetRect(anchor, third, quarter);
    case 135: anchor.x += 10; return ZGDI::GetRect(anchor, quarter, third);
    case 225: anchor.y -= 10; return ZGDI::GetRect(anchor, third, quarter);
    case 315: anchor.x -= 10; return ZGDI::GetRect(anchor, quarter, third);
    default: return ZGDI::GetRect(anchor, quarter, quarter);
    }
}

// An arc can be drawn in more than one pass: a selected one with status 1 appears in both Hot and
// Selected.
void ZRing::DrawItem(QPainter& painter, emStatus pass)
{
    const int R = m_nRadius;
    const int W = m_nWidth;
    for (ZRingArc& arc : m_vArcs) {
        QColor colour;
        if (pass == Normal && arc.m_nStatus == 0)
            colour = arc.m_clrBK;
        else if (pass == Hot && arc.m_nStatus == 1)
            colour = arc.m_clrHotBK;
        else if (pass == Selected && arc.m_bSelected)
            colour = arc.m_clrHotBK;
        else
            continue;
        painter.setPen(QPen(colour, W, Qt::SolidLine, Qt::FlatCap));
        DrawCircleArc(painter, m_ptCenter, R - W / 2, arc.m_nStartAngle * 16, arc.m_nSpanAngle * 16);
        if (pass != Normal) {
            painter.setPen(QPen(arc.m_clrAccent, 10, Qt::SolidLine, Qt::FlatCap));
            // A pen of 10 at R - 5 covers the outermost 10 pixels of the band.
            DrawCircleArc(painter, m_ptCenter, R - 5, arc.m_nStartAngle * 16, arc.m_nSpanAngle * 16);
        }
        const QFont& font = *ZFontMng::Font(arc.m_nFontID);
        painter.setFont(font);
        const int textHeight = ZGDI::GetTextSize(arc.m_strText, font).height();
        ZGDI::DrawText(arc.m_strText, painter, LabelRect(arc, textHeight), arc.m_clrText, m_bQuadrantText);
    }
}

// 350 turned by 20 gives 370 % 360 = 10; 10 turned by -20 gives -10 and then 350. A negative turn
// is corrected by 360 only once, so d must not go below -360.
void ZRing::Rotate(int d)
{
    for (ZRingArc& arc : m_vArcs) {
        if (d > 0) {
            arc.m_nStartAngle = (arc.m_nStartAngle + d) % 360;
        } else {
            arc.m_nStartAngle += d;
            if (arc.m_nStartAngle < 0)
                arc.m_nStartAngle += 360;
        }
    }
}

bool ZRing::IsContainPoint(ZQX::POINT p) const
{
    const int d = ZGDI::GetDance(m_ptCenter, p);
    return d >= m_nRadius - m_nWidth && d <= m_nRadius;
}

ZRingArc* ZRing::HitTest(ZQX::POINT p)
{
    if (!IsContainPoint(p))
        return nullptr;
    // Converts the angle from GetAngle to the counter-clockwise degrees of the arcs: 90 gives
    // -270, then 90. The remainder can be negative in C++, hence the correction.
    int a = (-180 - ZGDI::GetAngle(m_ptCenter, p)) % 360;
    if (a < 0)
        a += 360;
    for (ZRingArc& arc : m_vArcs) {
        // Measuring from the arc's start handles arcs that cross 0: for start 315, span 90 and a =
        // 10 the offset is -305 + 360 = 55, a hit. Both ends count, so a shared border goes to the
        // arc that comes first in the vector.
        int offset = a - arc.m_nStartAngle;
        if (offset < 0)
            offset += 360;
        if (offset <= arc.m_nSpanAngle)
            return &arc;
    }
    return nullptr;
}

ZRingArc* ZRing::FindArc(const QString& name)
{
    for (ZRingArc& arc : m_vArcs) {
        if (arc.m_strName == name)
            return &arc;
    }
    return nullptr;
}

ZRingArc* ZRing::GetArc(int index)
{
    return index >= 0 && index < GetArcCount() ? &m_vArcs[index] : nullptr;
}
