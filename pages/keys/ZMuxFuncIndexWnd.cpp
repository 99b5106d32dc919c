/*
 * Shows the function groups of a dial as a ring of four arcs, with the class name of the current
 * group's function in the centre. A MuxKeyDown command loads the dial named in the message, shows
 * the window and starts a one-second timer; further show messages restart it, and the fourth tick
 * without one hides the window. The other commands only refresh the ring, from dial 0. Both paths
 * end in LoadInfo, and each hide goes through HideWind so that the driver is told.
 */
#include "pages/keys/ZMuxFuncIndexWnd.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZShell.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZButton.h"
#include "skin/ZUI.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

ZMuxFuncIndexWnd* ZMuxFuncIndexWnd::m_pInstance = nullptr;

namespace {

const int kWndSize = 360;
const int kTicksShown = 3; // the fourth tick after a show hides

} // namespace

ZDialUI::ZDialUI(int bandWidth) : ZControlUI(nullptr)
{
    m_Ring.m_nWidth = bandWidth;
    m_Ring.m_bQuadrantText = true;
}

void ZDialUI::paintEvent(QPaintEvent*)
{
    // Centre and radius are taken from the widget on each paint, so the ring follows a change of
    // size; 360 x 360 gives centre (180, 180) and radius 180.
    m_Ring.m_ptCenter = ZQX::POINT(width() / 2, height() / 2);
    m_Ring.m_nRadius = std::min(width(), height()) / 2;
    QPainter painter(this);
    m_Ring.Draw(painter);
}

ZMuxFuncIndexWnd* ZMuxFuncIndexWnd::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZMuxFuncIndexWnd;
    return m_pInstance;
}

ZMuxFuncIndexWnd::ZMuxFuncIndexWnd() : QWidget(nullptr)
{
    ZUI::MakeFloatingWindow(*this);
    setFixedSize(kWndSize, kWndSize);
    // A disabled widget takes no mouse or keyboard input, so the indicator is for display only.
    setEnabled(false);
    m_Timer.setInterval(1000);
    connect(&m_Timer, &QTimer::timeout, this, &ZMuxFuncIndexWnd::OnTimeOut);
    BuildItems();
}

