#include "common/res/ZLogFile.h"

#include "common/files/ZDirObj.h"
#include "common/sys/ZGlobal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextCodec>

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

ZLogFile::ZLogFile() = default;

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
    if (m_file.isOpen())
        return true;
    if (!path.isEmpty()) {
        ZDirObj::CreateDir(ZDirObj::GetDirectoryName(path));
    } else {
        const QString folder = ZGlobal::GetAppDataPath() + "/Log";
        ZDirObj::CreateDir(folder);
        path = folder + "/" + QCoreApplication::applicationName()
            + QDateTime::currentDateTime().toString(kStampFormat) + ".txt";
    }
    const int cut = path.lastIndexOf('/');
    if (cut >= 0)
        DeleteLogFileInDir(path.left(cut));
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void ZLogFile::DeleteLogFileInDir(QString folder)
{
    QDir dir(folder);
    if (!QFileInfo(folder).isDir())
        return;
    const QStringList names = dir.entryList({"*.txt"}, QDir::Files | QDir::NoSymLinks,
                                            QDir::Name | QDir::IgnoreCase);
    for (int i = 0; i + kKeepFiles < names.size(); ++i)
        dir.remove(names[i]);
}

QString ZLogFile::FileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_file.fileName();
}

bool ZLogFile::WriteLog(QString text)
{
    const QString line = Stamp() + text + "\r\n";
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return false;
    m_file.write(ToGbk(line));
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
    m_file.write(text.data(), qint64(text.size()));
    m_file.write("\r\n", 2);
    m_file.flush();
    return true;
}

bool ZLogFile::WriteLog(std::wstring text)
{
    return WriteLog(QString::fromStdWString(text));
}
