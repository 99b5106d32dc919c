#include "settings/vkeyboard/ZVKeyboardMng.h"

#include "common/base/ZMemery.h"
#include "common/files/ZBadFile.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZTextConvert.h"

#include <QFileInfo>
#include <QStringList>
#include <mutex>

std::map<QString, ZVKList*> ZVKeyboardMng::m_mapVKList;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

std::recursive_mutex& StoreLock()
{
    static std::recursive_mutex lock;
    return lock;
}

QString& DataFolderOverride()
{
    static QString folder;
    return folder;
}

// A file whose entries did not all read: its text as read, kept aside before
// the first save writes it without them.
struct Dropped {
    QString path;
    QByteArray text;
    QStringList entries;
};

Dropped& LastDropped()
{
    static Dropped dropped;
    return dropped;
}

// True when the file holds something other than the text null (what an
// empty store saves): user data that a default must not silently replace.
bool HoldsUserData(const QString& path)
{
    QByteArray bytes;
    if (!ZGlobal::ReadFile(path, bytes))
        return false;
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    bytes = bytes.trimmed();
    return !bytes.isEmpty() && bytes != "null";
}

} // namespace

void ZVKeyboardMng::SetDataFolder(const QString& folder)
{
    Guard guard(StoreLock());
    DataFolderOverride() = folder;
}

QString ZVKeyboardMng::FilePath()
{
    Guard guard(StoreLock());
    const QString folder = DataFolderOverride().isEmpty() ? AppConfig::GetDataPath() : DataFolderOverride();
    return folder + QStringLiteral("/vk.js");
}

bool ZVKeyboardMng::LoadCfg(QString path)
{
    QByteArray bytes;
    Json::Value root;
    if (!ZGlobal::ReadFile(path, bytes) || !ZGlobal::JsonObjectFromMemory(bytes, root, 1))
        return false;
    Guard guard(StoreLock());
    QStringList skipped;
    for (const std::string& name : root.getMemberNames()) {
        const QString dev = QString::fromUtf8(name.c_str(), int(name.size()));
        const Json::Value& entry = root[name];
        if (entry.isNull())
            continue;   // an empty list as saved: nothing to read
        auto* list = new ZVKList;
        std::vector<int> keyboards;
        if (!list->InitWithJson(entry, &keyboards)) {
            delete list;
            skipped << dev;
            continue;
        }
        for (int i : keyboards)
            skipped << QStringLiteral("%1[%2]").arg(dev).arg(i);
        ZVKList*& slot = m_mapVKList[dev];
        delete slot;
        slot = list;
    }
    Dropped& dropped = LastDropped();
    if (!skipped.isEmpty()) {
        g_Log.WriteLog(QStringLiteral("Virtual keyboards of %1 that do not read, left out: %2")
                           .arg(path, skipped.join(QStringLiteral(", "))));
        dropped = Dropped {path, bytes, skipped};
    } else if (dropped.path == path) {
        dropped = Dropped();
    }
    return true;
}

bool ZVKeyboardMng::Load()
{
    Guard guard(StoreLock());
    const QString path = FilePath();
    if (LoadCfg(path))
        return true;
    // What did not load must not be saved over, default or not.
    if (HoldsUserData(path) && !ZBadFile::KeepAside(path, QStringLiteral("not one object of keyboard lists")))
        return false;
    ZUnZip zip;
    if (!zip.OpenZip(ZGlobal::GetResPath() + QStringLiteral("/data.rs")))
        return false;
    const QByteArray bytes = zip.GetZipItemData(QStringLiteral("vk.js"));
    if (bytes.isEmpty())
        return false;
    const QString folder = QFileInfo(path).path();
    if (!ZDirObj::CreateDir(folder) && !ZDirObj::DirectoryExists(folder))
        return false;
    ZMemery::SaveData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), path);
    return LoadCfg(path);
}

bool ZVKeyboardMng::Save()
{
    Guard guard(StoreLock());
    Json::Value root;
    for (const auto& entry : m_mapVKList)
        root[entry.first.toUtf8().toStdString()] = entry.second->ToJson();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, root);
    const QString path = FilePath();
    // What did not read goes with this save: the text that had it is kept.
    Dropped& dropped = LastDropped();
    if (dropped.path == path) {
        if (!ZBadFile::KeepAside(path, dropped.text,
                                 QStringLiteral("left out: %1").arg(dropped.entries.join(QStringLiteral(", ")))))
            return false;
        dropped = Dropped();
    }
    return ZMemery::SaveData(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), path);
}

void ZVKeyboardMng::Release()
{
    Guard guard(StoreLock());
    for (auto& entry : m_mapVKList)
        delete entry.second;
    m_mapVKList.clear();
}

ZVKList* ZVKeyboardMng::GetZVKList(const QString& dev)
{
    Guard guard(StoreLock());
    ZVKList*& list = m_mapVKList[dev];
    if (!list)
        list = new ZVKList;
    return list;
}

Json::Value ZVKeyboardMng::GetDevVKListJson(const QString& dev)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->ToJson();
}

void ZVKeyboardMng::ResetDevVKeyboard(const QString& dev, const Json::Value& list)
{
    Guard guard(StoreLock());
    auto it = m_mapVKList.find(dev);
    if (it != m_mapVKList.end()) {
        delete it->second;
        m_mapVKList.erase(it);
    }
    auto* fresh = new ZVKList;
    fresh->InitWithJson(list);
    m_mapVKList[dev] = fresh;
}

QString ZVKeyboardMng::CreateVKeyboard(const QString& dev, int layout)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->CreateVK(layout);
}

bool ZVKeyboardMng::RemoveVKeyboard(const QString& dev, const QString& guid)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->RemoveVK(guid);
}

ZVKeyboard* ZVKeyboardMng::FindVKeyboard(const QString& dev, const QString& guid)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->FindVK(guid);
}

void ZVKeyboardMng::GetVKeyboardIDList(const QString& dev, std::vector<QString>& out)
{
    Guard guard(StoreLock());
    GetZVKList(dev)->GetVKIDList(out);
}

ZVKeyboard* ZVKeyboardMng::FindVKeyboardByIndex(const QString& dev, int position)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->FindVKByIndex(position);
}

int ZVKeyboardMng::GetIndex(const QString& dev, const ZVKeyboard* kb)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->GetIndex(kb);
}

QString ZVKeyboardMng::CreateVKeyBoardName(const QString& dev, const ZVKeyboard* kb)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->CreateVKeyboardName(kb ? kb->GetLayout() : -1);
}

QString ZVKeyboardMng::GetVKeyBoardTypeName(int layout)
{
    switch (layout) {
    case ZVKeyboard::Layout_Ring: return ZTextConvert::Text(QStringLiteral("径向键盘"));
    case ZVKeyboard::Layout_Rect: return ZTextConvert::Text(QStringLiteral("矩形键盘"));
    case ZVKeyboard::Layout_VList: return ZTextConvert::Text(QStringLiteral("纵向列表"));
    case ZVKeyboard::Layout_HList: return ZTextConvert::Text(QStringLiteral("横向列表"));
    default: return ZTextConvert::Text(QStringLiteral("错误的键盘类型"));
    }
}

QString ZVKeyboardMng::GetVKeyBoardName(const ZVKeyboard* kb, bool typeNameWhenEmpty)
{
    if (!kb)
        return QString();
    if (kb->CustomName.isEmpty() && typeNameWhenEmpty)
        return GetVKeyBoardTypeName(kb->GetLayout());
    return kb->CustomName;
}
