/*
 * Paints positioned pictures and text over a control. A picture holds an image or an icon, and
 * LoadImg, SetImg and SetIcon end in Store, which releases what it replaces. Painting turns the
 * stored position into a target through PlaceRect, which ZUIText shares and which applies
 * PlaceSpan once per axis. The set paints its items in insertion order, later ones on top, and
 * deletes them on removal.
 */
#include "skin/ZUIImg.h"

#include "skin/ZFontMng.h"
#include "skin/ZUI.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

// One axis of the placement rule: offset l and size w inside [lo, hi].
std::pair<int, int> PlaceSpan(int l, int w, int lo, int hi)
{
    // Both ends are inclusive. Inside 0 to 99, offset 10 with size 20 gives 10 to 29, offset -5
    // with size 20 gives 74 to 93, and offset 10 with size 0 gives 10 to 99.
    int e = hi;
    if (w == 0)
        e = hi - std::abs(l);
    else if (w > 0)
        e = lo + w - 1;
    if (l == 0)
        return {lo, e};
    if (l > 0)
        return {lo + l, e + l};
    return {lo + hi + l - e - 1, hi + l - 1};
}

} // namespace

ZUIImg::ZUIImg(QImage* image, QRect pos, ZQX::RECT corner) : m_pImg(image), m_rcPos(pos), m_rcCorner(corner) {}

ZUIImg::ZUIImg(const QString& prop, QRect pos, ZQX::RECT corner) { LoadImg(prop, pos, corner); }

ZUIImg::~ZUIImg() { Clear(); }

void ZUIImg::Clear()
{
    delete m_pImg;
    m_pImg = nullptr;
    delete m_pIcon;
    m_pIcon = nullptr;
}

void ZUIImg::LoadImg(const QString& prop, QRect pos, ZQX::RECT corner)
{
    Clear();
    ZQX::RECT source;
    const QString file = ZUI::ParseStr(prop, nullptr, &source, nullptr);
    QImage image(file);
    // The source's right and bottom are exclusive while QRect corners are inclusive, hence the -1:
    // left 10 and right 30 keep columns 10 to 29.
    if (!source.IsAllZero())
        image = image.copy(QRect(QPoint(source.left, source.top), QPoint(source.right - 1, source.bottom - 1)));
    Store(new QImage(image), nullptr, pos, corner);
}

// The pointer tests let a caller pass the held image again with a new position; without them it
// would be deleted and then kept.
void ZUIImg::Store(QImage* image, QIcon* icon, QRect pos, ZQX::RECT corner)
{
    // Whatever is held and not handed over again is dropped.
    if (m_pImg != image)
        delete m_pImg;
    if (m_pIcon != icon)
        delete m_pIcon;
    m_pImg = image;
    m_pIcon = icon;
    m_rcPos = pos;
    m_rcCorner = corner;
}

void ZUIImg::SetImg(QImage* image, QRect pos, ZQX::RECT corner) { Store(image, nullptr, pos, corner); }

void ZUIImg::SetIcon(QIcon* icon, QRect pos, ZQX::RECT corner) { Store(nullptr, icon, pos, corner); }

QRect ZUIImg::PlaceRect(const QRect& pos, const QRect& rect)
{
    // A default QRect has its right one less than its left, so its size here is 0 on both axes and
    // it fills the whole rect.
    const auto x = PlaceSpan(pos.left(), pos.right() - pos.left() + 1, rect.left(), rect.right());
    const auto y = PlaceSpan(pos.top(), pos.bottom() - pos.top() + 1, rect.top(), rect.bottom());
    return QRect(QPoint(x.first, y.first), QPoint(x.second, y.second));
}

void ZUIImg::PaintImg(QPainter& painter, QRect rect)
{
    const QRect target = PlaceRect(m_rcPos, rect);
    if (m_pImg) {
        if (!m_rcCorner.IsAllZero())
            ZUI::DrawImgWithCorner(painter, target, m_pImg, m_rcCorner);
        else
            painter.drawImage(QRectF(target.left(), target.top(), target.right() - target.left() + 1,
                                     target.bottom() - target.top() + 1),
                              *m_pImg);
    } else if (m_pIcon) {
        m_pIcon->paint(&painter, target, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
}

void ZUIImgSet::AddItem(ZUIImg* item, const QString& name)
{
    if (!item)
        return;
    // The set owns the item from here, so the same pointer must not be added twice. Names may
    // repeat; FindItem and RemovItem act on all matches.
    item->m_strName = name;
    m_vItems.push_back(item);
}

std::vector<ZUIImg*> ZUIImgSet::FindItem(const QString& name) const
{
    std::vector<ZUIImg*> found;
    for (ZUIImg* item : m_vItems) {
        if (item->m_strName == name)
            found.push_back(item);
    }
    return found;
}

// Pointers that FindItem returned for this name dangle afterwards; the remaining items keep their
// painting order.
void ZUIImgSet::RemovItem(const QString& name)
{
    std::vector<ZUIImg*> kept;
    for (ZUIImg* item : m_vItems) {
        if (item->m_strName == name)
            delete item;
        else
            kept.push_back(item);
    }
    m_vItems.swap(kept);
}

void ZUIImgSet::RemovAll()
{
    for (ZUIImg* item : m_vItems)
        delete item;
    m_vItems.clear();
}

void ZUIImgSet::Paint(QPainter& painter, QRect rect)
{
    for (ZUIImg* item : m_vItems)
        item->PaintImg(painter, rect);
}

ZUIText::ZUIText() : m_Font(*ZFontMng::Font(4)) {}

ZUIText::ZUIText(const QString& text, const QFont& font, const QColor& colour, QRect pos)
    : m_strText(text), m_rcPos(pos), m_Font(font), m_clrText(colour)
{
}

void ZUIText::PaintText(QPainter& painter, QRect rect)
{
    painter.save();
    painter.setFont(m_Font);
    painter.setPen(m_clrText);
    painter.drawText(ZUIImg::PlaceRect(m_rcPos, rect), Qt::AlignCenter, m_strText);
    painter.restore();
}
