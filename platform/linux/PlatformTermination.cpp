#include "platform/PlatformTermination.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace Termination {
namespace {

// The signal handler only writes a byte; the main thread's notifier reads it.
int g_pipe[2] = {-1, -1};
// Set by the first request (or once the main loop has ended): the next one
// ends the program.
volatile sig_atomic_t g_underWay = 0;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int signal)
{
    if (g_underWay) {
        // The default action of the signal, at once.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
        ::raise(signal);
        return;
    }
    g_underWay = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

std::function<void()>& Handler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void OnRequest(std::function<void()> handler)
{
    Handler() = std::move(handler);
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (Handler())
            Handler()();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void ShuttingDown()
{
    g_underWay = 1;
}

} // namespace Termination
} // namespace Platform
