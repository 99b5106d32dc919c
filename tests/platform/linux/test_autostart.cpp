/*
 * Checks the login-start entries on Linux, which are .desktop files in the autostart folder of the
 * user's configuration. The fixture points XDG_CONFIG_HOME into a temporary home, so entries are
 * written, read back and removed without touching the real one. The quoting of the command line is
 * checked apart from files first, then together with the file's own escaping.
 */
#include "platform/PlatformAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace A = Platform::Autostart;

class PlatformAutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_saved = qgetenv("XDG_CONFIG_HOME");
        // The cfg folder is not made here, so a write has to create the whole path.
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/cfg").toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_saved); }
    QTemporaryDir m_home;
    QByteArray m_saved;
};

TEST_F(PlatformAutostartTest, FolderFollowsXdgConfigHome)
{
    EXPECT_EQ(A::Folder(), m_home.path() + "/cfg/autostart");
    EXPECT_EQ(A::EntryPath("com.x.y"), m_home.path() + "/cfg/autostart/com.x.y.desktop");
    // A relative value counts as unset. Only paths are computed here, so the real home stays
    // untouched.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(A::Folder(), QDir::homePath() + "/.config/autostart");
}

TEST_F(PlatformAutostartTest, WriteCreatesFolderAndEntryRemoveDeletesIt)
{
    EXPECT_FALSE(A::Exists("com.pellan.t"));
    ASSERT_TRUE(A::Write("com.pellan.t", "/opt/P.app/Contents/MacOS/P", {"-runMode", "autoLaunched"}));
    EXPECT_TRUE(A::Exists("com.pellan.t"));
    QFile f(A::EntryPath("com.pellan.t"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[Desktop Entry]\nType=Application\nName=com.pellan.t\n"
              "Exec=/opt/P.app/Contents/MacOS/P -runMode autoLaunched\n"
              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(A::Remove("com.pellan.t"));
    EXPECT_FALSE(A::Exists("com.pellan.t"));
    // Removing what is already gone counts as success.
    EXPECT_TRUE(A::Remove("com.pellan.t"));
    // With a slash the name would lead into a subfolder, so it is refused.
    EXPECT_FALSE(A::Write("a/b", "/bin/true", {}));
}

TEST_F(PlatformAutostartTest, AFolderInTheWayCountsAndIsRemoved)
{
    // The folder has the entry's own name and is not empty, so deleting a single file or an empty
    // folder would not do.
    ASSERT_TRUE(QDir().mkpath(A::EntryPath("com.d") + "/inner"));
    EXPECT_TRUE(A::Exists("com.d"));
    EXPECT_TRUE(A::Remove("com.d"));
    EXPECT_FALSE(A::Exists("com.d"));
}

TEST(PlatformAutostartExec, QuotesAndEscapesEveryReservedCharacter)
{
    struct Case {
        QString program;
        QStringList args;
        QString exec;
    };
    // A reserved character puts the whole argument in double quotes, where quote, backquote,
    // dollar and backslash also get a backslash. An empty argument needs the quotes to exist at
    // all. A percent sign is doubled, quoted or not, since alone it starts a field code.
    const Case cases[] = {
        {"/usr/bin/p", {"-a", "b"}, "/usr/bin/p -a b"},
        {"/opt/My App/p", {}, "\"/opt/My App/p\""},
        {"/opt/p", {""}, "/opt/p \"\""},
        {"/opt/p", {"say \"hi\""}, "/opt/p \"say \\\"hi\\\"\""},
        {"/opt/p", {"$HOME", "`id`", "a\\b"}, "/opt/p \"\\$HOME\" \"\\`id\\`\" \"a\\\\b\""},
        {"/opt/p", {"a;b", "x|y", "*", "(z)", "o'k"}, "/opt/p \"a;b\" \"x|y\" \"*\" \"(z)\" \"o'k\""},
        {"/opt/p", {"100%", "50% off"}, "/opt/p 100%% \"50%% off\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(A::ExecValue(c.program, c.args), c.exec) << c.exec.toStdString();
}

TEST_F(PlatformAutostartTest, ValueEscapesKeepBackslashesAndLineBreaks)
{
    ASSERT_TRUE(A::Write("com.e", "/opt/a\\b", {"x\ny"}));
    QFile f(A::EntryPath("com.e"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two layers of escaping: quoting turns the one backslash into two, the file's string escape
    // turns those into four, written as eight in this literal. The line break becomes backslash
    // and n, so the entry stays on one line.
    EXPECT_TRUE(f.readAll().contains("Exec=\"/opt/a\\\\\\\\b\" \"x\\ny\"\n"));
}
