// Title bar of the frameless main window and the page switcher without visible tabs.
#pragma once

#include "skin/ZControlUI.h"

// The window's own title bar: a drag on it moves the main window.
class ZMenuBar : public ZControlUI {
    Q_OBJECT
public:
    explicit ZMenuBar(QWidget* parent = nullptr);
    ~ZMenuBar() override;
    void SetBackImg(const QString& path);
    void SetBackImg(QImage* image);
    void SetBackColor(QColor colour) { m_clrBack = colour; }
    void PaintMenuBar(QPainter& painter);
    void InitMenuBar();
    void CleanupMenuBar();
    void SendClick() {}

    bool m_bDrag = false;

signals:
    void enter();
    void leave();

public slots:
    void showMaxRestore();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEvent*) override {}
    void leaveEvent(QEvent*) override {}
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_clrBack{0, 0, 0, 0};
    QImage* m_pBackImg = nullptr;
    bool m_bMousePressed = false;
    QPoint m_ptPress;
};

class QTabWidget;
class QVBoxLayout;

// Page switcher without visible tabs.
class ZTabCtrl : public ZControlUI {
    Q_OBJECT
public:
    explicit ZTabCtrl(QWidget* parent = nullptr);
    void ShowPage(int index);
    void SelectItem(int index) { ShowPage(index); }
    void ShowTabs(bool show);
    void SetInset(ZQX::RECT inset);
    QString GetClass() override { return QStringLiteral("ZTabCtrl"); }

    QTabWidget* m_pTabWidget = nullptr;

private:
    QVBoxLayout* m_pLayout = nullptr;
};