ZMuxFuncIndexWnd::~ZMuxFuncIndexWnd()
{
    HideWind();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

QString ZMuxFuncIndexWnd::ItemName(int i) { return QStringLiteral("MuxFunc:%1").arg(i); }

void ZMuxFuncIndexWnd::BuildItems()
{
    m_pLabFuncClass = ZLabelUI::Create(QString(), QString(), 0xFFD9D9D9, 2, 170, 170);
    m_pLabFuncClass->m_clrBK = QColor::fromRgba(0xFF141414);
    m_pLabFuncClass->m_szRound = ZQX::SIZE{85, 85}; // a disc inside the ring
    m_pLabFuncClass->setParent(this);
    m_pLabFuncClass->move(95, 95);

    m_pDialUI = new ZDialUI(96);
    m_pDialUI->setFixedSize(kWndSize, kWndSize);
    m_pDialUI->setParent(this);
    m_pDialUI->move(0, 0);
    ZRing& ring = m_pDialUI->m_Ring;
    ring.m_ptCenter = ZQX::POINT(180, 180);
    ring.m_nRadius = 180;
    ring.m_clrRing = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZVKeyBoardWnd_Ring_BK")));
    ring.m_clrOutline = QColor::fromRgba(0xFF303030);
    sUIShortkeyInfo empty;
    const QString text = empty.GetFuncText(QString(), false);
    for (int i = 0; i < 4; ++i) {
        // The arcs start at 360, 270, 180 and 90; Rotate(45) below then turns the whole ring. They
        // are pushed in group order, and LoadInfo relies on arc i standing for group i.
        ZRingArc arc(360 - 90 * i, 90, QColor::fromRgba(ZColorCfg::dwColor_Pellan), ItemName(i));
        arc.m_nUserData = i;
        arc.m_strText = text;
        // White stands out from the accent colour of the arcs.
        arc.m_clrText = Qt::white;
        arc.m_clrHotBK = QColor::fromRgba(0xFF141414);
        arc.m_clrAccent = QColor::fromRgba(ZColorCfg::dwColor_Pellan); // rim of the current group
        arc.m_nFontID = 2;
        ring.m_vArcs.push_back(arc);
    }
    ring.Rotate(45);
    // The centre label lies above the ring.
    m_pLabFuncClass->raise();
}

void ZMuxFuncIndexWnd::LoadInfo(sUIMKeyInfo& key, int currentGroup)
{
    ZRing& ring = m_pDialUI->m_Ring;
    const int groups = static_cast<int>(key.mapMuxFunc.size());
    // Bounded by both counts: a dial with two groups visits arcs 0 and 1 only, one with six stops
    // after arc 3.
    for (int i = 0; i < ring.GetArcCount() && i < groups; ++i) {
        sMuxFunc_Pellan f;
        key.GetMuxFunc(i, f);
        ZRingArc* arc = ring.GetArc(i);
        arc->m_strText = f.GetText(true);
        arc->m_bSelected = i == currentGroup;
        if (arc->m_bSelected)
            m_pLabFuncClass->SetText(f.GetFuncClassName());
    }
    m_pDialUI->update();
    update();
}

QPoint ZMuxFuncIndexWnd::CentredPos(const QRect& screen, QSize size)
{
    // The screen's own corner is added because it need not be (0, 0): a 360 x 360 window on a 1920
    // x 1080 screen that starts at (1920, 0) goes to (1920 + 780, 360) = (2700, 360).
    return QPoint(screen.left() + (screen.width() - size.width()) / 2,
                  screen.top() + (screen.height() - size.height()) / 2);
}

void ZMuxFuncIndexWnd::OnMuxKeyDown(sCmdParam& param)
{
    const Json::Value& v = param.vParam;
    if (!ZJson::Bool(v, "show")) {
        m_Timer.stop();
        HideWind();
        return;
    }
    sTabletInfo device;
    DevInterface::GetDevInfo(ZJson::String(v, "UUID"), device);
    const QString cfgName = IEKeySetting::GetAppCfgName(device.sDevType, ZJson::String(v, "appPath"));
    sUITabletConfig config;
    IEKeySetting::GetTabletConfig(device.sDevType, cfgName, config);
    sUIMKeyInfo dial;
    // A dial that cannot be read is shown as the default record, not as whatever the failed read
    // left behind.
    if (!config.GetMKeyInfo(sUIMKeyInfo::MKeyName(ZJson::Int(v, "mkeyNum")), dial))
        dial = sUIMKeyInfo();
    LoadInfo(dial, dial.CurGroupIndex);

    QWidget* main = IMainWnd::Widget();
    QScreen* screen = main ? main->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    show();
    if (screen)
        move(CentredPos(screen->geometry(), size()));
    m_nTickCount = 0;
    m_Timer.start(1000);
}

void ZMuxFuncIndexWnd::OnTimeOut()
{
    // The comparison uses the old count, so the first three ticks see 0, 1 and 2, and the fourth
    // sees 3 and hides.
    if (m_nTickCount++ >= kTicksShown) {
        m_Timer.stop();
        HideWind();
    }
}

void ZMuxFuncIndexWnd::HideWind()
{
    ZShell::SendMsgToDriver(38, Json::Value(), QString());
    hide();
}

// Used by the refreshes, which name no dial: they take dial 0 and mark group 0, whatever group the
// record holds as current.
void ZMuxFuncIndexWnd::ReloadDial0()
{
    sUIMKeyInfo dial;
    if (!ZShell::GetMKeyInfo(0, dial))
        dial = sUIMKeyInfo();
    LoadInfo(dial, 0);
}

void ZMuxFuncIndexWnd::OnCmd(QString name, sCmdParam& param)
{
    // Connecting a device refreshes the ring even while it is hidden; the configuration commands
    // do so only while it is visible. The parentheses make isVisible apply to all three names.
    if (name == ZMsg::MuxKeyDown)
        OnMuxKeyDown(param);
    else if (name == ZMsg::DevConnected)
        ReloadDial0();
    else if ((name == ZMsg::DevConfigChanged || name == ZMsg::UIConfigChanged || name == ZMsg::ConfigIndexChanged)
             && isVisible())
        ReloadDial0();
}
