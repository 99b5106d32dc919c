#include "tests/support/WaitUntil.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <memory>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace TestHelper {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // A thread without an event dispatcher (std::thread) has no events to run.
    const bool runsEvents = QAbstractEventDispatcher::instance() != nullptr;
    for (;;) {
        if (done())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        if (runsEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool WaitPosted(int timeoutMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Shared: a marker that comes after the time is up finds it still there.
    auto passed = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(app, [passed] { *passed = true; }, Qt::QueuedConnection);
    return WaitUntil([&] { return passed->load(); }, timeoutMs);
}

long ThreadId()
{
    return long(::syscall(SYS_gettid));
}

namespace {

bool Sleeping(long tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "<tid> (<name>) <state> ...": the name may hold spaces and brackets.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line.at(close + 2) == 'S';
}

} // namespace

bool IsBlocked(long tid, Wait kind)
{
    if (!Sleeping(tid))
        return false;
    // "<call number> <arguments in hex> <stack> <pc>" while in a call.
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = call.readAll().simplified().split(' ');
    bool ok = false;
    const long number = fields.value(0).toLong(&ok);
    if (!ok || fields.size() < 3)
        return false;
    if (number == SYS_nanosleep || number == SYS_clock_nanosleep)
        return kind == Wait::Sleep;
    if (number != SYS_futex)
        return false;
    const long op = fields.value(2).mid(2).toLong(&ok, 16) & FUTEX_CMD_MASK;
    if (!ok)
        return false;
    switch (kind) {
    case Wait::Lock: return op == FUTEX_WAIT || op == FUTEX_LOCK_PI || op == FUTEX_LOCK_PI2;
    case Wait::Condition: return op == FUTEX_WAIT_BITSET;
    case Wait::Sleep: return false;
    }
    return false;
}

} // namespace TestHelper
