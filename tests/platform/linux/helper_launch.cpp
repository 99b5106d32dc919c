// Second-process side of the launch tests: how the started program finds
// itself.
#include "tests/support/TestHelper.h"

#include <QFile>
#include <QSaveFile>
#include <csignal>
#include <unistd.h>

// launch_state FILE: writes "pid", "parent", "session", and the signals
// "blocked" and "ignored" (numbers, blank-separated), one per line.
PELLAN_HELPER_COMMAND(launch_state)
{
    if (args.size() != 1)
        return 2;
    sigset_t mask;
    sigemptyset(&mask);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    QByteArray blocked, ignored;
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action {};
        if (sigismember(&mask, sig) == 1)
            blocked += " " + QByteArray::number(sig);
        if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            ignored += " " + QByteArray::number(sig);
    }
    QSaveFile out(args[0]);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write("pid " + QByteArray::number(qint64(::getpid())) + "\n");
    out.write("parent " + QByteArray::number(qint64(::getppid())) + "\n");
    out.write("session " + QByteArray::number(qint64(::getsid(0))) + "\n");
    out.write("blocked" + blocked + "\n");
    out.write("ignored" + ignored + "\n");
    return out.commit() ? 0 : 1;
}
