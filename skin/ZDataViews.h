// Scrolling views that build only the children in view from a caller's data
// source: a grid of equal items and a list of rows with a header.
#pragma once

#include "skin/ZControlUI.h"

#include <QSize>

class QScrollBar;

// Parts of a scrolling view: a hidden header 20 high, the content, and hidden
// bars 20 wide; laid out with the content always 20 narrower than the view.
void CreateViewParts(QWidget* owner, QWidget*& header, QWidget*& content, QScrollBar*& hBar, QScrollBar*& vBar);
void LayoutViewParts(int w, int h, QWidget* header, QWidget* content, QScrollBar* hBar, QScrollBar* vBar);

class ZFlowViewDataSource {
public:
    virtual ~ZFlowViewDataSource() = default;
    virtual int ItemCount() = 0;
    virtual QSize ItemSize() = 0;
    // A new widget for the item, or null.
    virtual QWidget* CreateItem(int index) = 0;
    // Not called by the view.
    virtual void ItemRemoved(int) {}
};

class ZFlowView : public ZControlUI {
    Q_OBJECT
public:
    explicit ZFlowView(QWidget* parent = nullptr);
    void SetDataSource(ZFlowViewDataSource* source) { m_pDataSource = source; }
    void LoadData();
    void LayoutSubWnd();
    QWidget* GetContent() const { return m_pContent; }
    QScrollBar* GetVScrollBar() const { return m_pVScrollBar; }

    int m_nHSpacing = 2;
    int m_nVSpacing = 2;

public slots:
    void OnVScroll() { LoadData(); }
    void OnHScroll() {}

protected:
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    ZFlowViewDataSource* m_pDataSource = nullptr;
    QWidget* m_pContent = nullptr;
    QWidget* m_pHeader = nullptr;
    QScrollBar* m_pHScrollBar = nullptr;
    QScrollBar* m_pVScrollBar = nullptr;
};

class ZListCell : public QWidget {
    Q_OBJECT
public:
    explicit ZListCell(QWidget* parent = nullptr) : QWidget(parent) {}
    long long m_nUserParam = -1;
    int m_nRow = -1;
};

class ZListViewDataSource {
public:
    virtual ~ZListViewDataSource() = default;
    virtual int RowCount() = 0;
    virtual int RowHeight(int row) = 0;
    virtual int HeaderHeight() = 0;
    virtual ZListCell* CreateCell(int row) = 0;
    virtual QWidget* CreateHeader() = 0;
};

class ZListView : public QWidget {
    Q_OBJECT
public:
    explicit ZListView(QWidget* parent = nullptr, ZListViewDataSource* source = nullptr);
    void SetDataSource(ZListViewDataSource* source) { m_pDataSource = source; }
    void LoadData(bool resetHeader);
    void ReloadData(bool resetHeader) { LoadData(resetHeader); }
    void ResetContentWidget(bool resetHeader);
    void ReLayoutSubWnd();
    ZListCell* CellOfRow(int row) const;
    ZListCell* FindCellByUserParam(long long param) const;
    QWidget* GetContent() const { return m_pContent; }
    QWidget* GetHeader() const { return m_pHeader; }
    QScrollBar* GetVScrollBar() const { return m_pVScrollBar; }

public slots:
    void OnVScroll() { LoadData(true); }
    void OnHScroll() {}

protected:
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    ZListViewDataSource* m_pDataSource = nullptr;
    QWidget* m_pContent = nullptr;
    QWidget* m_pHeader = nullptr;
    QScrollBar* m_pHScrollBar = nullptr;
    QScrollBar* m_pVScrollBar = nullptr;
};

// Empty widget base for view controllers.
class ZViewController : public QWidget {
    Q_OBJECT
public:
    explicit ZViewController(QWidget* parent = nullptr) : QWidget(parent) {}
    void* m_pView = nullptr;
};
