/*
 * Hands callbacks to the main thread's event loop and runs each under its gate's mutex. Run keeps
 * that mutex for the whole callback and Close needs it too, which is what makes Close wait; the
 * mutex is recursive, so a callback may close its own gate.
 */
#include "platform/sim/ZSimMainQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

bool ZSimGate::IsOpen()
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

void ZSimGate::Close()
{
    QMutexLocker lock(&m_mutex);
    m_open = false;
}

void ZSimGate::Run(const std::function<void()>& fn)
{
    QMutexLocker lock(&m_mutex);
    if (m_open)
        fn();
}

namespace {

void RunGated(const ZSimGatePtr& gate, const std::function<void()>& fn)
{
    // A callback posted without a gate cannot be cancelled.
    if (gate)
        gate->Run(fn);
    else
        fn();
}

} // namespace

void ZSimMainQueue::Post(const ZSimGatePtr& gate, std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the callback is dropped.
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [gate, fn = std::move(fn)]() { RunGated(gate, fn); },
                              Qt::QueuedConnection);
}

void ZSimMainQueue::PostDelayed(int delayMs, const ZSimGatePtr& gate, std::function<void()> fn)
{
    if (delayMs <= 0) {
        Post(gate, std::move(fn));
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The timer is started from a queued call, so it belongs to the main thread even when the
    // caller's thread has no event loop.
    QMetaObject::invokeMethod(app, [delayMs, gate, fn = std::move(fn)]() {
        QTimer::singleShot(delayMs, QCoreApplication::instance(), [gate, fn]() { RunGated(gate, fn); });
    }, Qt::QueuedConnection);
}

void ZSimMainQueue::Drain(int waitMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QDeadlineTimer deadline(waitMs);
    // With waitMs 0 the loop body still runs once.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (waitMs > 0)
            QThread::msleep(1);
    } while (!deadline.hasExpired());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
