// Skinned vertical list of item controls with fixed heights, its own scroll
// bar and a current selection; and the combo box that drops it down.
#pragma once

#include "skin/ZContainerUI.h"

#include <vector>

// Declares a list that owns its item controls and a combo box that shows such a list in a popup
// parent. Callers fill the item vector, call Relayout to place the rows, and select by index. The
// combo forwards items and lookups to its own list, so both share one vector and one current
// index. Opening the combo gives the list its size and parent for as long as it is dropped down.
class ZScrollBarUI;

class ZListUI : public ZContainerUI {
    Q_OBJECT
public:
    // A row: the control, deleted by the list, the height used for layout and scrolling, and
    // whether SelectItem accepts it.
    struct Item {
        ZControlUI* pUI = nullptr;
        int nHeight = 0;
        bool bSelectable = true;
    };

    explicit ZListUI(QWidget* parent = nullptr);
    ~ZListUI() override;

    void AddItem(ZControlUI* item, int height, bool selectable);
    ZControlUI* AddSpace(int height);
    void Remove(ZControlUI* item);
    void RemoveAll();
    void SetHeader(ZControlUI* header, int height);
    bool SelectItem(int index, bool notify);
    ZControlUI* GetItemAt(int index) const;
    ZControlUI* ItemOfRow(int index) const { return GetItemAt(index); }
    int GetItemIndex(ZControlUI* item) const;
    int GetItemCount() const { return static_cast<int>(m_vListItems.size()); }
    bool IsEnableSelect(ZControlUI* item) const;
    int GetCurSel() const { return m_nCurSel; }
    ZScrollBarUI* GetVScrollBar() const { return m_pVScrollBar; }
    // Index of the shown item under a screen position, or -1.
    int HitTest(QPoint screen) const;
    int ItemsTotalHeight() const;

    void Relayout() override;
    void InitMemberData() override;
    QString GetClass() override { return QStringLiteral("ZListUI"); }

    // Index into m_vListItems, or -1 until SelectItem has accepted a row.
    int m_nCurSel = -1;
    // Width of the dropped list in pixels; 0 or less takes the combo's width.
    int m_nDropWidth = 0;
    // Upper limit for the dropped height. ExpandList takes the smaller of this and the total, so
    // it needs a positive value before the list drops.
    int m_nMaxDropHeight = 0;
    std::vector<Item> m_vListItems;
    // Parent of the placed rows; it clips those that are partly scrolled out.
    QWidget* m_pListContent = nullptr;
    ZControlUI* m_pHeader = nullptr;
    ZScrollBarUI* m_pHScrollBar = nullptr;
    ZScrollBarUI* m_pVScrollBar = nullptr;

public slots:
    // The arguments are not needed, as Relayout reads the offset from the bar's m_nValue.
    void OnVScroll(ZScrollBarUI*, int) { Relayout(); }
    void OnHScroll() {}

protected:
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

class ZCombUI : public ZControlUI {
    Q_OBJECT
public:
    explicit ZCombUI(QWidget* parent = nullptr);
    ~ZCombUI() override;

    void AddItem(ZControlUI* item, int height, bool selectable) { m_List.AddItem(item, height, selectable); }
    void RemoveAll() { m_List.RemoveAll(); }
    void ExpandList(bool expand);
    // Follows real visibility, so it is also false while the popup parent is hidden.
    bool IsExpand() const { return m_List.isVisible(); }
    // Takes effect at the next ExpandList; an open list is not moved.
    void SetListXY(QPoint offset) { m_ptListOffset = offset; }
    void SelectItem(int index, bool notify);
    ZControlUI* GetItemAt(int index) const { return m_List.GetItemAt(index); }
    int GetItemIndex(ZControlUI* item) const { return m_List.GetItemIndex(item); }
    int GetCurSel() const { return m_List.GetCurSel(); }
    ZListUI& GetList() { return m_List; }
    QString GetPropClass() override { return QStringLiteral("ZCombUI"); }

    // A member, not a heap object: a Qt parent must not delete it, so the destructor detaches it
    // first.
    ZListUI m_List;
    // Added to the position below the combo; above it only the x part counts.
    QPoint m_ptListOffset;
    // Only the value 1 opens upward from the start.
    int m_bOpenUp = 0;
    QWidget* m_pPopupParent = nullptr;

signals:
    void ItemSelected(ZCombUI* combo, int index);
    void ExpandStatuChanged(ZCombUI* combo);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // Goes straight to QWidget and passes over ZControlUI, unlike mousePressEvent, which calls it.
    void mouseReleaseEvent(QMouseEvent* e) override { QWidget::mouseReleaseEvent(e); }
    void focusInEvent(QFocusEvent* e) override { QWidget::focusInEvent(e); }
    void focusOutEvent(QFocusEvent* e) override { QWidget::focusOutEvent(e); }
    void hideEvent(QHideEvent* e) override;

private:
    QWidget* PopupParent();
    void CloseList();
    // True while the application filter is installed, so that it is added and removed once per
    // opening.
    bool m_bFiltering = false;
};
