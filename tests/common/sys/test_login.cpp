/*
 * Checks switching start at login on and off through the ZSys and Mac_ functions, and the dock
 * icon and trust state behind ZSysMac. Login start is a desktop entry file named after the bundle
 * identifier, and the fixture points XDG_CONFIG_HOME at a temporary folder so that the user's own
 * entries stay untouched. What counts is whether the file exists: the setters create or remove it,
 * and the queries look for it.
 */
#include "common/sys/ZMacServices.h"
#include "common/sys/ZSys.h"
#include "common/sys/ZSysMac.h"
#include "platform/PlatformApp.h"
#include "platform/PlatformAutostart.h"
#include "platform/PlatformSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class StartAtLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("XDG_CONFIG_HOME");
        // The config folder is not created here, so the first write has to make it.
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        Platform::App::SetBundleIdentifier("com.pellan.logintest");
        m_entry = m_dir.path() + "/config/autostart/com.pellan.logintest.desktop";
    }
    void TearDown() override
    {
        Platform::App::SetBundleIdentifier(QString());
        qputenv("XDG_CONFIG_HOME", m_saved);
    }
    QByteArray Content()
    {
        QFile f(m_entry);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    QByteArray m_saved;
    QString m_entry;
};

TEST_F(StartAtLoginTest, OnWritesTheEntryOffRemovesIt)
{
    EXPECT_FALSE(Mac_IsStartUpWithLogin());
    EXPECT_FALSE(ZSys::IsAutomRun(QString()));
    EXPECT_TRUE(ZSys::SetAutomRun(QString(), true));
    ASSERT_TRUE(QFileInfo::exists(m_entry));
    const QString exec = Platform::Autostart::ExecValue(QCoreApplication::applicationFilePath(),
                                                        {"-runMode", "autoLaunched"});
    const QByteArray content = Content();
    EXPECT_TRUE(content.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides make the text match a whole line.
    EXPECT_TRUE(content.contains("\nName=com.pellan.logintest\n"));
    EXPECT_TRUE(content.contains("\nExec=" + exec.toUtf8() + "\n"));
    EXPECT_TRUE(content.contains("\nX-GNOME-Autostart-enabled=true\n"));
    EXPECT_TRUE(ZSys::IsAutomRun("ignored"));

    EXPECT_TRUE(ZSys::SetAutomRun(QString(), false));
    EXPECT_FALSE(QFileInfo::exists(m_entry));
    // Switching off what is already off must leave it off.
    DisableStartWithLogin();
    EXPECT_FALSE(Mac_IsStartUpWithLogin());
}

TEST_F(StartAtLoginTest, AnExistingEntryIsNotRewritten)
{
    ASSERT_TRUE(Platform::Autostart::Write("com.pellan.logintest", "/elsewhere/Other", {}));
    const QByteArray before = Content();
    // An existing entry counts as on, whatever program it starts, so switching on again keeps its
    // bytes.
    SetStartUpWithLogin();
    EXPECT_EQ(Content(), before);

    QFile f(m_entry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an entry at all");
    f.close();
    Mac_SetAutoStart(true);
    EXPECT_EQ(Content(), "not an entry at all");
    EXPECT_TRUE(Mac_IsStartUpWithLogin());
}

TEST_F(StartAtLoginTest, AFailedWriteLeavesItOffAndSaysSo)
{
    // A plain file where the config folder belongs makes creating the autostart folder fail.
    QFile blocker(m_dir.path() + "/config");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(ZSys::SetAutomRun(QString(), true));
    EXPECT_FALSE(ZSys::IsAutomRun(QString()));
}

// The session state is shared by the whole process, so it is reset on both sides of each test.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::Session::Reset(); }
    void TearDown() override { Platform::Session::Reset(); }
};

TEST_F(SessionTest, DockIconAndTrust)
{
    EXPECT_FALSE(Platform::Session::IsDockIconHidden());
    ZSysMac::HideDockIcon();
    EXPECT_TRUE(Platform::Session::IsDockIconHidden());

    ZSysMac::TrustCheck();
    // After a reset the program counts as trusted and no prompt comes; once untrusted, each check
    // prompts, which gives 2.
    EXPECT_EQ(Platform::Session::TrustPromptCount(), 0);
    Platform::Session::SetTrusted(false);
    ZSysMac::TrustCheck();
    ZSysMac::TrustCheck();
    EXPECT_EQ(Platform::Session::TrustPromptCount(), 2);
}
