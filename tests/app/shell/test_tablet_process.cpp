// The real PellanTablet in a throw-away bundle and home, with the driver
// replaced by its stand-in.
#include "common/base/ZJsonRead.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/ipc/ZShmGuard.h"
#include "common/sys/AppConfig.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "driver/cfg/ZEKConfig.h"
#include "platform/ProcessIdentity.h"
#include "platform/ProcessPath.h"
#include "platform/ZShmAccess.h"
#include "platform/ZShmSegment.h"
#include "settings/store/IEKeySetting.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/DriverStandIn.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/IpcLeakCheck.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ZipData.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <thread>

namespace {
const QString kBuiltRes = QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources");
const QString kBuiltExe = QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/MacOS/PellanTablet");
const QString kBuiltDriver = kBuiltRes + "/PellanDriver.app/Contents/MacOS/PellanDriver";
const QString kTabletSim = QStringLiteral(PELLAN_BINARY_DIR "/tools/tabletsim/tabletsim");
const QString kMailTool = QStringLiteral(PELLAN_BINARY_DIR "/tools/mailtool/mailtool");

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
        // A driver the program started goes with it, even when a test stops early.
        if (ZLocalMail::IsExistMail(AppConfig::GetMail_Driver())) {
            Json::Value exit;
            exit["cmd"] = 21;
            ZLocalMail::SendMail(AppConfig::GetMail_Driver(), exit, 5000);
        }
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
        env.insert("PELLAN_SIM_SOCKET", SimSocket());
        // The heartbeat that meets a driver the program started comes sooner.
        env.insert("PELLAN_HEARTBEAT_MS", "200");
        env.remove("DISPLAY");
        proc->setProcessEnvironment(env);
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc->start(m_bundle.TabletExe(), QStringList());
        EXPECT_TRUE(proc->waitForStarted(TestHelper::kWaitMs));
        m_procs.push_back(std::move(proc));
        return m_procs.back().get();
    }
    static bool AppBoxExists() { return ZLocalMail::IsExistMail(AppConfig::GetMail_CfgApp()); }
    static int WaitExit(QProcess* proc)
    {
        if (!TestHelper::WaitUntil([proc] { return proc->state() == QProcess::NotRunning; }))
            return -1000;
        return proc->exitStatus() == QProcess::NormalExit ? proc->exitCode() : -1001;
    }
    // The two ways a user ends the program: its close mail (the tray's
    // quit, a second start) and SIGTERM.
    struct sProgramEnd {
        const char* what;
        std::function<void(QProcess*)> end;
    };
    static const std::vector<sProgramEnd>& ProgramEnds()
    {
        static const std::vector<sProgramEnd> ends = {
            {"close mail", [](QProcess*) { Close(); }},
            {"SIGTERM", [](QProcess* proc) { proc->terminate(); }},
        };
        return ends;
    }
    static void Close()
    {
        Json::Value mail;
        mail["cmd"] = 760001;
        EXPECT_EQ(ZLocalMail::SendMail(AppConfig::GetMail_CfgApp(), mail, 10000), "Success");
    }
    // Runs until the driver stand-in hears the heartbeat, then closes the
    // program by mail and checks that the driver was told to exit.
    void RunAndClose(QProcess* proc, DriverStandIn& driver)
    {
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return AppBoxExists() && !driver.MailsOf(2).empty(); }));
        Close();
        EXPECT_EQ(WaitExit(proc), 0);
        // The program's last mail may still lie in the stand-in's box.
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return !driver.MailsOf(21).empty(); }));
        EXPECT_EQ(driver.MailsOf(21).size(), 1u);
        EXPECT_FALSE(AppBoxExists());
    }

    // A running driver of this test's bundle; 0 when none.
    qint64 DriverProcess() const
    {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const uint pid = entry.toUInt();
            if (pid && Platform::ProcessExecutablePath(pid) == m_bundle.DriverExe() && Platform::ProcessStartTime(pid))
                return pid;
        }
        return 0;
    }

    // Mails with that command the driver logged as taken, in all its logs.
    int TakenByTheDriver(int cmd) const
    {
        static const QRegularExpression mail(QStringLiteral("Driver recv JSReq:(\\{.*?\\n\\})"),
                                             QRegularExpression::DotMatchesEverythingOption);
        const QDir folder(m_bundle.TabletRes() + "/Pellan/Log");
        int taken = 0;
        for (const QString& name : folder.entryList({QStringLiteral("PellanDriver*.txt")}, QDir::Files)) {
            const QString text = QString::fromLatin1(TestHelper::ReadFile(folder.filePath(name)));
            for (auto it = mail.globalMatch(text); it.hasNext();) {
                Json::Value m;
                if (Json::Reader().parse(it.next().captured(1).toStdString(), m) && m.isObject()
                    && ZJson::Int(m, "cmd") == cmd)
                    ++taken;
            }
        }
        return taken;
    }

    // The simulation channel of this test process.
    static QString SimSocket() { return QStringLiteral("apptest-%1").arg(QCoreApplication::applicationPid()); }
    // Runs tabletsim against the driver that the program started.
    bool Sim(const QStringList& args)
    {
        QProcess sim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELLAN_SIM_SOCKET", SimSocket());
        sim.setProcessEnvironment(env);
        sim.start(kTabletSim, args);
        return sim.waitForFinished(TestHelper::kWaitMs) && sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0;
    }
    // The settings file the program wrote in its data folder, or empty.
    QByteArray StoredSettings() const
    {
        QDirIterator it(m_bundle.AppDir(), {"EKeySetting.dt"}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext())
            return QByteArray();
        QFile f(it.next());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A file the program wrote in its data folder, or empty.
    QByteArray StoredFile(const QString& name) const
    {
        QDirIterator it(m_bundle.AppDir(), {name}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? TestHelper::ReadFile(it.next()) : QByteArray();
    }
    // Whether a line of the program's logs holds `text`.
    bool Logged(const QString& text) const
    {
        const QDir folder(m_bundle.TabletRes() + "/Pellan/Log");
        for (const QString& name : folder.entryList({QStringLiteral("PellanTablet*.txt")}, QDir::Files))
            if (QString::fromUtf8(TestHelper::ReadFile(folder.filePath(name))).contains(text))
                return true;
        return false;
    }
    // The stand-in reports one tablet, described, from the heartbeat on
    // once `report` is set.
    static void ReportsATablet(DriverStandIn& driver, const std::shared_ptr<std::atomic<bool>>& report)
    {
        driver.OnCommand(2, [report](const Json::Value&) {
            if (!*report)
                return std::vector<Json::Value>{};
            Json::Value list;
            list["cmd"] = 257;
            Json::Value dev;
            dev["UUID"] = "V633_1";
            dev["sDevType"] = "CUS31_V633";
            list["param"]["devs"].append(dev);
            return std::vector<Json::Value>{list};
        });
        driver.OnCommand(3, [](const Json::Value&) {
            Json::Value d;
            d["cmd"] = 258;
            d["param"]["UUID"] = "V633_1";
            d["param"]["sDevType"] = "CUS31_V633";
            d["param"]["sRDCodeOrg"] = "V633";
            d["param"]["maxX"] = 32000;
            d["param"]["maxY"] = 20000;
            d["param"]["maxP"] = 8191;
            return std::vector<Json::Value>{d};
        });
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

// Ended by the system (SIGTERM) instead of from the tray: the program still
// tells the driver to end, and ends as after its own quit.
TEST_F(TabletProcess, TerminationSignalEndsTheDriverToo)
{
    InstallRes();
    DriverStandIn driver;
    ASSERT_TRUE(driver.IsValid());
    QProcess* proc = Start();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return AppBoxExists() && !driver.MailsOf(2).empty(); }));
    proc->terminate();
    EXPECT_EQ(WaitExit(proc), 0);
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return !driver.MailsOf(21).empty(); }));
    EXPECT_EQ(driver.MailsOf(21).size(), 1u);
    EXPECT_FALSE(AppBoxExists());
}

