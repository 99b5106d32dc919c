// The real PellanDriver: how it starts and ends, and how it answers mails.
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/ipc/ZLockObj.h"
#include "driver/DriverExit.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/DrvMailCmd.h"
#include "platform/ProcessIdentity.h"
#include "settings/store/IEKeySetting.h"
#include "tests/driver/DriverHarness.h"
#include "tests/support/EnvScope.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

using namespace DriverTest;

namespace {

bool HasLine(const QStringList& lines, const QString& part)
{
    for (const QString& line : lines)
        if (line.contains(part))
            return true;
    return false;
}

// A heartbeat with the harness's brand; true when 257 comes back.
bool Heartbeat(DriverHarness& h, Json::Value* reply = nullptr)
{
    Json::Value mail;
    if (!h.Send(h.ParamMail(DrvMail::GetTabletNum)) || !h.Client().WaitFor(DrvMail::TabletNum, mail))
        return false;
    if (reply)
        *reply = mail;
    return true;
}

// tabletsim run afresh against the driver's channel (no connection made
// before): true when it answered.
bool TabletSimReaches(const DriverHarness& h, const QStringList& args)
{
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLAN_SIM_SOCKET", h.SimSocket());
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(PELLAN_BINARY_DIR "/tools/tabletsim/tabletsim"), args);
    return sim.waitForFinished(TestHelper::kWaitMs) && sim.exitStatus() == QProcess::NormalExit
        && sim.exitCode() == 0;
}

QString SimFolder()
{
    return qEnvironmentVariable("PELLAN_IPC_DIR") + "/sim";
}

} // namespace

TEST(DriverProcess, EndsWithZeroOnCommand21AndANewDriverStartsAtOnce)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    EXPECT_TRUE(QFileInfo(h.LogFolder()).isDir());
    EXPECT_EQ(h.Exit(0), 0);
    EXPECT_TRUE(HasLine(h.LogLines(), "Driver recv JSReq:"));

    // The instance marker and the mailbox went with it.
    ASSERT_TRUE(h.StartAndWait());
    EXPECT_TRUE(Heartbeat(h));
    EXPECT_EQ(h.Exit(1), 0);
}

TEST(DriverProcess, WithoutResourcesEndsWithAnErrorAndALogLine)
{
    DriverHarness h(Json::Value(Json::objectValue), /*withRes=*/false);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(DriverHarness::WaitExit(h.Start()), int(DriverExit::NoResources));
    EXPECT_TRUE(HasLine(h.LogLines(), QString::fromUtf8("资源初始化失败 找不到Res.rs")));
    EXPECT_FALSE(ZLocalMail::IsExistMail(h.DriverBox()));
}

TEST(DriverProcess, SecondInstanceEndsSilentlyAndLeavesTheFirstServing)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    const int linesBefore = h.LogLines().size();
    EXPECT_EQ(DriverHarness::WaitExit(h.Start()), int(DriverExit::Normal));
    EXPECT_TRUE(h.IsRunning(0));
    EXPECT_TRUE(Heartbeat(h));
    // The second one opened its own log file but wrote nothing into it.
    EXPECT_EQ(h.LogLines().size(), linesBefore);
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverProcess, TakenMailboxEndsWithAnErrorAndLogLines)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    MailClient squatter(h.DriverBox());
    ASSERT_TRUE(squatter.IsValid());
    EXPECT_EQ(DriverHarness::WaitExit(h.Start()), int(DriverExit::NoMailbox));
    const QStringList lines = h.LogLines();
    EXPECT_TRUE(HasLine(lines, "m_Mail.CreateMail fail!  err=The Mail have existed"));
    EXPECT_TRUE(HasLine(lines, "g_User.Init() fail!"));
}

