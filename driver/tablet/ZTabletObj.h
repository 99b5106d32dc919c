// The driver's object for one connected tablet. It joins parts that each own
// their state: the link (transport and threads), the settings snapshots it
// builds on reload, the report parser with what it keeps between reports,
// the mails to the configuration application, and the context the
// translators receive.
#pragma once

#include "common/base/ZQXTypes.h"
#include "common/bus/ICmdMsgHandler.h"
#include "driver/dev/sDevItem.h"
#include "driver/records/sEKInfo.h"
#include "driver/tablet/ZTabletLink.h"
#include "driver/tablet/ZTabletMails.h"
#include "driver/tablet/ZTabletParse.h"
#include "driver/tablet/ZTabletSnapshot.h"
#include "driver/translate/ZTranslateContext.h"
#include "driver/translate/sPtFromTablet.h"
#include "settings/records/sPreciseModeCfg.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class PressureChannel_QT;

namespace Drv {

class ZTabletObj : public ICmdMsgHandler, public ITabletHost {
public:
    ZTabletObj(const sDevItem& item, const QString& uuid);
    ~ZTabletObj() override;
    ZTabletObj(const ZTabletObj&) = delete;
    ZTabletObj& operator=(const ZTabletObj&) = delete;

    static constexpr const char* kRedoCfgChanged = "RedoCfgChanged";

    QString GetName() const { return m_strName; }
    const sDevItem& Item() const { return m_DevItem; }
    void SetPressureChannel(PressureChannel_QT* channel) { m_modes.pressure = channel; }
    PressureChannel_QT* PressureChannel() const { return m_modes.pressure; }

    // The parts.
    ZTabletMails& Mails() { return m_mails; }
    ZTabletParser& Parser() { return m_parser; }
    // The read thread's context, its snapshots taken now (read thread, or a
    // test while no read thread runs).
    ZTranslateContext& Context();
    // A context of its own for another thread.
    std::unique_ptr<ZTranslateContext> NewContext();

    void StartReadData() { m_link.StartReadData(); }
    // Ends the threads, lets go of what is held and sends the device its
    // close command; the object stays usable (its commands do nothing) until
    // it is destroyed. The device manager closes on the main thread.
    void Close();
    // The device went away (Bluetooth): close without the close command.
    void OnDisconnected();
    // Each report the read loop takes goes to the handler when one is set
    // (tests), else to the parser.
    void SetReportHandler(std::function<void(ZTabletObj&, const quint8*, int)> handler);

    // One report through the parser, with the settings in force now.
    void OnReport(const quint8* report, int length);

    void OnCmd(QString name, sCmdParam& param) override;
    // Builds the settings again; while the displays are not known it tries
    // again a little later.
    void OnConfigChanged();
    void OnMonitorChanged() { OnConfigChanged(); }
    std::shared_ptr<const sTabletSettings> Settings() const { return m_snapshot.Settings(); }

    void SetPenID(int pen) { m_modes.penId = pen; }
    int PenID() const { return m_modes.penId; }
    void SetCurSelectedApp(const QString& app);
    QString CurSelectedApp() const;
    void DialSettingFinish() { m_mails.DialSettingFinish(); }
    void SetScroll(bool on, int speed) { m_modes.SetScroll(on, speed); }
    int ScrollSpeed() const { return m_modes.scrollSpeed; }
    bool IsScroll() const { return m_modes.scroll; }
    void EnableFuncOption(emFuncOption option, bool on) { m_link.EnableFuncOption(m_strName, option, on); }
    int QueryBattery() { return m_link.QueryBattery(); }
    int QueryCurKeyGroupIndex() { return m_link.QueryCurKeyGroupIndex(); }
    void SetBrightness(int level) { m_link.SetBrightness(level); }
    void SetDormantTime(int level) { m_link.SetDormantTime(level); }
    void R79_ShowEKeyV(const Json::Value& request) { m_link.R79_ShowEKeyV(request); }

    // The application in front, or the one chosen in the configuration
    // application while that is in front.
    QString GetAppPathOfForegroundWindow() const;

    // Screen rectangles, pressure and calibration.
    void SetScreenMapArea_PreciseMode(bool on, const sPreciseModeCfg& cfg);
    ZQX::RECT GetRect_VScrWinInk();
    // Pressure through the curve of an application path for the current pen.
    unsigned PressConvert(const QString& appPath, int pressure) const;
    void StartCalibrate(const QString& mailbox) { m_mails.StartCalibrate(mailbox); }
    void EndCalibrate() { m_mails.EndCalibrate(); }

    // The point rate of "PtRate.js" in the resource folder ({"PtRate":
    // integer}), read at the first call and kept; 0 when there is none.
    static int GetPtRateFromCfg();
    // That file's rule: its integer "PtRate", else 0.
    static int ReadPtRate(const QString& path);

    static void SetCalibrateMailer(std::function<void(const QString& box, const Json::Value& mail)> mailer)
    {
        ZTabletMails::SetCalibrateMailer(std::move(mailer));
    }

private:
    void ReloadSettings() override { OnConfigChanged(); }
    QString FrontApplication() const override { return GetAppPathOfForegroundWindow(); }
    void DoClose(bool deviceGone);
    void PostRedo();
    void OnLinkReport(const quint8* report, int length);

    const QString m_strUUID;
    const sDevItem m_DevItem;
    const QString m_strName;
    ZTabletSnapshot m_snapshot;
    sTabletModes m_modes;
    sPenTrackState m_penTrack;
    sHeldKeys m_held;
    ZTabletMails m_mails;
    ZTranslateContext m_ctx;           // the read thread's
    ZTabletParser m_parser;
    std::function<void(ZTabletObj&, const quint8*, int)> m_reportHandler;
    mutable QMutex m_stateLock;        // the application chosen
    QString m_strCurSelectedApp;
    std::atomic<bool> m_bRedoPending{false};
    ZTabletLink m_link;                // last: its threads end before the parts they use go
};

} // namespace Drv