// A request to end that comes as soon as the program's mailbox shows, at
// its start: the program ends as after its own quit, tells the driver, and
// leaves no shared object behind (the test program's leak check finds any).
TEST_F(TabletProcess, TerminationSignalAtStartEndsAsAfterAQuit)
{
    InstallRes();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        DriverStandIn driver;
        ASSERT_TRUE(driver.IsValid());
        QProcess* proc = Start();
        ASSERT_TRUE(TestHelper::WaitUntil(AppBoxExists));
        proc->terminate();
        EXPECT_EQ(WaitExit(proc), 0);
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return !driver.MailsOf(21).empty(); }));
        EXPECT_FALSE(AppBoxExists());
        EXPECT_FALSE(ZShmSegment(ZShmSegment::NativeKeyOf("PellanSingleCheck")).Exists());
    }
}

// Ended (by the system or by the close mail) as soon as the driver it
// started runs, before that driver has its mailbox: the driver ends too.
TEST_F(TabletProcess, EndedAsItsDriverStartsTheDriverEndsToo)
{
    InstallRes();
    ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Driver, kBuiltDriver));
    const struct {
        const char* what;
        std::function<void(QProcess*)> end;
    } ways[] = {
        {"SIGTERM", [](QProcess* proc) { proc->terminate(); }},
        {"close mail", [](QProcess*) { Close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        QProcess* proc = Start();
        qint64 driver = 0;
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return (driver = DriverProcess()) > 0; }));
        // The close mail needs the program's mailbox, made before the driver starts.
        ASSERT_TRUE(TestHelper::WaitUntil(AppBoxExists));
        way.end(proc);
        EXPECT_EQ(WaitExit(proc), 0);
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return !Platform::ProcessStartTime(driver); }))
            << "the driver runs on";
        EXPECT_FALSE(ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()));
        if (Platform::ProcessStartTime(driver))
            ::kill(pid_t(driver), SIGKILL);
    }
}

