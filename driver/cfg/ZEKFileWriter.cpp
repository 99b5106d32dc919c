#include "driver/cfg/ZEKFileWriter.h"

#include "common/files/ZBadFile.h"
#include "common/files/ZUserFile.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZLogFile.h"
#include "driver/cfg/ZEKConfig.h"
#include "settings/store/IEKeySetting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <algorithm>

namespace Drv {

namespace {

// Times a batch is read and made before the last one, which holds the
// store's lock throughout, while another program keeps writing the file.
constexpr int kWriteAttempts = 3;
// The store's lock is tried this often while another program holds it, and
// a wait longer than kStoreLockTellMs is logged.
constexpr int kStoreLockRetryMs = 20;
constexpr int kStoreLockTellMs = 2000;
QMutex g_lockOpen;    // opening the two locks below

// A named lock, opened on first use (or again when opening failed before).
ZLockObj& Opened(ZLockObj& lock, const char* name)
{
    QMutexLocker open(&g_lockOpen);
    if (!lock.IsOpen())
        lock.CreateLock(QString::fromLatin1(name), false);
    return lock;
}

// Made on first use, so it is gone before the process's exit handlers run.
ZLockObj& OwnLockObj()
{
    static ZLockObj lock;
    return lock;
}

ZLockObj& StoreLockObj()
{
    static ZLockObj lock;
    return lock;
}

} // namespace

ZLockObj& OwnLock() { return Opened(OwnLockObj(), ZEKConfig::kOwnLockName); }
ZLockObj& StoreLock() { return Opened(StoreLockObj(), IEKeySetting::kStoreLockName); }

void OpenLocks()
{
    QMutexLocker open(&g_lockOpen);
    OwnLockObj().CreateLock(QString::fromLatin1(ZEKConfig::kOwnLockName), false);
    StoreLockObj().CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), false);
}

void CloseLocks()
{
    QMutexLocker open(&g_lockOpen);
    OwnLockObj().Close();
    StoreLockObj().Close();
}

FileWriter& FileWriter::Instance()
{
    static FileWriter writer;
    return writer;
}

FileWriter::~FileWriter() { m_worker.Finish(0); }

void FileWriter::Post(sChange change)
{
    if (m_worker.Post([&] { m_pending.push_back(std::move(change)); }))
        return;
    g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 not written, the driver is ending: %2")
                       .arg(change.what, change.path));
}

std::vector<sChange> FileWriter::Unwritten()
{
    const auto lock = m_worker.Hold();
    return std::vector<sChange>(m_pending.begin(), m_pending.end());
}

void FileWriter::Know(const QByteArray& text)
{
    const auto lock = m_worker.Hold();
    m_known = text;
}

bool FileWriter::WaitIdle(int limitMs) { return m_worker.WaitIdle(std::max(limitMs, 0)); }

void FileWriter::Finish(int limitMs) { m_worker.Finish(limitMs); }

// Writes the changes of the first file waiting, in order; they stay
// pending (for Unwritten) until the write ended.
void FileWriter::WriteNext()
{
    std::vector<sChange> batch;
    {
        const auto lock = m_worker.Hold();
        for (const sChange& c : m_pending) {
            if (c.path != m_pending.front().path)
                break;
            batch.push_back(c);
        }
    }
    const std::vector<bool> landed = Write(batch);
    QStringList given;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (landed[i] && batch[i].landed && !AnnouncedLater(batch, landed, i))
            batch[i].landed();
        else if (!landed[i])
            given << batch[i].what;
    }
    // Once nothing of the batch is told any more.
    if (!given.isEmpty())
        g_Log.WriteLog(QStringLiteral("ZEKConfig: given up, not in the file: %1").arg(given.join(", ")));
    {
        const auto lock = m_worker.Hold();
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(batch.size()));
    }
    // A text that neither the last load nor this writer made (another
    // program's save, a hand edit): its settings become the driver's, as a
    // load of it would make them, so both programs act on the same file;
    // unless a load read the file since (the mail of the other program's
    // save asked for one): it read that text or a later one.
    if (m_metUnknown && ZEKConfig::Loads() == m_loadsAtRead) {
        g_Log.WriteLog(QStringLiteral("ZEKConfig: the settings file was changed by another program, loaded: %1")
                           .arg(batch.front().path));
        ZEKConfig::LoadConfig(batch.front().path);
    }
}

// Whether a later change of the same write announces what change `i` does.
bool FileWriter::AnnouncedLater(const std::vector<sChange>& batch, const std::vector<bool>& landed, size_t i)
{
    if (batch[i].announces.isEmpty())
        return false;
    for (size_t j = i + 1; j < batch.size(); ++j) {
        if (landed[j] && batch[j].landed && batch[j].announces == batch[i].announces)
            return true;
    }
    return false;
}

QByteArray FileWriter::Known()
{
    const auto lock = m_worker.Hold();
    return m_known;
}

QString FileWriter::Whats(const std::vector<sChange>& batch) const
{
    QStringList whats;
    for (const sChange& c : batch)
        whats << c.what;
    return whats.join(QStringLiteral(", "));
}

