/*
 * Keeps a separate driver process alive and talks to it by mail. The heartbeat thread runs Tick,
 * which looks for the driver's mailbox, greets or pings the driver when the box exists and
 * otherwise starts the process with a growing delay. Driver mails enter through OnMsgFromDriver,
 * are queued to the owner thread and leave as bus commands; device lists (257) and descriptions
 * (258) also change the device set. Bus commands come back through OnCmd and become mails. The
 * launch record and the chosen mailbox name are file-wide and locked, while the settled list lets
 * unchanged device lists stop before the queue.
 */
#include "model/ZVirtualDevice.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZShortenedMs.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZFileNotice.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/res/ZLogFile.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"
#include "common/text/ZUtf8Text.h"
#include "model/DevInterface.h"
#include "model/ZSystemSetting.h"
#include "platform/PlatformLaunch.h"
#include "platform/ProcessIdentity.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/StoreSaver.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <algorithm>
#include <map>
#include <thread>

const char* const ZVirtualDevice::kSimulatorMail = "Mail:PellanSimulator";

namespace {

using ZUtf8Text::U8;

// DriverIsRunning writes the name and DriverMailName reads it, from the heartbeat, owner and store
// threads, so both go through this lock.
QMutex g_mailNameMutex;
QString g_strDriverMailName;

// The driver process this program started (work thread only).
struct Launch {
    // 0 means that no process is on record: nothing was started yet, or the latest start failed.
    qint64 pid = 0;
    quint64 start = 0;   // its start time, which tells it from a later process of that id
    qint64 lastAttemptMs = 0;
    // Raised by OpenDriver at each start, before the outcome is known, and set back to 0 by Tick
    // once a mailbox is seen.
    int failures = 0;   // starts in a row that did not bring the driver up
    int attempts = 0;
};
Launch g_launch;
QMutex g_launchMutex;
std::function<bool(const QString&)> g_ender;   // tests'; under g_launchMutex

// The wait is 10 s after one failed start, then 20, 40, 80 and 160 s; the sixth would give 320 s
// and is held at 300 s.
constexpr qint64 kBackoffMs = 10000;
constexpr qint64 kMaxBackoffMs = 300000;

void Post(const QString& name, const Json::Value& json = Json::Value(), qint64 v1 = 0, qint64 v2 = 0)
{
    ZCmd::PostCmd(name, sCmdParam(v1, v2, json), false);
}

// Saves the store's change (off this thread, the window's): the driver is
// asked to read the file once the save landed.
void SaveAndAnnounce()
{
    // When the save fails nothing is posted, so the driver is not sent to read a file that lacks
    // the change.
    IEKeySetting::NoteUnsaved();
    StoreSaver::Request([](bool saved) {
        if (saved)
            Post(ZMsg::UIConfigChanged);
    });
}

void LogMail(const char* what, const Json::Value& mail)
{
    g_Log.WriteLog(QString::fromLatin1(what) + ZStrCoding::JsonToString(mail));
}

// Nothing is trimmed: "Pad 16 (2nd)" gives "Pad 16 " with its trailing space. A text that starts
// with the bracket gives an empty one.
QString CutBeforeParen(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('('));
    return at < 0 ? text : text.left(at);
}

} // namespace

ZVirtualDevice::ZVirtualDevice() = default;

ZVirtualDevice::~ZVirtualDevice()
{
    Close();
}

void ZVirtualDevice::StartWork()
{
    // Cleared even when the thread already exists, so that a later Close does its work again.
    m_bClosed = false;
    if (m_WorkThread)
        return;
    {
        // An earlier Close leaves the flag true; unless it is cleared before the thread starts,
        // Beat would leave its loop without one tick.
        QMutexLocker guard(&m_beatMutex);
        m_beatStop = false;
    }
    m_WorkThread.reset(QThread::create([this] { Beat(); }));
    m_WorkThread->setObjectName(QStringLiteral("Heartbeat"));
    m_WorkThread->start();
}

// One thread keeps the time and beats: no timer on the owner thread and no
// hand-over to the send thread (the mails leave from here), so an idle beat
// wakes this thread alone.
void ZVirtualDevice::Beat()
{
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    QMutexLocker guard(&m_beatMutex);
    while (!m_beatStop) {
        // The hook is copied under the lock but run without it, as is Tick. Both may take long,
        // and Close and SetBeatHook need the same mutex meanwhile.
        const std::function<void()> hook = m_beatHook;
        guard.unlock();
        if (hook)
            hook();
        Tick();
        guard.relock();
        // After a beat that ran late, one beat at once, not the ones missed.
        next = std::max(next + HeartbeatMs(), clock.elapsed());
        // The rest is worked out again after every wake-up, because a wait can end early. With
        // 2000 ms and a first tick of 300 ms, next is 2000 and the wait 1700. If that tick took
        // 5000 ms, next becomes 5000, the second beat follows at once and the third is due at
        // 7000.
        for (qint64 rest = next - clock.elapsed(); !m_beatStop && rest > 0; rest = next - clock.elapsed())
            m_beatWake.wait(&m_beatMutex, static_cast<unsigned long>(rest));
    }
}

