/*
 * Keeps the program's settings as one JSON document in memory, guarded by one mutex, and saves it
 * when a setter changes it. Init belongs before the setters, since a change made earlier would
 * save a document without the file's other members. Most getters supply a default for what is
 * absent; setters go through SetValue, and some then tell the server or the driver. Starting with
 * the system is the exception: ZSys is asked and told about that.
 */
#include "model/ZSystemSetting.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/KBTable.h"
#include "common/text/ZStrCoding.h"
#include "model/DevInterface.h"
#include "model/ZJsonObjectFile.h"
#include "services/server/ITabletServer.h"

#include <QMutex>
#include <QRecursiveMutex>

Json::Value ZSystemSetting::m_vParam;
int g_nSkinType = 1;

namespace {

QRecursiveMutex& Lock()
{
    // Recursive, because Init, Save and SetValue hold it while FilePath locks it again; a plain
    // QMutex would deadlock there.
    static QRecursiveMutex mutex;
    return mutex;
}

QString& SettingsPathOverride()
{
    static QString path;
    return path;
}

} // namespace

QString ZSystemSetting::FilePath()
{
    QMutexLocker guard(&Lock());
    if (!SettingsPathOverride().isEmpty())
        return SettingsPathOverride();
    return AppConfig::GetDataPath() + QStringLiteral("/Setting.json");
}

void ZSystemSetting::SetFilePath(const QString& path)
{
    QMutexLocker guard(&Lock());
    SettingsPathOverride() = path;
}

bool ZSystemSetting::Init()
{
    QMutexLocker guard(&Lock());
    return ZJsonObjectFile::Load(FilePath(), m_vParam);
}

void ZSystemSetting::Save()
{
    QMutexLocker guard(&Lock());
    ZJsonObjectFile::Save(FilePath(), m_vParam);
}

void ZSystemSetting::SetValue(const char* member, const Json::Value& value)
{
    QMutexLocker guard(&Lock());
    // A null or unusable document becomes an empty object, since a member can't be set on a string
    // or number.
    if (!m_vParam.isObject())
        m_vParam = Json::Value(Json::objectValue);
    m_vParam[member] = value;
    // Asked under the lock: the writes land in the order of the changes.
    ZJsonObjectFile::SaveChange(FilePath(), m_vParam);
}

bool ZSystemSetting::Flag(const char* member, bool absent, bool typed)
{
    QMutexLocker guard(&Lock());
    const Json::Value& v = ZJson::Member(m_vParam, member);
    // An absent member and one stored as null both come back null from Member; isMember tells them
    // apart. The absent one takes the default here, a stored null goes on to the checks below.
    if (v.isNull() && !(m_vParam.isObject() && m_vParam.isMember(member)))
        return absent;
    // Typed flags accept just true and false, so a stored 1 reads as the default. Untyped ones
    // leave the conversion to ZJson::ToBool.
    if (typed && !v.isBool())
        return absent;
    return ZJson::ToBool(v, absent);
}

QString ZSystemSetting::GetLanguage()
{
    QMutexLocker guard(&Lock());
    // The [] below would fail on a string or number. What this getter changes stays in memory
    // until the next save.
    if (!m_vParam.isObject())
        m_vParam = Json::Value(Json::objectValue);
    // Reading an absent language leaves it in the document as null.
    return ZJson::ToQString(m_vParam["Language"]);
}

void ZSystemSetting::SetLanguage(QString name)
{
    SetValue("Language", ZStrCoding::QStringToUTF8(name));
}

bool ZSystemSetting::GetHotKey(const char* member, bool& shift, bool& ctrl, bool& alt, bool& win,
                               unsigned char& key)
{
    QMutexLocker guard(&Lock());
    const Json::Value& hot = ZJson::Member(m_vParam, member);
    // Without an object holding a Key the outputs are left untouched, and the callers fill in
    // their defaults.
    if (!hot.isObject() || !hot.isMember("Key"))
        return false;
    shift = ZJson::Bool(hot, "Shift");
    ctrl = ZJson::Bool(hot, "Ctrl");
    alt = ZJson::Bool(hot, "Alt");
    win = ZJson::Bool(hot, "Win");
    // Keeps the low byte: a stored 321 gives 65.
    key = static_cast<unsigned char>(ZJson::Int(hot, "Key") & 0xFF);
    return true;
}

void ZSystemSetting::SetHotKey(const char* member, bool shift, bool ctrl, bool alt, bool win,
                               unsigned char key)
{
    // Built whole and stored by one SetValue, so the old combination is replaced in one step and
    // saved once.
    Json::Value hot(Json::objectValue);
    hot["Shift"] = shift;
    hot["Ctrl"] = ctrl;
    hot["Alt"] = alt;
    hot["Win"] = win;
    hot["Key"] = int(key);
    SetValue(member, hot);
}

static void DefaultHotKey(const char* keyName, bool& shift, bool& ctrl, bool& alt, bool& win,
                          unsigned char& key)
{
    // The default is Ctrl+Alt plus the named key, whose code is looked up in the key table.
    shift = false;
    ctrl = true;
    alt = true;
    win = false;
    key = static_cast<unsigned char>(MAC::KBTable::GetKeyByName(QString::fromLatin1(keyName)).m_Key);
}

