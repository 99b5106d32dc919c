/*
 * Keeps one current device and the name of its current configuration, and fills both into the
 * calls it passes on to the settings store and the driver. Settings are changed in IEKeySetting
 * and then, for the changes listeners need to hear of, announced with a posted command; mail to
 * the driver is addressed by the current device's UUID. A new current device has to be set before
 * SetCurCfg runs, since that looks its name up, and sends its mail, for whatever device is current
 * then. Import and export run on the store's thread, touch memory through MemoryOwner and bring
 * their result back to the proxy's thread.
 */
#include "model/DevInterface.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZUserFile.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZUtf8Text.h"
#include "model/ScreenCalibrat.h"
#include "settings/ZDevContext.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/catalog/sDevCfg_ForClient.h"
#include "settings/catalog/sDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/LatestText.h"
#include "settings/store/MemoryOwner.h"
#include "settings/store/StoreSaver.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

// Made by the first Instance() call and deleted by ReleaseInstance(). No lock guards it, so the
// first call belongs on the application's thread.
ZVirtualDevice* DevInterface::m_pDevInterface = nullptr;
sTabletInfo DevInterface::m_TabletInfo;
// The configuration that reads and writes without a target of their own go to. SetCurCfg sets it,
// and it has meaning only together with m_TabletInfo.sDevType, under which it was looked up.
QString DevInterface::m_strCurCfgName;

namespace {

using ZUtf8Text::U8;

void Announce(const QString& name = ZMsg::UIConfigChanged)
{
    // The parameter is empty: a listener is not told what changed and has to read the settings
    // again. So this is called after the store has taken the change.
    ZCmd::PostCmd(name, sCmdParam(), true);
}

// An entry of "data.rs"; empty when the archive or the entry is missing.
QByteArray FactoryEntry(const QString& entry)
{
    ZUnZip zip;
    if (!zip.OpenZip(ZGlobal::GetResPath() + QStringLiteral("/data.rs")))
        return QByteArray();
    return zip.GetZipItemData(entry);
}

} // namespace

// ---- proxy and mail ----

ZVirtualDevice* DevInterface::Instance()
{
    if (!m_pDevInterface)
        m_pDevInterface = new ZVirtualDevice;
    return m_pDevInterface;
}

void DevInterface::StartWork() { Instance()->StartWork(); }
void DevInterface::Close() { Instance()->Close(); }

void DevInterface::ReleaseInstance()
{
    delete m_pDevInterface;
    // Back to null, so that a later Instance() makes a new proxy instead of handing out the
    // deleted one.
    m_pDevInterface = nullptr;
}

void DevInterface::OnMail(const Json::Value& mail)
{
    // The proxy handles mails on the thread that made it; a mail arriving
    // on the mailbox thread before it exists must not make it there.
    const QCoreApplication* app = QCoreApplication::instance();
    // Once the proxy exists, mail is passed on from whichever thread brings it. Before that, a
    // missing application object counts like a foreign thread, and the mail is dropped.
    if (!m_pDevInterface && (!app || QThread::currentThread() != app->thread()))
        return;
    Instance()->OnMsgFromDriver(mail);
}

void DevInterface::SendMsgToDriver(int cmd)
{
    // The send is a static function; Instance() is called only so that the proxy exists first.
    // Without it, OnMail would drop an answer that comes in on another thread.
    Instance();
    ZVirtualDevice::SendMsgToDriver(cmd, m_TabletInfo.UUID);
}

void DevInterface::SendMsgToDriver(int cmd, const Json::Value& param)
{
    Instance();
    ZVirtualDevice::SendMsgToDriver(cmd, param, m_TabletInfo.UUID);
}

void DevInterface::SendMsgToDriverFor(const QString& id, int cmd)
{
    // Addressed by the given id, so a device other than the current one can be reached;
    // m_TabletInfo plays no part.
    Instance();
    ZVirtualDevice::SendMsgToDriver(cmd, id);
}

void DevInterface::SendMsgToDriverWithDevUUID(QString id, int cmd, const Json::Value& param)
{
    Instance();
    ZVirtualDevice::SendMsgToDriver(cmd, param, id);
}

