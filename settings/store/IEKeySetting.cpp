#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZJsonScan.h"
#include "common/base/ZJsonWrite.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZDirObj.h"
#include "common/files/ZUserFile.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/EKApps.h"
#include "settings/store/EKGroups.h"
#include "settings/store/EKTree.h"
#include "settings/store/MemoryOwner.h"
#include "settings/store/StoreSaver.h"

#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const char kFileName[] = "EKeySetting.dt";

// How long a save waits for the store's lock, which the driver holds only
// while it re-reads and writes the file.
constexpr int kStoreLockWaitMs = 5000;

// Where the members the driver writes are in a tree, by place: a key that
// stays when application entries move within "Apps".
using MetMembers = std::map<std::string, Json::Value>;

struct State {
    TreeLock tree;
    ZLockObj storeLock;
    std::mutex lockOpen;
    QString lockName = QString::fromLatin1(IEKeySetting::kStoreLockName);
    Json::Value root;
    QString dataFolder; // set for tests and tools
    // The settings file as the tree last met it (loaded or saved), and the
    // driver's members in it then; empty while the tree holds another text.
    QByteArray metText;
    MetMembers metMembers;
    uint64_t meetings = 0;   // counts the changes of metText
    // Changes made on the kept thread whose save has not begun writing the
    // tree yet, and saves under way: the tree then holds what the file may not.
    bool unsaved = false;
    int saving = 0;
};

std::atomic<std::thread::id> g_keptThread{std::thread::id()};
std::atomic<int> g_keptThreadFileWork{0};
// File work this thread is in (IEKeySetting::FileWork): what it does
// inside is that work's, not counted again.
thread_local int t_fileWorkDepth = 0;

bool OnKeptThread()
{
    const std::thread::id kept = g_keptThread.load();
    return kept != std::thread::id() && kept == std::this_thread::get_id();
}

// File work, which the kept thread never does: counted and logged there.
void NoteFileWork(const QString& what)
{
    if (t_fileWorkDepth > 0 || !OnKeptThread())
        return;
    ++g_keptThreadFileWork;
    g_Log.WriteLog(QStringLiteral("File work on the window's thread: %1").arg(what));
}

void NoteFileWork(const char* what) { NoteFileWork(QLatin1String(what)); }

// A user file's reads and writes (ZUserFile::SetWatch).
void NoteUserFileWork(const QString& path, const char* what)
{
    if (t_fileWorkDepth == 0 && OnKeptThread())
        NoteFileWork(QFileInfo(path).fileName() + QLatin1Char(' ') + QLatin1String(what));
}

State& S()
{
    static State state;
    return state;
}

// ---- the members the driver writes ----
// A save carries what the driver wrote since the tree last met the file
// over, unless the tree changed that member itself.

// False, `members` holding a part, when `goOn` said no midway.
bool DriverMembersOf(Json::Value& root, MetMembers& members, const std::function<bool()>& goOn)
{
    members.clear();
    return DriverMembers::ForEach(
        root,
        [&](const DriverMembers::sPlace& place, Json::Value& owner) {
            members[place.Key()] = owner.isMember(place.member) ? owner[place.member] : Json::Value();
        },
        goOn);
}

MetMembers DriverMembersOf(Json::Value& root)
{
    MetMembers members;
    DriverMembersOf(root, members, [] { return true; });
    return members;
}

// Numbers compare by value, whatever their type in the tree.
bool Same(const Json::Value& a, const Json::Value& b)
{
    if (a.isNumeric() && b.isNumeric())
        return a.asDouble() == b.asDouble();
    return a == b;
}

