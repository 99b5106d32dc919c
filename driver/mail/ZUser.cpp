/*
 * Takes requests out of a local mailbox, turns them into calls on the device manager and mails the
 * answers back. HandleMail parses and checks on the receiving thread; what it queues reaches
 * OnJSReq, which picks a handler by the command number. Answers go to the mailbox named in the
 * request, while what OnCmd forwards goes to the one that OnGetTabletNum last remembered. Init has
 * to succeed before StartWork, since receiving needs the mailbox.
 */
#include "driver/mail/ZUser.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZMemery.h"
#include "common/res/ZLogFile.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZUtf8Text.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/dev/ZDevMng.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/records/sEKInfo.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <exception>

namespace Drv {

namespace {

using ZUtf8Text::U8;

const Json::Value& Param(const Json::Value& mail) { return ZJson::Member(mail, "param"); }

// The identifier has two places. The calibration, tablet info, battery and key group requests, and
// the reloads, carry it inside "param"; the pen, key function, precise mode, selected application
// and R79 ones carry it at the top level. A new handler has to read the place its mail uses.
QString ParamUUID(const Json::Value& mail) { return ZJson::Text(Param(mail), "UUID"); }
QString TopUUID(const Json::Value& mail) { return ZJson::Text(mail, "UUID"); }
QString Sender(const Json::Value& mail) { return ZJson::Text(mail, "SenderMailName").trimmed(); }

} // namespace

ZUser::ZUser(std::unique_ptr<IDevMng> devMng)
    : m_DevMng(devMng ? std::move(devMng) : std::make_unique<ZDevMng>())
{
    // Calibration points go straight to the mailbox that asked for them.
    ZTabletObj::SetCalibrateMailer([this](const QString& box, const Json::Value& mail) { PostMail(box, mail); });
}

ZUser::~ZUser()
{
    // The mailer holds a pointer to this object, so it is withdrawn before anything it would use
    // goes.
    ZTabletObj::SetCalibrateMailer(nullptr);
    // No handler may still be calling the device manager when the devices are closed below.
    StopWork();
    m_DevMng->CloseAllDev();
}

bool ZUser::Init() { return Init(AppConfig::GetMail_Driver()); }

bool ZUser::Init(const QString& mailName)
{
    const QString answer = m_Mail.CreateMail(mailName, this);
    // Any answer but "Success" is the reason itself and is kept for InitError(). The device
    // manager is not started then, so no tablet is served without a mailbox.
    if (answer != QLatin1String("Success")) {
        g_Log.WriteLog(QStringLiteral("m_Mail.CreateMail fail!  err=%1").arg(answer));
        m_initError = answer;
        return false;
    }
    m_DevMng->Init();
    return true;
}

void ZUser::StartWork() { m_Mail.StartRecv(); }

void ZUser::StopWork()
{
    // The receiving side ends first because it fills the queue; then the queue drops what waits
    // and lets the handler under way finish.
    m_Mail.StopRecv();
    m_mails.Stop();
}

void ZUser::CleanUp() { m_DevMng->CloseAllDev(); }

bool ZUser::WaitHandled(int limitMs) { return m_mails.WaitIdle(limitMs); }

void ZUser::Exit()
{
    // No reload begins any more. The main thread closes the tablets first,
    // then leaves its loop once what the closing posted there has been
    // delivered.
    m_mails.DropReloads();
    m_DevMng->CloseAllDev();
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [app] {
            // Queued a second time on purpose. The outer call runs after the events already
            // waiting in the main thread, and the inner one goes behind whatever those events
            // posted in turn, so the loop ends after both.
            QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
}

QString ZUser::PostMail(const QString& mailbox, const Json::Value& mail)
{
    // An empty name is normal: a request may name no sender, and OnCmd may come before any request
    // for the device list. Such a mail is dropped and the result is an empty string.
    if (mailbox.isEmpty())
        return QString();
    return m_Mail.PostMail(mailbox, mail);
}

QString ZUser::ReplyMailName() const
{
    QMutexLocker lock(&m_replyLock);
    return m_strReplyMailName;
}

void ZUser::HandleMail(int type, ZMemery& data)
{
    Json::Value mail;
    bool parsed = false;
    try {
        parsed = ZLocalMail::MailToJson(type, data, mail);
    } catch (const std::exception&) {
        parsed = false;   // the parser gave up (nesting too deep)
    }
    if (!parsed) {
        g_Log.WriteLog(QStringLiteral("Driver ignored a mail of type %1, %2 bytes: not a JSON object")
                           .arg(type).arg(data.GetLength()));
        return;
    }
    // Push and OnJSReq rely on an integer "cmd", so a mail without one stops here and is never
    // queued.
    if (!ZJson::Member(mail, "cmd").isInt()) {
        g_Log.WriteLog(QStringLiteral("Driver ignored a mail without an integer \"cmd\""));
        return;
    }
    // The end does not wait behind a reload; the other mails are logged
    // when they are handled (reloads that waited together once).
    if (ZJson::Int(mail, "cmd") == DrvMail::Exit) {
        LogMail(mail);
        Exit();
    } else {
        m_mails.Push(mail);
    }
}

void ZUser::LogMail(const Json::Value& mail)
{
    if (ZJson::Int(mail, "cmd") != DrvMail::GetTabletNum)
        g_Log.WriteLog(QStringLiteral("Driver recv JSReq:") + QString::fromStdString(mail.toStyledString()));
}

void ZUser::OnCmd(QString name, sCmdParam& param)
{
    // Other commands on the bus are not for the application and are passed over.
    if (name != QLatin1String(DrvMail::kSendCmdToCfgWnd))
        return;
    PostMail(ReplyMailName(), param.vParam);
}

void ZUser::OnJSReq(const Json::Value& mail)
{
    LogMail(mail);
    const int cmd = ZJson::Int(mail, "cmd");
    switch (cmd) {
    case DrvMail::GetTabletNum: OnGetTabletNum(mail); break;
    case DrvMail::SetAppCfg: OnSetAppCfg(mail, false); break;
    case DrvMail::GetTabletInfo: OnGetTabletInfo(mail); break;
    case DrvMail::ConfigChanged: OnSetAppCfg(mail, true); break;
    case DrvMail::MonitorChanged: m_DevMng->OnMonitorChanged(); break;
    case DrvMail::StartCalibrate: OnStartCalibrate(mail); break;
    case DrvMail::EndCalibrate: OnEndCalibrate(mail); break;
    case DrvMail::QueryBattery: OnQueryBattery(mail); break;
    // HandleMail carries out the end command itself and does not queue it; this case serves a mail
    // given to OnJSReq directly.
    case DrvMail::Exit: Exit(); break;
    case DrvMail::MultimediaOff:
    case DrvMail::MultimediaOn:
    case DrvMail::WheelOn:
    case DrvMail::WheelOff:
    case DrvMail::TouchOn:
    case DrvMail::TouchOff:
    case DrvMail::Brightness:
    case DrvMail::DormantTime:
        // These options share one entry of the device manager, which tells them apart by the
        // command number.
        m_DevMng->OnOptionMsg(cmd, Param(mail));
        break;
    case DrvMail::DoEKeyCfg: OnDoEKeyCfg(mail); break;
    case DrvMail::RunPreciseMode: OnRunPreciseMode(mail); break;
    case DrvMail::SetCurPen: m_DevMng->OnSetCurPen(TopUUID(mail), ZJson::Int(Param(mail), "PenID")); break;
    case DrvMail::QueryKeyGroupIndex: OnQueryCurKeyGroupIndex(mail); break;
    case DrvMail::DialSettingFinish: m_DevMng->OnDialSettingFinish(); break;
    case DrvMail::CurSelectedApp: OnCurSelectedAppChanged(mail); break;
    case DrvMail::R79ShowEKeyV: OnR79_ShowEKeyV(mail); break;
    // An unknown command leaves only its log line and gets no answer.
    default: break;
    }
}

void ZUser::OnCurSelectedAppChanged(const Json::Value& mail)
{
    m_DevMng->SetCurSelectedApp(TopUUID(mail), ZJson::Text(Param(mail), "CurAppPath"));
}

void ZUser::OnR79_ShowEKeyV(const Json::Value& mail)
{
    m_DevMng->R79_ShowEKeyV(TopUUID(mail), Param(mail));
}

void ZUser::OnStartCalibrate(const Json::Value& mail)
{
    m_DevMng->StartCalibrate(ParamUUID(mail), Sender(mail));
}

void ZUser::OnEndCalibrate(const Json::Value& mail)
{
    m_DevMng->EndCalibrate(ParamUUID(mail));
}

void ZUser::OnSetAppCfg(const Json::Value& mail, bool changed)
{
    const Json::Value& param = Param(mail);
    // Kept before Reset, which can put another path in force. Say a.json is in force and the mail
    // names b.json: if b.json cannot be loaded, the path goes back to a.json. A change mail (4)
    // then logs b.json and still tells the tablets, while mail 1 does neither.
    const QString previous = AppConfig::GetEKeyCfgFilePath();
    AppConfig::Reset(param);
    const QString path = AppConfig::GetEKeyCfgFilePath();
    const bool loaded = ZEKConfig::LoadConfig(path);
    if (!loaded) {
        // The settings in force came from the previous file: writes go there.
        AppConfig::SetEKeyCfgFilePath(previous);
        if (changed)
            g_Log.WriteLog(QStringLiteral("ZEKConfig::LoadConfig(strEKeyCfgFilePath) fail!  Path=%1").arg(path));
    }
    // The tablets build their settings from the document now in force.
    if (changed || loaded)
        m_DevMng->OnConfigChanged(ZJson::Text(param, "UUID"));
}

void ZUser::OnGetTabletNum(const Json::Value& mail)
{
    const QString own = AppConfig::GetBrandName().trimmed();
    const QString brand = ZJson::Text(Param(mail), "Brand").trimmed();
    // Brands are compared trimmed and in any case, so " Acme" matches "acme". A request for
    // another brand gets no answer and must not become the target of forwarded mails, which is why
    // this comes before the name is stored.
    if (own.compare(brand, Qt::CaseInsensitive) != 0) {
        g_Log.WriteLog(QStringLiteral("Error Brand:Drvier=%1    %2").arg(own, brand));
        return;
    }
    const QString sender = Sender(mail);
    {
        // Held for the assignment only, so a thread in ReplyMailName() does not wait while the
        // tablets are listed and the answer is posted.
        QMutexLocker lock(&m_replyLock);
        m_strReplyMailName = sender;
    }
    std::vector<sDevType_UUID> list;
    m_DevMng->GetTabletNum(list);
    Json::Value reply(Json::objectValue);
    reply["cmd"] = DrvMail::TabletNum;
    // With no tablet the reply has "cmd" alone, without "param". With two, "param" holds "devs",
    // an array of two objects.
    if (!list.empty()) {
        Json::Value devs(Json::arrayValue);
        for (const sDevType_UUID& dev : list) {
            Json::Value item(Json::objectValue);
            item["UUID"] = U8(dev.strUUID);
            item["sDevType"] = U8(dev.strDevType);
            devs.append(item);
        }
        reply["param"]["devs"] = devs;
    }
    PostMail(sender, reply);
}

void ZUser::Reply(const Json::Value& request, int cmd, const Json::Value& param)
{
    Json::Value reply(Json::objectValue);
    reply["cmd"] = cmd;
    reply["param"] = param;
    // The request is passed along only for its sender's name; if it has none, PostMail drops the
    // reply.
    PostMail(Sender(request), reply);
}

void ZUser::OnGetTabletInfo(const Json::Value& mail)
{
    const QString id = ParamUUID(mail);
    sTabletBaiseInfo info;
    if (!m_DevMng->GetTabletInfo(id, info)) {
        // No such tablet (it may just have gone): a 258 without "param", as
        // 257 says "no tablet"; the application adds nothing for it.
        Json::Value reply(Json::objectValue);
        reply["cmd"] = DrvMail::TabletInfo;
        PostMail(Sender(mail), reply);
        return;
    }
    Json::Value param = GetDevCfg(info);
    // GetDevCfg leaves the model's type name under "UUID". It is replaced here by the identifier
    // that was asked for, so that the application can match the answer to its tablet.
    param["UUID"] = U8(id);
    Reply(mail, DrvMail::TabletInfo, param);
}

void ZUser::ReplyValue(const Json::Value& mail, int cmd, const char* key, int value)
{
    // A battery request for tablet "A" that yields 80 is answered with "param" {"UUID": "A",
    // "PowerRate": 80}. The value goes out as the device manager gave it, with no separate answer
    // for an unknown tablet.
    Json::Value param(Json::objectValue);
    param["UUID"] = U8(ParamUUID(mail));
    param[key] = value;
    Reply(mail, cmd, param);
}

void ZUser::OnQueryBattery(const Json::Value& mail)
{
    ReplyValue(mail, DrvMail::PowerInfo, "PowerRate", m_DevMng->QueryBattery(ParamUUID(mail)));
}

void ZUser::OnQueryCurKeyGroupIndex(const Json::Value& mail)
{
    ReplyValue(mail, DrvMail::CurKeyGroupIndex, "Index", m_DevMng->QueryCurKeyGroupIndex(ParamUUID(mail)));
}

void ZUser::OnDoEKeyCfg(const Json::Value& mail)
{
    const Json::Value& param = Param(mail);
    // sEKInfo's reader returns true for whatever it is given, so this check is what keeps a mail
    // without an object in "param" from being carried out as a key function.
    if (!param.isObject())
        return;
    sEKInfo info;
    if (info.InitWithJson(param))
        m_DevMng->OnDoEKeyCfg(TopUUID(mail), info);
}

void ZUser::OnRunPreciseMode(const Json::Value& mail)
{
    sPreciseModeCfg cfg;
    // A "param" that the reader refuses counts as switching off: the area is not checked and the
    // call still goes through with `on` false. Only switching on with an invalid area is dropped,
    // which leaves the mode as it was.
    const bool on = cfg.InitWithJson(Param(mail));
    if (on && !cfg.IsValidArea()) {
        g_Log.WriteLog(QStringLiteral("Driver refused precise mode for %1: the area is no fraction of a display")
                           .arg(TopUUID(mail)));
        return;
    }
    m_DevMng->OnRunPreciseMode(TopUUID(mail), on, cfg);
}

Json::Value ZUser::GetDevCfg(const sTabletBaiseInfo& info)
{
    // The model's part is cached; what belongs to the connected device is
    // filled on every request.
    const QString type = info.DevTypeName();
    // The type name is the key, so the catalogue is asked once for each model and later requests
    // skip the block below.
    auto cached = m_mapDevCfgJson.find(type);
    if (cached == m_mapDevCfgJson.end()) {
        sDevCfg cfg;
        IDevCfg::GetDevCfgInfo(type, cfg);
        Json::Value d(Json::objectValue);
        d["hbtnNum"] = cfg.hkeyNum;
        d["sbtnNum"] = cfg.skeyNum;
        d["pbtnNum"] = cfg.PenKeyCount;
        d["bMonitor"] = cfg.isMonitor;
        d["bIsTouchMonitor"] = cfg.isTouchMonitor;
        d["bOSD"] = cfg.bOSD;
        d["bBluetooth"] = cfg.bluetooth;
        d["bBattery"] = cfg.battery;
        d["bLCD"] = cfg.LCD;
        d["bDormant"] = cfg.Dormant;
        d["bIsTouchHKey"] = cfg.IsTouchHKey;
        d["bMultimedia"] = cfg.bMultimedia;
        d["Multimedia"] = cfg.Multimedia;
        d["sRDCodeOrg"] = U8(info.strCustomerCode + "_" + info.strRDCode2);
        d["sDevType"] = U8(type);
        d["UUID"] = U8(type);
        d["sPenType"] = U8(cfg.penModel);
        d["sProductName"] = U8(cfg.ProductName);
        d["sProductName_Abroad"] = U8(cfg.ProductName_Abroad);
        for (const sMKeyCfg& dial : cfg.vMKeyCfg) {
            Json::Value item(Json::objectValue);
            item["MKeyType"] = dial.MKeyType;
            item["FuncGroupCount"] = dial.FuncGroupCount;
            // Appending creates the array, so a model without dials has no "MKeyCfg" member at all
            // rather than an empty one.
            d["MKeyCfg"].append(item);
        }
        cached = m_mapDevCfgJson.emplace(type, d).first;
    }
    // A copy, because the values below belong to one tablet. Written into the cached entry, they
    // would stay there among the model's data.
    Json::Value d = cached->second;
    d["maxX"] = info.nMaxX;
    d["maxY"] = info.nMaxY;
    d["maxP"] = info.nMaxP;
    d["BluetoothConnected"] = info.bBluetooth;
    d["sDevVer"] = U8(info.strVersion);
    return d;
}

} // namespace Drv
