// Application entries of a device ("Apps") and its key groups.
#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "settings/ZDevContext.h"
#include "settings/store/EKApps.h"
#include "settings/store/EKGroups.h"
#include "settings/store/EKTree.h"

namespace {

// The maps that belong to a key group. Pen keys are not among them, as they are stored outside the
// groups.
const char* const kKeyMaps[] = { "HKeys", "SKeys", "MKeys" };

} // namespace

QStringList IEKeySetting::GetAllAppPath(QString dev)
{
    TreeGuard guard(TreeMutex());
    return EKApps::AllPaths(DevNode(dev));
}

QString IEKeySetting::GetAppPathByCfgName(QString dev, QString name)
{
    TreeGuard guard(TreeMutex());
    const Json::Value* entry = FindAppEntry(DevNode(dev), name);
    return entry ? EKApps::PathOf(*entry) : QString();
}

// Does the same lookup as GetAppPathByCfgName: either way the caller gets the path stored in the
// entry, not the string it passed in, and a null string when there is no entry.
QString IEKeySetting::GetAppCfgName(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    const Json::Value* entry = FindAppEntry(DevNode(dev), app);
    return entry ? EKApps::PathOf(*entry) : QString();
}

QString IEKeySetting::CreateAppConfig(QString dev, QString app)
{
    Json::Value node;
    // Asked before the tree is locked, so the lock is not held during the call. A default that is
    // no object counts as none.
    const bool factory = ZDevContext::GetDevDefaultEKeyCfg(dev, node) && node.isObject();

    TreeGuard guard(TreeMutex());
    if (!factory) {
        // The device's current key settings, flat and as group "0".
        node = GetAppCfg(dev, QString());
        if (!node.isObject())
            node = Json::Value(Json::objectValue);
        // The flat maps stay and group "0" gets a copy of each: a key0 in HKeys is then found
        // under KeyGroup/0/HKeys too. A map that is absent becomes a null member in both places.
        for (const char* map : kKeyMaps)
            node["KeyGroup"]["0"][map] = node[map];
    }
    // Set after the node is filled, so it replaces an AppPath that came with the copied settings.
    node["AppPath"] = EKTree::Utf8(app);

    Json::Value* apps = EKTree::Path(&Root(), { EKTree::Utf8(dev), "Apps" });
    if (!apps || !(apps->isArray() || apps->isNull()))
        return QString(); // no place for an entry: nothing created
    // Appending to a null value turns it into an array, so the first application needs no array
    // made beforehand.
    apps->append(node);
    SaveChange();
    return EKApps::PathOf(node);
}

QString IEKeySetting::RemoveAppConfig(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    const Json::Value* entry = FindAppEntry(node, app);
    if (!entry)
        return QString();
    const QString name = EKApps::PathOf(*entry);
    // The pen settings go with the entry, never without it.
    DigitalPen_RemoveAppConfig(dev, name);
    Json::Value& apps = (*node)["Apps"];
    for (Json::ArrayIndex i = 0; i < apps.size(); ++i) {
        // Found by address, so exactly the entry looked up goes. The loop must end with the
        // removal: later entries move down one place and `entry` no longer points to the one
        // meant.
        if (&apps[i] == entry) {
            Json::Value removed;
            apps.removeIndex(i, &removed);
            break;
        }
    }
    SaveChange();
    return name;
}

void IEKeySetting::DigitalPen_RemoveAppConfig(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    // Has is asked first because [] on a missing member would add a null "DPens" to the device.
    if (!node || !EKTree::Has(node, "DPens"))
        return;
    Json::Value& pens = (*node)["DPens"];
    if (!pens.isObject())
        return;
    const Json::Value* entry = FindAppEntry(node, app);
    // Without an entry the pen settings can still be cleared, under the identity made from the
    // name passed in.
    const QString path = entry ? EKApps::PathOf(*entry) : EKApps::Identity(app);
    std::vector<std::string> keys{EKApps::PenMember(path)};
    // The name earlier versions gave goes when no other entry goes by it.
    const std::string old = EKApps::OldPenMember(path);
    bool shared = false;
    // GetAllAppPath locks the tree again on this thread, so TreeMutex has to allow nested locking.
    // The application's own entry is still listed here, and comparing the keys keeps it from
    // counting as another.
    for (const QString& other : GetAllAppPath(dev))
        shared = shared || (EKApps::Key(other) != EKApps::Key(path) && EKApps::OldPenMember(other) == old);
    if (!shared && !old.empty())
        keys.push_back(old);
    for (Json::Value& pen : pens)
        if (pen.isObject())
            for (const std::string& key : keys)
                pen.removeMember(key);
}

void IEKeySetting::SelectKeyCfgGroup(QString dev, int index)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    if (!node)
        return;
    (*node)["KeyCfgGroupNum"] = index;
    SaveChange();
}

int IEKeySetting::GetKeyCfgGroupNum(QString dev)
{
    TreeGuard guard(TreeMutex());
    const Json::Value* node = DevNode(dev);
    // A device without a node reads as group 0, the one CreateAppConfig fills.
    return node ? ZJson::Int(*node, "KeyCfgGroupNum") : 0;
}

void IEKeySetting::SetKeyGroupName(QString dev, QString app, int index, QString name)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        return;
    const std::string g = std::to_string(index);
    // A group named before it exists is made first, as a key change makes it.
    EKGroups::Make(*node, g);
    if (Json::Value* slot = EKTree::Path(node, { "KeyGroup", g, "Name" })) {
        *slot = EKTree::Utf8(name);
        SaveChange();
    }
}

// Unlike SetKeyGroupName, this makes no group and asks for no save.
QString IEKeySetting::GetKeyGroupName(QString dev, QString app, int index)
{
    TreeGuard guard(TreeMutex());
    const Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        return QString();
    const Json::Value& group = ZJson::Member(ZJson::Member(*node, "KeyGroup"), std::to_string(index).c_str());
    return ZJson::String(group, "Name", QString::fromLatin1(""));
}