void DevInterface::RunAsAdmin() { Instance()->RunAsAdmin(); }

// ---- devices and the current device ----

void DevInterface::GetDevList(std::vector<QString>& out) { Instance()->GetDevList(out); }
bool DevInterface::GetDevInfo(QString id, sTabletInfo& out) { return Instance()->GetDevInfo(id, out); }

bool DevInterface::IsConnected(const QString& id)
{
    sTabletInfo info;
    // A blank id is answered without asking the proxy. Otherwise a device counts as connected when
    // the proxy has information on it; the information itself is thrown away.
    return !id.trimmed().isEmpty() && GetDevInfo(id, info);
}
sTabletInfo DevInterface::GetCurTabletInfo() { return m_TabletInfo; }

void DevInterface::SetCurTabletInfo(const sTabletInfo& info)
{
    m_TabletInfo = info;
    ZDevContext::SetCurTabletInfo(info);
    // Last, because it looks the name up under the new sDevType and sends its mail to the new
    // UUID. The name kept from the previous device must not be used with this one.
    SetCurCfg(QString());
}

// Unlike SetCurTabletInfo, this assigns nothing itself: the information goes to the proxy's
// handler for a connected device.
void DevInterface::SetCurTabletInfoEx(const sTabletInfo& info) { Instance()->Handle_DevConnected(info); }

void DevInterface::Clear()
{
    m_TabletInfo = sTabletInfo();
    ZDevContext::SetCurTabletInfo(m_TabletInfo);
    SetCurCfg(QString());
}

bool DevInterface::GetDevDefaultEKeyCfg(QString dev, Json::Value& out)
{
    return ZDevContext::GetDevDefaultEKeyCfg(dev, out);
}

// A question with a side effect: a device that has a layout but no readable configuration gets its
// factory node added to the store, and listeners are told. The last read decides the answer, so a
// factory node that cannot be read as a configuration still gives false. IsShowableDev asks
// without adding anything.
bool DevInterface::IsValidDev(QString name)
{
    sDevLayout layout;
    if (!IDevLayout::GetDevMarkInfo(name, layout))
        return false;
    sUITabletConfig config;
    if (IEKeySetting::GetTabletConfig(name, QString(), config))
        return true;
    Json::Value factory;
    if (GetDevDefaultEKeyCfg(name, factory)) {
        IEKeySetting::AddNewTabletConfig(name, factory);
        ZCmd::PostCmd(ZMsg::UIConfigChanged, sCmdParam(), false);
    }
    return IEKeySetting::GetTabletConfig(name, QString(), config);
}

bool DevInterface::IsShowableDev(QString name)
{
    sDevLayout layout;
    if (!IDevLayout::GetDevMarkInfo(name, layout))
        return false;
    // DevNode gives a pointer into the tree, so the tree is locked while it is asked. The factory
    // settings are looked for only when the tree has no node of the device.
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    Json::Value factory;
    return IEKeySetting::DevNode(name) || GetDevDefaultEKeyCfg(name, factory);
}

