// Test-side receiver that records every mail and lets the test wait for them.
#pragma once

#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "tests/common/ipc/MailFixtures.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWaitCondition>

class MailCollector : public ILocalMail {
public:
    void HandleMail(int type, ZMemery& data) override
    {
        QMutexLocker guard(&m_mutex);
        m_lines << MailFixtures::Describe(type, data);
        m_last = data;
        m_cond.wakeAll();
    }

    // Waits until `count` mails have arrived; returns what arrived.
    QStringList WaitFor(int count, int timeoutMs = TestHelper::kWaitMs)
    {
        QMutexLocker guard(&m_mutex);
        QElapsedTimer timer;
        timer.start();
        while (m_lines.size() < count && timer.elapsed() < timeoutMs)
            m_cond.wait(&m_mutex, 50);
        return m_lines;
    }

    ZMemery Last()
    {
        QMutexLocker guard(&m_mutex);
        return m_last;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_cond;
    QStringList m_lines;
    ZMemery m_last;
};
