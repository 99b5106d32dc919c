/*
 * Keeps a map from device to its owned list of keyboards and moves it to and from "vk.js". Loading
 * judges the file with ListsFit, takes the lists that fit and falls back to the packaged defaults.
 * Saving makes the text under the store's lock, hands it to LatestText, and WriteText then stages
 * and lands it with the lock released. Methods that change the store tell MemoryOwner before they
 * touch it, and changing the keyboards does not write them: a caller follows with Save or
 * SaveChange. The lock guards the map during a call, not the pointers a call returns.
 */
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include "common/base/ZJsonWrite.h"
#include "common/files/ZUserFile.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZTextConvert.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/LatestText.h"
#include "settings/store/MemoryOwner.h"
#include "settings/store/StoreSaver.h"

#include <QFileInfo>
#include <QStringList>
#include <mutex>

// Owns the lists. Text and TextWith read through each entry without a null check, so a slot must
// be filled before the lock is released.
std::map<QString, ZVKList*> ZVKeyboardMng::m_mapVKList;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

const char kKeyboardsFile[] = "vk.js";

// Recursive because methods such as CreateVKeyboard hold it while they call GetZVKList, which
// takes it again.
std::recursive_mutex& StoreLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Read and set only under StoreLock.
QString& DataFolderOverride()
{
    static QString folder;
    return folder;
}

// A file of lists is whole when each list would be written back whole.
bool ListsFit(const Json::Value& root, QString* why)
{
    // Stops at the first list that does not fit and names its device in `why`. An object without
    // members passes.
    for (auto it = root.begin(); it != root.end(); ++it) {
        QString wrong;
        if (!ZVKList::Fits(*it, &wrong)) {
            if (why)
                *why = QStringLiteral("%1: %2").arg(QString::fromStdString(it.name()), wrong);
            return false;
        }
    }
    return true;
}

// The default "vk.js" of "data.rs"; empty when there is none.
QByteArray Defaults()
{
    ZUnZip zip;
    if (!zip.OpenZip(ZGlobal::GetResPath() + QStringLiteral("/data.rs")))
        return QByteArray();
    return zip.GetZipItemData(QLatin1String(kKeyboardsFile));
}

// The writer handed to LatestText. StageText's failure is returned without a second message; only
// a failed landing is told here.
bool WriteText(const QString& path, const QByteArray& text)
{
    ZUserFile::Staged staged;
    if (!ZVKeyboardMng::StageText(staged, path, text))
        return false;
    if (staged.Land())
        return true;
    ZUserFile::TellNotWritten(path, QStringLiteral("cannot be written"));
    return false;
}

} // namespace

void ZVKeyboardMng::SetDataFolder(const QString& folder)
{
    // Only later FilePath calls see the new folder; the lists in memory stay as they are.
    Guard guard(StoreLock());
    DataFolderOverride() = folder;
}

QString ZVKeyboardMng::FilePath()
{
    Guard guard(StoreLock());
    const QString folder = DataFolderOverride().isEmpty() ? AppConfig::GetDataPath() : DataFolderOverride();
    return folder + QLatin1Char('/') + QLatin1String(kKeyboardsFile);
}

bool ZVKeyboardMng::LoadCfg(QString path)
{
    const IEKeySetting::FileWork work(QFileInfo(path).fileName(), "read");
    // Read without ListsFit, unlike in Load: a list that does not fit does not make the file
    // damaged here, it is just left out by TakeLists.
    ZUserFile::sRead read = ZUserFile::Read(path);
    if (read.state != ZUserFile::State::Whole)
        return false;
    TakeLists(read.value);
    return true;
}

