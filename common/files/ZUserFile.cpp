/*
 * Reads, judges and replaces the users' settings files. A read first finishes landings cut short
 * in the folder, then fetches the bytes, and Judge sorts them into a state on which MayReplace
 * decides. A write goes through Staged: Stage puts the bytes in a synced temporary file and Land
 * renames it into place, under a durable record when there are several. The watch and the landing
 * hook are the only state shared between calls, and may be set from another thread.
 */
#include "common/files/ZUserFile.h"

#include "common/files/ZBadFile.h"
#include "common/files/ZLandingRecord.h"
#include "common/files/ZOwnNames.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"
#include "platform/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace ZUserFile {

namespace {

std::atomic<Watch> g_watch{nullptr};

void Watched(const QString& path, const char* what)
{
    // Loaded once into a local, so that the pointer tested is the one called even when SetWatch
    // runs meanwhile.
    if (const Watch watch = g_watch.load())
        watch(path, what);
}

bool FinishLandingsOf(const QString& path);

// Blanks and zero bytes around "null" or nothing: what an empty store writes.
bool HoldsNothing(const QByteArray& text)
{
    const auto blank = [](char c) { return c == '\0' || c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* at = text.constData();
    const char* const end = at + text.size();
    while (at < end && blank(*at))
        ++at;
    // One "null" at most is passed over, so "nullnull" or "null 1" leaves something behind and is
    // not nothing; an empty text is.
    if (end - at >= 4 && std::equal(at, at + 4, "null"))
        at += 4;
    while (at < end && blank(*at))
        ++at;
    return at == end;
}

// Whole when the object of `known` that holds every change reads whole in
// `text`, without comments, as deep as it lies in the file: the rest of
// `text` is byte for byte the known text, so it then reads as that text
// with the object replaced (its braces stay, its own names are judged by
// the reader, and a zero byte in it would cut the whole read short).
bool JudgeChange(const QByteArray& text, const QByteArray& known, sRead& read)
{
    const ZJson::sChangedObject changed = ZJson::ChangedObject(known, ZJson::ValueStart(known), text);
    if (!changed.found)
        return false;
    // Both ends are offsets into the new text, not into `known`.
    const char* begin = text.constData() + changed.after.start;
    const char* end = text.constData() + changed.after.limit;
    if (std::find(begin, end, '\0') != end)
        return false;
    Json::Value value;
    bool comments = false;
    if (!ZStrCoding::ParseJsonFile(begin, end, value, nullptr, &comments, int(changed.path.size())) || comments)
        return false;
    // `read` is touched only once every test has passed, so after a false Judge can go on to read
    // the whole text with it.
    read.state = State::Whole;
    read.value.swap(value);
    read.changeOnly = true;
    read.at = changed.path;
    return true;
}

} // namespace

sRead Judge(const QByteArray& text, const Fits& fits, const QByteArray& known, Judging judging)
{
    sRead read;
    read.text = text;
    // Neither parsed nor put to `fits` again, so `value` stays null and `comments` false; a caller
    // that needs the object must use the one it already has.
    if (!known.isEmpty() && text == known) {
        read.state = State::Whole;
        read.known = true;
        return read;
    }
    if (HoldsNothing(text))
        return read;
    // An owner's rule expects the whole object, while this way yields only the changed part, so it
    // is tried only without one. When it fails, the text is read whole below.
    if (judging == Judging::Change && !fits && !known.isEmpty() && JudgeChange(text, known, read))
        return read;
    if (!ZGlobal::JsonObjectFromMemory(text, read.value, 1, &read.why, &read.comments)) {
        read.state = State::Damaged;
        read.value = Json::Value();
        return read;
    }
    // Unlike a text that does not parse, one that fails the owner's rule keeps its parsed value
    // beside the Damaged state.
    if (fits && !fits(read.value, &read.why)) {
        read.state = State::Damaged;
        return read;
    }
    read.state = State::Whole;
    return read;
}

bool ReadBytes(const QString& path, sRead& read)
{
    Watched(path, "read");
    // Cleared first, so that a struct used before carries nothing over. The landings are finished
    // before the file is looked at, because that can change what it holds or whether it is there.
    read = sRead();
    FinishLandingsOf(path);
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone looks missing. It goes on to be
    // Unreadable instead of Nothing, which keeps MayReplace from writing over it.
    if (!info.exists() && !info.isSymLink())
        return false;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        read.state = State::Unreadable;
        read.why = info.isDir() ? QStringLiteral("a folder has its name") : file.errorString();
        return false;
    }
    read.text = file.readAll();
    // readAll() does not itself report a failure, and a text cut short by one must not be judged,
    // so it is dropped.
    if (file.error() != QFileDevice::NoError) {
        read.state = State::Unreadable;
        read.why = file.errorString();
        read.text.clear();
        return false;
    }
    return true;
}