void ZVirtualDevice::SetBeatHook(std::function<void()> hook)
{
    QMutexLocker guard(&m_beatMutex);
    m_beatHook = std::move(hook);
}

int ZVirtualDevice::HeartbeatMs()
{
    // Worked out at the first call and kept, so changing the environment variable later has no
    // effect in this process.
    static const int ms = ShortenedMs("PELLAN_HEARTBEAT_MS", kHeartbeatMs);
    return ms;
}

void ZVirtualDevice::Close(int endMailMs)
{
    // The destructor calls Close too; after an explicit Close that second call ends here and mail
    // 21 is not sent twice.
    if (m_bClosed)
        return;
    m_bClosed = true;
    // The heartbeat stops first: a beat under way could start the driver
    // again after it was told to end.
    if (m_WorkThread) {
        {
            // The flag is set and the wake-up given under the mutex, so Beat cannot test the flag,
            // miss the wake-up and then sleep a whole interval.
            QMutexLocker guard(&m_beatMutex);
            m_beatStop = true;
            m_beatWake.wakeAll();
        }
        // The mutex must be free here: Beat locks it again after its tick, so waiting while
        // holding it would never end.
        m_WorkThread->wait();
        m_WorkThread.reset();
    }
    // A driver started a moment ago has no mailbox yet: mail 21 would find
    // none, and it would run on without this program.
    if (DriverIsRunning())
        EndDriver(endMailMs);
    else
        EndStartedDriver("had no mailbox yet");
}

void ZVirtualDevice::EndDriver(int limitMs)
{
    // The mails posted before it go first (a flush gives up on a box that
    // stays full for a while); mail 21 then goes from here, tried again while
    // the box is full, within what is left of the limit.
    QElapsedTimer spent;
    // With a limit of 7000 ms and a flush that takes 2000, mail 21 has 5000 left. The lower bound
    // keeps a real try for it when the flush used everything: with a limit of 500 spent on the
    // flush, mail 21 still gets 500.
    spent.start();
    g_Mail.Flush(std::min(limitMs, kEndFlushMs));
    const int left = std::max(limitMs - int(spent.elapsed()), std::min(limitMs, kEndFlushMs / 2));
    const QString answer = ZLocalMail::SendMail(DriverMailName(), ParamMail(21, QString()), left);
    // A box that is gone: the driver ended already.
    if (answer == QLatin1String(MailText::Success) || answer == QLatin1String(MailText::NotExist))
        return;
    const QString why = QStringLiteral("Close: the driver did not take the end command (21) within %1 ms: %2")
                            .arg(limitMs)
                            .arg(answer);
    g_Log.WriteLog(why);
    qWarning("%s", qPrintable(why));
    // A driver that takes no mail is not left running.
    EndStartedDriver("took no end command");
}

void ZVirtualDevice::EndStartedDriver(const char* why)
{
    QMutexLocker guard(&g_launchMutex);
    // A pid of 0 skips the call, so a driver that somebody else started is not ended here. The
    // start time goes along because the system can give the same pid to a later process.
    if (g_launch.pid > 0 && Platform::Launch::End(g_launch.pid, g_launch.start))
        g_Log.WriteLog(QStringLiteral("Close: the driver started (%1) %2; ended").arg(g_launch.pid).arg(QLatin1String(why)));
}

void ZVirtualDevice::HandlePack(CReqPack& pack)
{
    if (pack.nType == kHeartbeatType)
        Tick();
}

