#include "tests/support/WaitUntil.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <memory>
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

bool IsBlocked(long tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "<tid> (<name>) <state> ...": the name may hold spaces and brackets.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line.at(close + 2) == 'S';
}

} // namespace TestHelper
