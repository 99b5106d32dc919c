/*
 * Keeps a floating copy of the current device's picture and key buttons, and can show it centred
 * on the main window's screen. Device commands arrive in OnCmd and go to LoadDev, which rebuilds
 * the picture and calls CreateKeys only when the layout name changes. OnKeyDown is the separate
 * show and hide operation and shares the timer and tick counter with OnTimeOut. The mouse handlers
 * let the user drag the window by the point that was pressed.
 */
#include "pages/keys/ZModWnd.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZShell.h"
#include "pages/keys/ZKeyButtons.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZButton.h"
#include "skin/ZUI.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

ZModWnd* ZModWnd::m_pInstance = nullptr;

namespace {

const int kSize = 360;
const int kTicksBeforeStop = 3; // the fourth tick stops the timer

} // namespace

ZModWnd* ZModWnd::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZModWnd;
    return m_pInstance;
}

ZModWnd::ZModWnd() : QWidget(nullptr)
{
    ZUI::MakeFloatingWindow(*this);

    // The label is centred in the 360 pixel window: (360 - 170) / 2 = 95 on both axes. The layout
    // control is created after it and stacks above it, so an opaque background there would cover
    // the label.
    m_pLabel = ZLabelUI::Create(QString(), QString(), 0xFFD9D9D9, 2, 170, 170);
    m_pLabel->m_clrBK = Qt::transparent;
    m_pLabel->setParent(this);
    m_pLabel->move(95, 95);

    m_pLayoutCtrl = new ZControlUI(this);
    m_pLayoutCtrl->setFixedSize(kSize, kSize);
    m_pLayoutCtrl->m_clrBK = Qt::transparent;
    m_pLayoutCtrl->SetFloat(false);

    setFixedSize(kSize, kSize);
    setFocusPolicy(Qt::StrongFocus);
    // With tracking on, move events also arrive while no button is held, so mouseMoveEvent has to
    // check m_bDrag.
    setAttribute(Qt::WA_MouseTracking, true);
    installEventFilter(this); // QObject's filter: every event passes
    connect(&m_Timer, &QTimer::timeout, this, &ZModWnd::OnTimeOut);
    setEnabled(true);
}