// Ended while the driver it started is held in a reload of the settings
// file: this test holds the driver's own lock of the file, which a reload
// waits for (5 s at most), as a long read of a large file keeps the driver
// busy. The driver takes the end command all the same, and ends once the
// reload is over.
TEST_F(TabletProcess, EndedWhileItsDriverReloadsTheDriverEndsToo)
{
    InstallRes();
    ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Driver, kBuiltDriver));
    // The driver's log shows the mails it took.
    ASSERT_TRUE(TestHelper::WriteFile(m_bundle.DriverRes() + "/LogConfig.txt", "on"));
    const struct {
        const char* what;
        std::function<void(QProcess*)> end;
    } ways[] = {
        {"SIGTERM", [](QProcess* proc) { proc->terminate(); }},
        {"close mail", [](QProcess*) { Close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ZLockObj file;
        ASSERT_TRUE(file.CreateLock(QString::fromLatin1(Drv::ZEKConfig::kOwnLockName), false));
        ASSERT_TRUE(file.Lock(TestHelper::kWaitMs));
        const int opened = TakenByTheDriver(1);
        QProcess* proc = Start();
        qint64 driver = 0;
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return (driver = DriverProcess()) > 0; }));
        // The program's first mail asks the driver to read the settings.
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return TakenByTheDriver(1) > opened; }));
        way.end(proc);
        EXPECT_EQ(WaitExit(proc), 0);
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return !Platform::ProcessStartTime(driver); }))
            << "the driver runs on";
        file.UnLock();
        if (Platform::ProcessStartTime(driver))
            ::kill(pid_t(driver), SIGKILL);
    }
}

// Settings of one tablet with `entries` application entries, about 900
// bytes each; `mark` tells one text from another.
QByteArray LargeSettings(int entries, int mark)
{
    Json::Value device(Json::objectValue);
    device["Mark"] = mark;
    device["KeyCfgGroupNum"] = 0;
    Json::Value& apps = device["Apps"];
    apps = Json::Value(Json::arrayValue);
    for (int i = 0; i < entries; ++i) {
        Json::Value app(Json::objectValue);
        app["AppName"] = "/usr/bin/program-" + std::to_string(i);
        for (int k = 0; k < 8; ++k) {
            Json::Value& key = app["KeyGroup"]["0"]["HKeys"]["key" + std::to_string(k)];
            key["EKFunc"] = 1;
            key["Keys"].append(56);
            key["Keys"].append(k + 2);
            key["Name"] = "function of key " + std::to_string(k);
        }
        apps.append(app);
    }
    Json::Value root(Json::objectValue);
    root["CUS31_V633"] = device;
    return QByteArray::fromStdString(Json::FastWriter().write(root));
}

// Two requests to end, the second 0 to 300 ms after the first (a user who
// presses Ctrl+C again), as the program has just started its driver, while
// both run, while it quits on the close mail, and while it reloads a large
// settings file (a hand edit, then the driver's announcement): the program
// ends soon, and only after it has told its driver to end: no driver is
// left, no shared object of either program, and the settings file is whole.
class TabletTwoEndRequests : public TabletProcess, public ::testing::WithParamInterface<const char*> {};

