/*
 * Holds the device capability catalogue as one JSON tree and answers lookups from it by model
 * name. The LoadDevCfg calls lead to LoadFromMemory, which swaps in the new tree, drops the cached
 * records and raises the generation counter. Lookups take the same mutex and hand out copies, so
 * callers keep nothing that a reload could pull away.
 */
#include "settings/catalog/IDevCfg.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

// Not recursive: code that holds it must not call another locking method of this class.
std::mutex& CatalogueMutex()
{
    static std::mutex m;
    return m;
}

Json::Value& CfgRoot()
{
    static Json::Value root;
    return root;
}

// Atomic, so Generation can read it without the mutex.
std::atomic<uint64_t> g_cfgGeneration{0};

std::map<QString, sDevCfg_ForClient>& Cache()
{
    static std::map<QString, sDevCfg_ForClient> cache;
    return cache;
}

// The model's entry; null when the catalogue has none of that exact name.
const Json::Value& EntryOf(const QString& cfgName)
{
    // The reference points into the shared tree and holds only while the caller keeps the mutex.
    return ZJson::Member(CfgRoot(), ZStrCoding::QStringToUTF8(cfgName).c_str());
}

} // namespace

bool IDevCfg::LoadDevCfg(QString* why) { return LoadDevCfg(ZGlobal::GetResPath() + "/data.rs", why); }

bool IDevCfg::LoadDevCfg(const QString& archive, QString* why)
{
    const QString entry = QStringLiteral("TabletCfg.dt");
    QString wrong;
    // LoadFromMemory runs even when the entry could not be read, which is what empties the
    // catalogue on failure.
    const bool ok = LoadFromMemory(ZUnZip::ReadEntry(archive, entry, &wrong), &wrong);
    if (!ok && why)
        *why = QStringLiteral("%1: %2: %3").arg(archive, entry, wrong);
    return ok;
}

bool IDevCfg::LoadFromMemory(const QByteArray& text, QString* why)
{
    Json::Value root;
    QString wrong;
    const bool ok = ZGlobal::JsonObjectFromMemory(text, root, 1, &wrong); // anything else leaves it null
    // A reason already given by the archive reader is kept, as it lies nearer to the cause than a
    // parse error on missing text.
    if (!ok && why && why->isEmpty())
        *why = wrong;
    // Parsing is done by now, so lookups wait only for the swap. The old tree moves into root,
    // which was declared before the lock and is therefore freed after its release.
    std::lock_guard<std::mutex> lock(CatalogueMutex());
    CfgRoot().swap(root);
    Cache().clear();
    ++g_cfgGeneration;
    return ok;
}

uint64_t IDevCfg::Generation() { return g_cfgGeneration.load(); }

int IDevCfg::GetLangs(QString cfgName)
{
    std::lock_guard<std::mutex> lock(CatalogueMutex());
    const Json::Value& e = EntryOf(cfgName);
    if (e.isNull())
        return 0;
    int v = ZJson::Int(e, "Langs");
    // Zero is reserved for an unknown model, so a known one without a mask gives -1, all bits set.
    return v == 0 ? -1 : v;
}

bool IDevCfg::GetDevCfgInfo(QString cfgName, sDevCfg_ForClient& info)
{
    std::lock_guard<std::mutex> lock(CatalogueMutex());
    const Json::Value& e = EntryOf(cfgName);
    if (e.isNull())
        return false;
    // The cache is asked only after the model was found in the tree; a reload clears it along with
    // the tree.
    auto it = Cache().find(cfgName);
    if (it != Cache().end()) {
        info = it->second;
        return true;
    }
    info.EnablePenKey0 = ZJson::Bool(e, "EnablePenKey0");
    info.IsTouchHKey = ZJson::Bool(e, "IsTouchHKey");
    info.LCD = ZJson::Bool(e, "LCD");
    info.Dormant = ZJson::Bool(e, "Dormant");
    info.bOSD = ZJson::Bool(e, "bOSD");
    info.battery = ZJson::Bool(e, "battery");
    info.bluetooth = ZJson::Bool(e, "bluetooth");
    info.isMonitor = ZJson::Bool(e, "isMonitor");
    info.isTouchMonitor = ZJson::Bool(e, "isTouchMonitor");
    info.bMultimedia = ZJson::Bool(e, "bMultimedia");
    info.mouseModel = ZJson::Bool(e, "mouseModel");
    info.HideEnableHKey = ZJson::Bool(e, "HideEnableHKey");
    info.EnablePressKeyView = ZJson::Bool(e, "EnablePressKeyView");
    info.EnableKeyGroup = ZJson::Bool(e, "EnableKeyGroup");
    info.hkeyNum = ZJson::Int(e, "hkeyNum");
    info.skeyNum = ZJson::Int(e, "skeyNum");
    info.PenKeyCount = ZJson::Int(e, "PenKeyCount");
    info.mkeyNum = ZJson::Int(e, "mkeyNum");
    info.penModel = ZJson::String(e, "penModel");
    info.ProductName = ZJson::String(e, "ProductName");
    info.ProductName_Abroad = ZJson::String(e, "ProductName_Abroad");
    Cache()[cfgName] = info;
    return true;
}

bool IDevCfg::GetDevConfig_MKeyType(QString cfgName, int index, sMKeyItemConfig& cfg)
{
    std::lock_guard<std::mutex> lock(CatalogueMutex());
    const Json::Value& conf = ZJson::Member(EntryOf(cfgName), "MKeyConfig");
    // Index 2 looks up "MKey2".
    std::string member = "MKey" + std::to_string(index);
    const Json::Value& item = ZJson::Member(conf, member.c_str());
    if (item.isNull())
        return false;
    cfg.MKeyType = ZJson::Int(item, "MKeyType");
    cfg.FuncGroupCount = ZJson::Int(item, "FuncGroupCount");
    return true;
}

Json::Value IDevCfg::Entry(QString cfgName)
{
    std::lock_guard<std::mutex> lock(CatalogueMutex());
    return EntryOf(cfgName);
}

Json::Value IDevCfg::Catalogue()
{
    std::lock_guard<std::mutex> lock(CatalogueMutex());
    return CfgRoot();
}
