// Image decorations painted on a control after everything else, and a
// positioned text decoration.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class QIcon;
class QImage;
class QPainter;

class ZUIImg {
public:
    ZUIImg() = default;
    // Takes ownership of the image.
    ZUIImg(QImage* image, QRect pos, ZQX::RECT corner);
    ZUIImg(const QString& prop, QRect pos, ZQX::RECT corner);
    ~ZUIImg();
    ZUIImg(const ZUIImg&) = delete;
    ZUIImg& operator=(const ZUIImg&) = delete;

    // Image read from the file the property string names, cut to its source rect.
    void LoadImg(const QString& prop, QRect pos, ZQX::RECT corner);
    void SetImg(QImage* image, QRect pos, ZQX::RECT corner);
    void SetIcon(QIcon* icon, QRect pos, ZQX::RECT corner);
    void PaintImg(QPainter& painter, QRect rect);

    // Target of a placement inside the paint rect (both inclusive): a positive
    // size sits at an offset from the left or top (negative offsets count from
    // the right or bottom), a zero size stretches over the rest.
    static QRect PlaceRect(const QRect& pos, const QRect& rect);

    QImage* m_pImg = nullptr;
    QIcon* m_pIcon = nullptr;
    QRect m_rcPos;
    ZQX::RECT m_rcCorner;
    QString m_strName;

private:
    void Clear();
    void Store(QImage* image, QIcon* icon, QRect pos, ZQX::RECT corner);
};

// Named, ordered decorations; owns its items.
class ZUIImgSet {
public:
    ZUIImgSet() = default;
    ~ZUIImgSet() { RemovAll(); }
    ZUIImgSet(const ZUIImgSet&) = delete;
    ZUIImgSet& operator=(const ZUIImgSet&) = delete;

    void AddItem(ZUIImg* item, const QString& name);
    std::vector<ZUIImg*> FindItem(const QString& name) const;
    void RemovItem(const QString& name);
    void RemovAll();
    void Paint(QPainter& painter, QRect rect);
    const std::vector<ZUIImg*>& Items() const { return m_vItems; }

private:
    std::vector<ZUIImg*> m_vItems;
};

class ZUIText {
public:
    ZUIText();
    ZUIText(const QString& text, const QFont& font, const QColor& colour, QRect pos);
    // Draws the text at its placement inside rect (the decoration rule).
    void PaintText(QPainter& painter, QRect rect);

    QString m_strText;
    QRect m_rcPos;
    QFont m_Font;
    QColor m_clrText{Qt::green};
};
