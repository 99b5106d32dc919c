// Skin record carried by every skinned control: state, colours per state,
// nine state images, text, border, placement hints, user fields, decorations.
// Rects given to the painting operations are inclusive (right = left + width - 1).
#pragma once

#include "common/base/ZQXTypes.h"
#include "skin/ZUI.h"
#include "skin/ZUIImg.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTextOption>
#include <json/value.h>

#include <map>

class QPainter;
class QWidget;

// One image slot; the image is owned by the record.
struct sStatuImg {
    QImage* m_pImg = nullptr;
    sImgPos m_Dest;         // placement inside the paint rect; all zero = whole rect
    ZQX::RECT m_rcCorner;   // non-zero: nine-slice corner sizes
    ZQX::RECT m_rcSource;   // non-zero: the part of the file that was kept
};

class sProperty_UI {
public:
    using HookFunc_Construct = void (*)(sProperty_UI* ui);
    using HookFunc_Destruct = void (*)(sProperty_UI* ui);
    using HookFunc_SetText = QString (*)(sProperty_UI* ui, QString text);

    explicit sProperty_UI(QWidget* owner);
    virtual ~sProperty_UI();
    sProperty_UI(const sProperty_UI&) = delete;
    sProperty_UI& operator=(const sProperty_UI&) = delete;

    virtual QString GetPropClass() { return QStringLiteral("sProperty_UI"); }

    // One hook of each kind for the whole process; a later call replaces it.
    static void SetHook_Construct(HookFunc_Construct fn) { m_pHookFunc_Construct = fn; }
    static void SetHook_Destruct(HookFunc_Destruct fn) { m_pHookFunc_Destruct = fn; }
    static void SetHook_SetText(HookFunc_SetText fn) { m_pHookFunc_SetText = fn; }

    // Stores the text (through the set-text hook when one is installed) and repaints the owner.
    void SetText(QString text);

    // Image setters: from the file named by a property string, taking an
    // image (null clears), or a copy of an image cut and placed by a property
    // string. Only Normal and NormalBK repaint at once.
#define PELLAN_SKIN_IMAGE_SETTERS(Name)                         \
    void Set##Name##Image(const QString& prop);                 \
    void Set##Name##Image(QImage* image);                       \
    void Set##Name##Image(const QImage& image, const QString& prop);
    PELLAN_SKIN_IMAGE_SETTERS(Normal)
    PELLAN_SKIN_IMAGE_SETTERS(NormalBK)
    PELLAN_SKIN_IMAGE_SETTERS(Hot)
    PELLAN_SKIN_IMAGE_SETTERS(Disabled)
    PELLAN_SKIN_IMAGE_SETTERS(Selected)
    PELLAN_SKIN_IMAGE_SETTERS(HotBK)
    PELLAN_SKIN_IMAGE_SETTERS(SelectedHot)
    PELLAN_SKIN_IMAGE_SETTERS(Expand)
    PELLAN_SKIN_IMAGE_SETTERS(ExpandHot)
#undef PELLAN_SKIN_IMAGE_SETTERS

    // New image read from the file the property string names (null image when
    // unreadable), cut to its source rect; fills the three rects.
    static QImage* LoadImg(const QString& prop, ZQX::RECT* dest, ZQX::RECT* source, ZQX::RECT* corner);

    void SetFloat(bool on) { m_bFloat = on; }
    bool IsFloat() const { return m_bFloat; }
    // Stores the point and moves the owner there, keeping its size.
    void SetFixedXY(ZQX::POINT pt);
    ZQX::POINT GetFixedXY() const { return m_ptFixedXY; }
    // The owner's minimum size; 0 without owner.
    int GetFixedWidth() const;
    int GetFixedHeight() const;
    void SetBkColor(QColor colour) { m_clrBK = colour; }
    void SetProperty(const QString& name, const QString& value) { m_mapProperty[name] = value; }
    // Null string for a name never stored.
    QString GetProperty(const QString& name) const;

    QColor GetPaintTextColor() const;
    void PaintUI(QPainter& painter, QRect rect);
    // Target of a slot image inside rect (inclusive): negative values count
    // back from the right or bottom, a positive right or bottom is exclusive.
    static QRect GetImgRect(const QRect& rect, const sImgPos& pos);