// Merges into the store: a device that `root` does not name, or names with null, keeps the list it
// has. A device that is taken has its old list deleted, and with it the keyboards callers may
// point to.
void ZVKeyboardMng::TakeLists(const Json::Value& root)
{
    MemoryOwner::NoteChange("keyboards read from a file");
    Guard guard(StoreLock());
    QStringList skipped;
    for (const std::string& name : root.getMemberNames()) {
        // Built with its length, the inverse of the UTF-8 key that Text writes.
        const QString dev = QString::fromUtf8(name.c_str(), int(name.size()));
        const Json::Value& entry = root[name];
        if (entry.isNull())
            continue;   // an empty list as saved: nothing to read
        // Judged per device: one keyboard that does not fit leaves out the device's whole list, so
        // that no list is taken cut.
        if (!ZVKList::Fits(entry)) {
            skipped << dev;
            continue;
        }
        auto* list = new ZVKList;
        list->InitWithJson(entry);
        // For a new device the slot starts as null, and deleting null does nothing.
        ZVKList*& slot = m_mapVKList[dev];
        delete slot;
        slot = list;
    }
    if (!skipped.isEmpty())
        g_Log.WriteLog(QStringLiteral("Virtual keyboards that do not read whole, left out: %1")
                           .arg(skipped.join(QStringLiteral(", "))));
}

// False does not mean an empty store: after a damaged or unreadable file the lists that fit, or
// the defaults, may be in use. True also comes from defaults loaded because the file held nothing.
bool ZVKeyboardMng::Load()
{
    // The store's lock is not held around a write of the file: an import
    // holds that file's writes while it makes the store's text.
    const QString path = FilePath();
    const IEKeySetting::FileWork work(QLatin1String(kKeyboardsFile), "read");
    ZUserFile::sRead read = ZUserFile::Read(path, &ListsFit);
    switch (read.state) {
    case ZUserFile::State::Whole:
        TakeLists(read.value);
        return true;
    case ZUserFile::State::Damaged:
        // Only an object has members for TakeLists to go through; anything else goes on to the
        // defaults.
        if (read.value.isObject()) {
            // Lists that do not fit are never cut: the file is kept aside
            // before anything is saved, the lists that fit are used.
            ZUserFile::KeepAsideAndTell(path, read, sFileNotice::ReadPartUsed);
            TakeLists(read.value);
            return false;
        }
        // The defaults take the file's place once its text is kept.
        LoadDefaults(ZUserFile::KeepAsideAndTell(path, read, sFileNotice::DefaultsUsed));
        return false;
    case ZUserFile::State::Unreadable:
        ZUserFile::TellUnreadable(path, read.why, sFileNotice::DefaultsUsed);
        LoadDefaults(false);
        return false;
    case ZUserFile::State::Nothing:
        break;
    }
    return LoadDefaults(true);
}

bool ZVKeyboardMng::LoadDefaults(bool write)
{
    const QByteArray bytes = Defaults();
    // The defaults pass the same test as a user's file. If they fail it, or there are none, both
    // the store and "vk.js" stay unchanged.
    ZUserFile::sRead defaults = ZUserFile::Judge(bytes, &ListsFit);
    if (defaults.state != ZUserFile::State::Whole)
        return false;
    if (write) {
        // Written as a save is: a refused write is told, and waits for the
        // next write of the file or the program's end.
        const QString path = FilePath();
        // The packaged bytes are written as they are, not made again from the store. The result of
        // the write is not looked at: the defaults are used in memory either way.
        LatestText::Ask(path, bytes, &WriteText);
        LatestText::Write(path);
    }
    TakeLists(defaults.value);
    return true;
}

QByteArray ZVKeyboardMng::Text()
{
    Guard guard(StoreLock());
    Json::Value root;
    // A device with an empty list is written as null, which TakeLists passes over when it reads
    // the file again.
    for (const auto& entry : m_mapVKList)
        root[entry.first.toUtf8().toStdString()] = entry.second->ToJson();
    return QByteArray::fromStdString(ZJson::IndentedText(root));
}

bool ZVKeyboardMng::Save()
{
    const QString path = FilePath();
    // Text takes the lock and releases it before Write starts, so the store is not locked during
    // the file work.
    LatestText::Ask(path, Text(), &WriteText);
    return LatestText::Write(path);
}

void ZVKeyboardMng::SaveChange()
{
    MemoryOwner::NoteChange("a change of the keyboards");
    // The text of the store now. The saver's thread writes the newest text
    // asked when it comes to it: an import that landed the keyboards with
    // its settings since is not undone by this older text.
    const QString path = FilePath();
    LatestText::Ask(path, Text(), &WriteText);
    // Captures the path alone: the text is looked up when the work runs. The copied path keeps it
    // matched to the text asked above, even if SetDataFolder is called in between.
    StoreSaver::RunOffKept([path] { LatestText::Write(path); });
}

