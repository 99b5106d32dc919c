/*
 * Manages what a skin record owns and stores: its image slots, its text and the values copied
 * between records. The image setters come from one macro and end in ReplaceImage, which takes
 * ownership of the new image and deletes the old one; the forms with a property string first fill
 * the slot's rects through ParseStr. Process-wide hooks can watch construction and destruction and
 * rewrite text. Uses of the owner widget are guarded, so a record can exist without one.
 */
#include "skin/sProperty_UI.h"

#include <QWidget>

sProperty_UI::HookFunc_Construct sProperty_UI::m_pHookFunc_Construct = nullptr;
sProperty_UI::HookFunc_Destruct sProperty_UI::m_pHookFunc_Destruct = nullptr;
sProperty_UI::HookFunc_SetText sProperty_UI::m_pHookFunc_SetText = nullptr;

sProperty_UI::sProperty_UI(QWidget* owner) : m_pOwner(owner)
{
    // The hook runs inside the base constructor: a derived record's own part is not built yet, and
    // GetPropClass called from the hook answers for this class.
    if (m_pHookFunc_Construct)
        m_pHookFunc_Construct(this);
}

sProperty_UI::~sProperty_UI()
{
    // The hook sees the record whole, before anything is released.
    if (m_pHookFunc_Destruct)
        m_pHookFunc_Destruct(this);
    for (sStatuImg* slot : {&m_ExpandImg, &m_ExpandHotImg, &m_NormalImg, &m_NormalBKImg, &m_HotImg, &m_DisabledImg,
                            &m_SelectedImg, &m_HotBKImg, &m_SelectedHotImg}) {
        delete slot->m_pImg;
        slot->m_pImg = nullptr;
    }
    m_ImgSet.RemovAll();
}

// Fields are copied one by one, so a new plain field must be added here too. The owner and the
// image name strings are left alone as well. Copying a slot's pointer would make both destructors
// delete the same image. The owner is neither moved nor repainted.
void sProperty_UI::CopyPlainFields(const sProperty_UI& o)
{
    m_nStatus = o.m_nStatus;
    m_bSelected = o.m_bSelected;
    m_bExpanded = o.m_bExpanded;
    m_bPressed = o.m_bPressed;
    m_clrBK = o.m_clrBK;
    m_clrHotBK = o.m_clrHotBK;
    m_clrSelectedBK = o.m_clrSelectedBK;
    m_clrSelectedHotBK = o.m_clrSelectedHotBK;
    m_clrDisabledBK = o.m_clrDisabledBK;
    m_clrText = o.m_clrText;
    m_clrHotText = o.m_clrHotText;
    m_clrSelectedHotText = o.m_clrSelectedHotText;
    m_clrSelectedText = o.m_clrSelectedText;
    m_clrDisabledText = o.m_clrDisabledText;
    m_nFontID = o.m_nFontID;
    m_nTextAngle = o.m_nTextAngle;
    m_TextOption = o.m_TextOption;
    m_rcTextInset = o.m_rcTextInset;
    m_strText = o.m_strText;
    m_bElideText = o.m_bElideText;
    m_rcMargin = o.m_rcMargin;
    m_rcBorder = o.m_rcBorder;
    m_rcBKInset = o.m_rcBKInset;
    m_clrBorder = o.m_clrBorder;
    m_clrHotBorder = o.m_clrHotBorder;
    m_clrSelectedBorder = o.m_clrSelectedBorder;
    m_szRound = o.m_szRound;
    m_bFloat = o.m_bFloat;
    m_ptFixedXY = o.m_ptFixedXY;
    m_nUserData = o.m_nUserData;
    m_strUserData = o.m_strUserData;
    m_vUserData = o.m_vUserData;
    m_mapProperty = o.m_mapProperty;
}

void sProperty_UI::RepaintOwner()
{
    if (m_pOwner)
        m_pOwner->update();
}

void sProperty_UI::SetText(QString text)
{
    // What the hook returns is what gets stored, so a hook that only watches must return the text
    // unchanged. Writing m_strText directly skips both the hook and the repaint.
    m_strText = m_pHookFunc_SetText ? m_pHookFunc_SetText(this, text) : text;
    RepaintOwner();
}

QImage* sProperty_UI::LoadImg(const QString& prop, ZQX::RECT* dest, ZQX::RECT* source, ZQX::RECT* corner)
{
    // Parsed into a local because the cut needs it even when the caller passes null for source.
    // The caller owns the result, which is a valid pointer even when the image in it is null.
    ZQX::RECT rcSource;
    const QString file = ZUI::ParseStr(prop, dest, &rcSource, corner);
    if (source)
        *source = rcSource;
    QImage image(file);
    if (!rcSource.IsAllZero())
        image = image.copy(QRect(QPoint(rcSource.left, rcSource.top), QPoint(rcSource.right - 1, rcSource.bottom - 1)));
    return new QImage(image);
}