TEST_P(TabletTwoEndRequests, EndsSoonAndLeavesNoDriver)
{
    InstallRes();
    ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Driver, kBuiltDriver));
    const std::string stage = GetParam();
    const QString settings = m_bundle.TabletRes() + "/Pellan/data/EKeySetting.dt";
    constexpr int kEntries = 3000;
    int mark = 0;
    if (stage == "reload") {
        ASSERT_TRUE(TestHelper::WriteFile(settings, LargeSettings(kEntries, ++mark)));
    }
    auto driverBox = [] { return ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()); };
    for (const int gapMs : {0, 100, 300}) {
        SCOPED_TRACE(gapMs);
        QProcess* proc = Start();
        qint64 driver = 0;
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return (driver = DriverProcess()) > 0; }));
        if (stage != "start") {
            ASSERT_TRUE(TestHelper::WaitUntil([&] { return AppBoxExists() && driverBox(); }));
        }
        if (stage == "quit")
            Close();
        if (stage == "reload") {
            // Edited by hand, then announced as the driver does: the program
            // reads the whole file again. A mail behind the announcement is
            // taken once the program has taken it.
            ASSERT_TRUE(TestHelper::WriteFile(settings, LargeSettings(kEntries, ++mark)));
            Json::Value announced;
            announced["cmd"] = 263;
            announced["param"] = Json::Value(Json::objectValue);
            ASSERT_EQ(ZLocalMail::SendMail(AppConfig::GetMail_CfgApp(), announced, 10000), "Success");
            Json::Value behind;
            behind["cmd"] = 260;
            ASSERT_EQ(ZLocalMail::SendMail(AppConfig::GetMail_CfgApp(), behind, 10000), "Success");
        }
        const pid_t pid = pid_t(proc->processId());
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        ::kill(pid, SIGINT);
        EXPECT_NE(WaitExit(proc), -1000) << "still running";
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return !Platform::ProcessStartTime(driver); }))
            << "the driver runs on";
        EXPECT_FALSE(driverBox());
        if (Platform::ProcessStartTime(driver))
            ::kill(pid_t(driver), SIGKILL);
        EXPECT_EQ(TestHelper::SegmentsMadeBy(pid), std::vector<int>()) << "segments of the program left";
        EXPECT_EQ(TestHelper::SegmentsMadeBy(driver), std::vector<int>()) << "segments of the driver left";
        EXPECT_EQ(TestHelper::KeyFilesOfOthers().join(' ').toStdString(), "") << "key files left";
        TestHelper::RemoveOrphanSegments();
        const QByteArray stored = StoredSettings();
        Json::Value whole;
        EXPECT_TRUE(stored.isEmpty() || (Json::Reader().parse(stored.toStdString(), whole) && whole.isObject()))
            << "the settings file is not whole";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, TabletTwoEndRequests, ::testing::Values("start", "hold", "quit", "reload"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Ways to end the program that run its end.

// A first start on a full disk: the default keyboards ("vk.js") are not
// written then. Once the disk takes writes again, the program's end writes
// them, whichever way it ends.
TEST_F(TabletProcess, ItsEndWritesWhatAFullDiskRefused)
{
    InstallRes();
    // The archive's entries, with default keyboards larger than the disk takes.
    ZUnZip built;
    ASSERT_TRUE(built.OpenZip(kBuiltRes + "/data.rs"));
    std::map<QString, QByteArray> entries;
    for (const auto& info : built.FileInfoList())
        if (info.isFile)
            entries[info.filePath] = built.GetZipItemData(info.filePath);
    entries[QStringLiteral("vk.js")] = R"({"FACTORY": [
 {"LayoutType": 0, "GUID": "{f1}", "CustomName": "First of the factory", "Keys": []},
 {"LayoutType": 1, "GUID": "{f2}", "CustomName": "Second of the factory", "Keys": []}]})";
    ASSERT_TRUE(m_bundle.WriteRes(QStringLiteral("data.rs"), ZipData(entries)));
    for (const sProgramEnd& way : ProgramEnds()) {
        SCOPED_TRACE(way.what);
        QDir(m_bundle.TabletRes() + "/Pellan").removeRecursively();
        DriverStandIn driver;
        ASSERT_TRUE(driver.IsValid());
        QProcess* proc = nullptr;
        {
            // The program keeps the limit this process has as it starts.
            TestHelper::FileSizeLimit full(64);
            proc = Start();
        }
        // The keyboards are read (and their defaults written) before the
        // program's mailbox is made.
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return AppBoxExists() && !driver.MailsOf(2).empty(); }));
        EXPECT_TRUE(StoredFile(QStringLiteral("vk.js")).isEmpty());
        rlimit free {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &free), 0);
        ASSERT_EQ(::prlimit(pid_t(proc->processId()), RLIMIT_FSIZE, &free, nullptr), 0);
        way.end(proc);
        EXPECT_EQ(WaitExit(proc), 0);
        Json::Value keyboards;
        ASSERT_TRUE(Json::Reader().parse(StoredFile(QStringLiteral("vk.js")).toStdString(), keyboards));
        EXPECT_EQ(keyboards["FACTORY"][1]["GUID"].asString(), "{f2}");
    }
}