// Returns true only when something was added or filled in. False means either that nothing was
// missing or that the device could not be given a node, so it is not by itself a sign of failure.
// Nothing is announced here.
bool DevInterface::CompleteDevSettings(const sTabletInfo& info)
{
    const QString dev = info.sDevType;
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    bool made = false;
    Json::Value* node = IEKeySetting::DevNode(dev);
    if (!node) {
        Json::Value factory;
        Json::Value& root = IEKeySetting::Root();
        // Checked before root is indexed by name: jsoncpp turns a null value into an object on
        // such an access, which would leave a tree holding just this device, and refuses it on
        // other values that are not objects.
        if (!root.isObject() || !GetDevDefaultEKeyCfg(dev, factory) || !factory.isObject())
            return false;
        root[U8(dev)] = factory;
        node = IEKeySetting::DevNode(dev);
        made = true;
    }
    if (!node)
        return false;
    // A key group not made yet needs nothing: both programs read it as the
    // node's flat maps (EKGroups).

    sUIPenConfig pen;
    // A first or second control point at (0,0) counts as not set, and then all three points are
    // replaced, even if the other one had a value. Ctr0 at (0,0) is no such sign, since
    // SetDefaultPenCoefficient writes exactly that.
    if (IEKeySetting::GetDigitalPenCfg(dev, info.nCurPenID, QString(), pen)
        && ((pen.Ctr1X == 0 && pen.Ctr1Y == 0) || (pen.Ctr2X == 0 && pen.Ctr2Y == 0))) {
        // The points are fractions of the greatest pressure, cut to whole numbers. With maxP 0 the
        // range is taken as 8191, which gives 163, 3276 and 5733.
        const double x = info.maxP < 1 ? 8191 : info.maxP;
        pen.Ctr0X = pen.Ctr0Y = int(0.02 * x);
        pen.Ctr1X = pen.Ctr1Y = int(0.4 * x);
        pen.Ctr2X = pen.Ctr2Y = int(0.7 * x);
        // Written under the empty configuration name, the one the pen was read under above, not
        // under m_strCurCfgName.
        IEKeySetting::SetPenConfig_WorkMode(dev, QString(), pen);
        IEKeySetting::SetDigitalPenKeysInfoEx(dev, info.nCurPenID, QString(), pen);
        made = true;
    }
    return made;
}

// ---- per-application configurations ----

void DevInterface::SetCurCfg(QString appPath)
{
    // An empty path asks for the configuration used when no application is chosen. The driver is
    // sent the path, not the name found here, and is sent it even when the name stays the same.
    m_strCurCfgName = IEKeySetting::GetAppCfgName(m_TabletInfo.sDevType, appPath);
    Json::Value param(Json::objectValue);
    param["CurAppPath"] = U8(appPath);
    SendMsgToDriver(39, param);
}

QString DevInterface::GetCurCfg() { return m_strCurCfgName; }

std::vector<QString> DevInterface::GetAllAppPath()
{
    const QStringList paths = IEKeySetting::GetAllAppPath(m_TabletInfo.sDevType);
    return std::vector<QString>(paths.begin(), paths.end());
}

QString DevInterface::GetAppCfgName(QString appPath)
{
    return IEKeySetting::GetAppCfgName(m_TabletInfo.sDevType, appPath);
}

QString DevInterface::GetAppPathByCfgName(QString name)
{
    return IEKeySetting::GetAppPathByCfgName(m_TabletInfo.sDevType, name);
}

QString DevInterface::CreateAppConfig(QString appPath)
{
    // Asking twice for the same application gives the same name back instead of making a second
    // configuration.
    const QString existing = GetAppCfgName(appPath);
    if (!existing.isEmpty())
        return existing;
    return IEKeySetting::CreateAppConfig(m_TabletInfo.sDevType, appPath);
}

bool DevInterface::RemoveAppConfig(QString appPath) { return RemoveAppConfig(m_TabletInfo.sDevType, appPath); }

bool DevInterface::RemoveAppConfig(const QString& dev, QString appPath)
{
    const QString removed = IEKeySetting::RemoveAppConfig(dev, appPath);
    // Null, not merely empty, means that nothing was removed.
    if (removed.isNull())
        return false;
    // Without this, m_strCurCfgName would go on naming a configuration that is gone. The device is
    // compared as well, because names are looked up per device and an equal name under another one
    // says nothing about the current one.
    if (dev == m_TabletInfo.sDevType && removed == m_strCurCfgName)
        SetCurCfg(QString());
    return true;
}

// ---- devices ----

bool DevInterface::GetDevMarkInfo(sDevLayout& layout)
{
    return IDevLayout::GetDevMarkInfo(m_TabletInfo.sDevType, layout);
}

bool DevInterface::GetPenMarkInfo(sDevLayout& layout)
{
    // The pen's id is tried first; only when no layout is found for it is the pen's type looked up
    // among the device layouts.
    return IDevLayout::GetPenMarkInfo(m_TabletInfo.nCurPenID, layout)
        || IDevLayout::GetDevMarkInfo(m_TabletInfo.sPenType, layout);
}

