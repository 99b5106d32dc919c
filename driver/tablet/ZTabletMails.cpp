/*
 * Builds the messages one tablet sends to the configuration application and posts them on the
 * command bus. Most consist of DevParam, which names the tablet and the application, plus one
 * value. Two things have state, guarded by m_lock: which key's function window is showing, and the
 * calibration in progress, whose points go through a separate mailer to a mailbox of their own.
 * Messages go out after the locks are released.
 */
#include "driver/tablet/ZTabletMails.h"

#include "common/bus/ZCmd.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZUtf8Text.h"
#include "driver/mail/DrvMailCmd.h"

#include <QMutexLocker>

namespace Drv {

namespace {

// Guards g_calibrateMailer, which all tablets share; it is apart from the m_lock of each object.
QMutex g_mailerLock;
std::function<void(const QString&, const Json::Value&)> g_calibrateMailer;

using ZUtf8Text::U8;

} // namespace

void ZTabletMails::SendToCfgWnd(int cmd, const Json::Value& param)
{
    Json::Value mail(Json::objectValue);
    mail["cmd"] = cmd;
    // A null parameter leaves "param" out altogether, as OnShowCfgWind does.
    if (!param.isNull())
        mail["param"] = param;
    ZCmd::PostCmd(DrvMail::kSendCmdToCfgWnd, sCmdParam(0, 0, mail));
}

void ZTabletMails::SetCalibrateMailer(std::function<void(const QString&, const Json::Value&)> mailer)
{
    QMutexLocker lock(&g_mailerLock);
    g_calibrateMailer = std::move(mailer);
}

Json::Value ZTabletMails::DevParam(const QString& appPath) const
{
    Json::Value p(Json::objectValue);
    p["UUID"] = U8(m_strUUID);
    // Tests for null, not empty: a default QString leaves "appPath" out, while an empty but
    // non-null one is still sent.
    if (!appPath.isNull())
        p["appPath"] = U8(appPath);
    return p;
}

void ZTabletMails::OnSwitchMultipleFunctions(const QString& appPath, int mkey)
{
    Json::Value p = DevParam(appPath);
    p["mkeyNum"] = mkey;
    {
        QMutexLocker lock(&m_lock);
        // Works as a toggle per key. From hidden, key 0 shows; key 1 then moves the window to key
        // 1 with "show" still 1; key 1 again hides it and sets the key back to -1.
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
    }
    SendToCfgWnd(DrvMail::ShowSwitchMekMuxFunc, p);
}

void ZTabletMails::OnDialGroupStepped(const QString& appPath, int mkey)
{
    DialGroupSteppedMail(appPath, mkey)();
}

std::function<void()> ZTabletMails::DialGroupSteppedMail(const QString& appPath, int mkey) const
{
    Json::Value p = DevParam();
    p["appPath"] = U8(appPath);
    p["mkeyNum"] = mkey;
    p["show"] = 1;
    // The parameters are captured by value, so the returned function can run later, on another
    // thread or after this object is gone. It leaves the toggle state of OnSwitchMultipleFunctions
    // alone.
    return [p] { SendToCfgWnd(DrvMail::ShowSwitchMekMuxFunc, p); };
}

QString ZTabletMails::DialGroupSteppedName(const QString& appPath, int mkey) const
{
    // Equal key, tablet and application give equal names. The last two go into one arg call, so a
    // "%4" inside the UUID is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3\n%4").arg(DrvMail::ShowSwitchMekMuxFunc).arg(mkey).arg(m_strUUID, appPath);
}

void ZTabletMails::DialSettingFinish()
{
    QMutexLocker lock(&m_lock);
    // Without this the next press of the same key would send "show" 0 for a window that has
    // already finished.
    m_bShowMuxFunc = false;
    m_nShowMuxFuncKey = -1;
}

void ZTabletMails::OnShowKeyValuePage(const QString& appPath)
{
    SendToCfgWnd(DrvMail::ShowEKeysValue, DevParam(appPath));
}

void ZTabletMails::OnShowCfgWind() { SendToCfgWnd(DrvMail::ShowCfgWnd, Json::Value()); }

void ZTabletMails::OnShowHKeyValue(const QString& appPath, int key)
{
    Json::Value p = DevParam(appPath);
    p["HKeyIndex"] = key;
    SendToCfgWnd(DrvMail::HKeyValue, p);
}

void ZTabletMails::OnTouchHKeyUp() { SendToCfgWnd(DrvMail::TouchHKeyUp, DevParam()); }

void ZTabletMails::OnSelectKeyGroup(const QString& appPath, int group)
{
    Json::Value p = DevParam(appPath);
    p["KeyGroupNum"] = group;
    SendToCfgWnd(DrvMail::SelectKeyGroup, p);
}

void ZTabletMails::OnShowVKeyBoard(const QString& appPath, int keyboard)
{
    Json::Value p = DevParam(appPath);
    p["VKeyBoardNum"] = keyboard;
    SendToCfgWnd(DrvMail::ShowVKeyboard, p);
}

void ZTabletMails::PostMsgToUIWnd_HKeyDown(const QString& appPath, int key)
{
    Json::Value p = DevParam(appPath);
    p["HKeyNum"] = key;
    SendToCfgWnd(DrvMail::HKeyDown, p);
}

void ZTabletMails::OnPreciseMode(int value)
{
    Json::Value p = DevParam();
    p["PreciseV"] = value;
    SendToCfgWnd(DrvMail::PreciseModeKey, p);
}

void ZTabletMails::OnPenChanged(int pen)
{
    Json::Value p = DevParam();
    p["PenID"] = pen;
    SendToCfgWnd(DrvMail::PenChanged, p);
}

void ZTabletMails::OnKeyGroupIndexUpOrDown(const QString& appPath, bool up)
{
    SendToCfgWnd(up ? DrvMail::KeyGroupUp : DrvMail::KeyGroupDown, DevParam(appPath));
}

void ZTabletMails::StartCalibrate(const QString& mailbox)
{
    {
        QMutexLocker lock(&m_lock);
        m_strCalibrateMail = mailbox;
        // Starts as if the pen were down, so a pen already resting on the tablet gives no point
        // until it has been lifted once.
        m_nLastCalibratePress = 1;
    }
    // Raised only after the mailbox is stored, so whoever sees the flag finds the mailbox set;
    // EndCalibrate goes the opposite way.
    m_bCalibrating = true;
}

void ZTabletMails::EndCalibrate()
{
    m_bCalibrating = false;
    QMutexLocker lock(&m_lock);
    m_strCalibrateMail.clear();
}

int ZTabletMails::OnCalibrate(int x, int y, int pressure)
{
    QString box;
    bool send = false;
    {
        QMutexLocker lock(&m_lock);
        // Only the step from no pressure to some pressure sends a point. After StartCalibrate,
        // pressures 0, 120, 300, 0, 80 send two, at 120 and at 80.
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
            // Copied so that the call below runs without the lock; a mailer that itself called
            // SetCalibrateMailer would otherwise block on it.
            mailer = g_calibrateMailer;
        }
        if (mailer)
            mailer(box, mail);
    }
    return pressure;
}

} // namespace Drv
