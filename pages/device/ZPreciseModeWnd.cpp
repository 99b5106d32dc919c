/*
 * Lays a mouse-transparent window over one screen and sizes its panels around a clear window
 * placed by the cursor. Show works as a toggle: it has AdjustMouseArea compute the geometry and
 * send the area to the driver, then shows the window and disables the main window. The undoing
 * sits in hideEvent, so the toggle, a disconnect and the exit message all take the same way out.
 * The geometry itself is in static functions that depend on their arguments alone.
 */
#include "pages/device/ZPreciseModeWnd.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/sys/ZDisplay.h"
#include "common/text/ZStrCoding.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZShell.h"
#include "platform/PlatformTranslucency.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QScreen>
#include <QVBoxLayout>

ZPreciseModeWnd* ZPreciseModeWnd::m_pInstance = nullptr;

namespace {

const QColor kShade(0, 0, 0, 150);

ZControlUI* Panel()
{
    auto* p = new ZControlUI;
    p->SetBkColor(kShade);
    return p;
}

} // namespace

ZPreciseModeWnd* ZPreciseModeWnd::GetInstance()
{
    if (!m_pInstance) {
        m_pInstance = new ZPreciseModeWnd;
        m_pInstance->Build();
    }
    return m_pInstance;
}

void ZPreciseModeWnd::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

ZPreciseModeWnd::ZPreciseModeWnd() : QWidget(nullptr), m_bBlends(Platform::Translucency::Supported())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground, m_bBlends);
    setWindowFlags(windowFlags() | Qt::WindowFlags(0x0004082B));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, m_bBlends ? QBrush(Qt::transparent) : QBrush(Qt::black));
    setPalette(pal);
    setAutoFillBackground(true);
}

