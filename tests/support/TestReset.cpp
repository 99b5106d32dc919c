#include "tests/support/TestReset.h"

#include "common/bus/ZCmd.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"

#include <QApplication>
#include <QEvent>

namespace TestHelper {

void ResetProcessState()
{
    // Outside an event loop nothing runs deleteLater: containers hand their
    // children over to it, so a test's widgets would outlive the test.
    DeleteDeferred();
    ZCmd::DropPending();
    AppConfig::Reset();
    ZGlobal::SetAppFilePath(QString());
}

void DeleteDeferred()
{
    for (int widgets = -1; widgets != QApplication::allWidgets().size();) {
        widgets = QApplication::allWidgets().size();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace TestHelper
