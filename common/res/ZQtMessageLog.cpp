/*
 * Appends Qt's messages to a log file, working out the path and opening the file anew for each
 * message, so nothing is kept between calls. When the file cannot be opened the message is
 * dropped.
 */
#include "common/res/ZQtMessageLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace ZQtMessageLog {

QString LogPath()
{
    const QString env = qEnvironmentVariable("PELLAN_QT_LOG");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/Pellan/Log/pellanDriver.log";
}

} // namespace ZQtMessageLog

void myMessageOutput(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    const QString path = ZQtMessageLog::LogPath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream out(&file);
    // Qt leaves category and file null when a message carries no context.
    out << message << "  " << (context.category ? context.category : "") << ":"
        << (context.file ? context.file : "") << ":" << context.line << Qt::endl;
}
