// What the test programs run in: a runtime folder Qt accepts (private to
// the user), as the programs find it on a desktop.
#include <QByteArray>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(TestEnvironment, RuntimeFolderIsPrivateToTheUser)
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "run outside CTest";
    struct stat st {};
    ASSERT_EQ(stat(folder.constData(), &st), 0) << folder.constData();
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}
