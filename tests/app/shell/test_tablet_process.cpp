// The real PellanTablet in a throw-away bundle and home, with the driver
// replaced by its stand-in.
#include "common/ipc/ZLocalMail.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "platform/ZShmSegment.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/DriverStandIn.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
const QString kBuiltRes = QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources");
const QString kBuiltExe = QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/MacOS/PellanTablet");

class TabletProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        Json::Value brand;
        ASSERT_TRUE(ZGlobal::JsonFromFile(PELLAN_SOURCE_DIR "/resources/Res/cfg/AppCfg.json", brand, 1));
        AppConfig::Init(brand);
        ASSERT_TRUE(m_bundle.IsValid() && m_home.isValid());
        ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Tablet, kBuiltExe));
        ASSERT_TRUE(QFile::copy(kBuiltRes + "/data.rs", m_bundle.TabletRes() + "/data.rs"));
    }
    void TearDown() override
    {
        for (auto& p : m_procs)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
    }
    void InstallRes() { ASSERT_TRUE(QFile::copy(kBuiltRes + "/Res.rs", m_bundle.TabletRes() + "/Res.rs")); }

    QProcess* Start()
    {
        auto proc = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_home.path();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_STATE_HOME", home + "/.local/state");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        proc->setProcessEnvironment(env);
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc->start(m_bundle.TabletExe(), QStringList());
        EXPECT_TRUE(proc->waitForStarted(10000));
        m_procs.push_back(std::move(proc));
        return m_procs.back().get();
    }
    static bool AppBoxExists() { return ZLocalMail::IsExistMail(AppConfig::GetMail_CfgApp()); }
    static int WaitExit(QProcess* proc)
    {
        if (!DriverStandIn::WaitUntil([proc] { return proc->state() == QProcess::NotRunning; }, 60000))
            return -1000;
        return proc->exitStatus() == QProcess::NormalExit ? proc->exitCode() : -1001;
    }
    static void Close()
    {
        Json::Value mail;
        mail["cmd"] = 760001;
        ZLocalMail::SendMail(AppConfig::GetMail_CfgApp(), mail);
    }
    // Runs until the driver stand-in hears the heartbeat, then closes the
    // program by mail and checks that the driver was told to exit.
    void RunAndClose(QProcess* proc, DriverStandIn& driver)
    {
        ASSERT_TRUE(DriverStandIn::WaitUntil([&] { return AppBoxExists() && !driver.MailsOf(2).empty(); }, 60000));
        Close();
        EXPECT_EQ(WaitExit(proc), 0);
        EXPECT_EQ(driver.MailsOf(21).size(), 1u);
        EXPECT_FALSE(AppBoxExists());
    }

    BundleFixture m_bundle;
    QTemporaryDir m_home;
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

TEST_F(TabletProcess, StartsMeetsTheDriverAndEndsOnCloseMail)
{
    InstallRes();
    DriverStandIn driver;
    ASSERT_TRUE(driver.IsValid());
    RunAndClose(Start(), driver);
    // The log folder is made even without the log marker, and stays empty.
    const QDir logDir(m_bundle.TabletRes() + "/Pellan/Log");
    EXPECT_TRUE(logDir.exists());
    EXPECT_TRUE(logDir.entryList(QDir::Files).isEmpty());
}

TEST_F(TabletProcess, SecondStartWakesTheFirstAndEndsWithZero)
{
    InstallRes();
    DriverStandIn driver;
    QProcess* first = Start();
    ASSERT_TRUE(DriverStandIn::WaitUntil([&] { return AppBoxExists() && !driver.MailsOf(2).empty(); }, 60000));
    QProcess* second = Start();
    EXPECT_EQ(WaitExit(second), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    Close();
    EXPECT_EQ(WaitExit(first), 0);
}

TEST_F(TabletProcess, SecondStartMailsShowToTheRunningInstance)
{
    InstallRes();
    // This test process plays the running instance: segment and mailbox.
    ZShmSegment single(ZShmSegment::NativeKeyOf("PellanSingleCheck"));
    ASSERT_TRUE(single.Create(64));
    DriverStandIn running(AppConfig::GetMail_CfgApp());
    ASSERT_TRUE(running.IsValid());
    EXPECT_EQ(WaitExit(Start()), 0);
    ASSERT_TRUE(DriverStandIn::WaitUntil([&] { return !running.MailsOf(760000).empty(); }));
    EXPECT_EQ(running.Mails().size(), 1u);
}

TEST_F(TabletProcess, SegmentOfADeadInstanceIsTakenOver)
{
    InstallRes();
    // Left behind with no mailbox and no main-window lock.
    ZShmSegment stale(ZShmSegment::NativeKeyOf("PellanSingleCheck"));
    ASSERT_TRUE(stale.Create(64));
    DriverStandIn driver;
    RunAndClose(Start(), driver);
}

TEST_F(TabletProcess, MissingResourceArchiveEndsWithFailure)
{
    DriverStandIn driver;
    QProcess* proc = Start();
    EXPECT_EQ(WaitExit(proc), 1);
    EXPECT_FALSE(AppBoxExists());
    EXPECT_TRUE(driver.Mails().empty());
    EXPECT_TRUE(QDir(m_bundle.TabletRes() + "/Pellan/Log").exists());
}
} // namespace
