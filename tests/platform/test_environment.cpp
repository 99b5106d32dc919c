// What the test programs run in: the build's test home instead of the
// user's, and a runtime folder Qt accepts (private to the user).
#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(TestEnvironment, FoldersLieInTheBuildsTestHome)
{
    const QString home = QStringLiteral(PELLAN_BINARY_DIR "/test-home");
    EXPECT_EQ(QDir::homePath(), home);
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), home + "/.local/share");
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), home + "/.config");
}

TEST(TestEnvironment, RuntimeFolderIsPrivateToTheUser)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_EQ(folder, QStringLiteral(PELLAN_BINARY_DIR "/test-home/run"));
    struct stat st {};
    ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &st), 0) << folder.toStdString();
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}