sRead Read(const QString& path, const Fits& fits, const QByteArray& known, Judging judging)
{
    sRead read;
    if (!ReadBytes(path, read))
        return read;
    return Judge(read.text, fits, known, judging);
}

bool KeepAsideAndTell(const QString& path, const sRead& read, sFileNotice::Then then, QString* copy)
{
    Watched(path, "kept aside");
    QString kept;
    const bool ok = ZBadFile::KeepAside(path, read.text, read.why, &kept);
    sFileNotice notice;
    notice.kind = sFileNotice::Damaged;
    notice.file = path;
    notice.copy = kept;
    notice.why = read.why;
    // Without a copy the damaged text exists only in the file, so the user is told it is not
    // written over, whatever the caller had planned.
    notice.then = ok ? then : sFileNotice::NotWrittenOver;
    ZFileNotice::Tell(notice);
    if (copy)
        *copy = kept;
    return ok;
}

void TellUnreadable(const QString& path, const QString& why, sFileNotice::Then then)
{
    // A folder in the file's place: no copy of it is ever kept, so nothing
    // is written until it goes.
    if (QFileInfo(path).isDir()) {
        const sFileNotice::Then now = then == sFileNotice::NotWrittenOver ? sFileNotice::NotWritable : then;
        ZFileNotice::Tell({sFileNotice::FolderInPlace, path, QString(), why, now, QString()});
        return;
    }
    ZFileNotice::Tell({sFileNotice::Unreadable, path, QString(), why, then, QString()});
}

void TellNotWritten(const QString& path, const QString& why)
{
    ZFileNotice::Tell({sFileNotice::NotWritten, path, QString(), why, sFileNotice::Nothing, QString()});
}

bool MayReplace(const QString& path, const Fits& fits, sRead* read, const QByteArray& known, Judging judging)
{
    // Read afresh, since the file may have changed since the caller last saw it. Nothing, and a
    // whole text without comments, pass straight through; the branches below deal with the rest.
    sRead now = Read(path, fits, known, judging);
    bool may = true;
    if (now.state == State::Whole && now.comments) {
        // Read whole, but the save drops its comments: the text stays aside.
        Watched(path, "kept aside");
        may = ZBadFile::KeepAside(path, now.text, QStringLiteral("comments a save drops"));
        if (!may)
            TellNotWritten(path, QStringLiteral("its comments could not be kept aside"));
    } else if (now.state == State::Damaged) {
        may = KeepAsideAndTell(path, now, sFileNotice::SettingsWritten);
    } else if (now.state == State::Unreadable) {
        TellUnreadable(path, now.why, sFileNotice::NotWrittenOver);
        may = false;
    }
    // Moved out last, as the branches above still need the text and the reason.
    if (read)
        *read = std::move(now);
    return may;
}

// ---- writes ----------------------------------------------------------------

namespace {

std::mutex g_hookLock;
std::function<bool(int)> g_landingHook;

bool HookAllows(int step)
{
    // Copied under the lock and run outside it, so that a hook may itself call SetLandingHook
    // without a deadlock.
    std::function<bool(int)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_landingHook;
    }
    return !hook || hook(step);
}

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A staged text lands when it reads whole, or holds what an empty store
// writes ("null"); never blanks or zero bytes alone, what a damaged disk
// leaves.
bool Lands(const QByteArray& text, QString* why)
{
    // Judged with no owner's rule and no known text, because a record left by another program says
    // nothing of either.
    const sRead read = Judge(text);
    if (read.state == State::Whole || (read.state == State::Nothing && text.contains("null")))
        return true;
    *why = read.state == State::Damaged ? read.why : QStringLiteral("it holds nothing");
    return false;
}

void RemoveLeftTemps(const Platform::Folder& folder, const QByteArray& file)
{
    // A landing cut short first: its files are not left ones.
    ZLandingRecord::FinishAll(folder, &Lands);
    ZOwnNames::RemoveLeft(folder, file, ZOwnNames::Kind::Write);
    ZOwnNames::RemoveLeft(folder, file, ZOwnNames::Kind::Copy);
}

bool FinishLandingsOf(const QString& path)
{
    Platform::Folder folder;
    return folder.Open(FolderOf(path)) && ZLandingRecord::FinishAll(folder, &Lands);
}

} // namespace

void SetWatch(Watch watch) { g_watch = watch; }

void SetLandingHook(std::function<bool(int step)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_landingHook = std::move(hook);
}

bool FinishLandings(const QString& path)
{
    Watched(path, "landings finished");
    return FinishLandingsOf(path);
}

void RemoveLeftTemps(const QString& path)
{
    Watched(path, "left files removed");
    Platform::Folder folder;
    if (folder.Open(FolderOf(path)))
        RemoveLeftTemps(folder, ZOwnNames::BareName(path));
}

struct Staged::sFile {
    QByteArray name;
    Platform::WorkFile temp;
};