// Takes into `tree` what the driver wrote to the file since the tree last
// met it, where the tree has not changed that member itself meanwhile. A
// dial of a key group that was not made then read as the flat map's: the
// driver made the group since, and the tree makes it too (unless the tree
// dropped a group it had met).
void CarryDriverMembers(Json::Value& tree, const MetMembers& met, Json::Value& file)
{
    MemoryOwner::NoteChange("what the driver wrote, taken into the tree");
    using Place = DriverMembers::sPlace;
    std::map<std::string, Json::Value*> nodes;
    DriverMembers::ForEachNode(tree, [&](const std::string& key, Json::Value& node) { nodes.emplace(key, &node); });
    DriverMembers::ForEach(file, [&](const Place& place, Json::Value& owner) {
        const Json::Value& inFile = ZJson::Member(owner, place.member);
        auto before = met.find(place.Key());
        const bool madeSince = before == met.end() && place.kind == Place::GroupDial;
        if (madeSince)
            before = met.find(place.Flat().Key());
        const auto node = nodes.find(place.node);
        if (inFile.isNull() || before == met.end() || Same(inFile, before->second) || node == nodes.end())
            return;
        Json::Value& mine = *node->second;
        if (place.kind == Place::Display) {
            if (Same(ZJson::Member(mine, place.member), before->second))
                mine[place.member] = inFile;
            return;
        }
        const std::string group = place.kind == Place::GroupDial ? place.group : std::string();
        const Json::Value& flat = ZJson::Member(ZJson::Member(mine, "MKeys"), place.dial.c_str());
        const Json::Value* dial = place.kind == Place::GroupDial ? DriverMembers::Dial(mine, group, place.dial)
                                  : flat.isObject()              ? &flat
                                                                 : nullptr;
        const bool groupHere = place.kind != Place::GroupDial || EKGroups::Stored(mine, group);
        if (!dial || (!groupHere && !madeSince) || !Same(ZJson::Member(*dial, place.member), before->second))
            return;
        if (place.kind == Place::FlatDial)
            (*const_cast<Json::Value*>(dial))[place.member] = inFile;
        else
            DriverMembers::SetDialGroup(mine, group, place.dial, inFile);
    });
}

// The file's tree as far as a read of its change holds it (`read` read by
// the change since `met`): the changed object at its place, on the way to
// it only what names the nodes there as in the whole tree (an application
// entry's name, the entries of the same name before it). What is not there
// reads as absent: a member the driver did not change.
Json::Value FileAsChanged(const QByteArray& met, ZUserFile::sRead& read)
{
    Json::Value root(Json::objectValue);
    Json::Value* at = &root;
    const ZJson::TextScan scan(met);
    ZJson::sSpan span = scan.Root();
    const std::vector<ZJson::sStep>& path = read.at;
    for (size_t i = 0; i < path.size(); ++i) {
        const ZJson::sStep& step = path[i];
        if (step.index < 0) {
            at = &(*at)[step.name];
            span = scan.Member(span, step.name);
            continue;
        }
        const std::vector<ZJson::sSpan> elements = scan.Elements(span);
        if (step.index >= int(elements.size()))
            return Json::Value(Json::objectValue);
        *at = Json::Value(Json::arrayValue);
        at->resize(Json::ArrayIndex(step.index) + 1);
        span = elements[size_t(step.index)];
        Json::Value& element = (*at)[Json::ArrayIndex(step.index)];
        // An application entry of a device: "Apps" of a top member.
        if (i == 2 && path[1].index < 0 && path[1].name == "Apps") {
            const auto nameIn = [&](ZJson::sSpan entry) {
                Json::Value read(Json::objectValue);
                std::string text;
                if (scan.String(scan.Member(entry, "AppPath"), text))
                    read["AppPath"] = text;
                return DriverMembers::EntryName(read);
            };
            const std::string name = i + 1 == path.size() ? DriverMembers::EntryName(read.value) : nameIn(span);
            for (int e = 0; e < step.index; ++e) {
                if (scan.IsObject(elements[size_t(e)]) && nameIn(elements[size_t(e)]) == name)
                    (*at)[Json::ArrayIndex(e)]["AppPath"] = name;
            }
            if (i + 1 < path.size())
                element["AppPath"] = name;
        }
        at = &element;
    }
    at->swap(read.value);
    return root;
}