void ZVirtualDevice::Tick()
{
    // fetch_sub gives the value before the subtraction. From 3, ticks without a driver mail see 3,
    // 2 and 1; the third one logs, and the count starts over, so a silent driver is logged every
    // third tick and not at each one.
    const int old = m_nHeartbeatCount.fetch_sub(1);
    if (old <= 1) {
        // Only noted: the driver is left running.
        g_Log.WriteLog(QStringLiteral("m_nHeartbeatCount <= 0 CloseDriver"));
        m_nHeartbeatCount = 3;
    }
    // This call also chooses the mailbox, so it has to come before DriverMailName is read below.
    if (DriverIsRunning()) {
        // Sent from this thread, no hand-over to the send thread.
        const QString box = DriverMailName();
        // True at the first tick that finds a mailbox, and again after a tick that found none, so
        // a restarted driver is greeted with mail 1 as well.
        if (!m_bDriverOpened) {
            // Mail 1 makes the driver read the settings file: while saves
            // wait, it goes once they landed, from the store's thread.
            const std::thread::id beat = std::this_thread::get_id();
            // The callback may run right here or later on the store's thread; the thread id tells
            // which. On the heartbeat thread the mail is posted directly, elsewhere it goes
            // through the send queue. The box name is captured because the chosen box may have
            // changed by then.
            StoreSaver::AfterSaves([box, beat] {
                if (std::this_thread::get_id() == beat)
                    g_Mail.PostMailNow(box, ParamMail(1, QString()));
                else
                    g_Mail.PostMail(box, ParamMail(1, QString()));
            });
            Post(ZMsg::DriverHasOpen);
        }
        m_bDriverOpened = true;
        {
            QMutexLocker guard(&g_launchMutex);
            // A visible mailbox proves that the start worked, so if the driver is lost later the
            // next start does not wait.
            g_launch.failures = 0;
        }
        // Sent at every tick that finds a mailbox. While saves are pending it can reach the driver
        // before mail 1 does.
        g_Mail.PostMailNow(box, ParamMail(2, QString()));
    } else {
        g_Log.WriteLog(QStringLiteral("!DriverIsRunning"));
        m_bDriverOpened = false;
        OpenDriver();
    }
}

// ---- mails to the driver ----

Json::Value ZVirtualDevice::ParamMail(int cmd, const QString& id)
{
    // The identifier sits inside "param" here, whereas DataMail puts it at the top level; the two
    // layouts are not interchangeable.
    Json::Value mail(Json::objectValue);
    mail["cmd"] = cmd;
    mail["SenderMailName"] = U8(g_Mail.MailName());
    Json::Value& param = mail["param"];
    param = Json::Value(Json::objectValue);
    param["UUID"] = U8(id);
    param["Brand"] = U8(AppConfig::GetBrandName());
    param["CustomerCode"] = AppConfig::GetCustomerCode();
    // The fields below are read when the mail is built. For mails 1 and 4 that is after the
    // pending saves, so the driver gets the path, inject flag and language of that moment.
    if (ReadsSettingsFile(cmd)) {
        param["EKeyCfgFilePath"] = U8(IEKeySetting::SaveFullPath());
        param["UIAppPath"] = U8(ZGlobal::GetAppFullPath());
        param["EnableInject"] = ZSystemSetting::IsEnableInject();
        param["LangName"] = U8(ZTextConvert::GetCurLangName());
    }
    return mail;
}

Json::Value ZVirtualDevice::DataMail(int cmd, const Json::Value& param, const QString& id)
{
    Json::Value mail(Json::objectValue);
    mail["cmd"] = cmd;
    mail["SenderMailName"] = U8(g_Mail.MailName());
    mail["UUID"] = U8(id);
    mail["param"] = param;
    return mail;
}

bool ZVirtualDevice::ReadsSettingsFile(int cmd) { return cmd == 1 || cmd == 4; }

void ZVirtualDevice::PostToDriver(int cmd, const std::function<Json::Value()>& make)
{
    // Other mails are built and posted at once, on the caller's thread. Mails 1 and 4 are built
    // inside the callback, and the mailbox is looked up there too, so `make` must not depend on
    // anything that ends with the caller.
    if (!ReadsSettingsFile(cmd)) {
        g_Mail.PostMail(DriverMailName(), make());
        return;
    }
    // Once every save asked so far has landed, or failed: the driver then
    // reads what the file holds.
    StoreSaver::AfterSaves([make] { g_Mail.PostMail(DriverMailName(), make()); });
}

void ZVirtualDevice::SendMsgToDriver(int cmd, QString id)
{
    // Captured by value, since the function may run on the store's thread after this call has
    // returned.
    PostToDriver(cmd, [cmd, id] { return ParamMail(cmd, id); });
}

void ZVirtualDevice::SendMsgToDriver(int cmd, const Json::Value& param, QString id)
{
    // The content is copied now: even when the mail is built later, it carries `param` as it was
    // at the call.
    PostToDriver(cmd, [cmd, param, id] { return DataMail(cmd, param, id); });
}

void ZVirtualDevice::StartCalibrate(QString id) { SendMsgToDriver(6, id); }
void ZVirtualDevice::EndCalibrate(QString id) { SendMsgToDriver(7, id); }
void ZVirtualDevice::RunAsAdmin() { SendMsgToDriver(22, QString()); }

// ---- the driver process ----

QString ZVirtualDevice::DriverMailName()
{
    QMutexLocker guard(&g_mailNameMutex);
    return g_strDriverMailName;
}