// The program ends while a save of its settings waits for the store's lock
// (another program writes the file: this test holds the lock). The driver
// is told to end at once, before the end waits for the save: the save has
// not given up yet. It lands once the lock is free, before the program ends.
TEST_F(TabletProcess, ItsDriverIsToldToEndBeforeItsEndWaitsForTheSaves)
{
    InstallRes();
    // The program's log shows what it told.
    ASSERT_TRUE(TestHelper::WriteFile(m_bundle.TabletRes() + "/LogConfig.txt", "on"));
    for (const sProgramEnd& way : ProgramEnds()) {
        SCOPED_TRACE(way.what);
        QDir(m_bundle.TabletRes() + "/Pellan").removeRecursively();
        // Settings without the tablet: its settings are made once it is described.
        ASSERT_TRUE(TestHelper::WriteFile(m_bundle.TabletRes() + "/Pellan/data/EKeySetting.dt", "{}"));
        DriverStandIn driver;
        ASSERT_TRUE(driver.IsValid());
        auto report = std::make_shared<std::atomic<bool>>(false);
        ReportsATablet(driver, report);
        QProcess* proc = Start();
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return AppBoxExists() && !driver.MailsOf(2).empty(); }));
        ZLockObj store;
        ASSERT_TRUE(store.CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), false));
        ASSERT_TRUE(store.Lock(TestHelper::kWaitMs));
        *report = true;
        // The tablet's settings are made, and their save asked, before it
        // becomes the current device.
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !driver.MailsOf(8).empty(); }));
        way.end(proc);
        EXPECT_TRUE(TestHelper::WaitUntil(
            [&] { return !driver.MailsOf(21).empty() || proc->state() == QProcess::NotRunning; }));
        EXPECT_EQ(driver.MailsOf(21).size(), 1u);
        EXPECT_FALSE(Logged(QStringLiteral("lock cannot be had"))) << "the save gave up before the driver was told";
        EXPECT_FALSE(StoredSettings().contains("CUS31_V633"));
        store.UnLock();
        EXPECT_EQ(WaitExit(proc), 0);
        EXPECT_TRUE(StoredSettings().contains("CUS31_V633"));
    }
}

TEST_F(TabletProcess, SecondStartWakesTheFirstAndEndsWithZero)
{
    InstallRes();
    DriverStandIn driver;
    QProcess* first = Start();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return AppBoxExists() && !driver.MailsOf(2).empty(); }));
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
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !running.MailsOf(760000).empty(); }));
    EXPECT_EQ(running.Mails().size(), 1u);
}

