/*
 * Appends Qt messages to a log file whose path is worked out again from the environment for each
 * message.
 */
#include "common/sys/ZQtMsgLog.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

QString ZQtMsgLogPath()
{
    const QString chosen = qEnvironmentVariable("PELLAN_QT_LOG");
    if (!chosen.isEmpty())
        return chosen;
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/pellan/pellanDriver.log");
}

void myMessageOutput(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    const QString path = ZQtMsgLogPath();
    // Opening for append creates a missing file but not its folder, so the folder comes first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream out(&file);
    // Qt::endl also flushes the stream, so the line reaches the file before it is closed.
    out << message << "  " << context.category << ":" << context.file << ":" << context.line << Qt::endl;
    file.close();
}
