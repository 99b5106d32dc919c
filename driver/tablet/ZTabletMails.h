// The notifications one tablet sends to the configuration application, the
// dial indicator they switch, and the calibration capture that mails each
// new touch. Thread-safe: the read thread and the mail thread use it.
#pragma once

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <json/json.h>

namespace Drv {

class ZTabletMails {
public:
    explicit ZTabletMails(const QString& uuid) : m_strUUID(uuid) {}

    // Posts a whole mail for the configuration application.
    static void SendToCfgWnd(int cmd, const Json::Value& param);
    // Sends mail 268 (set by the mail endpoint).
    static void SetCalibrateMailer(std::function<void(const QString& box, const Json::Value& mail)> mailer);

    void OnSwitchMultipleFunctions(const QString& appPath, int mkey);
    void OnShowKeyValuePage(const QString& appPath);
    void OnShowCfgWind();
    void OnShowHKeyValue(const QString& appPath, int key);
    void OnTouchHKeyUp();
    void OnSelectKeyGroup(const QString& appPath, int group);
    void OnShowVKeyBoard(const QString& appPath, int keyboard);
    void PostMsgToUIWnd_HKeyDown(const QString& appPath, int key);
    void OnPreciseMode(int value);
    void OnPenChanged(int pen);
    void OnKeyGroupIndexUpOrDown(const QString& appPath, bool up);
    // The dial indicator switched by a dial's steps ("show" 1 with the dial).
    void OnDialGroupStepped(const QString& appPath, int mkey);
    // The same mail, to be sent later from any thread (it needs no tablet).
    std::function<void()> DialGroupSteppedMail(const QString& appPath, int mkey) const;
    // What that mail names (the tablet, the application, the dial): mails of
    // the same name say the same.
    QString DialGroupSteppedName(const QString& appPath, int mkey) const;

    // Dial indicator: shown, and for which dial.
    bool IsShowMuxFunc() const { return m_bShowMuxFunc; }
    int ShowMuxFuncKey() const { return m_nShowMuxFuncKey; }
    void DialSettingFinish();

    // Calibration capture: while on, pen points mail the first point of each touch.
    void StartCalibrate(const QString& mailbox);
    void EndCalibrate();
    bool IsCalibrating() const { return m_bCalibrating; }
    // A point while calibrating: one 268 per new touch. Returns the pressure.
    int OnCalibrate(int x, int y, int pressure);

private:
    Json::Value DevParam(const QString& appPath = QString()) const;

    const QString m_strUUID;
    std::atomic<bool> m_bShowMuxFunc{false};
    std::atomic<int> m_nShowMuxFuncKey{0};
    QMutex m_lock;                       // the indicator's switch and the capture below
    std::atomic<bool> m_bCalibrating{false};
    int m_nLastCalibratePress = 0;
    QString m_strCalibrateMail;
};

} // namespace Drv
