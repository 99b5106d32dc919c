#include "tests/support/TestReset.h"

#include "common/bus/ZCmd.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"

#include <QCoreApplication>
#include <QEvent>

namespace TestHelper {

void ResetProcessState()
{
    // Outside an event loop nothing runs deleteLater: containers hand their
    // children over to it, so a test's widgets would outlive the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZCmd::DropPending();
    AppConfig::Reset();
    ZGlobal::SetAppFilePath(QString());
}

} // namespace TestHelper
