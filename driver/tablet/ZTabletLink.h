// The link to one tablet: its transport, the read thread that takes its
// reports and reconnects it, the agent thread that writes key-pad names, the
// device commands, and the close that ends them.
#pragma once

#include "common/bus/ZWorkThread.h"
#include "driver/dev/sDevItem.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <json/json.h>
#include <memory>

class ZTabletConnectObj;

namespace Drv {

enum emFuncOption { FuncOpt_Multimedia = 1, FuncOpt_Wheel = 2, FuncOpt_Touch = 3 };

class ZTabletLink : public CPackHandle {
public:
    using ReportSink = std::function<void(const quint8* report, int length)>;

    // `onReport` takes each report on the read thread; `onConnected` runs
    // there after each reconnection.
    ZTabletLink(const sDevItem& item, ReportSink onReport, std::function<void()> onConnected);
    ~ZTabletLink() override;
    ZTabletLink(const ZTabletLink&) = delete;
    ZTabletLink& operator=(const ZTabletLink&) = delete;

    static constexpr long kReqRead = 21;
    static constexpr long kReqR79 = 101;

    void StartReadData();
    void HandlePack(CReqPack& pack) override;
    void OnReadTabletData();
    // Ends both threads; afterwards no report arrives.
    void Stop();
    // Lets go of the transport: a removed device (Bluetooth) is told so,
    // otherwise the device gets its close command and is disconnected.
    void CloseTransport(bool deviceGone);
    bool IsStopping() const { return m_bStopRead; }

    // The transport, kept alive for the caller while a close lets go of it.
    std::shared_ptr<ZTabletConnectObj> Transport() const;

    void EnableFuncOption(const QString& devName, emFuncOption option, bool on);
    int QueryBattery();
    int QueryCurKeyGroupIndex();
    void SetBrightness(int level);
    void SetDormantTime(int level);
    // Resumed from sleep: some devices are asked for a string again.
    void OnResume();
    void R79_ShowEKeyV(const Json::Value& request);

    // Pause between connection attempts, in real time (tests change it); the
    // first attempt does not wait.
    static void SetReconnectPause(int ms);
    // Pauses of a key-pad display request after its group name and after
    // each key name (tests change them).
    static void SetKeyPadPauses(int groupMs, int keyMs);

private:
    // Waits, 5 s at most, until the transport is connected; false when it is
    // not by then or the link stops.
    bool WaitConnected(ZTabletConnectObj& conn) const;
    void DoR79ShowEKeyV(const Json::Value& request);
    // Waits `ms` of real time unless closing (both threads); false when
    // closing ended the wait.
    bool PauseUnlessClosing(int ms);

    const sDevItem m_DevItem;
    ReportSink m_onReport;
    std::function<void()> m_onConnected;
    mutable QMutex m_transportLock;
    std::shared_ptr<ZTabletConnectObj> m_pConnectObj;
    ZWorkThread m_ReadThread;
    std::atomic<bool> m_bStopRead{false};
    ZWorkThread m_AgentThread;
    QMutex m_closeLock;             // m_bClosed and starting the agent
    bool m_bClosed = false;
    QWaitCondition m_closing;       // ends the threads' pauses; waits on m_closeLock
    int64_t m_nLastEKeyVTime = 0;
};

} // namespace Drv
