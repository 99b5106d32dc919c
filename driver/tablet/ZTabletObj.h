// The driver's object for one connected tablet: its transport, its read and
// agent threads, the settings it applies (a whole snapshot rebuilt on every
// reload and swapped in, so the read thread never sees half of one), the
// key functions it holds, calibration capture and the notifications it
// sends to the configuration application.
#pragma once

#include "common/base/ZQXTypes.h"
#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZWorkThread.h"
#include "driver/dev/sDevItem.h"
#include "driver/records/sEKInfo.h"
#include "driver/tablet/TabletReport.h"
#include "driver/translate/sPtFromTablet.h"
#include "settings/records/sPreciseModeCfg.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class PressureChannel_QT;
class ZTabletConnectObj;

namespace Drv {

// What one reload reads; replaced whole.
struct sTabletSettings {
    bool bValid = false;               // a reload has succeeded
    ZQX::RECT rcMapArea;
    ZQX::RECT rcScreen;
    ZQX::RECT rcAllScreen;
    // Per pen, per application path (and "AllApp"); applications with the
    // same curve share one table.
    std::map<int, std::map<QString, std::shared_ptr<const std::vector<uint32_t>>>> mapPressTable;
    std::vector<int64_t> vCalibrateParam;
    bool bEnablePressure = true;
    bool bEnableDipAngle = true;
    bool bDisablePenKey0 = false;
    bool bMouseModle = false;
    bool bGameModle = false;
    float fMouseSpeed = 1.0f;
    bool bEnablePressKeyView = false;
};

// What parsing keeps between the reports of one tablet.
struct sParseState {
    static constexpr int kMaxCombParts = 128;
    int prevEraserType = 0xFF;         // type of the previous eraser report
    sEKInfo eraserFunc;                // the eraser function last looked up
    int prevR73Count = 0;              // keys down in the previous R73 report
    uint64_t combParts[kMaxCombParts] = {};
    int combCount = 0;                 // parts kept; 0 while no first part came
};

enum emFuncOption { FuncOpt_Multimedia = 1, FuncOpt_Wheel = 2, FuncOpt_Touch = 3 };

class ZTabletObj : public CPackHandle, public ICmdMsgHandler {
public:
    ZTabletObj(const sDevItem& item, const QString& uuid);
    ~ZTabletObj() override;
    ZTabletObj(const ZTabletObj&) = delete;
    ZTabletObj& operator=(const ZTabletObj&) = delete;

    static constexpr long kReqRead = 21;
    static constexpr long kReqR79 = 101;
    static constexpr const char* kRedoCfgChanged = "RedoCfgChanged";

    QString GetName() const;
    QString UUID() const { return m_strUUID; }
    const sDevItem& Item() const { return m_DevItem; }
    void SetPressureChannel(PressureChannel_QT* channel) { m_pPressureChannel = channel; }
    PressureChannel_QT* PressureChannel() const { return m_pPressureChannel; }

    void StartReadData();
    void HandlePack(CReqPack& pack) override;
    void OnReadTabletData();
    // Ends the threads, lets go of what is held and sends the device its
    // close command; the object stays usable (its commands do nothing) until
    // it is destroyed. The device manager closes on the main thread.
    void Close();
    // The device went away (Bluetooth): close without the close command.
    void OnDisconnected();
    // Each report the read loop takes goes to the handler when one is set
    // (tests), else to the parsers.
    void SetReportHandler(std::function<void(ZTabletObj&, const quint8*, int)> handler);

    // Report parsing (read thread): the key pad "V65D" has its own selection.
    void OnReport(const quint8* report, int length);
    void Parse(const quint8* report, int length);
    void Parse_R73(const quint8* report, int length);
    void Parse_R73_E0(const quint8* report);
    void CheckPenIsChanged(const quint8* report, int length);
    void ReleaseCombKey();
    uint64_t CombKeyMask() const { return m_nCombKeyMask; }

    void OnCmd(QString name, sCmdParam& param) override;
    void OnConfigChanged();
    void OnMonitorChanged() { OnConfigChanged(); }
    std::shared_ptr<const sTabletSettings> Settings() const;

    void SetPenID(int pen);
    int PenID() const { return m_nPenID; }
    void SetCurSelectedApp(const QString& app);
    QString CurSelectedApp() const;
    void DialSettingFinish();
    void SetScroll(bool on, int speed);
    int ScrollSpeed() const { return m_nScrollSpeed; }
    void EnableFuncOption(emFuncOption option, bool on);
    int QueryBattery();
    int QueryCurKeyGroupIndex();
    void SetBrightness(int level);
    void SetDormantTime(int level);
    void R79_ShowEKeyV(const Json::Value& request);

    // Held functions: the function a slot holds down and whether it does.
    // Read thread only (and the close, once that thread has ended).
    sEKInfo& KeyDownInfo(emKeySlot slot);
    bool& KeyHeld(emKeySlot slot);
    void ReleaseHKey();
    bool ReleasePenKey();

    // Pen translation state (read thread).
    sPenTrackState& PenTrack() { return m_penTrack; }
    const sTabletBaiseInfo& BaseInfo() const { return m_DevItem.info; }
    bool IsScroll() const { return m_bScroll; }
    // The next pen event first posts a proximity enter.
    std::atomic<bool> m_bPenLeft{true};

