// Waiting on a condition while the calling thread's events are delivered
// (queued signals, posted bus commands, network replies of this thread).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