// Another user made segments under the keys of the driver's instance marker,
// its mailbox and its settings lock (recording a live owner): the driver
// starts, takes the settings and ends as always.
TEST(DriverProcess, SegmentsOfAnotherUserUnderItsKeysDoNotStopIt)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    struct {
        qint64 pid;
        quint64 thread;
        qint64 count;
        quint64 start;
    } owner {QCoreApplication::applicationPid(), 1, 1, Platform::ProcessStartTime(QCoreApplication::applicationPid())};
    TestHelper::ForeignSegment marker(ZShmSegment::NativeKeyOf(h.Brand() + "_Diver@Instance"), 1);
    TestHelper::ForeignSegment box(ZLocalMail_QT::NativeKeyOf(h.DriverBox()), ZLocalMail_QT::kBoxSize);
    TestHelper::ForeignSegment lock(ZLockObj::NativeKeyOf(QString::fromLatin1(Drv::ZEKConfig::kOwnLockName)), 100,
                                    QByteArray(reinterpret_cast<const char*>(&owner), sizeof owner));
    for (TestHelper::ForeignSegment* theirs : {&marker, &box, &lock}) {
        if (theirs->Result() != 0) {
            ASSERT_EQ(theirs->Result(), TestHelper::OtherUser::kNoUser);
            GTEST_SKIP() << theirs->Why();
        }
    }
    ASSERT_TRUE(h.StartAndWait());
    EXPECT_TRUE(h.UseSettings(R"({"CUS31_V633": {"ScreenNum": 0}})"));
    EXPECT_TRUE(Heartbeat(h));
    EXPECT_EQ(h.Exit(0), 0);
}