bool ZVirtualDevice::DriverIsRunning()
{
    // The simulator is tried first, so when both mailboxes exist it gets the mails and the real
    // driver does not.
    const QString simulator = QString::fromLatin1(kSimulatorMail);
    QString name = simulator;
    // A box the heartbeat posts to stays attached: a look at it is enough.
    bool running = g_Mail.IsLiveMail(simulator);
    if (!running) {
        name = AppConfig::GetMail_Driver();
        running = g_Mail.IsLiveMail(name);
    }
    QMutexLocker guard(&g_mailNameMutex);
    // Stored even when neither box is live; the name is then the driver's, and mails sent
    // meanwhile are addressed there.
    g_strDriverMailName = name;
    return running;
}

int ZVirtualDevice::LaunchAttempts()
{
    QMutexLocker guard(&g_launchMutex);
    return g_launch.attempts;
}

qint64 ZVirtualDevice::DriverPid()
{
    QMutexLocker guard(&g_launchMutex);
    return g_launch.pid;
}

bool ZVirtualDevice::DriverAlive()
{
    // DriverPid takes and releases the launch lock itself, so this must not be called with that
    // lock held.
    const qint64 pid = DriverPid();
    return pid > 0 && !ZSys::GetProcessPathByPID(unsigned(pid)).isEmpty();
}

void ZVirtualDevice::OpenDriver()
{
    // The driver takes a while to create its mailbox; one start at a time.
    if (DriverAlive())
        return;
    // Locked only after DriverAlive, which takes the same non-recursive mutex; the other order
    // would block this thread for good.
    QMutexLocker guard(&g_launchMutex);
    const qint64 now = ZGlobal::Time_GetMonotonic();
    // After starts that did not bring the driver up, wait longer each time.
    if (g_launch.failures > 0) {
        // The first failure gives 0 doublings. The limit of 5 keeps the shift small however long
        // the driver stays away.
        const int doublings = std::min(g_launch.failures - 1, 5);
        const qint64 wait = std::min(kBackoffMs << doublings, kMaxBackoffMs);
        // If the clock reads less than at the last attempt, the wait is skipped, so a backward
        // step cannot hold off the start.
        if (now >= g_launch.lastAttemptMs && now - g_launch.lastAttemptMs < wait)
            return;
    }
    if (g_launch.failures >= 3)
        g_Log.WriteLog(QStringLiteral("OpenDriver: the driver did not come up after %1 starts")
                           .arg(g_launch.failures));

    Json::Value cfg(Json::objectValue);
    cfg["Brand"] = U8(AppConfig::GetBrandName());
    cfg["CustomerCode"] = AppConfig::GetCustomerCode();
    cfg["DataPath"] = U8(AppConfig::GetDataPath());
    cfg["UIAppPath"] = U8(ZGlobal::GetAppFullPath());
    ++g_launch.attempts;
    // Counted before the start is tried, so a bundle that cannot be opened and a driver that never
    // creates its mailbox back off alike.
    ++g_launch.failures;   // cleared once the driver's mailbox is seen
    g_launch.lastAttemptMs = now;
    // Called with the launch lock held, which OpenDriver_Mac relies on when it rewrites the
    // process record.
    OpenDriver_Mac(ZStrCoding::JsonToCmdLineJson(ZStrCoding::JsonToString(cfg)));
}

void ZVirtualDevice::OpenDriver_Mac(const QString& argument)
{
    const QString bundle = ZGlobal::GetResPath() + QLatin1Char('/') + QLatin1String(kDriverBundle);
    QString error;
    qint64 pid = 0;
    // Cleared first, so a failed start does not leave the previous process on record for
    // DriverAlive or EndStartedDriver.
    g_launch.pid = 0;
    g_launch.start = 0;
    if (Platform::Launch::Open(bundle, QStringList{argument}, &error, &pid)) {
        g_launch.pid = pid;
        g_launch.start = Platform::ProcessStartTime(pid);
    }
    else
        g_Log.WriteLog(QStringLiteral("OpenDriver fail: ") + bundle + QStringLiteral(" ") + error);
}

void ZVirtualDevice::SetProcessEnder(std::function<bool(const QString& name)> ender)
{
    QMutexLocker guard(&g_launchMutex);
    g_ender = std::move(ender);
}

bool ZVirtualDevice::CloseDriver_Mac()
{
    std::function<bool(const QString&)> ender;
    {
        QMutexLocker guard(&g_launchMutex);
        // Copied so that it runs outside the lock; a replacement that calls back into the launch
        // functions would otherwise block itself.
        ender = g_ender;
    }
    const QString name = QString::fromLatin1(kDriverBundle);
    return ender ? ender(name) : ZSys::KillProcessByName(name);
}

// ---- mails from the driver ----