Staged::Staged() = default;
Staged::~Staged() { Cancel(); }

bool Staged::Stage(const QString& path, const QByteArray& bytes)
{
    Watched(path, "write");
    const QString folderPath = FolderOf(path);
    const QByteArray name = ZOwnNames::BareName(path);
    if (!QDir().mkpath(folderPath))
        return false;
    // The first path staged fixes the folder for the life of this object, even after Cancel. One
    // folder means one record and one sync can cover every file.
    if (!m_folder) {
        auto folder = std::make_unique<Platform::Folder>();
        if (!folder->Open(folderPath))
            return false;
        m_folder = std::move(folder);
    } else if (!m_folder->IsSame(folderPath)) {
        g_Log.WriteLog(QStringLiteral("Not staged, not in the folder of the files it lands with: %1").arg(path));
        return false;
    }
    RemoveLeftTemps(*m_folder, name);
    // Never written in place: a write cut short must leave the old file.
    auto file = std::make_unique<sFile>();
    file->name = name;
    if (!ZOwnNames::Create(file->temp, *m_folder, name, ZOwnNames::Kind::Write))
        return false;
    // Synced before any rename; otherwise a crash could leave the final name on a file whose bytes
    // never reached the disk.
    if (!file->temp.Write(bytes) || !file->temp.Sync()) {
        file->temp.Remove();
        return false;
    }
    m_files.push_back(std::move(file));
    return true;
}

bool Staged::Land()
{
    if (m_files.empty())
        return false;
    // Set whenever a file is staged, since Stage opens the folder before it adds to m_files.
    const Platform::Folder& folder = *m_folder;
    Platform::WorkFile record;
    // A single rename lands whole by itself; only two or more can be cut short between them and
    // need a record.
    if (m_files.size() > 1) {
        std::vector<ZLandingRecord::sEntry> entries;
        for (const auto& f : m_files)
            entries.push_back({f->temp.Name(), f->name});
        const bool ours = std::all_of(m_files.begin(), m_files.end(),
                                      [](const auto& f) { return ZOwnNames::IsLandingFile(f->name); });
        // Durable, under its name, before the first file lands.
        if (!ours || !ZOwnNames::Create(record, folder, m_files.front()->name, ZOwnNames::Kind::Landing)
            || !record.Write(ZLandingRecord::Text(entries)) || !record.Sync() || !folder.Sync()) {
            g_Log.WriteLog(QStringLiteral("Not written, no record of the landing: %1")
                               .arg(m_files.front()->temp.Path()));
            // The record goes before the temporary files. Were they removed first, a crash halfway
            // would leave a record naming those still there, and the next reader would land just
            // that part.
            record.Remove();
            Cancel();
            return false;
        }
    }
    size_t landed = 0;
    for (; landed < m_files.size(); ++landed) {
        sFile& f = *m_files[landed];
        if (!HookAllows(int(landed))) {
            m_files.clear();   // as killed: all stays, let go of
            return false;
        }
        // The first failure stops the loop, leaving `landed` as the number of files already
        // replaced.
        if (!f.temp.Rename(f.name)) {
            g_Log.WriteLog(QStringLiteral("Not written: %1 (%2)").arg(f.temp.Path(), f.temp.Error()));
            break;
        }
    }
    // With nothing renamed there is nothing to make durable.
    const bool durable = landed == 0 || folder.Sync();
    // Of three files with the second rename failing, `landed` is 1: one new text is in place, so
    // the other temporary files and the record must stay. With `landed` 0 every old file is intact
    // and the code below gives the landing up.
    if (landed > 0 && (landed < m_files.size() || !durable)) {
        // The record stays for the next reader or writer to finish.
        if (!durable)
            g_Log.WriteLog(QStringLiteral("Not landed, the folder cannot be synced: %1").arg(folder.Path()));
        if (record.IsOpen())
            g_Log.WriteLog(QStringLiteral("A landing cut short, to be finished: %1").arg(record.Path()));
        // Clearing the list instead of calling Cancel leaves the temporary files on disk, where
        // the record needs them.
        m_files.clear();
        return false;
    }
    const bool all = landed == m_files.size();
    if (all && !HookAllows(int(landed))) {
        m_files.clear();
        return false;
    }
    // Again before Cancel: after a failed first rename, the record must be gone before the files
    // it names are.
    if (record.Remove())
        folder.Sync();
    Cancel();   // what did not land
    return all;
}

void Staged::Cancel()
{
    for (auto& f : m_files) {
        // A landed file's handle bears the final name, and removing it would delete the new text
        // itself.
        if (f->temp.Name() != f->name)
            f->temp.Remove();
    }
    m_files.clear();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    Staged staged;
    // Land runs only after a successful Stage; whatever is still staged on failure is dropped by
    // the destructor.
    return staged.Stage(path, bytes) && staged.Land();
}

} // namespace ZUserFile