// Sets the path the programs hand to the driver; unchanged text is not
// written again, so readers on other threads never see it replaced.
void SetSaveFullPath(const QString& path)
{
    if (IEKeySetting::m_strSaveFullPath != path)
        IEKeySetting::m_strSaveFullPath = path;
}

} // namespace

QString IEKeySetting::m_strSaveFullPath;

void IEKeySetting::KeepFileOff(std::thread::id thread)
{
    if (thread != std::thread::id())
        ZUserFile::SetWatch(&NoteUserFileWork);
    g_keptThread = thread;
    // The thread kept off the files is the one that changes the memory.
    if (thread == std::this_thread::get_id())
        MemoryOwner::SetOwnerThisThread();
    else
        MemoryOwner::SetNoOwner();
}

int IEKeySetting::FileWorkOnKeptThread() { return g_keptThreadFileWork.load(); }

bool IEKeySetting::IsKeptThread() { return OnKeptThread(); }

IEKeySetting::FileWork::FileWork(const QString& file, const char* what)
{
    if (t_fileWorkDepth == 0 && OnKeptThread())
        NoteFileWork(file + QLatin1Char(' ') + QLatin1String(what));
    ++t_fileWorkDepth;
}

IEKeySetting::FileWork::~FileWork() { --t_fileWorkDepth; }

void IEKeySetting::NoteUnsaved()
{
    MemoryOwner::NoteChange("a change of the settings tree");
    TreeGuard guard(TreeMutex());
    S().unsaved = true;
}

void IEKeySetting::SaveChange(std::function<void(bool saved)> done)
{
    if (!OnKeptThread()) {
        MemoryOwner::NoteChange("a change of the settings tree");
        const bool saved = Save();
        if (done)
            done(saved);
        return;
    }
    NoteUnsaved();
    StoreSaver::Request(std::move(done));
}

void IEKeySetting::Init()
{
    Init(QString::fromLatin1(kStoreLockName));
}

void IEKeySetting::Init(const QString& lockName)
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lockOpen);
    s.lockName = lockName;
    if (!s.storeLock.IsOpen() || s.storeLock.NativeKey() != ZLockObj::NativeKeyOf(lockName))
        s.storeLock.CreateLock(lockName, false);
}

void IEKeySetting::CloseStoreLock()
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lockOpen);
    s.storeLock.Close();
}

ZLockObj& IEKeySetting::StoreLock()
{
    NoteFileWork("a wait for the store's lock");
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lockOpen);
    // Not opened yet, or the folder of shared objects could not be used then.
    if (!s.storeLock.IsOpen())
        s.storeLock.CreateLock(s.lockName, false);
    return s.storeLock;
}

TreeLock& IEKeySetting::TreeMutex()
{
    return S().tree;
}

Json::Value& IEKeySetting::Root()
{
    return S().root;
}

void IEKeySetting::SetDataFolder(const QString& folder)
{
    TreeGuard guard(TreeMutex());
    S().dataFolder = folder;
}

QString IEKeySetting::DataFolder()
{
    QString folder;
    {
        TreeGuard guard(TreeMutex());
        folder = S().dataFolder;
    }
    return folder.isEmpty() ? AppConfig::GetDataPath() : folder;
}

