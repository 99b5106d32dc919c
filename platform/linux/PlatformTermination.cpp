#include "platform/PlatformTermination.h"

#include "platform/PlatformClock.h"
#include "platform/ZShmSegment.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace Termination {
namespace {

// The signal handler only writes a byte; the main thread's notifier reads it.
int g_pipe[2] = {-1, -1};
// Set by the first request (or once the main loop has ended): the next one
// ends the program.
std::atomic<int> g_underWay {0};
// Between Holding() and Released(): an end waits for the release.
std::atomic<int> g_holding {0};
// The signal of a request whose end waits for the release; 0 when none.
std::atomic<int> g_endSignal {0};
// When that request came, on the program's monotonic clock: the grace is
// counted on it, so a test that holds the clock holds the grace.
std::atomic<qint64> g_graceStartMs {0};

static_assert(std::atomic<int>::is_always_lock_free, "used in signal handlers");
static_assert(std::atomic<qint64>::is_always_lock_free, "used in signal handlers");

// How often an end that waits looks whether its grace has passed.
constexpr unsigned kGraceLookSeconds = 1;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The default action of the signal, at once; the program's shared
// segments go first, as its exits would remove them.
void EndNow(int signal)
{
    ZShmSegment::RemoveAtSuddenEnd();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void OnSignal(int signal)
{
    if (!g_underWay.exchange(1)) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
        errno = saved;
        return;
    }
    if (g_holding.load()) {
        const qint64 now = Platform::Clock::MonotonicMs();
        int none = 0;
        if (g_endSignal.compare_exchange_strong(none, signal)) {
            g_graceStartMs = now;
            ::alarm(kGraceLookSeconds);
        }
        // Given back meanwhile: Released() may have looked before the store.
        if (g_holding.load())
            return;
    }
    EndNow(signal);
}

// An end that waits: once its grace has passed it ends the program.
void OnGraceLook(int)
{
    const int signal = g_endSignal.load();
    if (!signal)
        return;
    if (Platform::Clock::MonotonicMs() - g_graceStartMs.load() >= kGraceMs)
        EndNow(signal);
    ::alarm(kGraceLookSeconds);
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
    action.sa_handler = OnGraceLook;
    ::sigaction(SIGALRM, &action, nullptr);
}

void ShuttingDown()
{
    g_underWay = 1;
}

void Holding()
{
    g_holding = 1;
}

void Released()
{
    g_holding = 0;
    if (const int signal = g_endSignal.load())
        EndNow(signal);
}

void EndProcess(int code)
{
    std::fflush(nullptr);
    ZShmSegment::RemoveAtSuddenEnd();
    ::_exit(code);
}

} // namespace Termination
} // namespace Platform