void ZVirtualDevice::OnMsgFromDriver(const Json::Value& mail)
{
    if (!mail.isObject() || !mail.isMember("cmd"))
        return;
    if (!mail["cmd"].isIntegral()) {
        LogMail("Driver mail with a bad cmd: ", mail);
        return;
    }
    // Every mail with an integral "cmd" counts as a sign of life, even one whose number has no
    // handler. Malformed mails have returned before this.
    m_nHeartbeatCount = 3;
    // The answer to a heartbeat lists the devices the proxy has: nothing
    // for the owner thread to do, unless a mail before it is still to be
    // handled there.
    if (ZJson::Int(mail, "cmd") == 257 && m_nMailsOnTheWay.load() == 0) {
        const Json::Value& param = ZJson::Member(mail, "param");
        Listed listed;
        // A malformed list is not dropped here: it goes on to the owner thread, which logs it.
        if ((param.isNull() || param.isObject()) && ListedOf(param, listed)) {
            QMutexLocker guard(&m_settledMutex);
            // Names count as well as identifiers: if the settled list was A with type X, the same
            // list again stops here, but A with type Y is handed over.
            if (m_bSettled && listed == m_settled)
                return;
        }
    }
    // Raised before the hand-over and lowered after the handler has finished. A list arriving in
    // between is therefore queued too and not judged against a settled list that the waiting mail
    // may still change.
    ++m_nMailsOnTheWay;
    // The call runs on the thread this object belongs to, in order of arrival. With `this` as
    // context, Qt drops calls still queued when the object is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, mail] {
            HandleDriverMail(mail);
            --m_nMailsOnTheWay;
        },
        Qt::QueuedConnection);
}

void ZVirtualDevice::HandleDriverMail(const Json::Value& mail)
{
    const int cmd = ZJson::Int(mail, "cmd");
    const Json::Value& param = ZJson::Member(mail, "param");
    // A mail without "param" is let through, and its handler then gets a null value; for 257 that
    // means no devices.
    if (!param.isNull() && !param.isObject()) {
        LogMail("Driver mail with a bad param: ", mail);
        return;
    }
    switch (cmd) {
    case 256: Handle_MSG_CORE_MONITOR_CHANGED(param); break;
    case 257: Handle_MSG_CORE_TABLET_NUM(param); break;
    case 258: Handle_MSG_CORE_TABLET_INFO(param); break;
    case 259: Handle_MSG_CORE_ADMIN_STATE(param); break;
    case 261: Handle_MSG_CORE_POWER_INFO(param); break;
    case 263: Handle_MSG_CORE_SHOW_SWITCH_MEK_MUX_FUNC(param); break;
    case 264: Handle_MSG_CORE_SHOW_EKEYS_VALUE(param); break;
    case 265: Handle_MSG_CORE_SHOW_CFGWIND(param); break;
    case 267: Handle_MSG_CORE_TOUCH_HKEY_UP(param); break;
    case 268: Handle_MSG_CORE_DATA_CALIBRATE(param); break;
    case 269: Handle_SELECT_KEYGROUP(param); break;
    case 270: Handle_SHOW_VKEYBOARD(param); break;
    case 271: Handle_HKEYDOWN(param); break;
    case 272: Handle_PRECISEMODE(param); break;
    case 273: Handle_PenChanged(param); break;
    case 274: Handle_CurKeyGroupIndex(param); break;
    case 275: Handle_KeyGroupUpOrDown(param, false); break;
    case 276: Handle_KeyGroupUpOrDown(param, true); break;
    case 277: Handle_MSG_CORE_DORMANT_TIME(param); break;
    default:
        break;   // 260, 262, 266 and unknown numbers
    }
}

void ZVirtualDevice::Handle_MSG_CORE_MONITOR_CHANGED(const Json::Value& param)
{
    Json::Value json(Json::objectValue);
    json["DevRDCode"] = ZJson::Member(param, "DevName");
    Post(ZMsg::CORE_MONITOR_CHANGED, json);
}

void ZVirtualDevice::Handle_MSG_CORE_ADMIN_STATE(const Json::Value& param)
{
    if (ZJson::Bool(param, "bAdmin"))
        Post(ZMsg::RunAsAdmin);
}

void ZVirtualDevice::Handle_MSG_CORE_POWER_INFO(const Json::Value& param)
{
    // The first test matters when no device is current: a mail without "UUID" would otherwise
    // match the empty identifier.
    if (!m_strCurDevUUID.isEmpty() && ZJson::String(param, "UUID").trimmed() == m_strCurDevUUID)
        Post(ZMsg::PowerInfo, param);
}

void ZVirtualDevice::Handle_MSG_CORE_SHOW_SWITCH_MEK_MUX_FUNC(const Json::Value& param)
{
    // The file is read off this thread; the indicator is told once the
    // tree took it in.
    StoreSaver::Reload(this, [param](bool) { Post(ZMsg::MuxKeyDown, param); });
}

