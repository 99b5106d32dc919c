#include "common/files/ZUserFile.h"

#include "common/files/ZBadFile.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZGlobal.h"
#include "platform/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace ZUserFile {

namespace {

// Blanks and zero bytes around "null" or nothing: what an empty store writes.
bool HoldsNothing(const QByteArray& text)
{
    QByteArray rest = text;
    rest.replace('\0', ' ');
    rest = rest.trimmed();
    return rest.isEmpty() || rest == "null";
}

} // namespace

sRead Judge(const QByteArray& text, const Fits& fits, const QByteArray& known)
{
    sRead read;
    read.text = text;
    if (!known.isEmpty() && text == known) {
        read.state = State::Whole;
        read.known = true;
        return read;
    }
    if (HoldsNothing(text))
        return read;
    if (!ZGlobal::JsonObjectFromMemory(text, read.value, 1, &read.why, &read.comments)) {
        read.state = State::Damaged;
        read.value = Json::Value();
        return read;
    }
    if (fits && !fits(read.value, &read.why)) {
        read.state = State::Damaged;
        return read;
    }
    read.state = State::Whole;
    return read;
}

sRead Read(const QString& path, const Fits& fits, const QByteArray& known)
{
    FinishLandings(path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return sRead();
    QFile file(path);
    sRead read;
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        read.state = State::Unreadable;
        read.why = info.isDir() ? QStringLiteral("a folder has its name") : file.errorString();
        return read;
    }
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.state = State::Unreadable;
        read.why = file.errorString();
        return read;
    }
    return Judge(text, fits, known);
}

bool KeepAsideAndTell(const QString& path, const sRead& read, sFileNotice::Then then, QString* copy)
{
    QString kept;
    const bool ok = ZBadFile::KeepAside(path, read.text, read.why, &kept);
    sFileNotice notice;
    notice.kind = sFileNotice::Damaged;
    notice.file = path;
    notice.copy = kept;
    notice.why = read.why;
    notice.then = ok ? then : sFileNotice::NotWrittenOver;
    ZFileNotice::Tell(notice);
    if (copy)
        *copy = kept;
    return ok;
}

void TellUnreadable(const QString& path, const QString& why, sFileNotice::Then then)
{
    ZFileNotice::Tell({sFileNotice::Unreadable, path, QString(), why, then, QString()});
}

void TellNotWritten(const QString& path, const QString& why)
{
    ZFileNotice::Tell({sFileNotice::NotWritten, path, QString(), why, sFileNotice::Nothing, QString()});
}

bool MayReplace(const QString& path, const Fits& fits, sRead* read, const QByteArray& known)
{
    sRead now = Read(path, fits, known);
    bool may = true;
    if (now.state == State::Whole && now.comments) {
        // Read whole, but the save drops its comments: the text stays aside.
        may = ZBadFile::KeepAside(path, now.text, QStringLiteral("comments a save drops"));
        if (!may)
            TellNotWritten(path, QStringLiteral("its comments could not be kept aside"));
    } else if (now.state == State::Damaged) {
        may = KeepAsideAndTell(path, now, sFileNotice::SettingsWritten);
    } else if (now.state == State::Unreadable) {
        TellUnreadable(path, now.why, sFileNotice::NotWrittenOver);
        may = false;
    }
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
    std::function<bool(int)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_landingHook;
    }
    return !hook || hook(step);
}

// The record of a landing of several files: "<first file>.landing-XXXXXX"
// beside it, lines "landing", "<temporary file>\t<file>" for each, "end".
const char kLandingInfix[] = ".landing-";

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A temporary file of `target`'s own: "<target>.XXXXXX" beside it.
bool IsTempOf(const QString& temp, const QString& target)
{
    static const QRegularExpression suffix(QStringLiteral("^\\.(?=[a-z]*[A-Z0-9])[A-Za-z0-9]{6}$"));
    return temp.startsWith(target) && suffix.match(temp.mid(target.size())).hasMatch();
}

// The files of a whole record, each a temporary file and its file in
// `folder`; false for a record cut short (no file landed yet then) or one
// naming anything else.
bool ParseLanding(const QByteArray& text, const QString& folder, std::vector<std::pair<QString, QString>>& files)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.front() != "landing" || lines[lines.size() - 2] != "end"
        || !lines.back().isEmpty())
        return false;
    for (int i = 1; i + 2 < lines.size(); ++i) {
        const QList<QByteArray> pair = lines[i].split('\t');
        if (pair.size() != 2)
            return false;
        const QString temp = QFile::decodeName(pair[0]);
        const QString target = QFile::decodeName(pair[1]);
        if (FolderOf(target) != folder || !IsTempOf(temp, target))
            return false;
        files.emplace_back(temp, target);
    }
    return !files.empty();
}

} // namespace