void DevInterface::SetCurPen(int id, bool notify)
{
    m_TabletInfo.nCurPenID = id;
    // ZDevContext is told of the device separately from m_TabletInfo, so it has to be given the
    // new pen too.
    ZDevContext::SetCurTabletInfo(m_TabletInfo);
    if (notify) {
        Json::Value param(Json::objectValue);
        param["PenID"] = id;
        SendMsgToDriver(34, param);
    }
}

int DevInterface::GetCurPenID() { return m_TabletInfo.nCurPenID; }

// ---- reading settings ----

DevInterface::sEditTarget DevInterface::EditTarget()
{
    // Fixes device, configuration and key group at one moment. An edit that reads with this target
    // and later writes with it lands where it was read, even if the current device or group has
    // changed in between.
    return sEditTarget{m_TabletInfo.sDevType, m_strCurCfgName, GetCurKeyGroup()};
}

bool DevInterface::GetTabletConfig(const sEditTarget& target, sUITabletConfig& config)
{
    return IEKeySetting::GetTabletConfig(target.dev, target.cfg, config, target.group);
}

bool DevInterface::GetTabletConfig(sUITabletConfig& config)
{
    return IEKeySetting::GetTabletConfig(m_TabletInfo.sDevType, m_strCurCfgName, config);
}

bool DevInterface::GetTabletConfig(sUITabletConfig& config, QString name)
{
    return IEKeySetting::GetTabletConfig(m_TabletInfo.sDevType, name, config);
}

bool DevInterface::GetPenConfig(sUIPenConfig& config)
{
    return IEKeySetting::GetDigitalPenCfg(m_TabletInfo.sDevType, m_TabletInfo.nCurPenID,
                                         m_strCurCfgName, config);
}

bool DevInterface::GetAreaConfig(sUIAreaConfig& area)
{
    return IEKeySetting::GetAreaConfig(m_TabletInfo.sDevType, area);
}

int DevInterface::GetCurKeyGroup() { return IEKeySetting::GetKeyCfgGroupNum(m_TabletInfo.sDevType); }

QString DevInterface::GetKeyGroupName(QString name, int index)
{
    return IEKeySetting::GetKeyGroupName(m_TabletInfo.sDevType, name, index);
}

// ---- writing settings ----

void DevInterface::UsingConfig(sUITabletConfig& config, bool announce)
{
    // With `announce` false the store is changed but no listener hears of it; telling them is then
    // up to the caller.
    IEKeySetting::ModifyConfig(m_TabletInfo.sDevType, m_strCurCfgName, config);
    if (announce)
        Announce();
}

void DevInterface::UsingConfig(const sEditTarget& target, sUITabletConfig& config)
{
    IEKeySetting::ModifyConfig(target.dev, target.cfg, config, target.group);
    Announce();
}

void DevInterface::ModifyPenCfg(sUIPenConfig& config)
{
    IEKeySetting::ModifyPenCfg(m_TabletInfo.sDevType, m_TabletInfo.nCurPenID, m_strCurCfgName, config);
    Announce();
}

void DevInterface::UsingConfig(sUIAreaConfig& area)
{
    // The area goes with the device alone, as GetPenConfig's settings do not: it stays the same
    // whichever application configuration is current.
    IEKeySetting::ModifyConfig(m_TabletInfo.sDevType, area);
    Announce();
}

void DevInterface::SelectKeyGroup(int index)
{
    IEKeySetting::SelectKeyCfgGroup(m_TabletInfo.sDevType, index);
    Announce();
}

void DevInterface::SetKeyGroupName(QString name, int index, QString text)
{
    SetKeyGroupName(m_TabletInfo.sDevType, name, index, text);
}

void DevInterface::SetKeyGroupName(const QString& dev, QString name, int index, QString text)
{
    // Not announced, unlike SelectKeyGroup: whoever shows the name has to refresh it. The same
    // holds for SetMKeyMuxFuncIndex.
    IEKeySetting::SetKeyGroupName(dev, name, index, text);
}

