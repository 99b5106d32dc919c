// Second-process side of the termination tests.
#include "platform/PlatformTermination.h"
#include "platform/ZFileLock.h"
#include "platform/ZShmSegment.h"
#include "platform/sim/ZPlatClock.h"
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <unistd.h>

// termination [hold]: ends on the system's requests as the programs do, its
// clock held as the tests hold the programs' clocks. Says "asked" when a
// request reaches the handler; with "hold" it holds what it must give back
// until a line "release" comes on its input. Lines on its input: "shutdown"
// (its main loop has ended, as far as requests go; answers "down"),
// "advance <ms>" (its clock moves on; answers "advanced") and "ping <x>"
// (answers "pong <x>").
// It makes segment "TerminationOwn" (attached twice, a guard file beside
// it) and "TerminationBox", which it removes as it ends whoever holds it
// (as a mailbox's owner), and attaches "TerminationShared" when the test
// made it.
PELLAN_HELPER_COMMAND(termination)
{
    ZPlatClock::SetFixed(1000000);
    ZShmSegment own(ZShmSegment::NativeKeyOf(QStringLiteral("TerminationOwn")));
    ZShmSegment ownAgain(own.NativeKey());
    ZFileLock guard(own.NativeKey() + QStringLiteral(".guard"));
    if (!guard.TryLock() || !own.Create(64) || !ownAgain.Attach())
        return 2;
    guard.Unlock();
    ZShmSegment box(ZShmSegment::NativeKeyOf(QStringLiteral("TerminationBox")));
    if (!box.Create(64))
        return 2;
    box.RemoveWithThisProcess();
    ZShmSegment shared(ZShmSegment::NativeKeyOf(QStringLiteral("TerminationShared")));
    shared.Attach();
    Platform::Termination::OnRequest([] { TestHelper::Say("asked"); });
    if (args.value(0) == QLatin1String("hold"))
        Platform::Termination::Holding();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(bytes, int(n));
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == "release") {
                Platform::Termination::Released();
                TestHelper::Say("released");
            } else if (line == "shutdown") {
                Platform::Termination::ShuttingDown();
                TestHelper::Say("down");
            } else if (line.startsWith("advance ")) {
                ZPlatClock::Advance(line.mid(8).toLongLong());
                TestHelper::Say("advanced");
            } else if (line.startsWith("ping")) {
                TestHelper::Say(QString::fromLatin1("pong" + line.mid(4)));
            }
        }
    });
    TestHelper::Say("READY");
    return QCoreApplication::exec();
}
