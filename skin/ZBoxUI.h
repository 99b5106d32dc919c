// Skinned rows and columns: children get their minimum length, children
// without one share the rest; a box longer than its view scrolls with its own
// bar; only the children in view are placed, the others are parked far off.
#pragma once

#include "skin/ZContainerUI.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

class ZScrollBarUI;

class ZBoxUI : public ZContainerUI {
    Q_OBJECT
public:
    ZBoxUI(QWidget* parent, bool vertical);

    ZControlUI* AddSpace(int n);
    ZControlUI* AddStretch() { return AddSpace(0); }
    void HScrollTo(int value);
    void VScrollTo(int value);
    int HScrollPos() const;
    int VScrollPos() const;
    int GetScrollInterval() const { return m_nScrollInterval; }
    void SetScrollInterval(int step) { m_nScrollInterval = step < 0 ? 0 : step; }
    ZScrollBarUI* GetScrollBar() const { return m_bVertical ? m_pVScrollBar : m_pHScrollBar; }

    void Relayout() override;
    void InitMemberData() override;
    void ResetContentWidgetSize();
    void ReLayoutContentWidget();

    // One child as the measure sees it.
    struct Measure {
        bool counted = false;  // visible and not floating
        int minLength = 0;
    };
    // Lengths of the children along a box whose content is `length` long:
    // counted ones get their minimum, those without one share the leftover.
    static std::vector<int> ShareLengths(const std::vector<Measure>& items, int length);
    // First and last index in view for scroll position s and view length.
    static std::pair<int, int> VisibleStretch(const std::vector<int>& sizes, int s, int length);

    ZScrollBarUI* m_pHScrollBar = nullptr;
    ZScrollBarUI* m_pVScrollBar = nullptr;
    bool m_bVertical = false;
    int m_nScrollInterval = 30;

public slots:
    void OnVScroll(ZScrollBarUI*, int) { Relayout(); }
    void OnHScroll(ZScrollBarUI*, int) { Relayout(); }

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    bool BarTakesRoom(ZScrollBarUI* bar) const;
    void PlaceChildren(int scroll);
    int m_nScrollPos = 0;
};

class ZHBoxUI : public ZBoxUI {
    Q_OBJECT
public:
    ZHBoxUI() : ZBoxUI(nullptr, false) {}
    void EnableScroll(bool scroll, bool barFloat)
    {
        m_bHScroll = scroll;
        m_bScrollBarFloat = barFloat;
    }
    int ItemsTotalWidth() const;
    // Coloured line of fixed width running the box's height less the margins.
    ZControlUI* AddVLine(unsigned colour, int top, int bottom, int width);
};

class ZVBoxUI : public ZBoxUI {
    Q_OBJECT
public:
    ZVBoxUI() : ZBoxUI(nullptr, true) {}
    void EnableScroll(bool scroll, bool barFloat)
    {
        m_bVScroll = scroll;
        m_bScrollBarFloat = barFloat;
    }
    int ItemsTotalHeight() const;
    ZControlUI* AddHLine(unsigned colour, int left, int right, int height);
    // Sum of the heights before the child; false (and the sum over all) when absent.
    bool GetItemPos(ZControlUI* child, int& pos) const;
    // The same by object name, plus the child's own height.
    bool GetItemPos(const QString& name, int& pos) const;
};

// Plain Qt rows and columns without margins or spacing.
class ZHBox : public QHBoxLayout {
    Q_OBJECT
public:
    ZHBox();
    void Add(QWidget* w);
    void Add(QLayout* layout) { addLayout(layout, 0); }
    void AddVLine(unsigned colour, int top, int bottom, int width);
    void SetVisible(bool visible);
    int m_nItemSize = 0;  // height of added widgets without a minimum height
};

class ZVBox : public QVBoxLayout {
    Q_OBJECT
public:
    ZVBox();
    void Add(QWidget* w);
    void Add(QLayout* layout) { addLayout(layout, 0); }
    void AddHLine(unsigned colour, int left, int right, int height);
    void SetVisible(bool visible);
    int m_nItemSize = 0;  // width of added widgets without a minimum width
};

class ZHLine : public ZHBox {
    Q_OBJECT
public:
    ZHLine(unsigned colour, int left, int right, int height);
};

class ZVLine : public ZVBox {
    Q_OBJECT
public:
    ZVLine(unsigned colour, int top, int bottom, int width);
};
