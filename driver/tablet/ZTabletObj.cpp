#include "driver/tablet/ZTabletObj.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/sys/ZDisplay.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/sys/AppConfig.h"
#include "driver/transport/ZTabletConnectObj.h"
#include "driver/translate/ZTranslateTabletEvent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QScreen>
#include <cmath>
#include <limits>

namespace Drv {

namespace {

std::atomic<int> g_reconnectPauseMs{1000};
std::atomic<int> g_groupNamePauseMs{1000};
std::atomic<int> g_keyNamePauseMs{200};
constexpr int kIdleWaitMs = 5000;   // a pass while nothing happens
constexpr int kRedoDelayMs = 500;
QMutex g_mailerLock;
std::function<void(const QString&, const Json::Value&)> g_calibrateMailer;

std::string Utf8(const QString& text) { return ZStrCoding::QStringToUTF8(text); }

bool IsEmptyRect(const ZQX::RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

ZQX::RECT DisplayRect(int n)
{
    DSPDEV dev;
    if (!(n > 0 && n < ZDisplay::GetCount() && ZDisplay::GetDspDev(n, dev)))
        ZDisplay::GetDspDev(0, dev);
    return ZQX::RECT(dev.x, dev.y, dev.x + dev.width, dev.y + dev.height);
}

// Bounding rectangle of all displays, right and bottom exclusive.
ZQX::RECT AllScreens()
{
    const std::vector<DSPDEV> screens = ZDisplay::Screens();
    if (screens.empty())
        return ZQX::RECT(0, 0, 0, 0);
    ZQX::RECT r(screens[0].x, screens[0].y, screens[0].x + screens[0].width, screens[0].y + screens[0].height);
    for (const DSPDEV& d : screens) {
        r.left = qMin(r.left, d.x);
        r.top = qMin(r.top, d.y);
        r.right = qMax(r.right, d.x + d.width);
        r.bottom = qMax(r.bottom, d.y + d.height);
    }
    return r;
}

// `from` plus `fraction` of `length`, truncated toward zero and held within
// the int range.
int Offset(int from, float fraction, float length)
{
    const double v = std::trunc(double(fraction * length));
    if (std::isnan(v))
        return from;
    const double limit = double(std::numeric_limits<int>::max());
    return int(qBound(-limit, double(from) + v, limit));
}

ZQX::RECT Part(const ZQX::RECT& base, float l, float t, float r, float b)
{
    const float w = float(double(base.right) - double(base.left));
    const float h = float(double(base.bottom) - double(base.top));
    return ZQX::RECT(Offset(base.left, l, w), Offset(base.top, t, h), Offset(base.left, r, w), Offset(base.top, b, h));
}

// Request 101 still queued with an older "Time" goes.
bool NeedRemoveOldReq(const CReqPack& fresh, const CReqPack& queued)
{
    if (fresh.nType != ZTabletObj::kReqR79 || queued.nType != ZTabletObj::kReqR79)
        return false;
    const Json::Value& a = ZJson::Member(fresh.vParam, "Time");
    const Json::Value& b = ZJson::Member(queued.vParam, "Time");
    return !a.isNull() && !b.isNull() && ZJson::ToInt64(b) < ZJson::ToInt64(a);
}

} // namespace

ZTabletObj::ZTabletObj(const sDevItem& item, const QString& uuid)
    : m_strUUID(uuid), m_DevItem(item), m_pConnectObj(std::make_unique<ZTabletConnectObj>(item)),
      m_settings(std::make_shared<sTabletSettings>())
{
    m_ReadThread.InitWorkThread(this);
    m_ReadThread.setObjectName(QStringLiteral("ReadThread"));
    m_AgentThread.InitWorkThread(this);
    m_AgentThread.setObjectName(QStringLiteral("AgentThread"));
}

ZTabletObj::~ZTabletObj()
{
    // Off the bus before anything else goes: a broadcast on another thread
    // finishes first.
    LeaveBus();
    DoClose(false);
}

QString ZTabletObj::GetName() const
{
    return m_DevItem.info.strCustomerCode + "_" + m_DevItem.info.strRDCode;
}

std::shared_ptr<ZTabletConnectObj> ZTabletObj::Transport() const
{
    QMutexLocker lock(&m_transportLock);
    return m_pConnectObj;
}

void ZTabletObj::SetReportHandler(std::function<void(ZTabletObj&, const quint8*, int)> handler)
{
    m_reportHandler = std::move(handler);
}

void ZTabletObj::StartReadData()
{
    m_ReadThread.StartWork();
    m_ReadThread.AddReqPack(CReqPack(kReqRead, 0, 0, 0));
}

void ZTabletObj::HandlePack(CReqPack& pack)
{
    if (pack.nType == kReqRead)
        OnReadTabletData();
    else if (pack.nType == kReqR79)
        DoR79ShowEKeyV(pack.vParam);
}

void ZTabletObj::OnReadTabletData()
{
    quint8 buffer[64] = {};
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    while (!m_bStopRead && conn) {
        if (!conn->IsConnect()) {
            // Sleeps in short steps so that a close does not wait a whole pause.
            QElapsedTimer pause;
            pause.start();
            while (!m_bStopRead && pause.elapsed() < g_reconnectPauseMs)
                QThread::msleep(10);
            if (m_bStopRead)
                break;
            if (conn->Connect()) {
                OnConfigChanged();
            } else {
                QThread::msleep(1);
                continue;
            }
        }
        int length = 0;
        if (!conn->ReadData(buffer, 14, length)) {
            // A report that arrives, a close or a removal ends the wait at once.
            conn->WaitForData(kIdleWaitMs);
            continue;
        }
        if (length <= 0)
            continue;
        qCDebug(lcDrvTranslate) << "----ReadData " << length;
        if (m_reportHandler)
            m_reportHandler(*this, buffer, length);
        else
            OnReport(buffer, length);
    }
}

void ZTabletObj::Close() { DoClose(false); }

void ZTabletObj::OnDisconnected() { DoClose(true); }

void ZTabletObj::DoClose(bool deviceGone)
{
    {
        QMutexLocker lock(&m_closeLock);
        m_bClosed = true;
        m_closing.wakeAll();
    }
    m_bStopRead = true;
    if (const std::shared_ptr<ZTabletConnectObj> conn = Transport())
        conn->Wake();
    m_ReadThread.EndWork();
    m_AgentThread.EndWork();
    // The read thread has ended: nothing else touches the held keys now.
    ReleasePenKey();
    ReleaseHKey();
    ReleaseCombKey();
    ZTranslateTabletEvent::ReleasePen(*this);
    std::shared_ptr<ZTabletConnectObj> conn;
    {
        QMutexLocker lock(&m_transportLock);
        conn.swap(m_pConnectObj);
    }
    if (!conn)
        return;
    if (deviceGone) {
        conn->OnDisconnected();
    } else {
        const int close = m_DevItem.info.strCustomerCode.compare("CUS58", Qt::CaseInsensitive) == 0 ? 193 : 185;
        conn->SendCloseCmd(close);
        // Input stops now, even while a mail's command still holds the transport.
        conn->DisConnect();
    }
}

std::shared_ptr<sTabletSettings> ZTabletObj::BuildSettings(bool& mapped) const
{
    const QString name = GetName();
    auto s = std::make_shared<sTabletSettings>();
    s->rcMapArea = GetVScr_WinInk(name, s->rcScreen, s->rcAllScreen);
    mapped = !IsEmptyRect(s->rcMapArea);
    if (!mapped)
        return s;
    // The tables of other pens stay as built before.
    s->mapPressTable = Settings()->mapPressTable;
    const int pen = m_nPenID;
    const unsigned maxP = unsigned(qMax(0, m_DevItem.info.nMaxP));
    auto& tables = s->mapPressTable[pen];
    // One table per distinct curve: thousands of applications mostly share a few.
    std::map<std::vector<std::pair<int, int>>, std::shared_ptr<const std::vector<uint32_t>>> built;
    auto tableOf = [&](const std::vector<ZQX::POINT>& pts) {
        std::vector<std::pair<int, int>> key;
        for (const ZQX::POINT& p : pts)
            key.emplace_back(p.x, p.y);
        auto& table = built[key];
        if (!table) {
            auto fresh = std::make_shared<std::vector<uint32_t>>();
            ZEKConfig::PressTableOfCurve(pts, maxP, *fresh);
            table = std::move(fresh);
        }
        return table;
    };
    tables[QStringLiteral("AllApp")] = tableOf(ZEKConfig::GetPressCurve(name, pen, QStringLiteral("AllApp"), maxP));
    for (const auto& curve : ZEKConfig::GetAppPressCurves(name, pen, maxP))
        tables[curve.first] = tableOf(curve.second);
    ZEKConfig::GetCalibrateParam(name, s->vCalibrateParam);
    s->bEnablePressure = ZEKConfig::IsEnablePressure(name);
    s->bEnableDipAngle = ZEKConfig::IsEnableDipAngle(name);
    s->bDisablePenKey0 = ZEKConfig::IsDisablePenKey0(name);
    s->bMouseModle = ZEKConfig::IsMouseModle(name);
    s->bGameModle = ZEKConfig::IsGameModle(name);
    s->fMouseSpeed = qBound(0.1f, ZEKConfig::GetMouseSpeed(name) * 2.0f, 2.0f);
    s->bEnablePressKeyView = ZEKConfig::IsEnablePressKeyView(name);
    s->bValid = true;
    return s;
}

void ZTabletObj::OnConfigChanged()
{
    bool mapped = false;
    std::shared_ptr<sTabletSettings> fresh = BuildSettings(mapped);
    if (!mapped) {
        // The displays are not known yet: try again a little later.
        PostRedo();
        return;
    }
    QMutexLocker lock(&m_stateLock);
    m_settings = fresh;
}

void ZTabletObj::PostRedo()
{
    if (m_bRedoPending.exchange(true))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    const qint64 self = qint64(reinterpret_cast<quintptr>(this));
    // Only the bus reaches the object, and only while it is registered.
    QMetaObject::invokeMethod(app, [self] {
        QTimer::singleShot(kRedoDelayMs, [self] { ZCmd::PostCmd(kRedoCfgChanged, sCmdParam(self, 0), true); });
    }, Qt::QueuedConnection);
}

std::shared_ptr<const sTabletSettings> ZTabletObj::Settings() const
{
    QMutexLocker lock(&m_stateLock);
    return m_settings;
}

void ZTabletObj::OnCmd(QString name, sCmdParam& param)
{
    if (name == QLatin1String("APM_ResumeAutomatic")) {
        const auto& i = m_DevItem.info;
        if (i.strCustomerCode.compare("CUS47", Qt::CaseInsensitive) == 0
            && (i.strRDCode == "V627" || i.strRDCode == "W530")) {
            if (const std::shared_ptr<ZTabletConnectObj> conn = Transport()) {
                QByteArray answer;
                conn->GetIndexedString(180, answer);
            }
        }
        return;
    }
    if (param.nParam1 == qint64(reinterpret_cast<quintptr>(this))) {
        m_bRedoPending = false;
        OnConfigChanged();
    }
}

void ZTabletObj::SetPenID(int pen) { m_nPenID = pen; }

void ZTabletObj::SetCurSelectedApp(const QString& app)
{
    QMutexLocker lock(&m_stateLock);
    m_strCurSelectedApp = app;
}

QString ZTabletObj::CurSelectedApp() const
{
    QMutexLocker lock(&m_stateLock);
    return m_strCurSelectedApp;
}

void ZTabletObj::DialSettingFinish()
{
    m_bShowMuxFunc = false;
    m_nShowMuxFuncKey = -1;
}

void ZTabletObj::SetScroll(bool on, int speed)
{
    m_bScroll = on;
    m_nScrollSpeed = qBound(1, speed, 5);
}

void ZTabletObj::EnableFuncOption(emFuncOption option, bool on)
{
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    if (!conn)
        return;
    sDevCfg cfg;
    IDevCfg::GetDevCfgInfo(GetName(), cfg);
    QElapsedTimer waited;
    waited.start();
    while (!conn->IsConnect()) {
        if (waited.elapsed() > 4999 || m_bStopRead)
            return;
        QThread::msleep(10);
    }
    switch (option) {
    case FuncOpt_Touch:
        if (cfg.isTouchMonitor)
            conn->EnableTouchMonitor(on);
        break;
    case FuncOpt_Wheel:
        if (!cfg.vMKeyCfg.empty() && cfg.vMKeyCfg.front().MKeyType == 4)
            conn->OpenWindowsWheel(on);
        break;
    case FuncOpt_Multimedia:
        if (cfg.bMultimedia)
            conn->EnableMultimedia(on);
        break;
    }
}

int ZTabletObj::QueryBattery()
{
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    return conn ? conn->QueryBattery() : 100;
}

int ZTabletObj::QueryCurKeyGroupIndex()
{
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    return conn ? conn->QueryCurKeyGroupIndex() : -1;
}

void ZTabletObj::SetBrightness(int level)
{
    if (const std::shared_ptr<ZTabletConnectObj> conn = Transport())
        conn->SetBrightness(level);
}

void ZTabletObj::SetDormantTime(int level)
{
    if (const std::shared_ptr<ZTabletConnectObj> conn = Transport())
        conn->SetDormantTime(level);
}

void ZTabletObj::R79_ShowEKeyV(const Json::Value& request)
{
    // A closed tablet starts no agent again.
    QMutexLocker lock(&m_closeLock);
    if (m_bClosed)
        return;
    m_AgentThread.StartWork();
    CReqPack pack(kReqR79, request);
    m_AgentThread.AddReqPack_Remove(pack, &NeedRemoveOldReq);
}

bool ZTabletObj::PauseUnlessClosing(int ms)
{
    QDeadlineTimer deadline(qMax(0, ms));
    QMutexLocker lock(&m_closeLock);
    while (!m_bClosed && m_closing.wait(&m_closeLock, deadline)) {
    }
    return !m_bClosed;
}

void ZTabletObj::DoR79ShowEKeyV(const Json::Value& request)
{
    const Json::Value& time = ZJson::Member(request, "Time");
    if (time.isNull())
        return;
    const int64_t t = ZJson::ToInt64(time);
    if (t < m_nLastEKeyVTime)
        return;
    m_nLastEKeyVTime = t;
    if (!request.isMember("GroupNum") || !request.isMember("GroupName") || !request.isMember("KeyText"))
        return;
    const int type = ZJson::Int(request, "Type");
    // The record carries the group as one byte, counted from 1.
    const int group = qBound(0, ZJson::Int(request, "GroupNum"), 254);
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    if (!conn)
        return;
    if (type == 0 || type == 1) {
        conn->R79_SetGroupName(group, ZJson::String(request, "GroupName", QStringLiteral("")));
        if (!PauseUnlessClosing(g_groupNamePauseMs))
            return;
    }
    if (type == 0 || type == 2) {
        const Json::Value& texts = ZJson::Member(request, "KeyText");
        if (!texts.isArray())
            return;
        int i = 0;
        for (const Json::Value& text : texts) {
            if (m_bStopRead)
                return;
            conn->R79_SetEKeyName(group, i++, ZJson::ToQString(text, QStringLiteral("")));
            if (!PauseUnlessClosing(g_keyNamePauseMs))
                return;
        }
    }
}

sEKInfo& ZTabletObj::KeyDownInfo(emKeySlot slot)
{
    switch (slot) {
    case Slot_PenKey: return m_PenKeyDownInfo;
    case Slot_CombKey: return m_CombKeyDownInfo;
    default: return m_HKeyDownInfo;
    }
}

bool& ZTabletObj::KeyHeld(emKeySlot slot)
{
    switch (slot) {
    case Slot_PenKey: return m_bPenKeyHeld;
    case Slot_CombKey: return m_bCombKeyHeld;
    default: return m_bHKeyHeld;
    }
}

void ZTabletObj::ReleaseHKey()
{
    if (m_bHKeyHeld) {
        const sEKInfo held = m_HKeyDownInfo;
        ZTranslateTabletEvent::DoKeyEvent(*this, held, KeyOpt_Up, Slot_HKey);
    }
    m_nCurHKey = -1;
}

bool ZTabletObj::ReleasePenKey()
{
    bool held = false;
    if (m_bPenKeyHeld) {
        const sEKInfo info = m_PenKeyDownInfo;
        ZTranslateTabletEvent::DoKeyEvent(*this, info, KeyOpt_Up, Slot_PenKey);
        m_nPenID = 0;
        m_bEraserToolOn = false;
        held = true;
    }
    m_nCurPenKey = -1;
    return held;
}

QString ZTabletObj::GetAppPathOfForegroundWindow() const
{
    QString path = ZSys::GetAppPathOfForegroundWindow().trimmed();
    // Compared in "/" form, so both steps work on the system's path.
    QString slashed = path;
    slashed.replace('\\', '/');
    const int cut = slashed.indexOf(QLatin1String(".app/Contents/"));
    if (cut >= 0)
        slashed = slashed.left(cut + 4);
    const QString own = AppConfig::GetUIAppPath().trimmed();
    if (!own.isEmpty() && slashed.compare(own, Qt::CaseInsensitive) == 0)
        return CurSelectedApp();
    return path;
}

void ZTabletObj::SendToCfgWnd(int cmd, const Json::Value& param)
{
    Json::Value mail(Json::objectValue);
    mail["cmd"] = cmd;
    if (!param.isNull())
        mail["param"] = param;
    ZCmd::PostCmd(DrvMail::kSendCmdToCfgWnd, sCmdParam(0, 0, mail));
}

namespace {
Json::Value DevParam(const QString& uuid, const QString& appPath = QString())
{
    Json::Value p(Json::objectValue);
    p["UUID"] = Utf8(uuid);
    if (!appPath.isNull())
        p["appPath"] = Utf8(appPath);
    return p;
}
} // namespace

void ZTabletObj::OnSwitchMultipleFunctions(int mkey)
{
    Json::Value p = DevParam(m_strUUID, GetAppPathOfForegroundWindow());
    p["mkeyNum"] = mkey;
    if (!m_bShowMuxFunc) {
        m_bShowMuxFunc = true;
        m_nShowMuxFuncKey = mkey;
        p["show"] = 1;
    } else if (mkey == m_nShowMuxFuncKey) {
        p["show"] = 0;
        m_bShowMuxFunc = false;
        m_nShowMuxFuncKey = -1;
    } else {
        p["show"] = 1;
        m_nShowMuxFuncKey = mkey;
    }
    SendToCfgWnd(DrvMail::ShowSwitchMekMuxFunc, p);
}

void ZTabletObj::OnShowKeyValuePage(const QString& appPath)
{
    SendToCfgWnd(DrvMail::ShowEKeysValue, DevParam(m_strUUID, appPath));
}

void ZTabletObj::OnShowCfgWind() { SendToCfgWnd(DrvMail::ShowCfgWnd, Json::Value()); }

void ZTabletObj::OnShowHKeyValue(const QString& appPath, int key)
{
    Json::Value p = DevParam(m_strUUID, appPath);
    p["HKeyIndex"] = key;
    SendToCfgWnd(DrvMail::HKeyValue, p);
}

void ZTabletObj::OnTouchHKeyUp() { SendToCfgWnd(DrvMail::TouchHKeyUp, DevParam(m_strUUID)); }

void ZTabletObj::OnSelectKeyGroup(const QString& appPath, int group)
{
    Json::Value p = DevParam(m_strUUID, appPath);
    p["KeyGroupNum"] = group;
    SendToCfgWnd(DrvMail::SelectKeyGroup, p);
}

void ZTabletObj::OnShowVKeyBoard(const QString& appPath, int keyboard)
{
    Json::Value p = DevParam(m_strUUID, appPath);
    p["VKeyBoardNum"] = keyboard;
    SendToCfgWnd(DrvMail::ShowVKeyboard, p);
}

void ZTabletObj::PostMsgToUIWnd_HKeyDown(int key)
{
    Json::Value p = DevParam(m_strUUID, GetAppPathOfForegroundWindow());
    p["HKeyNum"] = key;
    SendToCfgWnd(DrvMail::HKeyDown, p);
}

void ZTabletObj::OnPreciseMode(int value)
{
    Json::Value p = DevParam(m_strUUID);
    p["PreciseV"] = value;
    SendToCfgWnd(DrvMail::PreciseModeKey, p);
}

void ZTabletObj::OnPenChanged(int pen)
{
    Json::Value p = DevParam(m_strUUID);
    p["PenID"] = pen;
    SendToCfgWnd(DrvMail::PenChanged, p);
}

void ZTabletObj::OnKeyGroupIndexUpOrDown(const QString& appPath, bool up)
{
    SendToCfgWnd(up ? DrvMail::KeyGroupUp : DrvMail::KeyGroupDown, DevParam(m_strUUID, appPath));
}

ZQX::RECT ZTabletObj::GetVScr_WinInk(const QString& name, ZQX::RECT& screen, ZQX::RECT& allScreens)
{
    allScreens = AllScreens();
    const int n = ZEKConfig::GetScreenNum(name);
    const ZQX::RECT base = n == -1 ? allScreens : DisplayRect(n);
    screen = base;
    sRectF f;
    ZEKConfig::GetScreenArea(name, f);
    return Part(base, f.left, f.top, f.right, f.bottom);
}

ZQX::RECT ZTabletObj::GetVScr_WinInk_PreciseMode(const QString& name, const sPreciseModeCfg& cfg)
{
    const int n = ZEKConfig::GetScreenNum(name);
    ZQX::RECT base;
    if (n == -1) {
        base = AllScreens();
        const QString wanted = cfg.ScreenName.trimmed().toLower();
        const int count = ZDisplay::GetCount();
        for (int i = 0; i < count; ++i) {
            if (QString::number(i) == wanted) {
                base = DisplayRect(i);
                break;
            }
        }
    } else {
        base = DisplayRect(n);
    }
    return Part(base, cfg.fScreenMapAreaLeft, cfg.fScreenMapAreaTop, cfg.fScreenMapAreaRight,
                cfg.fScreenMapAreaBottom);
}

void ZTabletObj::SetScreenMapArea_PreciseMode(bool on, const sPreciseModeCfg& cfg)
{
    if (on) {
        const ZQX::RECT r = GetVScr_WinInk_PreciseMode(GetName(), cfg);
        QMutexLocker lock(&m_stateLock);
        m_rcMapArea_Precise = r;
    }
    m_bPreciseMode = on;
}

ZQX::RECT ZTabletObj::GetRect_VScrWinInk() const
{
    if (m_bPreciseMode) {
        QMutexLocker lock(&m_stateLock);
        return m_rcMapArea_Precise;
    }
    return Settings()->rcMapArea;
}

unsigned ZTabletObj::PressConvert(const QString& appPath, int pressure) const
{
    const std::shared_ptr<const sTabletSettings> s = Settings();
    auto pen = s->mapPressTable.find(m_nPenID);
    if (pen == s->mapPressTable.end() || pressure < 0)
        return unsigned(qMax(0, pressure));
    auto table = pen->second.find(appPath);
    if (table == pen->second.end()) {
        // The settings name an application by its bundle; the path in front
        // is its executable inside that bundle.
        QString bundle = appPath;
        bundle.replace('\\', '/');
        const int cut = bundle.indexOf(QLatin1String(".app/Contents/"));
        if (cut >= 0)
            table = pen->second.find(bundle.left(cut + 4));
    }
    if (table == pen->second.end())
        table = pen->second.find(QStringLiteral("AllApp"));
    if (table == pen->second.end() || !table->second || size_t(pressure) >= table->second->size())
        return unsigned(pressure);
    return (*table->second)[size_t(pressure)];
}

void ZTabletObj::CalibratePoint(ZQX::POINT& pt) const
{
    const std::shared_ptr<const sTabletSettings> s = Settings();
    const std::vector<int64_t>& a = s->vCalibrateParam;
    if (a.size() != 7 || !m_DevItem.info.strRDCode.startsWith('M', Qt::CaseInsensitive) || a[6] == 0)
        return;
    // Stored numbers reach the 64-bit range: products and sums in 128 bits,
    // the result held where differences of two points still fit an int.
    using Wide = __int128;
    const Wide x = pt.x, y = pt.y, h = a[6] / 2;
    const Wide limit = Wide(1) << 30;
    const auto coordinate = [&](int64_t c0, int64_t c1, int64_t c2) {
        const Wide v = (Wide(c0) * x + Wide(c1) * y + Wide(c2) + h) / Wide(a[6]);
        return v > limit ? limit : (v < -limit ? -limit : v);
    };
    Wide nx = coordinate(a[0], a[1], a[2]);
    Wide ny = coordinate(a[3], a[4], a[5]);
    if (x == m_DevItem.info.nMaxX)
        nx = x;
    if (y == m_DevItem.info.nMaxY)
        ny = y;
    if (x == 0)
        nx = 0;
    if (y == 0)
        ny = 0;
    pt.x = int(nx);
    pt.y = int(ny);
}

void ZTabletObj::StartCalibrate(const QString& mailbox)
{
    {
        QMutexLocker lock(&m_stateLock);
        m_strCalibrateMail = mailbox;
        m_nLastCalibratePress = 1;
    }
    m_bCalibrating = true;
}

void ZTabletObj::EndCalibrate()
{
    m_bCalibrating = false;
    QMutexLocker lock(&m_stateLock);
    m_strCalibrateMail.clear();
}

int ZTabletObj::OnCalibrate(int x, int y, int pressure)
{
    QString box;
    bool send = false;
    {
        QMutexLocker lock(&m_stateLock);
        send = pressure > 0 && m_nLastCalibratePress == 0;
        m_nLastCalibratePress = pressure;
        box = m_strCalibrateMail;
    }
    if (send && !box.isEmpty()) {
        Json::Value mail(Json::objectValue);
        mail["cmd"] = DrvMail::CalibratePoint;
        mail["param"]["ptX"] = x;
        mail["param"]["ptY"] = y;
        std::function<void(const QString&, const Json::Value&)> mailer;
        {
            QMutexLocker lock(&g_mailerLock);
            mailer = g_calibrateMailer;
        }
        if (mailer)
            mailer(box, mail);
    }
    return pressure;
}

void ZTabletObj::SetCalibrateMailer(std::function<void(const QString&, const Json::Value&)> mailer)
{
    QMutexLocker lock(&g_mailerLock);
    g_calibrateMailer = std::move(mailer);
}

void ZTabletObj::SetReconnectPause(int ms) { g_reconnectPauseMs = ms; }

void ZTabletObj::SetKeyPadPauses(int groupMs, int keyMs)
{
    g_groupNamePauseMs = groupMs;
    g_keyNamePauseMs = keyMs;
}

} // namespace Drv
