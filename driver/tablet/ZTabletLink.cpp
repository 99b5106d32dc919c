/*
 * Runs the connection to one tablet on two worker threads. The read thread connects, reads and
 * reconnects in a single endless request, handing each report to the sink; slow key-name writing
 * therefore has an agent thread of its own, started on demand. Commands from other threads borrow
 * the transport as a shared pointer, so CloseTransport can let go of it while a command is still
 * running. Stop must precede the close: it raises the flags, wakes whatever waits and ends both
 * threads.
 */
#include "driver/tablet/ZTabletLink.h"

#include "common/base/ZJsonRead.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/transport/ZTabletConnectObj.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

Q_DECLARE_LOGGING_CATEGORY(lcDrvTranslate)

namespace Drv {

namespace {

// Shared by all links and atomic, since the setters may run while a thread reads them. A new value
// counts from the next pause on.
std::atomic<int> g_reconnectPauseMs{1000};
std::atomic<int> g_groupNamePauseMs{1000};
std::atomic<int> g_keyNamePauseMs{200};
constexpr int kIdleWaitMs = 5000;   // a pass while nothing happens

// Request 101 still queued with an older "Time" goes.
bool NeedRemoveOldReq(const CReqPack& fresh, const CReqPack& queued)
{
    if (fresh.nType != ZTabletLink::kReqR79 || queued.nType != ZTabletLink::kReqR79)
        return false;
    const Json::Value& a = ZJson::Member(fresh.vParam, "Time");
    const Json::Value& b = ZJson::Member(queued.vParam, "Time");
    // Only a strictly older request goes. Two with the same "Time" both stay, and DoR79ShowEKeyV
    // carries out both.
    return !a.isNull() && !b.isNull() && ZJson::ToInt64(b) < ZJson::ToInt64(a);
}

} // namespace

ZTabletLink::ZTabletLink(const sDevItem& item, ReportSink onReport, std::function<void()> onConnected)
    : m_DevItem(item), m_onReport(std::move(onReport)), m_onConnected(std::move(onConnected)),
      m_pConnectObj(std::make_unique<ZTabletConnectObj>(item))
{
    m_ReadThread.InitWorkThread(this);
    m_ReadThread.setObjectName(QStringLiteral("ReadThread"));
    m_AgentThread.InitWorkThread(this);
    m_AgentThread.setObjectName(QStringLiteral("AgentThread"));
}

ZTabletLink::~ZTabletLink()
{
    // The threads end before the transport is let go. If CloseTransport already ran, the second
    // call finds no transport and sends nothing.
    Stop();
    CloseTransport(false);
}

std::shared_ptr<ZTabletConnectObj> ZTabletLink::Transport() const
{
    QMutexLocker lock(&m_transportLock);
    return m_pConnectObj;
}

void ZTabletLink::StartReadData()
{
    m_ReadThread.StartWork();
    // This one request keeps the read thread inside OnReadTabletData until Stop, so a request
    // queued behind it would not be served before then.
    m_ReadThread.AddReqPack(CReqPack(kReqRead, 0, 0, 0));
}

void ZTabletLink::HandlePack(CReqPack& pack)
{
    if (pack.nType == kReqRead)
        OnReadTabletData();
    else if (pack.nType == kReqR79)
        DoR79ShowEKeyV(pack.vParam);
}

void ZTabletLink::OnReadTabletData()
{
    quint8 buffer[64] = {};
    // Held for the whole loop. CloseTransport emptying the member does not end the loop;
    // m_bStopRead or an interrupted pause does.
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    // The first connect goes at once; the pause lies between attempts.
    bool attempted = false;
    while (!m_bStopRead && conn) {
        if (!conn->IsConnect()) {
            if (attempted && !PauseUnlessClosing(g_reconnectPauseMs))
                break;
            attempted = true;
            // After a failure the loop comes round with `attempted` set and pauses first. The flag
            // is never cleared, so a reconnection after a later drop pauses too.
            if (!conn->Connect())
                continue;
            if (m_onConnected)
                m_onConnected();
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
        m_onReport(buffer, length);
    }
}

void ZTabletLink::Stop()
{
    {
        // Set under the lock so that a thread about to pause either sees the flag or is already
        // waiting and gets the wake-up. The lock is released before EndWork, because a pausing
        // thread needs it again to leave its wait.
        QMutexLocker lock(&m_closeLock);
        m_bClosed = true;
        m_closing.wakeAll();
    }
    // Set before Wake, so the read loop finds the flag as soon as WaitForData returns.
    m_bStopRead = true;
    if (const std::shared_ptr<ZTabletConnectObj> conn = Transport())
        conn->Wake();
    m_ReadThread.EndWork();
    m_AgentThread.EndWork();
}

void ZTabletLink::CloseTransport(bool deviceGone)
{
    std::shared_ptr<ZTabletConnectObj> conn;
    {
        QMutexLocker lock(&m_transportLock);
        // Only the swap happens under the lock; the device commands below may take time and would
        // otherwise block each Transport call. Whoever swaps first gets the pointer, so the close
        // runs once.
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

void ZTabletLink::OnResume()
{
    const auto& i = m_DevItem.info;
    if (i.strCustomerCode.compare("CUS47", Qt::CaseInsensitive) == 0
        && (i.strRDCode == "V627" || i.strRDCode == "W530")) {
        if (const std::shared_ptr<ZTabletConnectObj> conn = Transport()) {
            QByteArray answer;
            // The answer is dropped; the request itself is what counts here.
            conn->GetIndexedString(180, answer);
        }
    }
}

void ZTabletLink::EnableFuncOption(const QString& devName, emFuncOption option, bool on)
{
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    if (!conn)
        return;
    sDevCfg cfg;
    IDevCfg::GetDevCfgInfo(devName, cfg);
    // Can hold the caller up for about 5 s. An option is then sent only if the tablet's
    // configuration has the feature; for the wheel the first vMKeyCfg entry alone decides.
    if (!WaitConnected(*conn))
        return;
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

bool ZTabletLink::WaitConnected(ZTabletConnectObj& conn) const
{
    QElapsedTimer waited;
    waited.start();
    // Only polls: the connecting is done by the read loop, so waiting on that thread would just
    // run into the time limit.
    while (!conn.IsConnect()) {
        if (waited.elapsed() > 4999 || m_bStopRead)
            return false;
        QThread::msleep(10);
    }
    return true;
}

int ZTabletLink::QueryBattery()
{
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    if (!conn)
        return 100;
    // A tablet listed a moment ago may not be connected yet: its level, not
    // the unknown 0, once it is.
    WaitConnected(*conn);
    // Asked even when the wait above ran out. The 100 above is the answer only when the transport
    // has been let go.
    return conn->QueryBattery();
}

int ZTabletLink::QueryCurKeyGroupIndex()
{
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    return conn ? conn->QueryCurKeyGroupIndex() : -1;
}

void ZTabletLink::SetBrightness(int level)
{
    if (const std::shared_ptr<ZTabletConnectObj> conn = Transport())
        conn->SetBrightness(level);
}

void ZTabletLink::SetDormantTime(int level)
{
    if (const std::shared_ptr<ZTabletConnectObj> conn = Transport())
        conn->SetDormantTime(level);
}

void ZTabletLink::R79_ShowEKeyV(const Json::Value& request)
{
    // A closed tablet starts no agent again.
    QMutexLocker lock(&m_closeLock);
    // Tested under the lock that Stop takes to set it, so the agent is either started before Stop
    // ends the threads or not at all.
    if (m_bClosed)
        return;
    m_AgentThread.StartWork();
    CReqPack pack(kReqR79, request);
    m_AgentThread.AddReqPack_Remove(pack, &NeedRemoveOldReq);
}

bool ZTabletLink::PauseUnlessClosing(int ms)
{
    // Real time: a test that holds the program's clock still sees retries.
    QDeadlineTimer deadline(qMax(0, ms));
    QMutexLocker lock(&m_closeLock);
    while (!m_bClosed && m_closing.wait(&m_closeLock, deadline)) {
    }
    return !m_bClosed;
}

void ZTabletLink::DoR79ShowEKeyV(const Json::Value& request)
{
    const Json::Value& time = ZJson::Member(request, "Time");
    if (time.isNull())
        return;
    const int64_t t = ZJson::ToInt64(time);
    if (t < m_nLastEKeyVTime)
        return;
    // Noted before the members are checked, so even an incomplete request makes older ones stale.
    // Only the agent thread comes here, so the field needs no lock.
    m_nLastEKeyVTime = t;
    if (!request.isMember("GroupNum") || !request.isMember("GroupName") || !request.isMember("KeyText"))
        return;
    const int type = ZJson::Int(request, "Type");
    // The record carries the group as one byte, counted from 1.
    const int group = qBound(0, ZJson::Int(request, "GroupNum"), 254);
    const std::shared_ptr<ZTabletConnectObj> conn = Transport();
    if (!conn)
        return;
    // Type 0 writes the group name and the key names, 1 only the group name, 2 only the key names.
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
            // The index advances with every element, so it stays the position in "KeyText" even
            // when a text is empty.
            conn->R79_SetEKeyName(group, i++, ZJson::ToQString(text, QStringLiteral("")));
            if (!PauseUnlessClosing(g_keyNamePauseMs))
                return;
        }
    }
}

void ZTabletLink::SetReconnectPause(int ms) { g_reconnectPauseMs = ms; }

void ZTabletLink::SetKeyPadPauses(int groupMs, int keyMs)
{
    g_groupNamePauseMs = groupMs;
    g_keyNamePauseMs = keyMs;
}

} // namespace Drv