QString IEKeySetting::SettingsFilePath()
{
    return DataFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

QString IEKeySetting::SaveFullPath()
{
    TreeGuard guard(TreeMutex());
    return m_strSaveFullPath;
}

QByteArray IEKeySetting::FactoryDefault()
{
    ZUnZip zip;
    if (!zip.OpenZip(ZGlobal::GetResPath() + QStringLiteral("/data.rs")))
        return QByteArray();
    return zip.GetZipItemData(QString::fromLatin1(kFileName));
}

// ---- load and save ---------------------------------------------------------

namespace {

std::atomic<int> g_settingsFileParses{0};

// The settings file read by the store: a text equal to `known` is whole
// without being parsed again; the others are counted.
ZUserFile::sRead ReadSettingsFile(const QString& path, const QByteArray& known = QByteArray())
{
    const IEKeySetting::FileWork work(QLatin1String(kFileName), "read");
    ZUserFile::sRead read = ZUserFile::Read(path, {}, known);
    if (!read.known && (read.state == ZUserFile::State::Whole || read.state == ZUserFile::State::Damaged))
        ++g_settingsFileParses;
    return read;
}

// Takes a whole text of the settings file into the tree. A text with
// comments is not one the next save may write over unread: it is kept
// aside first.
void TakeSettingsFile(IEKeySetting::TreeGuard&, ZUserFile::sRead& read)
{
    MemoryOwner::NoteChange("the settings file's text taken into the tree");
    State& s = S();
    s.root.swap(read.value);
    s.metText = read.comments ? QByteArray() : read.text;
    s.metMembers = DriverMembersOf(s.root);
    ++s.meetings;
    s.unsaved = false;
}

} // namespace

bool IEKeySetting::LoadConfig()
{
    const QString path = SettingsFilePath();
    RemoveStaleSaveTemps(path);
    ZUserFile::sRead read = ReadSettingsFile(path);
    if (read.state == ZUserFile::State::Whole) {
        TreeGuard guard(TreeMutex());
        TakeSettingsFile(guard, read);
        SetSaveFullPath(path);
        return true;
    }
    // The factory settings take the place of a file that holds none; one
    // with the user's text only once that text is kept aside.
    bool replace = read.state == ZUserFile::State::Nothing;
    if (read.state == ZUserFile::State::Damaged)
        replace = ZUserFile::KeepAsideAndTell(path, read, sFileNotice::DefaultsUsed);
    else if (read.state == ZUserFile::State::Unreadable)
        ZUserFile::TellUnreadable(path, read.why, sFileNotice::DefaultsUsed);
    const QByteArray factory = FactoryDefault();
    const bool written = replace && ZDirObj::CreateDir(DataFolder()) && WriteBytesAtomic(factory, path);
    if (written && LoadConfig(path)) {
        TreeGuard guard(TreeMutex());
        SetSaveFullPath(path);
        return true;
    }
    // The factory settings in use, the file as it is: a save writes over it
    // only once its text is kept.
    Json::Value defaults;
    TreeGuard guard(TreeMutex());
    if (ZGlobal::JsonObjectFromMemory(factory, defaults, 1)) {
        MemoryOwner::NoteChange("the factory settings taken into the tree");
        S().root.swap(defaults);
        S().metText.clear();
        ++S().meetings;
        S().metMembers.clear();
    }
    SetSaveFullPath(path);
    return false;
}

namespace {

// Tells of a file a reload could not take.
void TellNotReloaded(const QString& path, const ZUserFile::sRead& read)
{
    switch (read.state) {
    case ZUserFile::State::Whole:
        break;
    case ZUserFile::State::Damaged:
        ZUserFile::KeepAsideAndTell(path, read, sFileNotice::SettingsKept);
        break;
    case ZUserFile::State::Unreadable:
        ZUserFile::TellUnreadable(path, read.why, sFileNotice::SettingsKept);
        break;
    case ZUserFile::State::Nothing:
        g_Log.WriteLog(QStringLiteral("Settings not read again, the file holds none: %1").arg(path));
        break;
    }
}

// Takes a reload's whole text into the tree, unless the tree holds changes
// the file does not (a change not saved yet, a save under way): then only
// what the driver wrote is taken, where the tree did not change it, as a
// save takes it; the text stays unmet.
void TakeReloadedText(IEKeySetting::TreeGuard& guard, ZUserFile::sRead& read, MetMembers* members)
{
    State& s = S();
    if (s.unsaved || s.saving > 0) {
        CarryDriverMembers(s.root, s.metMembers, read.value);
        return;
    }
    if (!members) {
        TakeSettingsFile(guard, read);
        return;
    }
    MemoryOwner::NoteChange("a reload taken into the tree");
    s.root.swap(read.value);
    s.metText = read.comments ? QByteArray() : read.text;
    s.metMembers.swap(*members);
    ++s.meetings;
}

} // namespace

bool IEKeySetting::ReloadConfig()
{
    const QString path = SettingsFilePath();
    ZUserFile::sRead read;
    for (;;) {
        QByteArray met;
        uint64_t meetings = 0;
        {
            TreeGuard guard(TreeMutex());
            met = S().metText;
            meetings = S().meetings;
        }
        // The text the tree last met (an announcement of a write read
        // already, or of none) is not read again: the tree holds it, and
        // what the user changed since stays.
        read = ReadSettingsFile(path, met);
        if (read.state != ZUserFile::State::Whole)
            break;
        TreeGuard guard(TreeMutex());
        if (read.known)
            return true;
        // A save on another thread met the file since it was read: what
        // was read may be older than the tree.
        if (S().meetings != meetings)
            continue;
        TakeReloadedText(guard, read, nullptr);
        SetSaveFullPath(path);
        return true;
    }
    TellNotReloaded(path, read);
    return false;
}

struct IEKeySetting::sReload {
    QString path;
    ZUserFile::sRead read;
    uint64_t meetings = 0;                           // the tree's when the file was read
    std::map<std::string, Json::Value> members;      // the driver's in the text read
};

std::shared_ptr<IEKeySetting::sReload> IEKeySetting::ReadForReload()
{
    auto reload = std::make_shared<sReload>();
    reload->path = SettingsFilePath();
    QByteArray met;
    {
        TreeGuard guard(TreeMutex());
        met = S().metText;
        reload->meetings = S().meetings;
    }
    reload->read = ReadSettingsFile(reload->path, met);
    if (reload->read.state == ZUserFile::State::Whole && !reload->read.known)
        reload->members = DriverMembersOf(reload->read.value);
    TellNotReloaded(reload->path, reload->read);
    return reload;
}

bool IEKeySetting::TakeReload(sReload& reload)
{
    ZUserFile::sRead& read = reload.read;
    if (read.state != ZUserFile::State::Whole)
        return false;
    TreeGuard guard(TreeMutex());
    // Known, or met later by a save or a load, which took what it holds.
    if (read.known || S().meetings != reload.meetings)
        return true;
    TakeReloadedText(guard, read, &reload.members);
    SetSaveFullPath(reload.path);
    return true;
}

bool IEKeySetting::LoadConfig(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    ZUserFile::sRead read = path == SettingsFilePath() ? ReadSettingsFile(path) : ZUserFile::Read(path);
    if (read.state != ZUserFile::State::Whole)
        return false;
    TreeGuard guard(TreeMutex());
    MemoryOwner::NoteChange("a file's text taken into the tree");
    // Another file's text is no meeting with the settings file.
    if (path == SettingsFilePath()) {
        TakeSettingsFile(guard, read);
    } else {
        S().root.swap(read.value);
        S().metText.clear();
        ++S().meetings;
        S().metMembers.clear();
        S().unsaved = false;
    }
    return true;
}

std::string IEKeySetting::ToFileText(const Json::Value& value)
{
    std::string text;
    AppendFileText(value, text);
    return text;
}

void IEKeySetting::AppendFileText(const Json::Value& value, std::string& out)
{
    AppendFileText(value, out, [] { return true; });
}

bool IEKeySetting::AppendFileText(const Json::Value& value, std::string& out, const std::function<bool()>& goOn)
{
    // The compact writer's form, with strings kept as UTF-8.
    return ZJson::AppendCompact(value, out, goOn);
}

namespace {
std::atomic<int> g_settingsFileWrites{0};
}

int IEKeySetting::SettingsFileWrites() { return g_settingsFileWrites.load(); }

int IEKeySetting::SettingsFileParses() { return g_settingsFileParses.load(); }

bool IEKeySetting::WriteBytesAtomic(const QByteArray& bytes, const QString& path)
{
    const FileWork work(QFileInfo(path).fileName(), "write");
    const bool settings = path == SettingsFilePath();
    ZAutomLock lock(&StoreLock(), kStoreLockWaitMs);
    if (!lock.Held()) {
        g_Log.WriteLog(QStringLiteral("Not written, the settings store's lock cannot be had: %1").arg(path));
        return false;
    }
    // A reader sees either the old file or the new one, never a part.
    if (!ZUserFile::Write(path, bytes))
        return false;
    if (settings)
        ++g_settingsFileWrites;
    return true;
}

bool IEKeySetting::WriteSettingsFile(const Json::Value& value, const QString& path)
{
    return WriteSettingsText(ToFileText(value), path);
}

bool IEKeySetting::WriteSettingsText(const std::string& text, const QString& path)
{
    // The text with its final zero, not copied.
    return WriteBytesAtomic(QByteArray::fromRawData(text.c_str(), int(text.size()) + 1), path);
}

namespace {

// How long a save lets the threads that wait for the tree in while it makes
// the file's text, from the first; then it holds the tree until the text is
// made.
constexpr qint64 kLetInMs = 2000;

std::function<void()> g_onTextBegun;   // tests'

enum class Made { Text, Unchanged, Again };

// The driver's members of a text written with the top members of
// `replacing` in place of the tree's.
void ReplaceDriverMembers(MetMembers& members, Json::Value& replacing)
{
    for (const std::string& top : replacing.getMemberNames()) {
        const std::string below = top + '\x1f';
        for (auto it = members.lower_bound(below); it != members.end() && it->first.compare(0, below.size(), below) == 0;)
            it = members.erase(it);
    }
    MetMembers theirs = DriverMembersOf(replacing);
    for (auto& member : theirs)
        members[member.first] = std::move(member.second);
}

// The file's text of the tree and, unless it is `met` (which the file holds
// when `known`), the driver's members in it, made while the tree is held. A
// thread that waits for the tree meanwhile (the window's) is let in, and the
// text is made again of what it left. Again: a reload was taken in
// meanwhile, so the file is to be met again.
Made MakeText(State& s, const QByteArray& met, std::string& written, MetMembers& members, Json::Value* replacing,
              bool known)
{
    TreeLock& tree = IEKeySetting::TreeMutex();
    qint64 since = -1;   // the first time a thread was let in, on the program's clock
    const uint64_t meetings = s.meetings;
    // False once another thread had the tree: the work so far is void.
    const std::function<bool()> goOn = [&] {
        if (!tree.Wanted())
            return true;
        const qint64 now = ZGlobal::Time_GetMonotonic();
        if (since < 0 || now < since)   // a held clock may be moved back
            since = now;
        return now - since >= kLetInMs || tree.LetIn();
    };
    for (;;) {
        if (g_onTextBegun)
            g_onTextBegun();
        written.clear();
        // Room for about the text written last, which the tree seldom
        // outgrows: the text is not moved while it grows.
        written.reserve(size_t(met.size()) + size_t(met.size()) / 8 + 4096);
        bool whole = replacing ? ZJson::AppendCompact(s.root, *replacing, written, goOn)
                               : IEKeySetting::AppendFileText(s.root, written, goOn);
        if (whole) {
            written.push_back('\0');
            if (known && met.size() == int(written.size()) && memcmp(met.constData(), written.data(), written.size()) == 0)
                return Made::Unchanged;
            whole = DriverMembersOf(s.root, members, goOn);
        }
        if (whole && replacing)
            ReplaceDriverMembers(members, *replacing);
        if (whole)
            return Made::Text;
        if (s.meetings != meetings)
            return Made::Again;
    }
}

} // namespace

void IEKeySetting::OnTextBegun(std::function<void()> hook) { g_onTextBegun = std::move(hook); }

bool IEKeySetting::Save()
{
    return Save(std::function<bool(ZUserFile::Staged&)>());
}

bool IEKeySetting::Save(const std::function<bool(ZUserFile::Staged&)>& alongside, Json::Value* replace)
{
    const FileWork work(QLatin1String(kFileName), "save");
    State& s = S();
    const QString path = SettingsFilePath();
    {
        TreeGuard guard(TreeMutex());
        SetSaveFullPath(path);
    }
    // The file is read, met and written under the store's lock, which the
    // driver holds while it changes its members in the file. The tree is
    // held only while the text is made of it.
    ZAutomLock lock(&StoreLock(), kStoreLockWaitMs);
    QString line;
    ZUserFile::sRead now;
    bool other = true;   // the file saved alongside, when there is one
    if (!lock.Held()) {
        line = QStringLiteral("Settings not saved: the store's lock cannot be had (%1)").arg(path);
        now.state = ZUserFile::State::Nothing;
    }
    std::string written;
    MetMembers members;
    QByteArray met;
    uint64_t meetings = 0;
    bool unchanged = false;
    for (bool ready = !lock.Held(); !ready;) {
        {
            TreeGuard guard(TreeMutex());
            met = s.metText;
            meetings = s.meetings;
            ++s.saving;
        }
        const bool may = ZUserFile::MayReplace(path, {}, &now, met, ZUserFile::Judging::Change);
        // What another program changed since the tree met the file is read
        // by that change alone, when the file reads whole that way.
        if (may && !now.known && !now.changeOnly
            && (now.state == ZUserFile::State::Whole || now.state == ZUserFile::State::Damaged))
            ++g_settingsFileParses;
        // What the driver wrote is taken into the tree by the tree's one
        // writer, the tree not held here meanwhile.
        if (may && now.state == ZUserFile::State::Whole && !now.known) {
            Json::Value file = now.changeOnly ? FileAsChanged(met, now) : Json::Value();
            Json::Value& inFile = now.changeOnly ? file : now.value;
            MemoryOwner::Run([&] {
                TreeGuard guard(TreeMutex());
                if (s.meetings == meetings)
                    CarryDriverMembers(s.root, s.metMembers, inFile);
            });
        }
        TreeGuard guard(TreeMutex());
        // A reload was taken in meanwhile: the file is met again.
        if (may && s.meetings != meetings) {
            --s.saving;
            continue;
        }
        ready = true;
        if (!may) {
            --s.saving;
            line = QStringLiteral("Settings not saved: %1 may not be written over").arg(path);
            break;
        }
        const Made made = MakeText(s, met, written, members, replace, !alongside && now.known);
        // A reload was taken in while the text was made: the file is met again.
        if (made == Made::Again) {
            --s.saving;
            ready = false;
            continue;
        }
        s.unsaved = false;
        // The file holds this text already: nothing to write.
        unchanged = made == Made::Unchanged;
        if (unchanged)
            --s.saving;
    }
    if (unchanged)
        return true;
    if (lock.Held() && line.isEmpty()) {
        ZUserFile::Staged staged;
        const bool ready = staged.Stage(path, QByteArray::fromRawData(written.data(), int(written.size())));
        other = !ready || !alongside || alongside(staged);
        const bool landed = ready && other && staged.Land();
        TreeGuard guard(TreeMutex());
        --s.saving;
        if (landed) {
            ++g_settingsFileWrites;
            // Met, unless the tree met another text meanwhile: then the next
            // save reads the file.
            if (s.meetings == meetings) {
                s.metText = QByteArray(written.data(), int(written.size()));
                s.metMembers.swap(members);
            } else {
                s.metText.clear();
                s.metMembers.clear();
            }
            ++s.meetings;
            return true;
        }
        line = other ? QStringLiteral("Settings not saved: cannot write %1").arg(path)
                     : QStringLiteral("Settings not saved: the file saved with them was not (%1)").arg(path);
    }
    // A file that may not be written over, or the other one, was told of.
    if (!other || now.state == ZUserFile::State::Damaged || now.state == ZUserFile::State::Unreadable)
        g_Log.WriteLog(line);
    else
        ZUserFile::TellNotWritten(path, line);
    return false;
}

bool IEKeySetting::SaveWhenFree()
{
    for (;;) {
        {
            // The store's lock first, the tree's not held meanwhile: while
            // another program writes the file, the tree stays free.
            ZAutomLock store(&StoreLock(), kStoreLockWaitMs);
            if (!store.Held())
                return Save();   // which tells
            std::unique_lock<TreeLock> tree(TreeMutex(), std::try_to_lock);
            if (tree.owns_lock()) {
                tree.unlock();
                return Save();
            }
        }
        // The tree's holder may be waiting for the store's lock: it has it
        // now; this thread waits for the tree, then tries again.
        TreeGuard wait(TreeMutex());
    }
}

void IEKeySetting::RemoveStaleSaveTemps(const QString& path)
{
    ZUserFile::RemoveLeftTemps(path);
}

// ---- lookups ---------------------------------------------------------------

Json::Value* IEKeySetting::DevNode(const QString& dev)
{
    Json::Value& root = Root();
    const std::string key = EKTree::Utf8(dev);
    if (!EKTree::Has(&root, key))
        return nullptr;
    Json::Value& node = root[key];
    return node.isObject() || node.isNull() ? &node : nullptr;
}

Json::Value* IEKeySetting::FindAppEntry(Json::Value* devNode, const QString& app)
{
    return EKApps::Find(devNode, app);
}

Json::Value* IEKeySetting::GetAppCfgEx(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    if (!node)
        return nullptr;
    if (Json::Value* entry = FindAppEntry(node, app))
        return entry;
    return node;
}

std::string IEKeySetting::GetKeyCfgGroupNum_Str(QString dev)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    if (!node)
        return "0";
    return std::to_string(EKTree::Int(node, "KeyCfgGroupNum"));
}

