// Painting of a skin record: background colour, state images, text, border, decorations.
#include "skin/sProperty_UI.h"

#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// An empty slot draws nothing, so callers test m_pImg only where they need a fallback. Without
// corner sizes the image is stretched to the target; the +1 turns inclusive edges into a width, so
// 10 to 29 becomes 20.
void sProperty_UI::DrawStatuImg(QPainter& painter, QRect rect, sStatuImg& slot)
{
    if (!slot.m_pImg)
        return;
    const QRect target = GetImgRect(rect, slot.m_Dest);
    if (!slot.m_rcCorner.IsAllZero())
        ZUI::DrawImgWithCorner(painter, target, slot.m_pImg, slot.m_rcCorner);
    else
        painter.drawImage(QRectF(target.left(), target.top(), target.right() - target.left() + 1,
                                 target.bottom() - target.top() + 1),
                          *slot.m_pImg);
}

void sProperty_UI::DrawColor(QPainter& painter, QRect rect, QColor colour)
{
    // An invalid colour counts as unset, so callers can pass a colour field without testing it.
    if (!colour.isValid())
        return;
    painter.save();
    painter.setPen(Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // With rounding, the fill stays one pixel inside the rect and m_rcBKInset is not used.
    if (m_szRound.cx > 0 || m_szRound.cy > 0) {
        painter.setBrush(QBrush(colour));
        painter.drawRoundedRect(QRectF(rect.left() + 1, rect.top() + 1, rect.right() - rect.left() - 1,
                                       rect.bottom() - rect.top() - 1),
                                std::max(m_szRound.cx, 0), std::max(m_szRound.cy, 0), Qt::AbsoluteSize);
    } else {
        // Left and top insets keep their sign, right and bottom count by size: on 0 to 99, a right
        // inset of 4 or -4 ends the fill at 95.
        const ZQX::RECT& in = m_rcBKInset;
        painter.fillRect(QRect(QPoint(rect.left() + in.left, rect.top() + in.top),
                               QPoint(rect.right() - std::abs(in.right), rect.bottom() - std::abs(in.bottom))),
                         colour);
    }
    painter.restore();
}

// PaintUI calls this first in every state, so m_clrBK lies under whatever follows. The normal
// images are drawn here only when the record is not selected or expanded and its status is 0. The
// return after the disabled image leaves this method only, not PaintUI. The smoothing hint is not
// restored and stays on the caller's painter.
void sProperty_UI::PaintUI_Normal(QPainter& painter, QRect rect)
{
    DrawColor(painter, rect, m_clrBK);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool ownerDisabled = m_pOwner && !m_pOwner->isEnabled();
    if (m_DisabledImg.m_pImg && ownerDisabled) {
        DrawStatuImg_Disabled(painter, rect);
        return;
    }
    if (m_bSelected || m_bExpanded || m_nStatus != 0)
        return;
    DrawStatuImg_NormalBK(painter, rect);
    DrawStatuImg_Normal(painter, rect);
}

// When hot, a background image is drawn and then one front image. Otherwise m_SelectedImg stands
// in for the normal image and m_NormalBKImg is not drawn. Unset selected colours leave the m_clrBK
// fill visible.
void sProperty_UI::PaintUI_Selected(QPainter& painter, QRect rect)
{
    if (m_nStatus == 1 && m_clrSelectedHotBK.isValid())
        DrawColor(painter, rect, m_clrSelectedHotBK);
    else
        DrawColor(painter, rect, m_clrSelectedBK);
    if (m_nStatus == 1) {
        if (m_HotBKImg.m_pImg)
            DrawStatuImg_HotBK(painter, rect);
        else
            DrawStatuImg_NormalBK(painter, rect);
        // The first loaded image wins: with only m_SelectedImg and m_NormalImg set, m_SelectedImg
        // is drawn.
        for (sStatuImg* slot : {&m_SelectedHotImg, &m_SelectedImg, &m_HotImg, &m_NormalImg}) {
            if (slot->m_pImg) {
                DrawStatuImg(painter, rect, *slot);
                break;
            }
        }
    } else if (m_SelectedImg.m_pImg) {
        DrawStatuImg_Selected(painter, rect);
    } else {
        DrawStatuImg_Normal(painter, rect);
    }
}

// No colour is filled here, so the m_clrBK fill from PaintUI_Normal shows. Unlike the selected
// state, m_NormalBKImg is drawn even when not hot.
void sProperty_UI::PaintUI_Expand(QPainter& painter, QRect rect)
{
    if (m_nStatus == 1) {
        if (m_HotBKImg.m_pImg)
            DrawStatuImg_HotBK(painter, rect);
        else
            DrawStatuImg_NormalBK(painter, rect);
        for (sStatuImg* slot : {&m_ExpandHotImg, &m_ExpandImg, &m_HotImg, &m_NormalImg}) {
            if (slot->m_pImg) {
                DrawStatuImg(painter, rect, *slot);
                break;
            }
        }
    } else {
        DrawStatuImg_NormalBK(painter, rect);
        if (m_ExpandImg.m_pImg)
            DrawStatuImg_Expand(painter, rect);
        else
            DrawStatuImg_Normal(painter, rect);
    }
}

// Selection is tested before the status, so a selected record never takes the hot or disabled text
// colour. Selected and hot with only m_clrSelectedText set gives that colour; with no selected
// colour set, m_clrText remains.
QColor sProperty_UI::GetPaintTextColor() const
{
    QColor colour = m_clrText;
    if (m_bSelected) {
        if (m_nStatus == 1 && m_clrSelectedHotText.isValid())
            colour = m_clrSelectedHotText;
        else if (m_clrSelectedText.isValid())
            colour = m_clrSelectedText;
    } else if (m_nStatus == 2) {
        if (m_clrDisabledText.isValid())
            colour = m_clrDisabledText;
    } else if (m_nStatus == 1) {
        if (m_clrHotText.isValid())
            colour = m_clrHotText;
    }
    return colour;
}

void sProperty_UI::PaintUI(QPainter& painter, QRect rect)
{
    PaintUI_Normal(painter, rect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Selected beats expanded, and both beat the status. Status 0 needs no branch because
    // PaintUI_Normal has already drawn its images.
    if (m_bSelected) {
        PaintUI_Selected(painter, rect);
    } else if (m_bExpanded) {
        PaintUI_Expand(painter, rect);
    } else if (m_nStatus == 2) {
        if (m_DisabledImg.m_pImg)
            DrawStatuImg_Disabled(painter, rect);
        else
            DrawStatuImg_Normal(painter, rect);
    } else if (m_nStatus == 1) {
        DrawColor(painter, rect, m_clrHotBK);
        if (m_HotBKImg.m_pImg)
            DrawStatuImg_HotBK(painter, rect);
        else
            DrawStatuImg_NormalBK(painter, rect);
        if (m_HotImg.m_pImg)
            DrawStatuImg_Hot(painter, rect);
        else
            DrawStatuImg_Normal(painter, rect);
    }
    QDrawText(painter, rect, GetPaintTextColor());
    DrawBorder(painter, rect);
    m_ImgSet.Paint(painter, rect);
}

QRect sProperty_UI::TextRect(QRect rect) const
{
    const ZQX::RECT& in = m_rcTextInset;
    if (in.IsAllZero())
        return rect;
    // On 0 to 99, a right inset of 10 or -10 gives 89, then 88 after the -1 below. A positive
    // inset that would reach the near edge is ignored, so 200 gives 98; a negative one is not
    // checked.
    auto farEdge = [](int edge, int nearEdge, int v) {
        if (v < 0)
            return edge + v;
        return edge - v > nearEdge ? edge - v : edge;
    };
    const int left = rect.left() + in.left;
    const int top = rect.top() + in.top;
    const int right = farEdge(rect.right(), rect.left(), in.right) - 1;
    const int bottom = farEdge(rect.bottom(), rect.top(), in.bottom) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void sProperty_UI::QDrawText(QPainter& painter, QRect rect, QColor colour)
{
    if (m_strText.isEmpty())
        return;
    painter.save();
    const QFont& font = *ZFontMng::Font(m_nFontID);
    painter.setFont(font);
    painter.setPen(colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QRect text = TextRect(rect);
    // QPainter turns clockwise for positive degrees, so the minus makes a positive angle turn
    // counterclockwise. The text is centred along its baseline: a width of 41 starts at -20.
    // Alignment and eliding do not apply here.
    if (m_nTextAngle != 0) {
        const ZQX::POINT c = ZGDI::CenterPoint(ZQX::RECT(text.left(), text.top(), text.right(), text.bottom()));
        painter.translate(c.x, c.y);
        painter.rotate(-m_nTextAngle);
        const int w = ZGDI::GetTextSize(m_strText, font).width();
        painter.drawText(QPoint(-(w / 2), 0), m_strText);
    } else {
        const QFontMetrics metrics(font);
        const int width = text.right() - text.left() + 1;
        const int height = text.bottom() - text.top() + 1;
        // With m_bElideText, a text that is too wide stays on one line even in a tall rect.
        // Otherwise the height decides: a font height of 16 gives one line in a room of 31, and
        // the m_TextOption layout in 32.
        if (m_bElideText && metrics.horizontalAdvance(m_strText) > width) {
            painter.drawText(text, static_cast<int>(m_TextOption.alignment()) | Qt::TextSingleLine,
                             metrics.elidedText(m_strText, Qt::ElideRight, width));
        } else if (2 * metrics.height() > height) {
            // One line: cut only a text wider than the room as sizes are measured
            // (whole pixels); the fraction of a pixel that rounding drops is drawn.
            if (metrics.horizontalAdvance(m_strText) <= width)
                painter.drawText(text, static_cast<int>(m_TextOption.alignment()) | Qt::TextSingleLine, m_strText);
            else
                painter.drawText(QRectF(text), metrics.elidedText(m_strText, Qt::ElideRight, width), m_TextOption);
        } else {
            painter.drawText(QRectF(text), m_strText, m_TextOption);
        }
    }
    painter.restore();
}

void sProperty_UI::DrawBorder(QPainter& painter, QRect rect)
{
    if (m_rcBorder.IsAllZero())
        return;
    QColor colour;
    // Hot is tested before selected here, the reverse of the text colour. Each unset colour passes
    // to the next, and with none valid no border is drawn.
    if (m_nStatus == 1 && m_clrHotBorder.isValid())
        colour = m_clrHotBorder;
    else if (m_bSelected && m_clrSelectedBorder.isValid())
        colour = m_clrSelectedBorder;
    else if (m_clrBorder.isValid())
        colour = m_clrBorder;
    else
        return;
    DrawBorderEx(painter, rect, m_szRound, m_rcBorder, colour);
}

void sProperty_UI::DrawBorderEx(QPainter& painter, QRect rect, ZQX::SIZE round, ZQX::RECT widths, QColor colour)
{
    if (!colour.isValid())
        return;
    // A rounded frame is a single stroke, so widths.top serves all four sides.
    if (round.cx > 0 || round.cy > 0) {
        painter.save();
        painter.setPen(QPen(colour, widths.top, Qt::SolidLine));
        painter.setBrush(Qt::transparent);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // A line of odd width centred on the middle of the edge pixels: it
        // covers them whole, not two rows half each (a faint frame).
        const qreal in = widths.top % 2 ? 0.5 : 1.0;
        // On 0 to 99, width 1 is stroked at 0.5 and 99.5, width 2 at 1 and 99; both stay inside
        // the rect.
        painter.drawRoundedRect(QRectF(rect.left() + in, rect.top() + in, rect.right() - rect.left() + 1 - 2 * in,
                                       rect.bottom() - rect.top() + 1 - 2 * in),
                                std::max(round.cx, 0), std::max(round.cy, 0), Qt::AbsoluteSize);
        painter.restore();
        return;
    }
    // Each side on whole pixels: a line of odd width centred on the
    // middle of a pixel row, not on the seam between two.
    const auto side = [&](const QLineF& line, int width) {
        // Needed because a QPen of width 0 would still draw a one-pixel line.
        if (width <= 0)
            return;
        const qreal half = width % 2 ? 0.5 : 0.0;
        const bool across = line.dy() == 0;
        painter.save();
        // The flat cap stops the line at its end points; a square cap would run half the width
        // past them.
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawLine(line.translated(across ? QPointF(0, half) : QPointF(half, 0)));
        painter.restore();
    };
    // The frame sits one pixel inside the rect. On 0 to 99, l is 1 and r is 98, so sides of width
    // 1 fill columns 1 and 98; the + 1 on the far ends makes the flat-capped lines cover the last
    // row and column.
    const qreal l = rect.left() + 1, t = rect.top() + 1, r = rect.right() - 1, b = rect.bottom() - 1;
    side(QLineF(l, t, l, b + 1), widths.left);
    side(QLineF(r, t, r, b + 1), widths.right);
    side(QLineF(l, t, r + 1, t), widths.top);
    side(QLineF(l, b, r + 1, b), widths.bottom);
}

void sProperty_UI::DrawLine(QPainter& painter, QPoint a, QPoint b, QColor colour, int width)
{
    // The end points are used as given, without the half-pixel shift of DrawBorderEx, and the
    // pen's default square cap extends the line past them.
    painter.save();
    painter.setPen(QPen(colour, width, Qt::SolidLine));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawLine(a, b);
    painter.restore();
}
