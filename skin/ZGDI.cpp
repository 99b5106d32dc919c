#include "skin/ZGDI.h"

#include <QRect>

bool ZGDI::PtInRect(ZQX::RECT& r, ZQX::POINT p)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).contains(p.x, p.y);
}

namespace {

// Band lengths of `length` cut into max(count, 1) parts; the first (length mod n) get one more.
std::vector<int> BandLengths(int length, int count)
{
    const int n = count < 1 ? 1 : count;
    const int q = length / n;
    const int r = length % n;
    std::vector<int> lengths(n, q);
    // With a negative length the remainder is negative too: the first |r| bands get one less.
    for (int i = 0; i < (r < 0 ? -r : r); ++i)
        lengths[i] += r < 0 ? -1 : 1;
    return lengths;
}

} // namespace

std::vector<ZQX::RECT> ZGDI::SplitRect_Column(ZQX::RECT r, int count)
{
    std::vector<ZQX::RECT> bands;
    int x = r.left;
    for (int w : BandLengths(r.right - r.left, count)) {
        bands.emplace_back(x, r.top, x + w, r.bottom);
        x += w;
    }
    return bands;
}

std::vector<ZQX::RECT> ZGDI::SplitRect_Row(ZQX::RECT r, int count)
{
    std::vector<ZQX::RECT> bands;
    int y = r.top;
    for (int h : BandLengths(r.bottom - r.top, count)) {
        bands.emplace_back(r.left, y, r.right, y + h);
        y += h;
    }
    return bands;
}
