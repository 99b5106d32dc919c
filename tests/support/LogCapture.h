// The lines the program log gets while this object lives. The log is
// switched on into a file of this test process that stays for the whole run.
#pragma once

#include "common/res/ZLogFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCodec>

class LogCapture {
public:
    LogCapture()
    {
        static QTemporaryDir dir;
        m_ok = g_Log.CreateLogFile(dir.filePath(QStringLiteral("log.txt")), true);
        m_file.setFileName(g_Log.FileName());
        m_ok = m_ok && m_file.open(QIODevice::ReadOnly);
        m_start = m_file.size();
    }
    bool IsOpen() const { return m_ok; }

    // The texts written since construction, without their time stamps.
    QStringList Lines()
    {
        m_file.seek(m_start);
        const QStringList lines = QTextCodec::codecForName("GBK")->toUnicode(m_file.readAll())
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList texts;
        for (const QString& line : lines)
            texts << line.mid(line.indexOf(QLatin1Char(':')) + 1);
        return texts;
    }

private:
    bool m_ok = false;
    QFile m_file;
    qint64 m_start = 0;
};
