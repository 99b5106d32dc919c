// The Qt debug messages of the process while this object lives (the
// messages a diagnostic prints), in the order they came.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class DebugCapture {
public:
    DebugCapture()
    {
        {
            QMutexLocker lock(&Mutex());
            Kept().clear();
        }
        m_previous = qInstallMessageHandler(&Keep);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    QStringList Lines() const
    {
        QMutexLocker lock(&Mutex());
        return Kept();
    }

private:
    static void Keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg)
            return;
        QMutexLocker lock(&Mutex());
        Kept() << text;
    }
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QStringList& Kept()
    {
        static QStringList kept;
        return kept;
    }

    QtMessageHandler m_previous = nullptr;
};