void ZVirtualDevice::Handle_MSG_CORE_SHOW_EKEYS_VALUE(const Json::Value& param)
{
    sTabletInfo info;
    if (KnownDevice(param, info))
        Post(ZMsg::ShowEKeysValue, KeysShown(info, param));
}

void ZVirtualDevice::Handle_MSG_CORE_SHOW_CFGWIND(const Json::Value&)
{
    Post(ZMsg::ShowCfgWnd);
}

void ZVirtualDevice::Handle_MSG_CORE_TOUCH_HKEY_UP(const Json::Value& param)
{
    sTabletInfo info;
    if (!KnownDevice(param, info))
        return;
    Json::Value json(Json::objectValue);
    json["DevRDCode"] = U8(info.sDevType);
    Post(ZMsg::TouchHKeyUP, json);
}

void ZVirtualDevice::Handle_MSG_CORE_DATA_CALIBRATE(const Json::Value& param)
{
    // The point travels in the two number parameters, x first, and the JSON part is just 0.
    Post(ZMsg::CalibrateData, Json::Value(0), ZJson::Int64(param, "ptX"), ZJson::Int64(param, "ptY"));
}

void ZVirtualDevice::Handle_SELECT_KEYGROUP(const Json::Value& param)
{
    Post(ZMsg::SelectKeyGroup, param);
}

void ZVirtualDevice::Handle_SHOW_VKEYBOARD(const Json::Value& param)
{
    Post(ZMsg::ShowVKeyBoard, param);
}

void ZVirtualDevice::Handle_HKEYDOWN(const Json::Value& param)
{
    Post(ZMsg::HKeyDown, param);
}

void ZVirtualDevice::Handle_PRECISEMODE(const Json::Value& param)
{
    Post(ZMsg::PreciseMode, param);
}

void ZVirtualDevice::Handle_PenChanged(const Json::Value& param)
{
    // A pen new to the settings gets its entry once; the driver reloads then.
    sTabletInfo info;
    if (m_DevSet.FindDevInfo(ZJson::String(param, "UUID"), info)
        && IEKeySetting::MakeDigitalPenCfg(info.sDevType, ZJson::Int(param, "PenID")))
        SaveAndAnnounce();
    // Posted for an unknown device and for a known pen too, and without waiting for the save
    // above.
    Post(ZMsg::PenChanged, param);
}

void ZVirtualDevice::Handle_CurKeyGroupIndex(const Json::Value& param)
{
    Post(QStringLiteral("CurKeyGroupIndex"), param);
}

void ZVirtualDevice::Handle_KeyGroupUpOrDown(const Json::Value& param, bool up)
{
    Post(up ? QStringLiteral("KeyGroupUp") : QStringLiteral("KeyGroupDown"), param);
}

void ZVirtualDevice::Handle_MSG_CORE_DORMANT_TIME(const Json::Value& param)
{
    Post(ZMsg::DormantTime, param);
}

void ZVirtualDevice::Handle_MSG_CORE_SHOW_HKEY_VALUE(const Json::Value& param)
{
    sTabletInfo info;
    if (!KnownDevice(param, info))
        return;
    Json::Value json = KeysShown(info, param);
    json["HKeyIndex"] = ZJson::Int(param, "HKeyIndex");
    Post(ZMsg::ShowHKeyValue, json);
}

Json::Value ZVirtualDevice::KeysShown(const sTabletInfo& info, const Json::Value& param)
{
    Json::Value json(Json::objectValue);
    json["DevRDCode"] = U8(info.sDevType);
    json["AppPath"] = U8(ZJson::String(param, "appPath").trimmed());
    return json;
}

bool ZVirtualDevice::KnownDevice(const Json::Value& param, sTabletInfo& info) const
{
    // A blank identifier is refused before the lookup. Callers use `info` only after true.
    const QString id = ZJson::String(param, "UUID").trimmed();
    return !id.isEmpty() && m_DevSet.FindDevInfo(id, info);
}

bool ZVirtualDevice::ListedOf(const Json::Value& param, Listed& listed)
{
    // No "param" at all: the driver has no device.
    if (param.isNull())
        return true;
    // An object without "devs" is malformed, unlike a missing "param": the first leaves the device
    // set alone, the second empties it.
    const Json::Value& devs = ZJson::Member(param, "devs");
    if (!devs.isArray())
        return false;
    // One bad entry rejects the whole list, so a damaged mail cannot make devices look removed.
    // `listed` may be partly filled then. Blank identifiers are skipped, and a repeated one keeps
    // its last type.
    for (const Json::Value& dev : devs) {
        if (!dev.isObject())
            return false;
        const Json::Value& uuid = ZJson::Member(dev, "UUID");
        const Json::Value& type = ZJson::Member(dev, "sDevType");
        if (!uuid.isString() || !(type.isNull() || type.isString()))
            return false;
        const QString id = ZJson::ToQString(uuid).trimmed();
        if (!id.isEmpty())
            listed[id] = ZJson::ToQString(type);
    }
    return true;
}