QByteArray ZVKeyboardMng::TextWith(const QString& dev, const Json::Value& list)
{
    Guard guard(StoreLock());
    Json::Value root(Json::objectValue);
    for (const auto& entry : m_mapVKList)
        root[entry.first.toUtf8().toStdString()] = entry.second->ToJson();
    // As the list would hold it once taken (ResetDevVKeyboard).
    ZVKList taken;
    // Goes through a real list so that elements FromJson refuses drop out here just as they would
    // in the store.
    taken.InitWithJson(list);
    // Replaces the device's entry made in the loop, or adds one for a device the store does not
    // know.
    root[dev.toUtf8().toStdString()] = taken.ToJson();
    return QByteArray::fromStdString(ZJson::IndentedText(root));
}

bool ZVKeyboardMng::StageText(ZUserFile::Staged& staged, const QString& path, const QByteArray& text)
{
    // What the file holds that this text would not write stays aside first.
    const IEKeySetting::FileWork work(QFileInfo(path).fileName(), "write");
    // Must come before Stage: the file's present content has to be judged, and kept aside if need
    // be, while it is still in place.
    if (!ZUserFile::MayReplace(path, &ListsFit))
        return false;
    if (staged.Stage(path, text))
        return true;
    ZUserFile::TellNotWritten(path, QStringLiteral("cannot be written"));
    return false;
}

void ZVKeyboardMng::Release()
{
    MemoryOwner::NoteChange("the keyboards released");
    Guard guard(StoreLock());
    for (auto& entry : m_mapVKList)
        delete entry.second;
    // The map stays usable: GetZVKList registers a fresh list on the next request. Pointers handed
    // out earlier are dead.
    m_mapVKList.clear();
}

// Even a lookup can change the store: an unknown device is registered here, so the finders built
// on this method add it too, and the next save writes it as null. The change is noted only in that
// case.
ZVKList* ZVKeyboardMng::GetZVKList(const QString& dev)
{
    Guard guard(StoreLock());
    ZVKList*& list = m_mapVKList[dev];
    if (!list) {
        MemoryOwner::NoteChange("a device's keyboards added");
        list = new ZVKList;
    }
    return list;
}

Json::Value ZVKeyboardMng::GetDevVKListJson(const QString& dev)
{
    Guard guard(StoreLock());
    return GetZVKList(dev)->ToJson();
}

void ZVKeyboardMng::ResetDevVKeyboard(const QString& dev, const Json::Value& list)
{
    MemoryOwner::NoteChange("a device's keyboards replaced");
    Guard guard(StoreLock());
    auto it = m_mapVKList.find(dev);
    if (it != m_mapVKList.end()) {
        // Callers' pointers to the old list and its keyboards end here, even when the new
        // keyboards are the same.
        delete it->second;
        m_mapVKList.erase(it);
    }
    auto* fresh = new ZVKList;
    // The result is not needed: for anything but an array the list is simply left empty, and
    // unreadable elements are dropped without a log line.
    fresh->InitWithJson(list);
    m_mapVKList[dev] = fresh;
}

QString ZVKeyboardMng::CreateVKeyboard(const QString& dev, int layout)
{
    MemoryOwner::NoteChange("a keyboard added");
    Guard guard(StoreLock());
    return GetZVKList(dev)->CreateVK(layout);
}

bool ZVKeyboardMng::RemoveVKeyboard(const QString& dev, const QString& guid)
{
    MemoryOwner::NoteChange("a keyboard removed");
    Guard guard(StoreLock());
    // For an unknown device this gives false, yet leaves an empty list registered.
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
    // Only proposes a name and sets nothing. A name `kb` itself bears counts as taken: if it is in
    // the list under the bare type name, the answer is that name plus 1. A null `kb` gets the text
    // for an unknown type.
    return GetZVKList(dev)->CreateVKeyboardName(kb ? kb->GetLayout() : -1);
}

// CreateVK stores this text as the keyboard's own name, so a keyboard keeps the wording it was
// created with.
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
    // A caller that must tell an unnamed keyboard from a named one passes false and gets the empty
    // name.
    if (kb->CustomName.isEmpty() && typeNameWhenEmpty)
        return GetVKeyBoardTypeName(kb->GetLayout());
    return kb->CustomName;
}