    QString GetAppPathOfForegroundWindow() const;

    // Notifications to the configuration application.
    void OnSwitchMultipleFunctions(int mkey);
    void OnShowKeyValuePage(const QString& appPath);
    void OnShowCfgWind();
    void OnShowHKeyValue(const QString& appPath, int key);
    void OnTouchHKeyUp();
    void OnSelectKeyGroup(const QString& appPath, int group);
    void OnShowVKeyBoard(const QString& appPath, int keyboard);
    void PostMsgToUIWnd_HKeyDown(int key);
    void OnPreciseMode(int value);
    void OnPenChanged(int pen);
    void OnKeyGroupIndexUpOrDown(const QString& appPath, bool up);

    // Screen rectangles, pressure and calibration.
    static ZQX::RECT GetVScr_WinInk(const QString& name, ZQX::RECT& screen, ZQX::RECT& allScreens);
    static ZQX::RECT GetVScr_WinInk_PreciseMode(const QString& name, const sPreciseModeCfg& cfg);
    void SetScreenMapArea_PreciseMode(bool on, const sPreciseModeCfg& cfg);
    ZQX::RECT GetRect_VScrWinInk() const;
    unsigned PressConvert(const QString& appPath, int pressure) const;
    void CalibratePoint(ZQX::POINT& pt) const;
    void StartCalibrate(const QString& mailbox);
    void EndCalibrate();
    bool IsCalibrating() const { return m_bCalibrating; }
    // A point while calibrating: one 268 per new touch. Returns the pressure.
    int OnCalibrate(int x, int y, int pressure);

    // Posts a whole mail for the configuration application.
    static void SendToCfgWnd(int cmd, const Json::Value& param);
    // Sends mail 268 (set by the mail endpoint).
    static void SetCalibrateMailer(std::function<void(const QString& box, const Json::Value& mail)> mailer);
    // Pause between reconnection attempts (tests shorten it).
    static void SetReconnectPause(int ms);
    // Pauses of a key-pad display request after its group name and after
    // each key name (tests change them).
    static void SetKeyPadPauses(int groupMs, int keyMs);

    // Dial indicator state (tests).
    bool IsShowMuxFunc() const { return m_bShowMuxFunc; }
    int ShowMuxFuncKey() const { return m_nShowMuxFuncKey; }

private:
    void Parse_00();
    void Parse_80_81(const sTabletReport& r);
    void Parse_82_83_84_85(const sTabletReport& r);
    void Parse_88_89(const sTabletReport& r);
    void Parse_A0_A1(const sTabletReport& r);
    void Parse_E0(uint32_t bits);
    void Parse_E0_R79(uint32_t bits);
    void Parse_E2(uint32_t bits);
    void Parse_E4(const sTabletReport& r);
    void Parse_FF(const sTabletReport& r, const quint8* report, int length);
    void PressHKey(int key);

    void DoClose(bool deviceGone);
    void DoR79ShowEKeyV(const Json::Value& request);
    // Waits `ms` unless closing; false when closing ended the wait.
    bool PauseUnlessClosing(int ms);
    std::shared_ptr<sTabletSettings> BuildSettings(bool& mapped) const;
    void PostRedo();

    // The transport, kept alive for the caller while a close lets go of it.
    std::shared_ptr<ZTabletConnectObj> Transport() const;

    QString m_strUUID;
    sDevItem m_DevItem;
    mutable QMutex m_transportLock;
    std::shared_ptr<ZTabletConnectObj> m_pConnectObj;
    ZWorkThread m_ReadThread;
    std::atomic<bool> m_bStopRead{false};
    ZWorkThread m_AgentThread;
    QMutex m_closeLock;             // m_bClosed and starting the agent
    bool m_bClosed = false;
    QWaitCondition m_closing;       // ends the agent's pauses; waits on m_closeLock
    int64_t m_nLastEKeyVTime = 0;
    PressureChannel_QT* m_pPressureChannel = nullptr;
    std::function<void(ZTabletObj&, const quint8*, int)> m_reportHandler;

    mutable QMutex m_stateLock;   // the snapshot pointer and the texts below
    std::shared_ptr<const sTabletSettings> m_settings;
    QString m_strCurSelectedApp;
    QString m_strCalibrateMail;
    std::atomic<bool> m_bRedoPending{false};

    sEKInfo m_HKeyDownInfo;
    sEKInfo m_PenKeyDownInfo;
    sEKInfo m_CombKeyDownInfo;
    bool m_bHKeyHeld = false;
    bool m_bPenKeyHeld = false;
    bool m_bCombKeyHeld = false;
    sPenTrackState m_penTrack;
    bool m_bEraserToolOn = false;
    std::atomic<bool> m_bPreciseMode{false};
    ZQX::RECT m_rcMapArea_Precise;
    std::atomic<bool> m_bCalibrating{false};
    int m_nLastCalibratePress = 0;
    std::atomic<bool> m_bScroll{false};
    std::atomic<int> m_nScrollSpeed{3};
    std::atomic<bool> m_bShowMuxFunc{false};
    std::atomic<int> m_nShowMuxFuncKey{0};
    int m_nCurHKey = -1;
    int m_nCurPenKey = -1;
    uint64_t m_nCombKeyMask = 0;
    sParseState m_parse;
    std::atomic<int> m_nPenID{0};
};

} // namespace Drv