// Once shown, the window is a child of the desktop widget and may be destroyed by its parent;
// clearing the pointer lets GetInstance build a new one.
ZPreciseModeWnd::~ZPreciseModeWnd()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// Stacks a top panel, a middle row and a bottom panel. The sizes set here last until
// AdjustMouseArea replaces them. The right and bottom panels get no size and need no member: they
// fill what the others leave.
void ZPreciseModeWnd::Build()
{
    auto* box = new ZVBoxUI;
    box->SetBkColor(QColor(10, 10, 10, 0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);

    m_pTop = Panel();
    m_pTop->setFixedHeight(200);
    box->Add(m_pTop);
    m_pMiddle = new ZHBoxUI;
    m_pMiddle->setFixedHeight(500);
    m_pLeft = Panel();
    m_pLeft->setFixedWidth(200);
    m_pMiddle->Add(m_pLeft);
    m_pClear = new ZControlUI;
    m_pClear->setFixedWidth(500);
    m_pClear->SetBkColor(Qt::transparent);
    m_pClear->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    m_pClear->m_clrBorder = Qt::white;
    m_pMiddle->Add(m_pClear);
    m_pMiddle->Add(Panel());
    box->Add(m_pMiddle);
    box->Add(Panel());

    // Floating takes the label out of the box's stacking, so AdjustMouseArea can put it at the
    // corner of the clear window.
    m_pLabel = ZLabelUI::Create(QString(), QStringLiteral("精确模式"), 0xFFFFFFFF, 10, 300, 30);
    m_pLabel->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabel->SetFloat(true);
    box->Add(m_pLabel);
    hide();
}

QWidget* ZPreciseModeWnd::MainWnd() { return IMainWnd::Widget(); }

// Each level takes off 0.15: levels 1 to 5 give 0.8, 0.65, 0.5, 0.35 and 0.2.
float ZPreciseModeWnd::Factor(int level)
{
    level = level <= 0 ? 1 : (level > 5 ? 5 : level);
    return static_cast<float>(0.8 - 0.15 * (level - 1));
}

// Places the window so that the cursor divides it in the same ratio as the screen, which also
// keeps it within the screen. On 1920 x 1080 at level 3 with the cursor at (480, 270), the window
// is 960 x 540 at (240, 135): the cursor is a quarter of the way across both. W and H must not be
// 0.
ZPreciseModeWnd::ClearRect ZPreciseModeWnd::ClearRectFor(int level, int W, int H, int cx, int cy)
{
    const float f = Factor(level);
    ClearRect r;
    r.h = static_cast<int>(H * f);
    r.w = static_cast<int>(W * f);
    r.top = static_cast<int>(cy - r.h * (float(cy) / float(H)));
    r.left = static_cast<int>(cx - r.w * (float(cx) / float(W)));
    return r;
}

// Turns the clear window into fractions of the screen. The 960 x 540 window at (240, 135) on 1920
// x 1080 gives 0.125 to 0.625 in both directions.
sPreciseModeCfg ZPreciseModeWnd::AreaFor(int level, int W, int H, int cx, int cy)
{
    const ClearRect r = ClearRectFor(level, W, H, cx, cy);
    const int w = r.w, h = r.h, left = r.left, top = r.top;
    sPreciseModeCfg cfg;
    cfg.fScreenMapAreaLeft = float(left) / float(W);
    cfg.fScreenMapAreaRight = float(left + w) / float(W);
    cfg.fScreenMapAreaTop = float(top) / float(H);
    cfg.fScreenMapAreaBottom = float(top + h) / float(H);
    return cfg;
}

void ZPreciseModeWnd::Show(int level, QString uuid)
{
    // Set before the toggle below, because hideEvent addresses its message to this device.
    m_strUUID = uuid;
    m_nLevel = level <= 0 ? 1 : (level > 5 ? 5 : level);
    if (isVisible()) {
        hide();
        return;
    }
    // Without a usable screen the overlay stays hidden and the main window enabled.
    if (!AdjustMouseArea())
        return;
    // The flags are passed again because setParent without them would reset them. It also leaves
    // the widget hidden, so show must follow.
    setParent(QApplication::desktop(), windowFlags());
    show();
    if (QWidget* main = MainWnd())
        main->setEnabled(false);
}

bool ZPreciseModeWnd::AdjustMouseArea()
{
    sUIAreaConfig area;
    DevInterface::GetAreaConfig(area);
    QScreen* screen = nullptr;
    QString name;
    // With -1 no screen is fixed: the one under the cursor is taken and named by its index in the
    // list, such as "1". Otherwise the name is the screen's own.
    if (area.ScreenNum == -1) {
        const QList<QScreen*> screens = ZDisplay::QScreens();
        const QPoint pos = QCursor::pos();
        for (int i = 0; i < screens.size(); ++i) {
            if (screens[i] && screens[i]->geometry().contains(pos)) {
                screen = screens[i];
                name = ZStrCoding::LongToStr(i);
                break;
            }
        }
    } else {
        screen = ZShell::GetCurScreen();
        if (screen)
            name = screen->name();
    }
    const QPoint cursor = QCursor::pos();
    // Leaves before anything is resized or sent.
    if (!screen || !screen->geometry().contains(cursor))
        return false;

    const QRect g = screen->geometry();
    const int W = g.width(), H = g.height();
    setFixedSize(W, H);
    move(g.topLeft());
    // ClearRectFor counts from the screen's corner: on a screen starting at x 1920, a cursor at
    // 2400 becomes 480.
    const int cx = cursor.x() - g.left(), cy = cursor.y() - g.top();
    const ClearRect r = ClearRectFor(m_nLevel, W, H, cx, cy);
    sPreciseModeCfg cfg = AreaFor(m_nLevel, W, H, cx, cy);
    m_pMiddle->setFixedHeight(r.h);
    m_pClear->setFixedWidth(r.w);
    // The top and left panels keep at least one pixel, even when the cursor is at the screen's
    // edge.
    m_pTop->setFixedHeight(r.top < 2 ? 1 : r.top);
    m_pLeft->setFixedWidth(r.left < 2 ? 1 : r.left);
    // The label's lower edge meets the top of the clear window.
    m_pLabel->SetFixedXY(ZQX::POINT(r.left, r.top - m_pLabel->height()));
    if (!m_bBlends) {
        // Unblended, the shade would black out the screen: the overlay is only
        // a frame around the clear window (white inside, black outside) and
        // the label above it.
        const QRect clear(r.left, r.top, r.w, r.h);
        QRegion shown = QRegion(clear.adjusted(-2, -2, 2, 2)) - QRegion(clear.adjusted(1, 1, -1, -1));
        shown += QRect(r.left - 2, r.top - m_pLabel->height(), m_pLabel->width(), m_pLabel->height());
        setMask(shown);
    }
    cfg.ScreenName = name;
    ZShell::SendMsgToDriver(33, cfg.ToJson(), m_strUUID);
    return true;
}

// Sends the same message number as AdjustMouseArea, but with a null value in place of an area, and
// gives the main window back.
void ZPreciseModeWnd::hideEvent(QHideEvent* e)
{
    ZShell::SendMsgToDriver(33, Json::Value(), m_strUUID);
    if (QWidget* main = MainWnd())
        main->setEnabled(true);
    QWidget::hideEvent(e);
}

void ZPreciseModeWnd::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::DevDisConnected) {
        hide();
    } else if (name == ZMsg::MsgType_Exit) {
        // Unregisters first, so no further command reaches the closing window.
        ZCmd::UnRegiste(this);
        close();
    } else if (name == ZMsg::UpDateDevList) {
        // The list may have changed for another device; the overlay goes only if its own is no
        // longer found.
        sTabletInfo info;
        if (!DevInterface::GetDevInfo(m_strUUID, info))
            hide();
    }
}
