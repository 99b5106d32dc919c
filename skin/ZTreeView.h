// Tree of nodes shown through a proxy that makes one widget per visible node.
#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

class QScrollBar;

class ZTreeNode {
public:
    explicit ZTreeNode(int height = 30) : m_nHeight(height) {}
    ~ZTreeNode() { ClearSubNode(); }
    // Copies the values, the user data and (as copies of their own) the children.
    ZTreeNode& operator=(const ZTreeNode& other);
    ZTreeNode(const ZTreeNode&) = delete;

    void AddSubNode(ZTreeNode* node);
    ZTreeNode* FindNodeWithID(long long id);
    void ClearSubNode();
    // Own height plus, when expanded, the children's totals.
    int TotalHeight() const;

    bool m_bExpanded = false;
    int m_nValue = 0;
    qint64 m_nValue64 = 0;
    QVariant m_UserData;
    QList<ZTreeNode*> m_vSubNodes;
    long long m_nID = reinterpret_cast<long long>(this);
    int m_nHeight = 30;
    ZTreeNode* m_pParent = nullptr;
};

class ZTreeModel {
public:
    ~ZTreeModel() { ClearNodes(); }
    void AddTopNode(ZTreeNode* node);
    void ClearNodes();
    int TotalHeightOfNode() const;
    ZTreeNode* FindNodeWithID(long long id);
    QList<ZTreeNode*> m_vNodes;
};

class ZTreeViewProxy {
public:
    virtual ~ZTreeViewProxy() = default;
    virtual void BuildHeader(QWidget&) {}
    // A new label with the node's user data as text.
    virtual QWidget* CellOfNode(ZTreeNode& node);
};

class ZTreeView : public QWidget {
    Q_OBJECT
public:
    explicit ZTreeView(QWidget* parent = nullptr);
    void SetTreeModel(ZTreeModel* model) { m_pModel = model; }
    void SetProxy(ZTreeViewProxy* proxy) { m_pProxy = proxy; }
    void LoadData();
    void LayoutSubWnd();
    void BuildCellOfNode(ZTreeNode& node, int x, int& y);
    void BuildHeader();
    QWidget* GetContent() const { return m_pContent; }
    QScrollBar* GetVScrollBar() const { return m_pVScrollBar; }

public slots:
    void OnVScroll() { LoadData(); }
    void OnHScroll() {}

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* m_pHeader = nullptr;
    QWidget* m_pContent = nullptr;
    QScrollBar* m_pHScrollBar = nullptr;
    QScrollBar* m_pVScrollBar = nullptr;
    ZTreeModel* m_pModel = nullptr;
    ZTreeViewProxy* m_pProxy = nullptr;
};
