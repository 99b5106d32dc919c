// Copies of the whole tree and backups of one device's settings ("*.ek")
// together with its on-screen keyboards.
#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/EKTree.h"
#include "settings/store/MemoryOwner.h"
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

bool IEKeySetting::SaveDevEKeyCfg(QString dev, QString path, const Json::Value& keyboards)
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
    backup["VKList"] = keyboards;
    return WriteSettingsFile(backup, path);
}

bool IEKeySetting::ReadBackup(QString dev, QString path, sBackup& backup)
{
    Json::Value read;
    {
        const FileWork work(QFileInfo(path).fileName(), "read");
        if (!ZGlobal::JsonObjectFromFile(path, read, 1))
            return false;
    }
    const Json::Value& code = ZJson::Member(read, "RDCode");
    Json::Value& node = read["EKeyCfg"];
    if (!code.isString() || !node.isObject())
        return false;
    backup.hasKeyboards = read.isMember("VKList");
    if (!ZVKList::Fits(ZJson::Member(read, "VKList")))
        return false;   // keyboards a save would cut
    if (QString::fromUtf8(code.asCString()).trimmed().compare(dev.trimmed(), Qt::CaseInsensitive) != 0)
        return false; // another device's backup
    {
        // A root that is no object holds no devices.
        TreeGuard guard(TreeMutex());
        if (!Root().isObject() && !Root().isNull())
            return false;
    }
    backup.dev = dev;
    // Under the device's own name, whatever the case of the file's code.
    backup.node = Json::Value(Json::objectValue);
    backup.node[EKTree::Utf8(dev)].swap(node);
    if (backup.hasKeyboards)
        backup.keyboards.swap(read["VKList"]);
    return true;
}

bool IEKeySetting::TakeBackup(sBackup& backup)
{
    TreeGuard guard(TreeMutex());
    const std::string key = EKTree::Utf8(backup.dev);
    Json::Value* slot = EKTree::At(&Root(), key);
    if (!slot || !backup.node.isMember(key))
        return false;
    MemoryOwner::NoteChange("an import taken into the tree");
    // The node replaced stays in the backup: freed where the backup goes
    // (the store's thread), not on this one.
    slot->swap(backup.node[key]);
    return true;
}

bool IEKeySetting::ResetDevEKeyCfg(QString dev, Json::Value& node)
{
    MemoryOwner::NoteChange("a device's node reset");
    TreeGuard guard(TreeMutex());
    Json::Value* slot = EKTree::At(&Root(), EKTree::Utf8(dev));
    if (!slot)
        return false; // a root that is no object holds no devices
    *slot = node;
    return true;
}