// PellanTablet crashed while the driver it started runs, and another process
// got its process id. Its mailbox stays, held by the driver, made by a
// process of that id: here this test process made it (in place of the
// crashed program's) and the record of its making names an earlier start of
// that id. Nothing takes it for a running PellanTablet: a mail into it is
// refused, and the program started again runs and serves.
TEST_F(TabletProcess, StartsAgainAfterACrashWhileItsDriverRunsAndItsIdIsAnotherProcesss)
{
    InstallRes();
    ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Driver, kBuiltDriver));
    const QString appBox = AppConfig::GetMail_CfgApp();
    QProcess* crashed = Start();
    ASSERT_TRUE(TestHelper::WaitUntil(
        [&] { return AppBoxExists() && ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()); }));
    crashed->kill();
    EXPECT_EQ(WaitExit(crashed), -1001);

    // The box, made by this process and held by the driver, which answers
    // a heartbeat into it.
    ASSERT_FALSE(AppBoxExists()) << "the crashed program's box, its maker gone";
    ZShmSegment box(ZLocalMail_QT::NativeKeyOf(appBox));
    {
        ZShmGuard guard(box.NativeKey());
        ASSERT_TRUE(guard.Lock());
        ASSERT_TRUE(box.Create(ZLocalMail_QT::kBoxSize));
    }
    Json::Value heartbeat;
    heartbeat["cmd"] = 2;
    heartbeat["param"]["Brand"] = AppConfig::GetBrandName().toStdString();
    heartbeat["SenderMailName"] = appBox.toStdString();
    ASSERT_EQ(ZLocalMail::SendMail(AppConfig::GetMail_Driver(), heartbeat, 10000), "Success");
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return __atomic_load_n(box.Data(), __ATOMIC_ACQUIRE) == 1; }));
    {
        // The answer taken, as the program did before it crashed.
        ZShmGuard guard(box.NativeKey());
        ASSERT_TRUE(guard.Lock());
        std::memset(box.Data(), 0, ZLocalMail_QT::kHeaderSize);
    }
    const qint64 self = QCoreApplication::applicationPid();
    {
        QFile record(box.NativeKey());
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write(QByteArray::number(self) + ' ' + QByteArray::number(Platform::ProcessStartTime(self) - 1) + '\n');
    }
    box.Detach();
    ZShmAccess::SegmentInfo info;
    ASSERT_TRUE(ZShmAccess::Query(box.NativeKey(), info));
    ASSERT_EQ(info.creatorPid, self);
    ASSERT_EQ(info.attachCount, 1u);

    QProcess mailtool;
    mailtool.start(kMailTool, {"send", appBox, R"({"cmd": 760000})"});
    ASSERT_TRUE(mailtool.waitForFinished(TestHelper::kWaitMs));
    EXPECT_NE(mailtool.exitCode(), 0);
    EXPECT_EQ(mailtool.readAllStandardOutput().trimmed(), "The Mail is not exist");

    QProcess* again = Start();
    const qint64 pid = again->processId();
    const auto ownBox = [&] {
        ZShmAccess::SegmentInfo now;
        return ZShmAccess::Query(box.NativeKey(), now) && now.creatorPid == pid;
    };
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return ownBox() || again->state() == QProcess::NotRunning; }));
    ASSERT_EQ(again->state(), QProcess::Running) << "it ended with " << again->exitCode();
    Close();
    EXPECT_EQ(WaitExit(again), 0);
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

// The driver stand-in reports one tablet: the program asks for its
// description and makes it the current device with its own settings.
TEST_F(TabletProcess, ReportedTabletBecomesTheCurrentDevice)
{
    InstallRes();
    DriverStandIn driver;
    ASSERT_TRUE(driver.IsValid());
    ReportsATablet(driver, std::make_shared<std::atomic<bool>>(true));
    QProcess* proc = Start();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !driver.MailsOf(8).empty(); }));
    const std::vector<int> cmds = driver.Commands();
    auto at = [&](int cmd) { return std::find(cmds.begin(), cmds.end(), cmd) - cmds.begin(); };
    EXPECT_LT(at(1), at(2));
    EXPECT_LT(at(2), at(3));
    EXPECT_LT(at(3), at(39));
    EXPECT_LT(at(39), at(8));
    EXPECT_EQ(ZJson::String(driver.MailsOf(39).front()["param"], "CurAppPath"), "");
    // The device's settings are saved off the window's thread; the driver
    // is asked to read them once they landed.
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return !driver.MailsOf(4).empty(); }));
    EXPECT_TRUE(StoredSettings().contains("CUS31_V633"));
    Close();
    EXPECT_EQ(WaitExit(proc), 0);
}

// The real driver, started by the program, with a simulated tablet plugged
// in and out; the close item ends both programs.
TEST_F(TabletProcess, RealDriverSeesASimulatedTabletAndEndsWithTheProgram)
{
    InstallRes();
    ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Driver, kBuiltDriver));
    auto driverBox = [] { return ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()); };
    QProcess* proc = Start();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return AppBoxExists() && driverBox(); }));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return Sim({"plug-usb", "--model", "CUS31_V633"}); }));
    // Listed, described and given its settings by the program.
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return StoredSettings().contains("CUS31_V633"); }));
    Close();
    EXPECT_EQ(WaitExit(proc), 0);
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return !driverBox(); })) << "the driver ends too";
}
} // namespace
