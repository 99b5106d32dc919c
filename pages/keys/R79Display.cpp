/*
 * Builds the content shown on display key pads from the settings store and sends it out. Update
 * calls Build once, and Build asks StoreType and ConfigFor which type and configuration to read.
 * No state is kept between calls.
 */
#include "pages/keys/R79Display.h"

#include "common/files/ZDirObj.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"
#include "model/DevInterface.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"

#include <vector>

namespace {

// Application paths in the one form they are compared in.
QString NormalPath(const QString& path) { return ZDirObj::QualifyFile(path.trimmed()); }

} // namespace

namespace R79Display {

QString StoreType()
{
    // The lock covers the walk over the tree and ends on return, before Build makes its further
    // calls to the store.
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    const Json::Value& root = IEKeySetting::Root();
    if (!root.isObject())
        return ZKeyPadTypes::R79_Display;
    QString found;
    for (const std::string& member : root.getMemberNames()) {
        const QString name = QString::fromStdString(member);
        if (name == ZKeyPadTypes::R79_Display)
            return name;
        // Remembers the first name that matches apart from case, but the loop goes on because an
        // exact match still wins.
        if (found.isEmpty() && ZKeyPadTypes::Is(name, ZKeyPadTypes::R79_Display))
            found = name;
    }
    return found.isEmpty() ? ZKeyPadTypes::R79_Display : found;
}

QString ConfigFor(const QString& appPath)
{
    const QString app = NormalPath(appPath);
    // Both paths are normalised first, so different spellings of this program's path compare
    // equal.
    if (app.isEmpty() || app == NormalPath(ZGlobal::GetAppFullPath()))
        return DevInterface::GetCurCfg();
    return IEKeySetting::GetAppCfgName(StoreType(), app);
}

Json::Value Build(int type, const QString& appPath)
{
    const QString dev = StoreType();
    const QString cfg = ConfigFor(appPath);
    const int group = IEKeySetting::GetKeyCfgGroupNum(dev);

    Json::Value content(Json::objectValue);
    content["Type"] = type;
    content["Time"] = Json::Int64(ZGlobal::Time_GetTime());
    content["GroupNum"] = group;
    content["GroupName"] = ZStrCoding::QStringToUTF8(IEKeySetting::GetKeyGroupName(dev, cfg, group));

    sUITabletConfig config;
    IEKeySetting::GetTabletConfig(dev, cfg, config);
    Json::Value& texts = content["KeyText"] = Json::Value(Json::arrayValue);
    // One text is appended per key, so the array has kKeyTexts entries and its index is the key
    // number.
    for (int i = 0; i < kKeyTexts; ++i) {
        sUIShortkeyInfo info;
        config.GetShortkeyInfo(EKeyType_HKey, i, info);
        texts.append(ZStrCoding::QStringToUTF8(info.GetFuncText(QString(), false)));
    }
    return content;
}

void Update(int type, const QString& appPath)
{
    // Built once before the loop, so every pad gets the same content and time. Devices whose
    // information cannot be read are skipped.
    const Json::Value content = Build(type, appPath);
    std::vector<QString> devices;
    DevInterface::GetDevList(devices);
    for (const QString& id : devices) {
        sTabletInfo info;
        if (DevInterface::GetDevInfo(id, info) && ZKeyPadTypes::Is(info.sDevType, ZKeyPadTypes::R79_Display))
            DevInterface::SendMsgToDriverWithDevUUID(id, 40, content);
    }
}

} // namespace R79Display