void SetLandingHook(std::function<bool(int step)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_landingHook = std::move(hook);
}

bool FinishLandings(const QString& path)
{
    bool met = false;
    const QString folder = FolderOf(path);
    const QStringList records = QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kLandingInfix) + "*"},
                                                       QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : records) {
        Platform::WorkFile record;
        QByteArray text;
        // Held: a landing under way.
        if (!record.TakeOver(folder + QLatin1Char('/') + name) || !record.ReadAll(text))
            continue;
        std::vector<std::pair<QString, QString>> files;
        if (!ParseLanding(text, folder, files)) {
            record.Remove();   // cut short before any file landed; its temporary files go with the next saves
            continue;
        }
        met = true;
        QStringList given;
        for (const auto& file : files) {
            Platform::WorkFile temp;
            // Gone: that file landed.
            if (temp.TakeOver(file.first) && !temp.Rename(file.second)) {
                given << file.second;
                temp.Remove();
            }
        }
        Platform::SyncFolder(folder);
        record.Remove();
        Platform::SyncFolder(folder);
        if (given.isEmpty())
            g_Log.WriteLog(QStringLiteral("Finished a landing cut short: %1").arg(name));
        else
            g_Log.WriteLog(QStringLiteral("Gave up a landing cut short, not written: %1").arg(given.join(", ")));
    }
    return met;
}

void RemoveLeftTemps(const QString& path)
{
    // A landing cut short first: its files are not left ones.
    FinishLandings(path);
    const QFileInfo target(path);
    const QStringList found = target.dir().entryList({target.fileName() + QStringLiteral(".*")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : found) {
        const QString temp = target.dir().filePath(name);
        Platform::WorkFile left;
        // Held: a write under way.
        if (IsTempOf(temp, target.filePath()) && left.TakeOver(temp) && left.Remove())
            g_Log.WriteLog(QStringLiteral("Removed what a killed write left: %1").arg(temp));
    }
}

struct Staged::sFile {
    QString path;
    Platform::WorkFile temp;
};

Staged::Staged() = default;
Staged::~Staged() { Cancel(); }

bool Staged::Stage(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(FolderOf(path)))
        return false;
    RemoveLeftTemps(path);
    // Never written in place: a write cut short must leave the old file.
    auto file = std::make_unique<sFile>();
    file->path = path;
    if (!file->temp.Create(path + QLatin1Char('.'), path))
        return false;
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
    const QString folder = FolderOf(m_files.front()->path);
    Platform::WorkFile record;
    if (m_files.size() > 1) {
        QByteArray text("landing\n");
        for (const auto& f : m_files)
            text += QFile::encodeName(f->temp.Path()) + '\t' + QFile::encodeName(f->path) + '\n';
        text += "end\n";
        // Durable, under its name, before the first file lands.
        if (!record.Create(m_files.front()->path + QLatin1String(kLandingInfix)) || !record.Write(text)
            || !record.Sync() || !Platform::SyncFolder(folder)) {
            g_Log.WriteLog(QStringLiteral("Not written, no record of the landing: %1").arg(m_files.front()->path));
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
        if (!f.temp.Rename(f.path)) {
            g_Log.WriteLog(QStringLiteral("Not written: %1 (%2)").arg(f.path, QString::fromLocal8Bit(std::strerror(errno))));
            break;
        }
    }
    Platform::SyncFolder(folder);
    if (landed > 0 && landed < m_files.size()) {
        // The record stays for the next reader or writer to finish.
        g_Log.WriteLog(QStringLiteral("A landing cut short, to be finished: %1").arg(record.Path()));
        m_files.clear();
        return false;
    }
    const bool all = landed == m_files.size();
    if (all && !HookAllows(int(landed))) {
        m_files.clear();
        return false;
    }
    if (record.Remove())
        Platform::SyncFolder(folder);
    Cancel();   // what did not land
    return all;
}

void Staged::Cancel()
{
    for (auto& f : m_files) {
        if (f->temp.Path() != f->path)
            f->temp.Remove();
    }
    m_files.clear();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    Staged staged;
    return staged.Stage(path, bytes) && staged.Land();
}

} // namespace ZUserFile
