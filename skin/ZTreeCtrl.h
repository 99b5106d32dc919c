// Self-drawn tree of items with hover and selection states.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QVector>
#include <QWidget>

// Holds a self-drawn tree in which the control owns its root items and each item owns its children
// and its images. An item is both data and view: its text, colours and status sit beside the
// rectangles that painting writes and hit-testing reads. Most fields are public and writing them
// does not repaint, so a caller that changes them must call update() on the control.
class ZTreeItem {
public:
    ZTreeItem() = default;
    explicit ZTreeItem(const QString& text) : m_strText(text) {}
    ~ZTreeItem() { CleanupItem(); }
    // Copying would leave two items deleting the same images and children.
    ZTreeItem(const ZTreeItem&) = delete;
    ZTreeItem& operator=(const ZTreeItem&) = delete;

    void SetStatus(int status, bool recursive);
    // A path that cannot be loaded still stores a non-null pointer to a null QImage, so painting
    // chooses the image over the colour.
    void SetBackImg(const QString& path) { Replace(m_pBackImg, new QImage(path)); }
    void SetBackImg(QImage& image) { Replace(m_pBackImg, new QImage(image)); }
    void SetHighlightImg(const QString& path) { Replace(m_pHighlightImg, new QImage(path)); }
    void SetHighlightImg(QImage& image) { Replace(m_pHighlightImg, new QImage(image)); }
    void SetSelectedImg(const QString& path) { Replace(m_pSelectedImg, new QImage(path)); }
    void SetSelectedImg(QImage& image) { Replace(m_pSelectedImg, new QImage(image)); }
    void SetIcon(const QString& path) { Replace(m_pIcon, new QImage(path)); }
    void SetIcon(QImage& image) { Replace(m_pIcon, new QImage(image)); }
    // Only values above 10 are taken.
    void SetHeight(int height);
    int Height() const;
    QSize GetItemRect() const;
    int GetExpanedHeight() const;
    ZTreeItem* AddChild(const QString& text);
    void AddChild(ZTreeItem* child);
    // Item under the point (rectangles of the last paint), descending into expanded items.
    ZTreeItem* HitTest(const QPoint& pt, int& part, bool wholeRow);
    void ShowInPainter(QPainter& painter, QRect& clip, QPoint& pos);
    void CleanupItem();

    QColor m_clrBK{Qt::white};
    QColor m_clrHotBK{171, 216, 129};
    QColor m_clrSelectedBK{113, 195, 35};
    QColor m_clrText{Qt::black};
    QString m_strText;
    QFont m_Font;
    bool m_bExpanded = true;
    bool m_bSelectable = true;
    int m_nStatus = 0;  // 0 normal, 1 hot, 2 selected
    // 1 keeps the icon's own height and lets it set the row height; other values fit the icon to
    // the row.
    int m_nIconMode = 0;
    // Applied to the children, not to the item itself.
    int m_nIndent = 30;
    QImage* m_pBackImg = nullptr;
    QImage* m_pHighlightImg = nullptr;
    QImage* m_pSelectedImg = nullptr;
    QImage* m_pIcon = nullptr;
    int m_nHeight = 30;
    QRect m_rcItem;
    QRect m_rcRow;
    // Not owned; stays null for root items.
    ZTreeItem* m_pParent = nullptr;
    QVector<ZTreeItem*> m_vChildren;

private:
    static void Replace(QImage*& slot, QImage* image)
    {
        // The setters build the new image before this call, so they may be given the very image
        // the slot holds.
        delete slot;
        slot = image;
    }
};

class ZTreeCtrl : public QWidget {
    Q_OBJECT
public:
    explicit ZTreeCtrl(QWidget* parent = nullptr);
    ~ZTreeCtrl() override { CleanupTree(); }

    ZTreeItem* AddRootItem(const QString& text);
    void SetAllItemsStatus(int status);
    ZTreeItem* GetCurrentItem() const { return m_pCurrentItem; }
    ZTreeItem* HitTest(const QPoint& pt, int& part);
    void PaintItems(QPainter& painter);
    void CleanupTree();
    void InitTreeCtrl();
    void SetBackImg(const QString&) {}
    void SetBackImg(QImage&) {}

signals:
    void ClickedItem(ZTreeItem* item);
    void CurrentItemChanged(ZTreeCtrl* tree);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    // QWidget's version would call mousePressEvent; with this one the second press of a
    // double-click selects nothing.
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    // Invalid by default, in which case PaintItems fills no background.
    QColor m_clrBK;
    bool m_bWholeRow = true;
    QImage* m_pBackImg = nullptr;
    QVector<ZTreeItem*> m_vRoots;
    // Points into the tree under m_vRoots and is not owned; null until an item is pressed and
    // again after CleanupTree.
    ZTreeItem* m_pCurrentItem = nullptr;
};
