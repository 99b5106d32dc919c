#include "common/files/ZUserFile.h"

#include "common/files/ZBadFile.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (!ZGlobal::JsonObjectFromMemory(text, read.value, 1, &read.why)) {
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
    if (now.state == State::Damaged) {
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

Staged::~Staged() { Cancel(); }

bool Staged::Stage(const QString& path, const QByteArray& bytes)
{
    Cancel();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Never written in place: a write cut short must leave the old file.
    auto file = std::make_unique<QSaveFile>(path);
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        return false;
    if (file->write(bytes) != bytes.size() || !file->flush()) {
        file->cancelWriting();
        file->commit();
        return false;
    }
    m_file = std::move(file);
    m_path = path;
    return true;
}

bool Staged::Land()
{
    if (!m_file)
        return false;
    const bool landed = m_file->commit();
    if (!landed)
        g_Log.WriteLog(QStringLiteral("Not written: %1 (%2)").arg(m_path, m_file->errorString()));
    m_file.reset();
    return landed;
}

void Staged::Cancel()
{
    if (!m_file)
        return;
    m_file->cancelWriting();
    m_file->commit();
    m_file.reset();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    Staged staged;
    return staged.Stage(path, bytes) && staged.Land();
}

} // namespace ZUserFile
