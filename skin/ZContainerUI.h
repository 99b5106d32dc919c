// Control that holds child controls in an inner content widget and lays them
// out itself: hidden children take no room, floating ones sit at their fixed
// position, all others fill the content area.
#pragma once

#include "skin/ZControlUI.h"

#include <vector>

struct sUIItem {
    ZControlUI* pUI = nullptr;
    int nSize = 0;  // length a box layout gave the item
};

class ZContainerUI : public ZControlUI {
    Q_OBJECT
public:
    explicit ZContainerUI(QWidget* parent = nullptr);
    ~ZContainerUI() override;

    void Add(ZControlUI* child);
    void Remove(ZControlUI* child);
    void RemoveAll();
    // Takes the child out of the layout without deleting it (a child that
    // deletes itself calls it first).
    void Detach(ZControlUI* child);
    ZControlUI* GetItemAt(int index) const;
    int GetItemIndex(ZControlUI* child) const;
    int GetItemCount() const { return static_cast<int>(m_vItems.size()); }
    // Stored as absolute values.
    void SetInset(ZQX::RECT inset);
    ZControlUI* GetContent() const { return m_pContent; }

    virtual void Relayout();
    virtual void InitMemberData();
    QString GetClass() override { return QStringLiteral("ZContainerUI"); }

    // Position of a floating child of size (w, h) in a parent of (pw, ph):
    // a negative coordinate -k leaves k + 1 pixels to the far edge.
    static QPoint FloatPos(ZQX::POINT fixed, int w, int h, int pw, int ph);

    std::vector<sUIItem> m_vItems;
    ZControlUI* m_pContent = nullptr;
    bool m_bInRelayout = false;
    bool m_bNeedRelayout = false;
    ZQX::RECT m_rcInset;
    bool m_bVScroll = false;
    bool m_bHScroll = false;
    bool m_bScrollBarFloat = false;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A frameless, translucent content widget child of this container.
    ZControlUI* NewContent();
};

// Control whose painting is handed to a callback.
class ZCanvasUI : public ZControlUI {
    Q_OBJECT
public:
    using PaintFunc = void (*)(ZCanvasUI* canvas, QPainter& painter, const QRect& rect, void* data);
    ZCanvasUI() : ZControlUI(nullptr) {}
    void SetPaintFunc(PaintFunc fn, void* data)
    {
        m_pPaintFunc = fn;
        m_pPaintData = data;
    }
    QString GetClass() override { return QStringLiteral("ZCanvasUI"); }

    PaintFunc m_pPaintFunc = nullptr;
    void* m_pPaintData = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
};
