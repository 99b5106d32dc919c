/*
 * Checks that a process id leads to the path of its executable while the process lives, and to an
 * empty text otherwise.
 */
#include "common/sys/ZSys.h"
#include "tests/common/ipc/IpcCleanup.h"
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

TEST(ProcessPath, OwnProcessGivesOwnExecutable)
{
    const QString path = ZSys::GetProcessPathByPID(QCoreApplication::applicationPid());
    EXPECT_EQ(Canonical(path), Canonical(QCoreApplication::applicationFilePath()));
}

TEST(ProcessPath, LiveChildThenEndedChild)
{
    const QString name = TestHelper::UniqueName("ppath");
    IpcCleanup cleanup(name);
    // Declared after the cleanup, so the child is destroyed first. READY shows that the helper's
    // own code is running, so its path can be asked for.
    TestHelper::Process child("nameobj_hold", {name});
    ASSERT_TRUE(child.WaitForLine("READY"));
    const auto pid = static_cast<unsigned int>(child.Pid());
    EXPECT_EQ(Canonical(ZSys::GetProcessPathByPID(pid)), Canonical(PELLAN_TEST_HELPER));

    child.Kill();
    // Once reaped, the id names no process; no text of the earlier call remains.
    EXPECT_TRUE(ZSys::GetProcessPathByPID(pid).isEmpty());
}

TEST(ProcessPath, IdsWithoutProcessGiveEmptyText)
{
    // The last id would be -1 as a signed number, which must not be taken for a process.
    for (unsigned int pid : {0u, 0x7fffffffu, 0xffffffffu})
        EXPECT_TRUE(ZSys::GetProcessPathByPID(pid).isEmpty()) << pid;
}

} // namespace