void DevInterface::SetMKeyMuxFuncIndex(int key, int index)
{
    IEKeySetting::SetMKeyMuxFuncIndex(m_TabletInfo.sDevType, m_strCurCfgName, key, index);
}

void DevInterface::SetDefaultPenCoefficient()
{
    sUIPenConfig config;
    // Read first, because ModifyPenCfg is given the whole configuration: only the control points
    // are meant to change.
    GetPenConfig(config);
    // The points lie on a straight line at 0, one third and two thirds of the greatest pressure.
    // For maxP 8191 that is 0, 2730 and 5460, the same as the fallback for an unknown maxP gives.
    const int m = m_TabletInfo.maxP > 0 ? m_TabletInfo.maxP / 3 : 2730;
    config.Ctr0X = 0;
    config.Ctr0Y = 0;
    config.Ctr1X = m;
    config.Ctr1Y = m;
    config.Ctr2X = 2 * m;
    config.Ctr2Y = 2 * m;
    ModifyPenCfg(config);
}

bool DevInterface::SaveCalibrate(const std::vector<ZQX::POINT>& points)
{
    sUIAreaConfig area;
    // Read for its RotateAngle: the fit is worked out for the rotation stored now.
    GetAreaConfig(area);
    const std::vector<int64_t> fit = ScreenCalibrat::GetCalibratParam(
        unsigned(m_TabletInfo.maxX), unsigned(m_TabletInfo.maxY), area.RotateAngle, points);
    // No fit could be made from the points; the stored calibration stays as it was and nobody is
    // told.
    if (fit.empty())
        return false;
    if (!IEKeySetting::SaveCalibrate(m_TabletInfo.sDevType, fit))
        return false;
    Announce();
    return true;
}

void DevInterface::ResetCalibrate()
{
    if (IEKeySetting::ResetCalibrate(m_TabletInfo.sDevType))
        Announce();
    // Sent whether or not there was a calibration to reset, so that the calibration started by
    // StartCalibrate is ended either way.
    EndCalibrate();
}

void DevInterface::ReloadConfig(std::function<void(bool)> then)
{
    // Listeners are told only when the file was taken, and before `then` runs; `then` runs in both
    // cases.
    StoreSaver::Reload(Instance(), [then](bool taken) {
        if (taken)
            Announce();
        if (then)
            then(taken);
    });
}

namespace {

// `work` on the store's thread, after the saves and work asked before it;
// `done` on this object's thread with its result (false at once when it
// was not asked).
void OnStoreThread(QObject* instance, std::function<bool()> work, std::function<void(bool)> done)
{
    // Turns null when ReleaseInstance deletes the proxy while the work waits or runs. The work is
    // still done then, but `done` is not called at all.
    QPointer<QObject> owner(instance);
    const bool asked = StoreSaver::Run([work, done, owner] {
        const bool result = work();
        if (owner)
            QMetaObject::invokeMethod(
                owner.data(),
                [result, done] {
                    if (done)
                        done(result);
                },
                Qt::QueuedConnection);
    });
    if (!asked && done)
        done(false);
}

} // namespace

