#include "common/sys/ZGlobal.h"
#include "tests/support/TestHelper.h"

// Prints the folders the running executable finds for itself.
PELLAN_HELPER_COMMAND(print_folders)
{
    TestHelper::Say("AppPath=" + ZGlobal::GetAppPath());
    TestHelper::Say("ResPath=" + ZGlobal::GetResPath());
    TestHelper::Say("AppName=" + ZGlobal::GetAppName());
    TestHelper::Say("AppFullPath=" + ZGlobal::GetAppFullPath());
    return 0;
}
