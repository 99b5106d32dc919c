/*
 * Provides a bar that paints a colour or picture and can drag the main window, and a page holder
 * whose tabs start hidden. A press stores its position and sets a flag, moves shift the window
 * while flag and m_bDrag are both set, and the release clears the flag. The page holder wraps a
 * QTabWidget in a layout and switches pages by index.
 */
#include "skin/ZMenuBar.h"

#include "skin/ZUI.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

ZMenuBar::ZMenuBar(QWidget* parent) : ZControlUI(parent) {}

ZMenuBar::~ZMenuBar() { CleanupMenuBar(); }

void ZMenuBar::SetBackImg(const QString& path) { SetBackImg(new QImage(path)); }

// Takes ownership of the image; null returns to the plain colour. No repaint is requested, so the
// change shows at the next paint.
void ZMenuBar::SetBackImg(QImage* image)
{
    if (image == m_pBackImg)
        return;
    delete m_pBackImg;
    m_pBackImg = image;
}

void ZMenuBar::InitMenuBar()
{
    m_bDrag = false;
    m_bMousePressed = false;
    m_pBackImg = nullptr;
}

void ZMenuBar::CleanupMenuBar()
{
    delete m_pBackImg;
    // Cleared so that a second call, such as the one from the destructor, deletes nothing twice.
    m_pBackImg = nullptr;
}

void ZMenuBar::showMaxRestore()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (parent->isMaximized())
        parent->showNormal();
    else
        parent->showMaximized();
}

void ZMenuBar::PaintMenuBar(QPainter& painter)
{
    if (m_pBackImg)
        painter.drawImage(QRect(0, 0, width(), height()), *m_pBackImg);
    else
        painter.fillRect(rect(), m_clrBack);
}

void ZMenuBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintMenuBar(painter);
}

void ZMenuBar::mousePressEvent(QMouseEvent* e)
{
    m_ptPress = e->localPos().toPoint();
    m_bMousePressed = true;
    e->accept();
}

void ZMenuBar::mouseMoveEvent(QMouseEvent* e)
{
    QWidget* window = ZUI::GetMainWindow(QStringLiteral("MainWindow"));
    // The press point is measured in the bar, so the window follows without a jump when both share
    // the same top-left corner: pressed at (40, 10), a cursor at (500, 300) puts it at (460, 290).
    if (window && m_bMousePressed && m_bDrag)
        window->move(e->screenPos().toPoint() - m_ptPress);
}

void ZMenuBar::mouseReleaseEvent(QMouseEvent*) { m_bMousePressed = false; }

ZTabCtrl::ZTabCtrl(QWidget* parent) : ZControlUI(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setDocumentMode(true);
    m_pTabWidget->tabBar()->hide();
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pTabWidget);
}

// An index out of range leaves the current page in place.
void ZTabCtrl::ShowPage(int index)
{
    if (index >= 0 && index < m_pTabWidget->count())
        m_pTabWidget->setCurrentIndex(index);
}

void ZTabCtrl::ShowTabs(bool show) { m_pTabWidget->tabBar()->setVisible(show); }

// The four fields are margin widths, not edges of a rectangle: 4, 2, 4, 2 leaves 4 pixels at the
// sides and 2 above and below.
void ZTabCtrl::SetInset(ZQX::RECT inset) { m_pLayout->setContentsMargins(inset.left, inset.top, inset.right, inset.bottom); }