void ZVirtualDevice::Settle(const Listed* listed)
{
    // A null `listed` withdraws the mark, so the next device list is handed to the owner thread
    // whatever it holds.
    bool settled = false;
    if (listed) {
        std::vector<QString> ids;
        for (const auto& entry : *listed)
            ids.push_back(entry.first);
        // The map yields its keys in ascending order and Ids() must match them in that order. If
        // the driver lists A and B while the set holds just A, nothing is settled, so the next
        // list comes through and B is asked for again. An empty set with a device still current is
        // not settled either.
        settled = ids == m_DevSet.Ids() && (!m_DevSet.IsEmpty() || m_strCurDevUUID.isEmpty());
    }
    QMutexLocker guard(&m_settledMutex);
    m_bSettled = settled;
    m_settled = settled ? *listed : Listed();
}

void ZVirtualDevice::Handle_MSG_CORE_TABLET_NUM(const Json::Value& param)
{
    Listed listed;
    if (!ListedOf(param, listed)) {
        Json::Value mail;
        mail["param"] = param;
        LogMail("Driver device list is malformed: ", mail);
        return;
    }

    // Collected first, so that the set is not changed while its identifiers are walked.
    std::vector<QString> removed;
    for (const QString& id : m_DevSet.Ids())
        if (!listed.count(id))
            removed.push_back(id);

    if (!removed.empty()) {
        bool currentGone = false;
        for (const QString& id : removed) {
            sTabletInfo info;
            // Read before RemoveDev, because the message needs the type and identifier of a record
            // that is about to go.
            m_DevSet.FindDevInfo(id, info);
            Json::Value json(Json::objectValue);
            json["RDCode"] = U8(info.sDevType);
            json["UUID"] = U8(info.UUID);
            Post(ZMsg::DevRemoved, json);
            m_DevSet.RemoveDev(id);
            currentGone = currentGone || id == m_strCurDevUUID;
        }
        if (currentGone) {
            // Stays empty when no device is left or the first one left is not showable;
            // Handle_DevConnected then makes none current.
            sTabletInfo next;
            const std::vector<QString> left = m_DevSet.Ids();
            if (!left.empty()) {
                m_DevSet.FindDevInfo(left.front(), next);
                if (!DevInterface::IsShowableDev(next.sDevType))
                    next = sTabletInfo();
            }
            Handle_DevConnected(next);
        }
        Post(ZMsg::UpDateDevList);
    }

    for (const auto& entry : listed)
        if (!m_DevSet.Contains(entry.first) && DevInterface::IsShowableDev(entry.second))
            SendMsgToDriver(3, entry.first);

    // Repeating this for each empty list costs nothing: with no device current,
    // Handle_DevConnected returns at once.
    if (m_DevSet.IsEmpty())
        Handle_DevConnected(sTabletInfo());
    // Has to be last, since Handle_DevConnected withdraws the mark whenever it changes the current
    // device.
    Settle(&listed);
}

sTabletInfo ZVirtualDevice::TabletInfoFromJson(const Json::Value& param)
{
    sTabletInfo info;
    info.maxX = ZJson::Int(param, "maxX");
    info.maxY = ZJson::Int(param, "maxY");
    info.maxP = ZJson::Int(param, "maxP");
    info.hbtnNum = ZJson::Int(param, "hbtnNum");
    info.sbtnNum = ZJson::Int(param, "sbtnNum");
    const Json::Value& dials = ZJson::Member(param, "MKeyCfg");
    info.mbtnNum = dials.isArray() ? int(dials.size()) : 0;
    info.pbtnNum = ZJson::Int(param, "pbtnNum");
    static const std::pair<const char*, uint32_t> kBits[] = {
        {"bMonitor", sTabletInfo::bMonitor}, {"bOSD", sTabletInfo::bOSD},
        {"bLCD", sTabletInfo::bLCD}, {"bDormant", sTabletInfo::bDormant},
        {"bBluetooth", sTabletInfo::bBluetooth}, {"bBattery", sTabletInfo::bBattery},
        {"bMultimedia", sTabletInfo::bMultimedia}, {"bIsTouchHKey", sTabletInfo::bIsTouchHKey},
        {"bIsTouchMonitor", sTabletInfo::bIsTouchMonitor},
    };
    info.dwFlags = 0;
    for (const auto& bit : kBits)
        if (ZJson::Bool(param, bit.first))
            info.dwFlags |= bit.second;
    info.bBluetoothConnected = ZJson::Bool(param, "BluetoothConnected");
    info.sRDCodeOrg = ZJson::String(param, "sRDCodeOrg");
    info.sDevType = ZJson::String(param, "sDevType");
    info.sPenType = ZJson::String(param, "sPenType");
    info.sDevVer = ZJson::String(param, "sDevVer");
    info.UUID = ZJson::String(param, "UUID");
    // The count keeps the full array size, but at most five types are read: with 7 entries mbtnNum
    // is 7 and MKeyType[0] to MKeyType[4] are filled.
    for (int i = 0; i < std::min(info.mbtnNum, 5); ++i)
        info.MKeyType[i] = ZJson::Int(dials[Json::ArrayIndex(i)], "MKeyType");
    info.Multimedia = ZJson::Member(param, "Multimedia");
    info.sProductName = CutBeforeParen(ZJson::String(param, "sProductName"));
    info.sProductName_Abroad = CutBeforeParen(ZJson::String(param, "sProductName_Abroad"));
    info.nCurPenID = 0;
    return info;
}

