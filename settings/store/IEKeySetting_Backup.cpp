// Copies of the whole tree and backups of one device's settings ("*.ek")
// together with its on-screen keyboards.
#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/EKTree.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <QFileInfo>

bool IEKeySetting::SaveAs(QString path)
{
    // The tree is let go of before the store's lock is waited for.
    std::string text;
    {
        TreeGuard guard(TreeMutex());
        text = ToFileText(Root());
    }
    return WriteSettingsText(text, path);
}

bool IEKeySetting::SaveDevEKeyCfg(QString dev, QString path)
{
    Json::Value backup(Json::objectValue);
    {
        TreeGuard guard(TreeMutex());
        const std::string key = EKTree::Utf8(dev);
        if (!EKTree::Has(&Root(), key))
            return false;
        backup["EKeyCfg"] = Root()[key];
        backup["RDCode"] = key;
    }
    backup["VKList"] = ZVKeyboardMng::GetDevVKListJson(dev);
    return WriteSettingsFile(backup, path);
}

bool IEKeySetting::LoadDevEKeyCfg(QString dev, QString path)
{
    Json::Value backup;
    {
        const FileWork work(QFileInfo(path).fileName(), "read");
        if (!ZGlobal::JsonObjectFromFile(path, backup, 1))
            return false;
    }
    const Json::Value& code = ZJson::Member(backup, "RDCode");
    const Json::Value& node = ZJson::Member(backup, "EKeyCfg");
    if (!code.isString() || !node.isObject())
        return false;
    const bool hasKeyboards = backup.isMember("VKList");
    const Json::Value& keyboards = backup["VKList"];
    if (!ZVKList::Fits(keyboards))
        return false;   // keyboards a save would cut
    if (QString::fromUtf8(code.asCString()).trimmed().compare(dev.trimmed(), Qt::CaseInsensitive) != 0)
        return false; // another device's backup

    {
        TreeGuard guard(TreeMutex());
        // Under the device's own name, whatever the case of the file's code.
        Json::Value* slot = EKTree::At(&Root(), EKTree::Utf8(dev));
        if (!slot)
            return false;
        *slot = node;
        NoteUnsaved();
    }
    if (hasKeyboards)
        ZVKeyboardMng::ResetDevVKeyboard(dev, keyboards);
    return true;
}

bool IEKeySetting::ResetDevEKeyCfg(QString dev, Json::Value& node)
{
    TreeGuard guard(TreeMutex());
    Json::Value* slot = EKTree::At(&Root(), EKTree::Utf8(dev));
    if (!slot)
        return false; // a root that is no object holds no devices
    *slot = node;
    return true;
}
