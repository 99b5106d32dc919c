#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <thread>

namespace TestHelper {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication* app = QCoreApplication::instance();
    const bool eventThread = app && app->thread() == QThread::currentThread();
    for (;;) {
        if (done())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        if (eventThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace TestHelper