void sProperty_UI::ReplaceImage(sStatuImg& slot, QImage* image, bool repaint)
{
    // Setting the image already held must not delete it. The slot's rects are not touched, so an
    // image passed by pointer is drawn with the placement and corners set earlier.
    if (slot.m_pImg != image) {
        QImage* old = slot.m_pImg;
        slot.m_pImg = image;
        delete old;
    }
    if (repaint)
        RepaintOwner();
}

void sProperty_UI::SetImageFromFile(sStatuImg& slot, QString* name, const QString& prop, bool repaint)
{
    if (name)
        *name = prop;
    ReplaceImage(slot, LoadImg(prop, &slot.m_Dest, &slot.m_rcSource, &slot.m_rcCorner), repaint);
}

void sProperty_UI::SetImageCopy(sStatuImg& slot, const QImage& image, const QString& prop, bool repaint)
{
    ZUI::ParseStr(prop, &slot.m_Dest, &slot.m_rcSource, &slot.m_rcCorner);
    const ZQX::RECT& s = slot.m_rcSource;
    // The copy is made before ReplaceImage deletes the old image, so the argument may be the
    // slot's own image. The file name that ParseStr returns is not used.
    QImage* copy = s.IsAllZero() ? new QImage(image)
                                 : new QImage(image.copy(QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1))));
    ReplaceImage(slot, copy, repaint);
}

// Generates the three overloads for one slot. A null name means the property string is not
// remembered.
#define PELLAN_SKIN_IMAGE_SETTERS(Name, slot, name, repaint)                                                        \
    void sProperty_UI::Set##Name##Image(const QString& prop) { SetImageFromFile(slot, name, prop, repaint); }       \
    void sProperty_UI::Set##Name##Image(QImage* image) { ReplaceImage(slot, image, repaint); }                      \
    void sProperty_UI::Set##Name##Image(const QImage& image, const QString& prop)                                   \
    {                                                                                                               \
        SetImageCopy(slot, image, prop, repaint);                                                                   \
    }
PELLAN_SKIN_IMAGE_SETTERS(Normal, m_NormalImg, &m_strNormalImg, true)
PELLAN_SKIN_IMAGE_SETTERS(NormalBK, m_NormalBKImg, &m_strNormalBKImg, true)
PELLAN_SKIN_IMAGE_SETTERS(Hot, m_HotImg, &m_strHotImg, false)
PELLAN_SKIN_IMAGE_SETTERS(Disabled, m_DisabledImg, nullptr, false)
PELLAN_SKIN_IMAGE_SETTERS(Selected, m_SelectedImg, &m_strSelectedImg, false)
PELLAN_SKIN_IMAGE_SETTERS(HotBK, m_HotBKImg, nullptr, false)
PELLAN_SKIN_IMAGE_SETTERS(SelectedHot, m_SelectedHotImg, nullptr, false)
PELLAN_SKIN_IMAGE_SETTERS(Expand, m_ExpandImg, nullptr, false)
PELLAN_SKIN_IMAGE_SETTERS(ExpandHot, m_ExpandHotImg, nullptr, false)
#undef PELLAN_SKIN_IMAGE_SETTERS

void sProperty_UI::SetFixedXY(ZQX::POINT pt)
{
    m_ptFixedXY = pt;
    if (m_pOwner)
        m_pOwner->setGeometry(pt.x, pt.y, m_pOwner->width(), m_pOwner->height());
}

int sProperty_UI::GetFixedWidth() const { return m_pOwner ? m_pOwner->minimumWidth() : 0; }
int sProperty_UI::GetFixedHeight() const { return m_pOwner ? m_pOwner->minimumHeight() : 0; }

QString sProperty_UI::GetProperty(const QString& name) const
{
    const auto it = m_mapProperty.find(name);
    return it == m_mapProperty.end() ? QString() : it->second;
}

QRect sProperty_UI::GetImgRect(const QRect& rect, const sImgPos& pos)
{
    if (pos.IsAllZero())
        return rect;
    // On an axis from 0 to 99, left 10 and right 30 give 10 to 29, left -30 gives 69 and right -5
    // gives 93. Right 0 gives 98, so without the early return above an all-zero placement would
    // not cover the whole rect.
    auto farEdge = [](int origin, int edge, int v) { return (v > 0 ? origin + v : v == 0 ? edge : edge + v) - 1; };
    const int left = pos.left >= 0 ? rect.left() + pos.left : rect.right() + pos.left;
    const int top = pos.top >= 0 ? rect.top() + pos.top : rect.bottom() + pos.top;
    return QRect(QPoint(left, top),
                 QPoint(farEdge(rect.left(), rect.right(), pos.right), farEdge(rect.top(), rect.bottom(), pos.bottom)));
}
