// Ring keyboard control: one ZRing whose arcs are the keys. It fits the ring
// into its own rectangle, tracks the hot arc (its text as tooltip), marks one
// arc as selected on request and reports a click on an arc.
#pragma once

#include "skin/ZControlUI.h"
#include "skin/ZRing.h"

#include <QMetaType>
#include <QPoint>

class ZRingUI : public ZControlUI {
    Q_OBJECT
public:
    // An empty ring whose band is bandWidth pixels wide.
    explicit ZRingUI(int bandWidth);

    QString GetClass() override { return QStringLiteral("ZRingUI"); }
    // Hover driven from outside (the owner gets no enter or leave events);
    // the argument is not used.
    void UpdateMouseEnterAndLeaveStatus(bool sendEvent) override;

    // The arc at p in this control's coordinates, or null.
    ZRingArc* HitTest(QPoint p);
    // The arc at p given in the coordinates of `from` (a widget of the same
    // window), or null.
    ZRingArc* HitTestFrom(const QWidget* from, QPoint p);
    // Selects arc and clears every other one; null or a foreign arc clears all.
    void SelectArc(ZRingArc* arc);
    // Hot tracking for p in control coordinates; the arc under p or null.
    ZRingArc* mouseMoveEvent_pt(const QPoint& p);

    ZRing m_Ring;                 // centre and radius follow every paint
    bool m_bReleaseMode = false;  // false: a click is reported on press, true: on release

signals:
    void RingArcClicked(ZRingUI* ring, ZRingArc* arc);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void FitRing();
    void EmitClickAt(QPoint p);

    // Last arc hovered in any ring control; compared only, never dereferenced.
    static const ZRingArc* s_pLastHovered;
};

Q_DECLARE_METATYPE(ZRingArc*)