void DevInterface::ConfigSaveAs(const QString& dev, QString path, std::function<void(bool saved)> done)
{
    // In this case `done` runs before the call returns, while otherwise it comes later from the
    // event loop. A caller must be ready for both orders.
    if (dev.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    // The keyboards as this thread holds them now, the tree as every change
    // made before this holds it.
    const Json::Value keyboards = ZVKeyboardMng::GetDevVKListJson(dev);
    OnStoreThread(Instance(), [dev, path, keyboards] { return IEKeySetting::SaveDevEKeyCfg(dev, path, keyboards); },
                  std::move(done));
}

namespace {

// The text of "vk.js" with the device's keyboards `list`, made by the
// keyboards' writer; its number taken on `hold`.
QByteArray KeyboardsText(LatestText::Hold& hold, const QString& dev, const Json::Value* list, quint64& number)
{
    QByteArray text;
    // Number and text are taken in one step of the memory's owner, so no change of the keyboards
    // can fall between a text and the number that stands for it. A null `list` means the keyboards
    // memory holds now.
    MemoryOwner::Run([&] {
        number = hold.Take();
        text = ZVKeyboardMng::TextWith(dev, list ? *list : ZVKeyboardMng::GetDevVKListJson(dev));
    });
    return text;
}

// An import's work on the files, on the store's thread: the backup read and
// checked, then the settings file (the backup's node in place of the
// device's) and "vk.js" (its keyboards in place of the device's) landed
// together, or neither. Memory is not touched until both landed; then the
// tree's and the keyboards' writer takes the node and the keyboards in one
// step. The imported keys name keyboards by their place in "vk.js": the
// keyboards land with them, or neither does.
bool ImportFiles(const QString& dev, const QString& path, const std::function<void()>& taken)
{
    IEKeySetting::sBackup backup;
    if (!IEKeySetting::ReadBackup(dev, path, backup))
        return false;
    const QString keyboardsFile = ZVKeyboardMng::FilePath();
    bool landed = false;
    {
        // No other write of "vk.js" from its text made here to its landing.
        LatestText::Hold hold(keyboardsFile);
        quint64 number = 0;
        const QByteArray keyboards =
            KeyboardsText(hold, dev, backup.hasKeyboards ? &backup.keyboards : nullptr, number);
        const auto alongside = [&](ZUserFile::Staged& files) {
            return ZVKeyboardMng::StageText(files, keyboardsFile, keyboards);
        };
        // The settings are written with the backup's node while the tree still holds the old one,
        // so a failure here leaves nothing to undo in memory.
        landed = IEKeySetting::Save(alongside, &backup.node);
        if (landed) {
            MemoryOwner::Run([&] {
                IEKeySetting::TakeBackup(backup);
                // A backup without keyboards leaves the device its own. The text of "vk.js" was
                // then made from memory's list, so there is nothing to take over.
                if (backup.hasKeyboards)
                    ZVKeyboardMng::ResetDevVKeyboard(dev, backup.keyboards);
                // Last in the same step, so that what it looks up and announces is already the
                // imported state.
                taken();
            });
            hold.Landed(number);
        } else if (ZUserFile::FinishLandings(IEKeySetting::SettingsFilePath())) {
            // A landing cut short after its first file was finished: both
            // files get back what memory holds.
            const QByteArray before = KeyboardsText(hold, dev, nullptr, number);
            const auto withBefore = [&](ZUserFile::Staged& files) {
                return ZVKeyboardMng::StageText(files, keyboardsFile, before);
            };
            // No node is passed this time, so the settings come from the tree, which the import
            // never touched. `landed` stays false: the import is reported as failed even when the
            // files were put back.
            if (IEKeySetting::Save(withBefore)) {
                hold.Landed(number);
            } else {
                g_Log.WriteLog(QStringLiteral("The import of %1 could not be undone in the files").arg(path));
                ZUserFile::TellNotWritten(IEKeySetting::SettingsFilePath(),
                                          QStringLiteral("the settings before the import could not be written back"));
            }
        }
    }
    // A keyboard edited while the import landed asked a text without the
    // imported keyboards: the newest text is asked again of what memory
    // holds now.
    if (landed)
        MemoryOwner::Run([keyboardsFile] {
            // Asked after the block above, when the hold on "vk.js" is gone, because the save
            // asked here has to write that file itself.
            if (LatestText::Waits(keyboardsFile))
                ZVKeyboardMng::SaveChange();
        });
    return landed;
}

} // namespace

void DevInterface::Imported(const QString& dev)
{
    // The configurations came with the imported node, so the name kept until now may not exist in
    // it any more.
    if (dev == m_TabletInfo.sDevType)
        SetCurCfg(QString());
    Announce();
    Announce(ZMsg::VKeyboardChanged);
}

void DevInterface::LoadConfig(const QString& dev, QString path, std::function<void(bool loaded)> done)
{
    if (dev.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    OnStoreThread(Instance(), [dev, path] { return ImportFiles(dev, path, [dev] { Imported(dev); }); },
                  std::move(done));
}

bool DevInterface::ResetCurDevEKeyCfg() { return ResetDevEKeyCfg(m_TabletInfo.sDevType); }

bool DevInterface::ResetDevEKeyCfg(const QString& dev)
{
    Json::Value node;
    // The factory node is fetched before anything is changed: a device without one keeps its
    // settings.
    if (dev.isEmpty() || !GetDevDefaultEKeyCfg(dev, node))
        return false;
    if (!IEKeySetting::ResetDevEKeyCfg(dev, node))
        return false;
    IEKeySetting::SaveChange();
    if (dev == m_TabletInfo.sDevType)
        SetCurCfg(QString());
    Announce();

    Json::Value keyboards;
    // The keyboards are reset on their own after the settings. If the factory entry is missing or
    // cannot be read, they stay as they are and the result is still true.
    if (ZGlobal::JsonFromMemory(FactoryEntry(QStringLiteral("vk.js")), keyboards, 1)) {
        ZVKeyboardMng::ResetDevVKeyboard(dev, ZJson::Member(keyboards, U8(dev).c_str()));
        ZVKeyboardMng::SaveChange();
        Announce(ZMsg::VKeyboardChanged);
    }
    return true;
}

// ---- device options and queries ----

void DevInterface::SetBrightness(int value)
{
    Json::Value param(Json::objectValue);
    param["Brightness"] = value;
    // The UUID travels in the parameters as well as in the address SendMsgToDriver adds;
    // SetDormantTime does the same.
    param["UUID"] = U8(m_TabletInfo.UUID);
    SendMsgToDriver(36, param);
}

void DevInterface::SetDormantTime(int value)
{
    Json::Value param(Json::objectValue);
    param["DormantTime"] = value;
    param["UUID"] = U8(m_TabletInfo.UUID);
    SendMsgToDriver(37, param);
}

void DevInterface::GetDormantTime()
{
    const bool battery = m_TabletInfo.Has(sTabletInfo::bBattery);
    qDebug() << "GetDormantTime bBattery:" << (battery ? "true" : "false");
    // Without a battery nothing is sent, so no answer will come; a caller must not wait for one.
    // QueryCurDevPower keeps the same rule.
    if (battery)
        SendMsgToDriver(41);
}

void DevInterface::QueryCurDevPower()
{
    if (m_TabletInfo.Has(sTabletInfo::bBattery))
        SendMsgToDriver(17);
}

void DevInterface::QueryKeyGroupIndex()
{
    sDevCfg_ForClient cfg;
    // Asked only of a device that the catalog knows and lists with key groups; for others the call
    // does nothing.
    if (IDevCfg::GetDevCfgInfo(m_TabletInfo.sDevType, cfg) && cfg.EnableKeyGroup)
        SendMsgToDriver(35);
}

void DevInterface::EnableOption(int option, bool on)
{
    // The rows stand in the order of the options from Opt_Multimedia to Opt_Touch, which must be
    // consecutive, as the row is found by subtraction. Switching off the option after
    // Opt_Multimedia takes the second row and sends 27. In the first row the command for "on" is
    // the higher number, in the other two the lower one.
    static const struct {
        int onCmd, offCmd;
        const char* name;
    } kOptions[] = {{25, 24, "Multimedia"}, {26, 27, "WindowsWheel"}, {28, 29, "TouchMonitor"}};
    // Keeps the index below within the table; an unknown option sends nothing and leaves no line
    // in the log.
    if (option < Opt_Multimedia || option > Opt_Touch)
        return;
    const auto& o = kOptions[option - Opt_Multimedia];
    SendMsgToDriver(on ? o.onCmd : o.offCmd);
    g_Log.WriteLog(QStringLiteral("EnableOption(%1,%2)").arg(QLatin1String(o.name)).arg(on ? 1 : 0));
}

void DevInterface::StartCalibrate() { Instance()->StartCalibrate(m_TabletInfo.UUID); }
void DevInterface::EndCalibrate() { Instance()->EndCalibrate(m_TabletInfo.UUID); }