    void PaintUI_Normal(QPainter& painter, QRect rect);
    void PaintUI_Selected(QPainter& painter, QRect rect);
    void PaintUI_Expand(QPainter& painter, QRect rect);
    void DrawStatuImg_Normal(QPainter& p, QRect r) { DrawStatuImg(p, r, m_NormalImg); }
    void DrawStatuImg_NormalBK(QPainter& p, QRect r) { DrawStatuImg(p, r, m_NormalBKImg); }
    void DrawStatuImg_Hot(QPainter& p, QRect r) { DrawStatuImg(p, r, m_HotImg); }
    void DrawStatuImg_HotBK(QPainter& p, QRect r) { DrawStatuImg(p, r, m_HotBKImg); }
    void DrawStatuImg_Disabled(QPainter& p, QRect r) { DrawStatuImg(p, r, m_DisabledImg); }
    void DrawStatuImg_Selected(QPainter& p, QRect r) { DrawStatuImg(p, r, m_SelectedImg); }
    void DrawStatuImg_SelectedHot(QPainter& p, QRect r) { DrawStatuImg(p, r, m_SelectedHotImg); }
    void DrawStatuImg_Expand(QPainter& p, QRect r) { DrawStatuImg(p, r, m_ExpandImg); }
    void DrawStatuImg_ExpandHot(QPainter& p, QRect r) { DrawStatuImg(p, r, m_ExpandHotImg); }
    void DrawColor(QPainter& painter, QRect rect, QColor colour);
    void QDrawText(QPainter& painter, QRect rect, QColor colour);
    void DrawBorder(QPainter& painter, QRect rect);
    static void DrawBorderEx(QPainter& painter, QRect rect, ZQX::SIZE round, ZQX::RECT widths, QColor colour);
    static void DrawLine(QPainter& painter, QPoint a, QPoint b, QColor colour, int width);
    // Text rect inside rect after m_rcTextInset.
    QRect TextRect(QRect rect) const;

    int m_nStatus = 0;          // 0 normal, 1 hot, 2 disabled look
    bool m_bSelected = false;
    bool m_bExpanded = false;
    bool m_bPressed = false;    // pressed since the mouse last entered; no tooltip while set
    sStatuImg m_ExpandImg;
    sStatuImg m_ExpandHotImg;
    QColor m_clrBK;
    QColor m_clrHotBK;
    QColor m_clrSelectedBK;
    QColor m_clrSelectedHotBK;
    QColor m_clrDisabledBK;     // read by the slider only
    QColor m_clrText;
    QColor m_clrHotText;
    QColor m_clrSelectedHotText;
    QColor m_clrSelectedText;
    QColor m_clrDisabledText;
    QString m_strNormalImg, m_strNormalBKImg, m_strHotImg, m_strDisabledImg, m_strSelectedImg, m_strHotBKImg;
    int m_nFontID = 0;
    int m_nTextAngle = 0;
    QTextOption m_TextOption{Qt::AlignHCenter | Qt::AlignVCenter};
    ZQX::RECT m_rcTextInset;
    QString m_strText;          // text as shown (already translated)
    bool m_bElideText = false;
    ZQX::RECT m_rcMargin;       // read by the box layouts
    ZQX::RECT m_rcBorder;       // border widths
    ZQX::RECT m_rcBKInset;
    QColor m_clrBorder;
    QColor m_clrHotBorder;
    QColor m_clrSelectedBorder;
    ZQX::SIZE m_szRound;
    bool m_bFloat = false;
    ZQX::POINT m_ptFixedXY;     // negative coordinates count from the right or bottom
    qint64 m_nUserData = 0;
    QString m_strUserData;
    Json::Value m_vUserData;
    std::map<QString, QString> m_mapProperty;
    sStatuImg m_NormalImg;
    sStatuImg m_NormalBKImg;
    sStatuImg m_HotImg;
    sStatuImg m_DisabledImg;
    sStatuImg m_SelectedImg;
    sStatuImg m_HotBKImg;
    sStatuImg m_SelectedHotImg;
    QWidget* m_pOwner = nullptr;  // repainted after changes; not owned
    ZUIImgSet m_ImgSet;

    static HookFunc_Construct m_pHookFunc_Construct;
    static HookFunc_Destruct m_pHookFunc_Destruct;
    static HookFunc_SetText m_pHookFunc_SetText;

protected:
    // Copies the plain fields (state, colours, text, geometry, user fields);
    // images and decorations stay with their record.
    void CopyPlainFields(const sProperty_UI& other);

private:
    void DrawStatuImg(QPainter& painter, QRect rect, sStatuImg& slot);
    void ReplaceImage(sStatuImg& slot, QImage* image, bool repaint);
    void SetImageFromFile(sStatuImg& slot, QString* name, const QString& prop, bool repaint);
    void SetImageCopy(sStatuImg& slot, const QImage& image, const QString& prop, bool repaint);
    void RepaintOwner();
};
