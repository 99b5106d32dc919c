/*
 * Writes time-stamped lines to one log file that several threads can share. CreateLogFile decides
 * whether logging is on, trims old logs and opens the file; until it succeeds, each WriteLog
 * returns false and writes nothing. One mutex guards the file object. It is not recursive, so code
 * holding it must not call FileName or WriteLog.
 */
#include "common/res/ZLogFile.h"

#include "common/files/ZDirObj.h"
#include "common/sys/ZGlobal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextCodec>
#include <algorithm>

// Made before, and gone after, the mailboxes and locks that log.
ZLogFile g_Log __attribute__((init_priority(200)));

namespace {

const char* const kStampFormat = "yyyy-MM-dd-hh-mm-ss";

QByteArray ToGbk(const QString& text)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    return gbk ? gbk->fromUnicode(text) : text.toUtf8();
}

QString Stamp()
{
    return QDateTime::currentDateTime().toString(kStampFormat) + ":";
}

} // namespace

ZLogFile::ZLogFile()
{
    // Qt 5.15 fills its calendar tables on the first date formatting without a lock: threads
    // that format their first stamps together can get empty text. g_Log is made before main,
    // while there is one thread, so the tables are ready before any thread logs.
    (void)Stamp();
}

ZLogFile::~ZLogFile()
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
}

bool ZLogFile::IsEnableLog()
{
    return QFileInfo::exists(ZGlobal::GetResPath() + "/LogConfig.txt");
}

bool ZLogFile::CreateLogFile(QString path, bool force)
{
    if (!IsEnableLog() && !force)
        return false;
    QMutexLocker lock(&m_mutex);
    // A second call keeps the log already open and ignores its own path.
    if (m_file.isOpen())
        return true;
    if (!path.isEmpty()) {
        ZDirObj::CreateDir(ZDirObj::GetDirectoryName(path));
    } else {
        const QString folder = DefaultFolder();
        ZDirObj::CreateDir(folder);
        path = folder + "/" + QCoreApplication::applicationName()
            + QDateTime::currentDateTime().toString(kStampFormat) + ".txt";
    }
    const int cut = path.lastIndexOf('/');
    // Trimmed before the new file exists, so a folder can hold kKeepFiles old logs plus the
    // current one. A path without a slash is not trimmed.
    if (cut >= 0)
        DeleteLogFileInDir(path.left(cut));
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QString ZLogFile::DefaultFolder()
{
    return ZGlobal::GetAppDataPath() + "/Pellan/Log";
}

void ZLogFile::DeleteLogFileInDir(QString folder, const QString& program)
{
    if (!QFileInfo(folder).isDir())
        return;
    const QString owner = program.isEmpty() ? QCoreApplication::applicationName() : program;
    // The full stamp must follow the name directly, so a program "Pad" leaves the logs of
    // "PadTool" alone. Escaping makes a dot or plus in the name match only itself.
    const QRegularExpression ours("^" + QRegularExpression::escape(owner)
                                      + "\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.txt$",
                                  QRegularExpression::CaseInsensitiveOption);
    QFileInfoList files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks))
        if (ours.match(f.fileName()).hasMatch())
            files << f;
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        // Equal times fall back to the name, where the stamp's fixed-width digits sort in order of
        // time.
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    // The oldest come first: with 23 files, i runs over 0, 1 and 2, and 20 remain.
    for (int i = 0; i + kKeepFiles < files.size(); ++i)
        QFile::remove(files[i].filePath());
}

QString ZLogFile::FileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_file.fileName();
}

bool ZLogFile::WriteLog(QString text)
{
    // Stamped before waiting for the lock, so the time is that of the call, and lines of different
    // threads may stand slightly out of order.
    const QString line = Stamp() + text + "\r\n";
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return false;
    m_file.write(ToGbk(line));
    // Hands the line to the system at once, so it is not lost in Qt's buffer if the program
    // crashes.
    m_file.flush();
    return true;
}

bool ZLogFile::WriteLog(std::string text)
{
    const QByteArray prefix = ToGbk(Stamp());
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return false;
    m_file.write(prefix);
    // Only the stamp is converted to GBK; the caller chooses the encoding of these bytes.
    m_file.write(text.data(), qint64(text.size()));
    m_file.write("\r\n", 2);
    m_file.flush();
    return true;
}

bool ZLogFile::WriteLog(std::wstring text)
{
    return WriteLog(QString::fromStdWString(text));
}