// With neither a runtime folder nor a folder given, the programs meet in a
// folder of the user's home: folders another user made first in the shared
// temporary folder, under the names chosen there before, stop nothing.
TEST(DriverProcess, StartsWhateverAnotherUserMadeInTheTemporaryFolder)
{
    QTemporaryDir shared(QStringLiteral("/tmp/pellan-shared-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString uid = QString::number(::geteuid());
    const QByteArray keys = QFile::encodeName(shared.path() + "/pellan-" + uid);
    const QByteArray sim = QFile::encodeName(shared.path() + "/pellan-sim-" + uid);
    TestHelper::OtherUser other(
        [k = keys.constData(), s = sim.constData()] { return ::mkdir(k, 0700) == 0 && ::mkdir(s, 0700) == 0 ? 0 : 1; },
        [k = keys.constData(), s = sim.constData()] {
            ::rmdir(k);
            ::rmdir(s);
        });
    if (other.Result() == TestHelper::OtherUser::kNoUser)
        GTEST_SKIP() << other.Why();
    ASSERT_EQ(other.Result(), 0);
    QTemporaryDir home(QStringLiteral("/tmp/pellan-home-XXXXXX"));   // short: a socket path must fit
    ASSERT_TRUE(home.isValid());
    TestHelper::EnvScope env;
    env.Set("PELLAN_IPC_DIR", QByteArray());
    env.Set("XDG_RUNTIME_DIR", QByteArray());
    env.Set("TMPDIR", QFile::encodeName(shared.path()));
    env.Set("HOME", QFile::encodeName(home.path()));

    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    EXPECT_TRUE(Heartbeat(h));
    EXPECT_TRUE(h.Sim({"displays", "0,0,1920,1080,A"}).isObject());   // the channel too
    EXPECT_TRUE(QFileInfo(home.path() + "/.pellan-run/sim").isDir());
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverProcess, DeviceListOnlyForItsOwnBrand)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());

    // Case and blanks do not matter; no tablet gives a bare 257.
    const QStringList accepted = {h.Brand(), "  " + h.Brand().toLower() + " ", h.Brand().toUpper()};
    for (const QString& brand : accepted) {
        Json::Value param(Json::objectValue);
        param["Brand"] = brand.toStdString();
        ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::GetTabletNum, param)));
        Json::Value reply;
        ASSERT_TRUE(h.Client().WaitFor(DrvMail::TabletNum, reply)) << brand.toStdString();
        EXPECT_FALSE(reply.isMember("param"));
    }

    // Another brand is refused and logged.
    Json::Value other(Json::objectValue);
    other["Brand"] = "Elsewhere";
    ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::GetTabletNum, other)));
    ASSERT_TRUE(Heartbeat(h));   // mails are handled in order: the refused one is done
    EXPECT_TRUE(h.Client().NoneWithin(DrvMail::TabletNum, 0));
    EXPECT_TRUE(HasLine(h.LogLines(), QStringLiteral("Error Brand:Drvier=%1    Elsewhere").arg(h.Brand())));
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverProcess, ForeignBrandDoesNotTakeTheReplyAddress)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    MailClient stranger(TestHelper::UniqueName("Stranger"));
    ASSERT_TRUE(stranger.IsValid());

    ASSERT_TRUE(Heartbeat(h));
    Json::Value foreign = h.ParamMail(DrvMail::GetTabletNum);
    foreign["SenderMailName"] = stranger.Name().toStdString();
    foreign["param"]["Brand"] = "Elsewhere";
    ASSERT_TRUE(h.Send(foreign));
    // A description request is answered to its own sender, whatever the address.
    Json::Value ask = h.ParamMail(DrvMail::GetTabletInfo);
    ask["SenderMailName"] = stranger.Name().toStdString();
    ASSERT_TRUE(h.Send(ask));
    Json::Value reply;
    ASSERT_TRUE(stranger.WaitFor(DrvMail::TabletInfo, reply));
    EXPECT_TRUE(stranger.NoneWithin(DrvMail::TabletNum, 0));
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverProcess, AnUnknownDeviceIsNotDescribedAndItsQueriesAnswerDefaults)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    // A description without "param": no type, no sizes the application could take.
    for (const char* id : {"V633_123", "", " "}) {
        SCOPED_TRACE(id);
        Json::Value param(Json::objectValue);
        param["UUID"] = id;
        ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::GetTabletInfo, param)));
        Json::Value reply;
        ASSERT_TRUE(h.Client().WaitFor(DrvMail::TabletInfo, reply));
        EXPECT_FALSE(reply.isMember("param")) << reply.toStyledString();
    }

    // Battery and key group of a device that is not there.
    Json::Value param(Json::objectValue), reply;
    param["UUID"] = "V633_123";
    ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::QueryBattery, param)));
    ASSERT_TRUE(h.Client().WaitFor(DrvMail::PowerInfo, reply));
    EXPECT_EQ(reply["param"]["PowerRate"].asInt(), 0);
    ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::QueryKeyGroupIndex, param)));
    ASSERT_TRUE(h.Client().WaitFor(DrvMail::CurKeyGroupIndex, reply));
    EXPECT_EQ(reply["param"]["Index"].asInt(), -1);
    EXPECT_EQ(reply["param"]["UUID"].asString(), "V633_123");
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverProcess, MalformedMailsLeaveItServing)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());

    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    const QByteArray wide = "{\"pad\":\"" + QByteArray(10000, 'x') + "\"}";
    const struct {
        const char* what;
        int type;
        QByteArray payload;
    } cases[] = {
        {"another type", 665, "{\"cmd\": 21}"},
        {"not JSON", 666, "{\"cmd\": 21"},
        {"not an object", 666, "[21]"},
        {"no cmd", 666, "{\"param\": {}}"},
        {"cmd a text", 666, "{\"cmd\": \"21\"}"},
        {"cmd a real", 666, "{\"cmd\": 21.5}"},
        {"cmd an object", 666, "{\"cmd\": {\"n\": 21}}"},
        {"param a text", 666, "{\"cmd\": 3, \"param\": \"x\", \"SenderMailName\": 7}"},
        {"deeply nested", 666, deep},
        {"huge", 666, wide},
        {"binary", 666, QByteArray("\xff\xfe\x00{\"cmd\":21}", 14)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(h.SendRaw(c.type, c.payload)) << c.what;
        ASSERT_TRUE(Heartbeat(h)) << c.what;
        ASSERT_TRUE(h.IsRunning()) << c.what;
    }
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverProcess, ReachableOverTheSimulationChannel)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLAN_SIM_SOCKET", h.Process()->processEnvironment().value("PELLAN_SIM_SOCKET"));
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(PELLAN_BINARY_DIR "/tools/tabletsim/tabletsim"), {"plug-usb", "--model", "CUS31_V633"});
    ASSERT_TRUE(sim.waitForFinished(TestHelper::kWaitMs));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(sim.readAllStandardOutput().contains("\"device\""));
    EXPECT_EQ(h.Exit(0), 0);
}

// Test programs run with a long TMPDIR, below which each test's private
// folder lies: the channel's socket there is deeper than a socket address
// holds, and still the driver serves it to the tests and to tabletsim.
TEST(DriverProcess, ServesItsChannelBelowALongTemporaryFolder)
{
    const QString deep = qEnvironmentVariable("PELLAN_IPC_DIR") + "/" + QString(120, 'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_GT(QFile::encodeName(deep + "/sim/tabletsim.sock").size(), 108);
    TestHelper::EnvScope env;
    env.Set("TMPDIR", QFile::encodeName(deep));
    env.Set("PELLAN_IPC_DIR", QFile::encodeName(deep));
    Json::Value cfg(Json::objectValue);
    cfg["CustomerCode"].append("CUS31");
    DriverHarness h(cfg);
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    ASSERT_TRUE(h.UseSettings(R"({"CUS31_V633": {"TabFuncOpts": 1, "KeyCfgGroupNum": 0,
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [2]}}}}}})"));
    const QString dev = QString::fromStdString(h.Sim({"plug-usb", "--model", "CUS31_V633"})["device"].asString());
    ASSERT_FALSE(dev.isEmpty());
    SimWatch watch(h.SimSocket());
    ASSERT_TRUE(watch.IsWatching());
    EXPECT_TRUE(WaitUntil([&] {
        h.Sim({"key", dev, "0"});
        return watch.WaitFor([](const Json::Value& l) { return ShortEvent(l) == "10:k2"; }, 500);
    }));
    EXPECT_EQ(h.Exit(0), 0);
}