bool ZSystemSetting::GetHotKey_ShowMainWnd(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key)
{
    // The outputs are filled either way; false says that they are the default, Ctrl+Alt+D, which
    // is not stored.
    if (GetHotKey("HotKey", shift, ctrl, alt, win, key))
        return true;
    DefaultHotKey_ShowMainWnd(shift, ctrl, alt, win, key);
    return false;
}

void ZSystemSetting::SetHotKey_ShowMainWnd(bool shift, bool ctrl, bool alt, bool win, unsigned char key)
{
    SetHotKey("HotKey", shift, ctrl, alt, win, key);
}

void ZSystemSetting::DefaultHotKey_ShowMainWnd(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key)
{
    DefaultHotKey("D", shift, ctrl, alt, win, key);
}

bool ZSystemSetting::GetHotKey_ChangeScr(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key)
{
    if (GetHotKey("HotKey_ChangeScr", shift, ctrl, alt, win, key))
        return true;
    DefaultHotKey_ChangeScr(shift, ctrl, alt, win, key);
    return false;
}

void ZSystemSetting::SetHotKey_ChangeScr(bool shift, bool ctrl, bool alt, bool win, unsigned char key)
{
    SetHotKey("HotKey_ChangeScr", shift, ctrl, alt, win, key);
}

void ZSystemSetting::DefaultHotKey_ChangeScr(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key)
{
    DefaultHotKey("M", shift, ctrl, alt, win, key);
}

bool ZSystemSetting::IsAutoInstallUpdate() { return Flag("AutoInstallUpdate", false, true); }
void ZSystemSetting::SetAutoInstallUpdate(bool on) { SetValue("AutoInstallUpdate", on); }
bool ZSystemSetting::IsShareAndCheckData() { return Flag("ShareAndCheckData", false, true); }
void ZSystemSetting::SetShareAndCheckData(bool on) { SetValue("ShareAndCheckData", on); }

int ZSystemSetting::GetSkin()
{
    QMutexLocker guard(&Lock());
    // Tested before indexing, because [] on an absent member would add it as null.
    if (!m_vParam.isObject() || !m_vParam.isMember("Skin"))
        return Skin_Dark;
    return ZJson::ToInt(m_vParam["Skin"], Skin_Dark);
}

void ZSystemSetting::SetSkin(emSkinType skin) { SetValue("Skin", int(skin)); }

bool ZSystemSetting::IsRecvAdviseMsg() { return Flag("RecvAdviseMsg", true, true); }

void ZSystemSetting::SetRecvAdviseMsg(bool on)
{
    // The choice is stored first, then the server is started before it is told; EnableFeedback
    // keeps the same order.
    SetValue("RecvAdviseMsg", on);
    ITabletServer::StartServer(true);
    ITabletServer::EnableAdPush(on);
}

bool ZSystemSetting::IsEnableFeedback() { return Flag("EnableFeedback", true, true); }

void ZSystemSetting::EnableFeedback(bool on)
{
    SetValue("EnableFeedback", on);
    ITabletServer::StartServer(true);
    ITabletServer::EnableFeedback(on);
}

bool ZSystemSetting::IsEnableInject() { return Flag("EnableInject", false, false); }

void ZSystemSetting::EnableInject(bool on)
{
    SetValue("EnableInject", on);
    // The driver is told after the setting is stored, with message 30 for on and 31 for off.
    DevInterface::SendMsgToDriver(on ? 30 : 31);
}

bool ZSystemSetting::IsEnableDeletAppTip() { return Flag("EnableDeletAppTip", true, false); }
void ZSystemSetting::EnableDeletAppTip(bool on) { SetValue("EnableDeletAppTip", on); }
bool ZSystemSetting::IsVisible_OptName_EnableInject() { return Flag("IsVisible_OptName_EnableInject", false, false); }
void ZSystemSetting::SetVisible_OptName_EnableInject(bool on) { SetValue("IsVisible_OptName_EnableInject", on); }

bool ZSystemSetting::IsBootAutomatically()
{
    return ZSys::IsAutomRun(ZGlobal::GetAppFullPath());
}

void ZSystemSetting::SetBootAutomatically(bool on)
{
    ZSys::SetAutomRun(ZGlobal::GetAppFullPath(), on);
}

bool ZSystemSetting::IsFirstInstall()
{
    QMutexLocker guard(&Lock());
    if (!m_vParam.isObject() || !m_vParam.isMember("Version"))
        return true;
    // A differing version counts as a first install too: an update from 1.0 to 1.1 answers true
    // until SetFirstInstall(false) stores the running version.
    return ZJson::ToQString(m_vParam["Version"]) != AppConfig::GetVersion();
}

void ZSystemSetting::SetFirstInstall(bool first)
{
    SetValue("Version", first ? std::string() : ZStrCoding::QStringToUTF8(AppConfig::GetVersion()));
}