void ZVirtualDevice::Handle_MSG_CORE_TABLET_INFO(const Json::Value& param)
{
    const sTabletInfo info = TabletInfoFromJson(param);
    if (info.UUID.trimmed().isEmpty())
        return;   // the driver has no such device
    // Only a model of our catalogue: a device that is gone or unknown must
    // never enter the list nor become current.
    sDevLayout layout;
    sDevCfg_ForClient caps;
    const bool known = IDevLayout::GetDevMarkInfo(info.sDevType, layout);
    // The notice goes out when either catalogue lacks the model, but the layout catalogue alone
    // decides whether the device is accepted below.
    if (!known || !IDevCfg::GetDevCfgInfo(info.sDevType, caps))
        ZFileNotice::Tell({sFileNotice::ModelData, ZGlobal::GetResPath() + QStringLiteral("/data.rs"), QString(),
                           QStringLiteral("no entry in the catalogues"), sFileNotice::Nothing, info.sDevType});
    if (!known) {
        Json::Value mail(Json::objectValue);
        mail["param"] = param;
        LogMail("Driver described a device of no known model: ", mail);
        return;
    }
    // If the set does not take the device, no settings are completed and no list update is posted.
    if (!m_DevSet.AddDev(info))
        return;
    // What its settings lack is made once, here; the driver reloads only then.
    if (DevInterface::CompleteDevSettings(info))
        SaveAndAnnounce();
    // The set has just grown, so the last settled list no longer describes it.
    Settle(nullptr);
    // The list names the device it gained.
    Json::Value json(Json::objectValue);
    json["UUID"] = U8(info.UUID);
    // The new device is announced but not made current here; that takes Handle_DevConnected, for
    // example through SwitchDev.
    Post(ZMsg::UpDateDevList, json);
    Post(ZMsg::CheckDevCfg, json);
}

// ---- the current device ----

void ZVirtualDevice::Handle_DevConnected(const sTabletInfo& info)
{
    const QString id = info.UUID.trimmed();
    // Choosing the current device again posts nothing and sends no mail; a differing record under
    // the same identifier is not taken over either.
    if (id == m_strCurDevUUID)
        return;
    m_strCurDevUUID = id;
    Settle(nullptr);
    if (id.isEmpty()) {
        DevInterface::Clear();
        Post(ZMsg::DevDisConnected);
        return;
    }
    // Set before DevConnected is posted, so that whoever handles the message finds the new
    // device's record in place.
    DevInterface::SetCurTabletInfo(info);
    Post(ZMsg::DevConnected);
    SendMsgToDriver(8, id);
}

void ZVirtualDevice::GetDevList(std::vector<QString>& out) const
{
    out = m_DevSet.Ids();
}

bool ZVirtualDevice::GetDevInfo(QString id, sTabletInfo& out) const
{
    return m_DevSet.FindDevInfo(id, out);
}

void ZVirtualDevice::OnCmd(QString name, sCmdParam& param)
{
    // SaveAndAnnounce posts UIConfigChanged after a successful save, and this branch turns it into
    // mail 4. The identifier is empty when no device is current.
    if (name == ZMsg::UIConfigChanged || name == ZMsg::AddOneNewApp) {
        // Sent once the saves asked for so far landed.
        SendMsgToDriver(4, m_strCurDevUUID);
    } else if (name == ZMsg::LumivexChanged) {
        SendMsgToDriver(5, m_strCurDevUUID);
    } else if (name == ZMsg::SwitchDev) {
        sTabletInfo info;
        const QString id = ZJson::String(param.vParam, "UUID").trimmed();
        // An unknown or blank identifier leaves the current device as it is, yet the page message
        // below is still posted.
        if (!id.isEmpty() && m_DevSet.FindDevInfo(id, info))
            Handle_DevConnected(info);
        Post(ZMsg::SwitchToDevDetailPage);
    }
}