// The store's lock, tried until it is had or the driver ends.
bool FileWriter::TakeStoreLock(const std::vector<sChange>& batch)
{
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    while (!StoreLock().Lock(0)) {
        if (!StoreLock().IsOpen()) {
            g_Log.WriteLog(QStringLiteral("ZEKConfig: not written, the settings store's lock cannot be opened: %1")
                               .arg(Whats(batch)));
            return false;
        }
        if (!told && waited.elapsed() >= kStoreLockTellMs) {
            told = true;
            g_Log.WriteLog(QStringLiteral("ZEKConfig: waiting for the settings store's lock to write %1")
                               .arg(Whats(batch)));
        }
        if (m_worker.WaitStopped(kStoreLockRetryMs)) {
            g_Log.WriteLog(QStringLiteral("ZEKConfig: not written, the settings store stayed locked: %1")
                               .arg(Whats(batch)));
            return false;
        }
    }
    if (told)
        g_Log.WriteLog(QStringLiteral("ZEKConfig: the settings store's lock was had after %1 ms")
                           .arg(waited.elapsed()));
    return true;
}

// Writes a batch; for each change, whether it landed in the file. The
// file is read and its changes made in its text without the store's
// lock, which is held only to see that the file is still that text and
// to write it; when another program wrote it meanwhile, it is read
// again (the last time under the lock throughout).
std::vector<bool> FileWriter::Write(const std::vector<sChange>& batch)
{
    std::vector<bool> landed(batch.size(), false);
    m_metUnknown = false;
    const QString path = batch.front().path;
    if (path.isEmpty())
        return landed;
    for (int attempt = 1;; ++attempt) {
        const bool lockedThroughout = attempt >= kWriteAttempts;
        if (lockedThroughout && !TakeStoreLock(batch))
            return landed;
        QByteArray text;
        std::vector<bool> applied;
        const bool ready = Changed(batch, path, text, applied);
        if (ready && text == m_read) {
            // Another program's save carried every change already: nothing
            // to write, and they are in the file.
            if (lockedThroughout)
                StoreLock().UnLock();
            return applied;
        }
        if (!ready || (!lockedThroughout && !TakeStoreLock(batch))) {
            if (lockedThroughout)
                StoreLock().UnLock();
            return landed;
        }
        bool same = false;
        bool written = false;
        bool ownHeld = false;
        {
            // A load reads under the driver's own lock: it sees the
            // file before or after this write, and the changes not
            // written yet.
            ZAutomLock ownLock(&OwnLock(), kOwnLockWaitMs);
            ownHeld = ownLock.Held();
            if (!ownHeld) {
                g_Log.WriteLog(QStringLiteral("ZEKConfig: not written, the settings file is locked: %1")
                                   .arg(Whats(batch)));
            } else {
                QFile file(path);
                same = file.open(QIODevice::ReadOnly) && file.readAll() == m_read;
                written = same && ZUserFile::Write(path, text);
                if (written)
                    Know(text);
                if (same && !written)
                    g_Log.WriteLog(QStringLiteral("ZEKConfig::Save fail!  Path=%1").arg(path));
            }
        }
        StoreLock().UnLock();
        if (written)
            landed = applied;
        if (same || !ownHeld || lockedThroughout)
            return landed;
        g_Log.WriteLog(QStringLiteral("ZEKConfig: the settings file changed while %1 was made, read again")
                           .arg(Whats(batch)));
    }
}

// Reads the file (into m_read) and makes the changes in its text
// (`text`, WriteText); false when none can be written (logged). The file is
// judged whole by the common rule unless it is byte for byte a text
// known whole (read whole by a load, or written by this writer), or
// such a text changed in place, then judged by what changed.
bool FileWriter::Changed(const std::vector<sChange>& batch, const QString& path, QByteArray& text, std::vector<bool>& applied)
{
    // Another program's change of a known text is judged by itself.
    ZUserFile::sRead read = ZUserFile::Read(path, {}, Known(), ZUserFile::Judging::Change);
    // A load counted after this read reads this text or a later one.
    const uint64_t loads = ZEKConfig::Loads();
    read.value = Json::Value();   // found in the text, not in a tree
    m_read.clear();
    if (read.state == ZUserFile::State::Whole && !read.known && !m_metUnknown) {
        m_metUnknown = true;
        m_loadsAtRead = loads;
    }
    if (read.state == ZUserFile::State::Damaged) {
        // Never written over: what cannot be read whole would be lost.
        ZUserFile::KeepAsideAndTell(path, read, sFileNotice::SettingsKept);
        g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 kept in memory, the settings file is unreadable: %2")
                           .arg(Whats(batch), path));
        return false;
    }
    if (read.state != ZUserFile::State::Whole) {
        g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 kept in memory, the settings file cannot be read: %2")
                           .arg(Whats(batch), path));
        return false;
    }
    if (!read.known)
        Know(read.text);
    bool whole = false;
    bool comments = false;
    const bool edited = WriteText(batch, read.text, applied, text, whole, comments);
    if (edited && whole) {
        g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 written whole, not found in place in %2").arg(Whats(batch), path));
        // A save drops the comments: the text stays aside.
        if (comments && !ZBadFile::KeepAside(path, read.text, QStringLiteral("comments a save drops"))) {
            ZUserFile::TellNotWritten(path, QStringLiteral("its comments could not be kept aside"));
            return false;
        }
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        if (!applied[i])
            g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 kept in memory, not in the settings file: %2")
                               .arg(batch[i].what, path));
    }
    if (!edited) {
        if (std::find(applied.begin(), applied.end(), true) != applied.end())
            g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 not written, its place in %2 was not found")
                               .arg(Whats(batch), path));
        return false;
    }
    m_read.swap(read.text);
    return true;
}

} // namespace Drv