std::string IEKeySetting::GetKeyCfgGroupNum_Str(QString dev, int group)
{
    return group == kSelectedGroup ? GetKeyCfgGroupNum_Str(dev) : std::to_string(group);
}

Json::Value IEKeySetting::GetAppCfg(QString dev, QString app, int group)
{
    TreeGuard guard(TreeMutex());
    Json::Value result;
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        return result;
    // Read without adding members; a group not made yet reads as the flat
    // maps, as the driver reads it.
    const Json::Value& n = *node;
    const Json::Value& maps = EKGroups::Maps(n, GetKeyCfgGroupNum_Str(dev, group));
    for (const char* map : {"HKeys", "MKeys", "SKeys"})
        result[map] = ZJson::Member(maps, map);
    result["PenKeys"] = ZJson::Member(n, "PenKeys");
    return result;
}

bool IEKeySetting::IsKeyGroupMade(QString dev, QString app, int group)
{
    TreeGuard guard(TreeMutex());
    const Json::Value* node = GetAppCfgEx(dev, app);
    return node && EKGroups::Stored(*node, GetKeyCfgGroupNum_Str(dev, group));
}

namespace {

// Makes the group; true when made, then announced.
bool MakeGroup(const QString& dev, const QString& app, int group)
{
    Json::Value* node = IEKeySetting::GetAppCfgEx(dev, app);
    if (!node || !EKGroups::Make(*node, IEKeySetting::GetKeyCfgGroupNum_Str(dev, group)))
        return false;
    ZCmd::PostCmd(ZMsg::UIConfigChanged, sCmdParam(0, 0, Json::Value()), true);
    return true;
}

} // namespace

void IEKeySetting::CreateCfgArea_KeyGroup(QString dev, QString app, int group)
{
    TreeGuard guard(TreeMutex());
    if (MakeGroup(dev, app, group))
        SaveChange();
}

void IEKeySetting::MakeKeyGroup(QString dev, QString app, int group)
{
    TreeGuard guard(TreeMutex());
    MakeGroup(dev, app, group);
}
