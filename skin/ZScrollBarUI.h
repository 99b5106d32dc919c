// Thin rounded scroll bar of the skinned containers; the thumb is dragged, there is no paging.
#pragma once

#include "skin/ZControlUI.h"

class ZScrollBarUI : public ZControlUI {
    Q_OBJECT
public:
    enum emType { Horizontal = 1, Vertical = 2 };

    ZScrollBarUI(emType type, QWidget* parent = nullptr);

    // Clamped to [0, m_nRange]; emits when notify is set.
    void SetValue(int value, bool notify);
    QRect GetThumbRect() const;
    // Thumb of a w x h bar; null without range.
    static QRect ThumbRect(bool vertical, int w, int h, int range, int value, ZQX::RECT inset);
    // Value for a thumb start; -1 when the thumb cannot travel.
    static int ValueForStart(int start, int travel, int range);

    // Drag on events a page's filter took from the bar: screen positions, no hit test.
    void DoMousePressEvent(QMouseEvent* e);
    void DoMouseMoveEvent(QMouseEvent* e);
    void DoMouseReleaseEvent(QMouseEvent* e);
    QString GetClass() override { return QStringLiteral("ZScrollBarUI"); }

    ZQX::RECT m_rcThumbInset{2, 2, 2, 2};
    ZQX::SIZE m_szThumbRound{3, 3};
    QColor m_clrThumb;
    bool m_bKeepSpace = false;
    emType m_nType = Horizontal;
    int m_nRange = 0;
    int m_nValue = 0;
    bool m_bDragging = false;
    QPoint m_ptPress;
    QRect m_rcThumbAtPress;
    QRect m_rcLastThumb;

    static QColor s_dwThumbColor;   // of a bar without a colour of its own
    // The skin's thumb of bars that show content out of sight in a page.
    static QColor AccentThumb();

signals:
    void ValueChanged(ZScrollBarUI* bar, int value);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void DragTo(QPoint pos);
};