// The channel's folder moved away while the driver runs, a link to another
// folder put in its place, where a file has the socket's name: the driver
// removes its socket from the folder it bound it in, and nothing of the
// other folder, then or at its end.
TEST(DriverProcess, ChannelFolderSwappedForALinkLeavesTheOtherFolderAlone)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    ASSERT_TRUE(TabletSimReaches(h, {"apps"}));
    const QString name = "/" + h.SimSocket() + ".sock";
    ASSERT_TRUE(QFileInfo::exists(SimFolder() + name));
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    {
        QFile theirs(other.path() + name);
        ASSERT_TRUE(theirs.open(QIODevice::WriteOnly) && theirs.write("theirs") == 6);
    }
    const QString moved = SimFolder() + "-moved";
    ASSERT_TRUE(QDir().rename(SimFolder(), moved));
    ASSERT_TRUE(QFile::link(other.path(), SimFolder()));

    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(moved + name); })) << "the driver's own socket stays";
    EXPECT_EQ(h.Exit(0), 0);
    QFile theirs(other.path() + name);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly)) << "the other folder's file was removed";
    EXPECT_EQ(theirs.readAll(), "theirs");
    QFile::remove(SimFolder());
}

// The channel's folder removed while the driver runs, then made again
// private (an open one is refused): the driver serves the channel there
// again, and tabletsim reaches it.
TEST(DriverProcess, ChannelFolderRemovedAndMadeAgainIsServedAgain)
{
    DriverHarness h;
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    ASSERT_TRUE(TabletSimReaches(h, {"apps"}));
    ASSERT_TRUE(QDir(SimFolder()).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(SimFolder()));
    ASSERT_TRUE(QFile::setPermissions(SimFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(WaitUntil([&] { return TabletSimReaches(h, {"apps"}); }));
    EXPECT_TRUE(TabletSimReaches(h, {"plug-usb", "--model", "CUS31_V633"}));
    EXPECT_EQ(h.Exit(0), 0);
}

// A private folder whose path leaves no room for the files kept in it, or is
// itself longer than a path may be: the driver ends without a mailbox and
// says why.
TEST(DriverProcess, PrivateFolderPathTooLongEndsItWithTheReason)
{
    for (const int length : {PATH_MAX - 60, PATH_MAX + 100}) {
        SCOPED_TRACE(length);
        DriverHarness h;
        ASSERT_TRUE(h.IsValid());
        QString deep = qEnvironmentVariable("PELLAN_IPC_DIR");
        while (length - deep.size() > 201)
            deep += "/" + QString(200, 'd');
        deep += length - deep.size() > 1 ? "/" + QString(length - deep.size() - 1, 'd') : QString("d");
        ASSERT_EQ(deep.size(), length);
        if (length < PATH_MAX) {
            ASSERT_TRUE(QDir().mkpath(deep));
        }
        TestHelper::EnvScope env;
        env.Set("PELLAN_IPC_DIR", QFile::encodeName(deep));
        EXPECT_EQ(DriverHarness::WaitExit(h.Start()), int(DriverExit::NoMailbox));
        EXPECT_TRUE(HasLine(h.QtLogLines(), QStringLiteral("its path is %1 bytes long").arg(length)))
            << h.QtLogLines().join("\n").toStdString();
    }
}

TEST(DriverProcess, EndsCleanlyWhileItsTabletsStream)
{
    // Tablets that keep sending while the driver is told to end: their read
    // threads are still at work when it closes them and leaves.
    const struct {
        const char* what;
        int usb, ble;
        bool plugLast;   // one more tablet plugged just before the end
    } cases[] = {
        {"USB tablets", 3, 0, false},
        {"Bluetooth and USB tablets", 1, 2, false},
        {"a tablet plugged as it ends", 2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value cfg(Json::objectValue);
        cfg["CustomerCode"].append("CUS31");
        DriverHarness h(cfg);
        ASSERT_TRUE(h.IsValid());
        ASSERT_TRUE(h.StartAndWait());
        ASSERT_TRUE(h.UseSettings(R"({"CUS31_V633": {"ScreenNum": 0, "TabFuncOpts": 1, "KeyCfgGroupNum": 0,
            "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [50]}}}}}})"));
        QStringList devices;
        for (int i = 0; i < c.usb + c.ble; ++i) {
            const QStringList plug = i < c.usb
                ? QStringList{"plug-usb", "--model", "CUS31_V633"}
                : QStringList{"plug-ble", "--model", "CUS31_V633", "--peripheral", QStringLiteral("EE-%1").arg(i)};
            devices << QString::fromStdString(h.Sim(plug)["device"].asString());
        }
        // Every tablet read: each one's key reaches the events.
        for (const QString& dev : devices) {
            ASSERT_TRUE(WaitUntil([&] {
                const quint64 last = h.Sim({"events"})["last"].asUInt64();
                h.Sim({"key", dev, "0"});
                return WaitUntil([&] {
                    const Json::Value ev = h.Sim({"events", "--since", QString::number(last)})["events"];
                    for (const Json::Value& e : ev)
                        if (ShortEvent(e) == "11:k50")
                            return true;
                    return false;
                }, 500);
            })) << dev.toStdString();
        }
        // Long strokes, a report every millisecond, still running at the end.
        for (const QString& dev : devices) {
            ASSERT_TRUE(h.Sim({"stroke", dev, "0", "0", "40000", "20000", "--steps", "2000", "--interval-ms", "2"})
                            .isObject());
        }
        if (c.plugLast) {
            ASSERT_TRUE(h.Sim({"plug-usb", "--model", "CUS31_V633"}).isObject());
        }
        EXPECT_EQ(h.Exit(0), 0);
    }
}

// A second request to end, while the driver is still shutting down (here it
// waits for a settings change it cannot write: the settings store stays
// locked), ends it soon instead of being swallowed, once its tablet has let
// go what it held and got its close command.
TEST(DriverProcess, SecondTerminationDuringShutdownEndsItOnceItsTabletsLetGo)
{
    TestHelper::EnvScope env;
    env.Set("PELLAN_SIM_DISPLAYS", "0,0,800,600,A;800,0,800,600,B");
    Json::Value cfg(Json::objectValue);
    cfg["CustomerCode"].append("CUS31");
    DriverHarness h(cfg);
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    // Its first key switches the display, a change the driver writes.
    ASSERT_TRUE(h.UseSettings(R"({"CUS31_V633": {"ScreenNum": 0, "TabFuncOpts": 1, "KeyCfgGroupNum": 0,
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 4, "ToolFun": 0}}}}}})"));
    const QString dev = QString::fromStdString(h.Sim({"plug-usb", "--model", "CUS31_V633"})["device"].asString());
    ASSERT_FALSE(dev.isEmpty());
    SimWatch watch(h.SimSocket());
    ASSERT_TRUE(watch.IsWatching());
    ZLockObj store;
    ASSERT_TRUE(store.CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), true));
    const auto waitingToWrite = [&] { return HasLine(h.LogLines(), "waiting for the settings store's lock"); };
    ASSERT_TRUE(WaitUntil([&] {
        h.Sim({"key", dev, "0"});
        return WaitUntil(waitingToWrite, 5000);
    })) << "the display change waits for the store";

    QProcess* driver = h.Process();
    driver->terminate();
    ASSERT_TRUE(WaitUntil([&] { return HasLine(h.LogLines(), "Driver asked to end by the system"); }));
    driver->terminate();
    ASSERT_TRUE(driver->waitForFinished(TestHelper::kWaitMs));
    EXPECT_EQ(driver->exitStatus(), QProcess::CrashExit) << "ended by the second request, not after its writes";
    bool closed = false;
    for (const Json::Value& line : watch.Finish())
        closed = closed || (line["request"]["device"].asString() == dev.toStdString()
                            && line["request"]["index"].asInt() == 185);
    EXPECT_TRUE(closed) << "ended before its tablet was closed";
    store.UnLock();
    // Ended on the spot, it left its shared objects: the next driver takes
    // them over and gives them up at its end.
    ASSERT_TRUE(h.StartAndWait());
    EXPECT_EQ(h.Exit(1), 0);
}
