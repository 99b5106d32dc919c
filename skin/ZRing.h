// Annulus around a centre divided into named arcs (dial sectors, ring keyboard keys).
#pragma once

#include "common/base/ZQXTypes.h"
#include "skin/sProperty_UI.h"

#include <QColor>
#include <QString>

#include <vector>

class QPainter;

// One sector; angles count counter-clockwise from 3 o'clock, as QPainter::drawArc.
class ZRingArc : public sProperty_UI {
public:
    ZRingArc(int start, int span, QColor colour, QString name);
    // Copies carry the plain fields of the record (no images).
    ZRingArc(const ZRingArc& other);
    ZRingArc& operator=(const ZRingArc& other);

    int m_nStartAngle = 0;
    int m_nSpanAngle = 0;
    QString m_strName;
    QColor m_clrAccent;
};

class ZRing {
public:
    enum emStatus { Normal = 0, Hot = 1, Selected = 2 };

    ZRing();
    ZRing(ZQX::POINT centre, int radius, int width);

    void Draw(QPainter& painter);
    void DrawItem(QPainter& painter, emStatus pass);
    // Adds d degrees to every start angle, kept within 0..359 for small turns.
    void Rotate(int d);
    // Distance from the centre between R - W and R, both included.
    bool IsContainPoint(ZQX::POINT p) const;
    ZRingArc* HitTest(ZQX::POINT p);
    ZRingArc* FindArc(const QString& name);
    int GetArcCount() const { return static_cast<int>(m_vArcs.size()); }
    ZRingArc* GetArc(int index);

    // Label box of an arc (exclusive rect) for the current geometry.
    ZQX::RECT LabelRect(const ZRingArc& arc, int textHeight) const;

    ZQX::POINT m_ptCenter;
    int m_nRadius = 0;
    int m_nWidth = 0;
    std::vector<ZRingArc> m_vArcs;
    QColor m_clrRing{Qt::transparent};
    QColor m_clrOutline{Qt::transparent};
    bool m_bQuadrantText = false;
};
