#include "tests/support/TestReset.h"

#include "common/bus/ZCmd.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"

namespace TestHelper {

void ResetProcessState()
{
    ZCmd::DropPending();
    AppConfig::Reset();
    ZGlobal::SetAppFilePath(QString());
}

} // namespace TestHelper
