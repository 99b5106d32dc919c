/*
 * Works out leader lines and label boxes with integer arithmetic and no stored state; KeyLeader
 * combines the origin and label width given by its caller with GetVPoint.
 */
#include "pages/keys/EKeyValueGeometry.h"

namespace EKeyValueGeometry {

ZQX::POINT PictureOrigin(QSize canvas, QSize layout)
{
    return ZQX::POINT((canvas.width() - layout.width()) / 2, (canvas.height() - layout.height()) / 2);
}

// Adds 10 pixels up to a limit of 400: 390 gives 400, and so does any wider text.
int LabelWidth(int textWidth) { return textWidth < 391 ? textWidth + 10 : 400; }

// For a rectangle from (0,0) to (100,20) and the point (60,50), the distances from the centre are
// 10 and 40, giving (50,20). Equal distances choose a side edge.
ZQX::POINT GetVPoint(const ZQX::POINT& point, const ZQX::RECT& rect)
{
    const ZQX::POINT c((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const int dx = std::abs(point.x - c.x);
    const int dy = std::abs(point.y - c.y);
    if (dx < dy)
        return ZQX::POINT(c.x, point.y < c.y ? rect.top : point.y > c.y ? rect.bottom : c.y);
    return ZQX::POINT(point.x < c.x ? rect.left : point.x > c.x ? rect.right : c.x, c.y);
}

Leader KeyLeader(ZQX::POINT o, const ZQX::RECT& band, ZQX::POINT mid0, ZQX::POINT mid1, int bw, bool dial)
{
    Leader l;
    l.p0 = ZQX::POINT(o.x + mid0.x, o.y + mid0.y);
    l.p1 = ZQX::POINT(o.x + mid1.x, o.y + mid1.y);
    if (mid1.x < band.left) {
        l.box.left = o.x + band.left;
        l.box.right = o.x + band.left + bw;
    } else if (mid1.x > band.right) {
        l.box.left = o.x + band.right - bw;
        l.box.right = o.x + band.right;
    } else {
        l.box.left = l.p1.x - bw / 2;
        l.box.right = l.p1.x + bw / 2;
    }
    const int lift = dial ? 12 : 0;
    l.box.top = o.y + band.top - lift;
    l.box.bottom = o.y + band.bottom - lift;
    const ZQX::RECT shiftedBand(o.x + band.left, o.y + band.top, o.x + band.right, o.y + band.bottom);
    // A dial's line ends on the band without the lift of 12.
    l.end = GetVPoint(l.p1, dial ? shiftedBand : l.box);
    return l;
}

} // namespace EKeyValueGeometry