// HideWind mails the driver even if the window was hidden already. Clearing m_pInstance lets a
// later GetInstance build a new window instead of returning a dangling pointer.
ZModWnd::~ZModWnd()
{
    m_Timer.stop();
    HideWind();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ZModWnd::OnCmd(QString name, sCmdParam&)
{
    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    if (name == ZMsg::DevConnected || name == ZMsg::ConfigIndexChanged || name == ZMsg::DevConfigChanged) {
        // The key pads have pages of their own. A configuration that cannot
        // be read is left to the express-key page: this window only loads.
        if (ZKeyPadTypes::IsKeyPad(info.sDevType))
            return;
        LoadDev();
    } else if (name == ZMsg::MsgType_Exit) {
        ZCmd::UnRegiste(static_cast<ICmdMsgHandler*>(this));
        close();
    }
}

void ZModWnd::LoadDev()
{
    if (!m_pLayoutCtrl)
        return;
    sDevLayout layout;
    DevInterface::GetDevMarkInfo(layout);
    // A command that leaves the layout name as it was keeps the existing picture and buttons; the
    // group query below still runs each time.
    if (layout.DevName != m_strLayoutName) {
        m_strLayoutName = layout.DevName;
        setFixedSize(layout.width, layout.height);
        m_pLayoutCtrl->setFixedSize(layout.width, layout.height);
        QImage* picture = ZDevImgMng::LoadImg(layout.DevPicPath);
        qDebug() << "m_pDevImg:" << layout.DevPicPath << " " << *picture;
        m_pLayoutCtrl->SetNormalImage(picture);
        CreateKeys(m_pLayoutCtrl, layout);
    }
    DevInterface::QueryKeyGroupIndex(); // mails only for models with key groups
}

void ZModWnd::CreateKeys(ZControlUI* picture, sDevLayout& layout)
{
    // Cleared first so that EmptyOption does not hand out a button of the former layout while the
    // new ones are built.
    m_pEmptyOpt = nullptr;
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    // The buttons only show which key is marked: no editor, no key tip.
    ZKeyButtons::KeyOptions options;
    const QString name = layout.DevName;
    options.wire = [this, name](ZOptionUI* button) {
        button->installEventFilter(this);
        // The hard key is the default; the loop changes it only for the object name of a dial or
        // soft key. Kind and path serve the log line only.
        IDevLayout::emKeyType kind = IDevLayout::KeyType_HKey;
        for (IDevLayout::emKeyType k : {IDevLayout::KeyType_MKey, IDevLayout::KeyType_SKey})
            if (button->objectName() == ZKeyButtons::ObjectName(k))
                kind = k;
        const QString path = IDevLayout::FindStatuImg(name, kind, static_cast<int>(button->m_nUserData));
        qDebug() << "keyItems:" << path << " " << button->size();
    };
    m_pEmptyOpt = ZKeyButtons::CreateKeys(picture, layout.DevName, layout, config, options).empty;
}

void ZModWnd::OnKeyDown(sCmdParam& param)
{
    const Json::Value& v = param.vParam;
    const bool showIt = ZJson::Bool(v, "show");
    if (showIt) {
        sTabletInfo device;
        // The message names a device and an application, which need not be the current ones;
        // device type and application path together select the configuration.
        DevInterface::GetDevInfo(ZJson::String(v, "UUID"), device);
        const QString cfgName = IEKeySetting::GetAppCfgName(device.sDevType, ZJson::String(v, "appPath"));
        sUITabletConfig config;
        IEKeySetting::GetTabletConfig(device.sDevType, cfgName, config);
        sUIMKeyInfo dial; // read into the default dial record, not kept
        config.GetMKeyInfo(sUIMKeyInfo::MKeyName(ZJson::Int(v, "mkeyNum")), dial);
        update();

        QWidget* main = IMainWnd::Widget();
        QScreen* screen = main ? main->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        showNormal();
        // Placed as the 360 x 360 window it was built as, whatever the layout's size.
        if (screen)
            move(ZMuxFuncIndexWnd::CentredPos(screen->geometry(), QSize(kSize, kSize)));
    }
    m_nTickCount = 0;
    if (showIt) {
        m_Timer.start(1000);
    } else {
        m_Timer.stop();
        HideWind();
    }
}

// The old count is compared: the ticks see 0, 1, 2 and 3, so the timer stops on the fourth, about
// four seconds after the last show.
void ZModWnd::OnTimeOut()
{
    if (m_nTickCount++ >= kTicksBeforeStop) {
        m_Timer.stop();
        showNormal();
    }
}

void ZModWnd::HideWind()
{
    ZShell::SendMsgToDriver(38, Json::Value(), QString());
    hide();
}

void ZModWnd::mousePressEvent(QMouseEvent* e)
{
    m_ptPress = ZQX::POINT(qRound(e->localPos().x()), qRound(e->localPos().y()));
    m_bDrag = true;
    QWidget::mousePressEvent(e);
}

void ZModWnd::mouseMoveEvent(QMouseEvent* e)
{
    // Subtracting the pressed point keeps it under the pointer: pressed at (30, 40) with the
    // pointer now at (500, 300), the window's corner goes to (470, 260).
    if (m_bDrag && ZUI::GetMainWindow(QStringLiteral("MainWindow")))
        move(e->globalPos() - QPoint(m_ptPress.x, m_ptPress.y));
    QWidget::mouseMoveEvent(e);
}

void ZModWnd::mouseReleaseEvent(QMouseEvent* e)
{
    m_bDrag = false;
    QWidget::mouseReleaseEvent(e);
}
