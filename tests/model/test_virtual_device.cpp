#include "tests/app/ProxyFixture.h"

#include "common/ipc/ZLocalMail.h"
#include "common/sys/ZGlobal.h"
#include "platform/sim/ZPlatClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StoreLockHolder.h"
#include "tests/support/StoreThreadHold.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <algorithm>
#include <QDateTime>
#include <QFile>
#include <QEvent>
#include <csignal>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using Devs = std::vector<std::pair<QString, QString>>;

TEST(DevSetTest, KeysAreTrimmedAndFirstRecordStays)
{
    ZDevSet set;
    sTabletInfo a;
    a.UUID = " A_1 ";
    a.maxX = 1;
    EXPECT_TRUE(set.AddDev(a));
    a.maxX = 2;
    a.UUID = "A_1";
    EXPECT_FALSE(set.AddDev(a));
    a.UUID = "  ";
    EXPECT_FALSE(set.AddDev(a));

    sTabletInfo out;
    out.maxX = 9;
    EXPECT_FALSE(set.FindDevInfo("", out));
    EXPECT_EQ(out.maxX, 9);
    ASSERT_TRUE(set.FindDevInfo("A_1\n", out));
    EXPECT_EQ(out.maxX, 1);
    set.RemoveDev(" A_1");
    EXPECT_TRUE(set.IsEmpty());
}

TEST_F(ProxyFixture, FirstTickSaysHelloThenEveryTickBeats)
{
    // A new proxy has not greeted this driver yet.
    DevInterface::ReleaseInstance();
    Flush();
    m_driver.Clear();
    BusLog bus;
    ZSystemSetting::EnableInject(true);
    EXPECT_EQ(Sent(), std::vector<int>{30});
    m_driver.Clear();
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(Sent(), (std::vector<int>{1, 2, 2, 2}));
    Deliver();
    EXPECT_EQ(bus.Count(ZMsg::DriverHasOpen), 1);

    const Json::Value hello = m_driver.MailsOf(1).front();
    EXPECT_EQ(ZJson::String(hello, "SenderMailName"), g_Mail.MailName());
    const Json::Value& p = hello["param"];
    EXPECT_EQ(ZJson::String(p, "UUID"), "");
    EXPECT_EQ(ZJson::String(p, "Brand"), "Pellan");
    EXPECT_EQ(p["CustomerCode"][0].asString(), "CUS");
    EXPECT_TRUE(p["EnableInject"].isBool() && p["EnableInject"].asBool());
    EXPECT_EQ(ZJson::String(p, "UIAppPath"), ZGlobal::GetAppFullPath());
    EXPECT_TRUE(p.isMember("EKeyCfgFilePath") && p.isMember("LangName"));
    const Json::Value beat = m_driver.MailsOf(2).front()["param"];
    EXPECT_FALSE(beat.isMember("EKeyCfgFilePath"));
    EXPECT_EQ(ZJson::String(beat, "Brand"), "Pellan");
}

TEST_F(ProxyFixture, HeartbeatRunsOnItsThreadAtOnce)
{
    DevInterface::ReleaseInstance();
    Flush();
    m_driver.Clear();
    DevInterface::StartWork();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_driver.Commands().size() >= 2; }));
    EXPECT_EQ(m_driver.Commands()[0], 1);
    EXPECT_EQ(m_driver.Commands()[1], 2);
    DevInterface::ReleaseInstance();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_driver.MailsOf(21).empty(); }));
}

// The application's end with a driver busy with a mail for longer than a
// flush waits for a full box (2 s without a delivery): the end command is
// not given up with the mails the flush drops, it goes into the box once the
// driver takes mails again. A driver that takes none within the limit is
// named in the log.
TEST_F(ProxyFixture, TheEndCommandWaitsForABusyDriver)
{
    TestHelper::Latch busy;
    TestHelper::Latch free;
    m_driver.OnCommand(5, [&](const Json::Value&) {
        busy.CountDown();
        free.Wait();
        return std::vector<Json::Value>{};
    });
    TestHelper::Finally freed([&] { free.CountDown(); });
    // The stand-in is busy with mail 5; a heartbeat fills its box.
    ZVirtualDevice::SendMsgToDriver(5, QString());
    ASSERT_TRUE(busy.Wait());
    Tick();
    ASSERT_TRUE(TestHelper::WaitUntil([] { return g_Mail.PendingMails() == 0; }));
    {
        LogCapture log;
        ASSERT_TRUE(log.IsOpen());
        Proxy()->Close(200);
        EXPECT_TRUE(log.Lines().contains(QStringLiteral(
            "Close: the driver did not take the end command (21) within 200 ms: The mail have full")))
            << log.Lines().join("\n").toStdString();
    }
    // Taken later: the proxy made anew ends the driver again.
    DevInterface::ReleaseInstance();
    Proxy();
    std::thread driver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ZLocalMail::kStallMs + 1000));
        free.CountDown();
    });
    TestHelper::Finally joined([&] { driver.join(); });
    {
        LogCapture log;
        // As the program ends: the proxy goes, then the mails still queued.
        DevInterface::ReleaseInstance();
        g_Mail.Flush();
        EXPECT_FALSE(log.Lines().join("\n").contains(QStringLiteral("end command"))) << log.Lines().join("\n").toStdString();
    }
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return m_driver.MailsOf(21).size() == 1; }));
}

// The heartbeat keeps its own time: it beats on while the owner thread
// runs no events at all (hidden in the tray, nothing else to do there).
TEST_F(ProxyFixture, HeartbeatBeatsWithoutTheOwnerThreadsEvents)
{
    DevInterface::ReleaseInstance();
    Flush();
    m_driver.Clear();
    DevInterface::StartWork();
    // This thread waits without running its events: a tick at once, then
    // one interval later the next.
    auto beats = std::async(std::launch::async, [&] {
        return TestHelper::WaitUntil([&] { return m_driver.MailsOf(2).size() >= 2; },
                                     3 * ZVirtualDevice::HeartbeatMs() + 10000);
    });
    EXPECT_TRUE(beats.get());
    DevInterface::ReleaseInstance();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_driver.MailsOf(21).empty(); }));
}

// Counts the calls queued to an object for its thread.
class QueuedCalls : public QObject {
public:
    explicit QueuedCalls(QObject* watched) : m_watched(watched) { watched->installEventFilter(this); }
    ~QueuedCalls() override { m_watched->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
    int count = 0;

private:
    QObject* m_watched;
};

// A device list that changes nothing (the answer to every heartbeat) is not
// handed to the owner thread; one that changes something, or that follows a
// change made there, is.
TEST_F(ProxyFixture, UnchangedDeviceListStaysOffTheOwnerThread)
{
    QueuedCalls calls(Proxy());
    Drive({List({})});
    EXPECT_EQ(calls.count, 1);
    Drive({List({}), List({})});
    EXPECT_EQ(calls.count, 1);

    Connect({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}});
    ASSERT_EQ(Proxy()->CurDevUUID(), "A_1");
    const int connected = calls.count;
    Drive({List({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}})});   // settles the set
    Drive({List({{"B_1", "CUS_B"}, {"A_1", "CUS_A"}}), List({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}})});
    EXPECT_EQ(calls.count, connected + 1);

    // Another device current: the next list is looked at again.
    sCmdParam param(0, 0, Json::Value());
    param.vParam["UUID"] = "B_1";
    Proxy()->OnCmd(ZMsg::SwitchDev, param);
    ASSERT_EQ(Proxy()->CurDevUUID(), "B_1");
    Drive({List({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}})});
    EXPECT_EQ(calls.count, connected + 2);
    EXPECT_EQ(Proxy()->CurDevUUID(), "B_1");

    // A device gone is handed over and removed.
    BusLog bus;
    Drive({List({{"B_1", "CUS_B"}})});
    EXPECT_EQ(calls.count, connected + 3);
    EXPECT_EQ(bus.Count(ZMsg::DevRemoved), 1);
    std::vector<QString> ids;
    Proxy()->GetDevList(ids);
    EXPECT_EQ(ids, std::vector<QString>{"B_1"});
    Drive({List({})});
    EXPECT_EQ(Proxy()->CurDevUUID(), "");
}

TEST_F(ProxyFixture, SilentDriverIsNotedEveryThirdTick)
{
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        Tick();
        counts.push_back(Proxy()->HeartbeatCount());
    }
    // Started at 3, less one tick in SetUp: 2, 1, then reset to 3 and on.
    EXPECT_EQ(counts, (std::vector<int>{1, 3, 2, 1}));

    Drive({Json::Value()});                 // no object: no reset
    Json::Value noCmd;
    noCmd["param"] = 1;
    Drive({noCmd});
    EXPECT_EQ(Proxy()->HeartbeatCount(), 1);
    Json::Value unknown;
    unknown["cmd"] = 999;
    Drive({unknown});
    EXPECT_EQ(Proxy()->HeartbeatCount(), 3);
}

TEST_F(ProxyFixture, DescriptionFillsTheDeviceRecord)
{
    Json::Value p;
    p["UUID"] = " CUS_A_7 ";
    p["maxX"] = 32000;
    p["maxY"] = 20000;
    p["maxP"] = 8191;
    p["hbtnNum"] = 8;
    p["sbtnNum"] = 2;
    p["pbtnNum"] = 3;
    p["bMonitor"] = true;
    p["bBattery"] = 1;
    p["bIsTouchMonitor"] = true;
    p["bOSD"] = false;
    p["BluetoothConnected"] = true;
    p["sRDCodeOrg"] = "CUS_A";
    p["sDevType"] = "CUS_A";
    p["sPenType"] = "P01";
    p["sDevVer"] = "1.2";
    p["Multimedia"]["key1"] = 5;
    p["sProductName"] = "Tab 10 (2nd)";
    p["sProductName_Abroad"] = "Pad X";
    for (int type : {1, 2, 3, 4, 1, 2})
        p["MKeyCfg"].append(Json::Value(Json::objectValue))["MKeyType"] = type;

    const sTabletInfo r = ZVirtualDevice::TabletInfoFromJson(p);
    EXPECT_EQ((std::vector<int>{r.maxX, r.maxY, r.maxP, r.hbtnNum, r.sbtnNum, r.mbtnNum, r.pbtnNum}),
              (std::vector<int>{32000, 20000, 8191, 8, 2, 6, 3}));
    EXPECT_EQ(r.dwFlags, sTabletInfo::bMonitor | sTabletInfo::bBattery | sTabletInfo::bIsTouchMonitor);
    EXPECT_TRUE(r.bBluetoothConnected);
    EXPECT_EQ(r.UUID, " CUS_A_7 ");
    EXPECT_EQ(r.sDevType, "CUS_A");
    EXPECT_EQ(r.sPenType, "P01");
    EXPECT_EQ(r.sDevVer, "1.2");
    EXPECT_EQ((std::vector<int>(r.MKeyType, r.MKeyType + 5)), (std::vector<int>{1, 2, 3, 4, 1}));
    EXPECT_EQ(r.Multimedia["key1"].asInt(), 5);
    EXPECT_EQ(r.sProductName, "Tab 10 ");
    EXPECT_EQ(r.sProductName_Abroad, "Pad X");
    EXPECT_EQ(r.nCurPenID, 0);

    // Missing and wrong-typed values read as absent.
    Json::Value odd;
    odd["UUID"] = "X";
    odd["maxX"] = "wide";
    odd["MKeyCfg"] = "none";
    odd["bMonitor"] = "yes";
    const sTabletInfo o = ZVirtualDevice::TabletInfoFromJson(odd);
    EXPECT_EQ(o.maxX, 0);
    EXPECT_EQ(o.mbtnNum, 0);
    EXPECT_EQ(o.dwFlags, 0u);
    EXPECT_FALSE(o.bBluetoothConnected);

    BusLog bus;
    Drive({Description(" CUS_A_7 ", "CUS_A"), Description("CUS_A_7", "CUS_A"), Description("  ", "CUS_A")});
    // Its settings made from the factory file first, announced once they
    // are saved (off this thread): that may come before or after the rest.
    std::vector<QString> names = bus.Names();
    const auto saved = std::find(names.begin(), names.end(), ZMsg::UIConfigChanged);
    ASSERT_NE(saved, names.end());
    names.erase(saved);
    EXPECT_EQ(names, (std::vector<QString>{ZMsg::UpDateDevList, ZMsg::CheckDevCfg}));
    EXPECT_EQ(ZJson::String(bus.Last(ZMsg::CheckDevCfg)->param.vParam, "UUID"), " CUS_A_7 ");
    std::vector<QString> ids;
    DevInterface::GetDevList(ids);
    EXPECT_EQ(ids, std::vector<QString>{"CUS_A_7"});
    // Describing a device never makes it current.
    EXPECT_TRUE(Proxy()->CurDevUUID().isEmpty());
}

struct MergeCase {
    const char* name;
    Devs list;
    std::vector<QString> removed;   // "DevRemoved" UUIDs in order
    bool listUpdated;               // "UpDateDevList" posted
    QString current;                // current device afterwards
    std::vector<QString> described; // command 3 sent for
};

TEST_F(ProxyFixture, DeviceListMergeTable)
{
    const Devs known{{"A_1", "CUS_A"}, {"B_1", "CUS_B"}};
    const MergeCase cases[] = {
        {"same list", known, {}, false, "A_1", {}},
        {"one added", {{"A_1", "CUS_A"}, {"B_1", "CUS_B"}, {"B_2", "CUS_B"}}, {}, false, "A_1", {"B_2"}},
        {"current removed", {{"B_1", "CUS_B"}}, {"A_1"}, true, "B_1", {}},
        {"other removed", {{"A_1", "CUS_A"}}, {"B_1"}, true, "A_1", {}},
        {"empty list", {}, {"A_1", "B_1"}, true, "", {}},
        {"trimmed and repeated", {{" A_1 ", "CUS_A"}, {"B_1", "CUS_B"}, {"B_1", "CUS_B"}, {"", "CUS_B"}}, {}, false, "A_1", {}},
        {"model without layout", {{"A_1", "CUS_A"}, {"B_1", "CUS_B"}, {"Z_1", "CUS_Z"}}, {}, false, "A_1", {}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(known);
        ASSERT_EQ(Proxy()->CurDevUUID(), "A_1");
        Flush();
        m_driver.Clear();
        BusLog bus;
        Drive({List(c.list)});

        std::vector<QString> removed;
        for (const BusLog::Seen& s : bus.seen)
            if (s.name == ZMsg::DevRemoved)
                removed.push_back(ZJson::String(s.param.vParam, "UUID"));
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(bus.Count(ZMsg::UpDateDevList), c.listUpdated ? 1 : 0);
        EXPECT_EQ(Proxy()->CurDevUUID(), c.current);
        EXPECT_EQ(SentFor(3), c.described);
        if (c.current != "A_1") {
            EXPECT_EQ(bus.Count(c.current.isEmpty() ? ZMsg::DevDisConnected : ZMsg::DevConnected), 1);
            EXPECT_EQ(DevInterface::GetCurTabletInfo().UUID.trimmed(), c.current);
        }
        if (c.current == "B_1") {
            EXPECT_EQ(Sent(), (std::vector<int>{39, 8}));
            EXPECT_EQ(SentFor(8), std::vector<QString>{"B_1"});
        }
        if (!c.removed.empty()) {
            EXPECT_EQ(ZJson::String(bus.seen.front().param.vParam, "RDCode"), "CUS_" + c.removed[0].left(1));
        }

        Drive({List({})});   // back to no device
        Deliver();
    }
}

// The list names a device, the proxy asks for it, and the description that
// comes back is of no model of the catalogue (the device went in between):
// it enters neither the list nor the current device.
TEST_F(ProxyFixture, DescriptionOfNoKnownModelIsRefused)
{
    const char* const answers[] = {
        R"({"cmd": 258})",
        R"({"cmd": 258, "param": {"UUID": "B_9", "sDevType": "_", "sRDCodeOrg": "_", "maxX": 0, "maxY": 0,
            "maxP": 0, "sProductName": ""}})",
        R"({"cmd": 258, "param": {"UUID": "B_9", "sDevType": "", "maxX": 32000}})",
        R"({"cmd": 258, "param": {"UUID": "B_9", "maxX": 32000}})",
        R"({"cmd": 258, "param": {"UUID": "B_9", "sDevType": "CUS_Z", "maxX": 32000}})",
        R"({"cmd": 258, "param": {"UUID": "B_9", "sDevType": ["CUS_B"], "maxX": 32000}})",
        R"({"cmd": 258, "param": {"UUID": "B_9", "sDevType": "CUS_B_", "maxX": 32000}})",
    };
    for (const char* text : answers) {
        SCOPED_TRACE(text);
        Drive({List({{"B_9", "CUS_B"}})});
        ASSERT_EQ(SentFor(3), std::vector<QString>{"B_9"});
        m_driver.Clear();
        Json::Value mail;
        ASSERT_TRUE(Json::Reader().parse(text, mail));
        BusLog bus;
        Drive({mail});
        EXPECT_TRUE(bus.seen.empty()) << (bus.seen.empty() ? "" : bus.seen[0].name.toStdString());
        std::vector<QString> ids;
        DevInterface::GetDevList(ids);
        EXPECT_TRUE(ids.empty());
        EXPECT_TRUE(Proxy()->CurDevUUID().isEmpty());
        EXPECT_TRUE(DevInterface::GetCurTabletInfo().UUID.isEmpty());
        EXPECT_TRUE(Sent().empty());
        Drive({List({})});
    }
    // The same device of its model enters.
    Drive({List({{"B_9", "CUS_B"}})});
    BusLog bus;
    Drive({Description("B_9", "CUS_B")});
    // Its settings made from the factory file first, announced once they
    // are saved (off this thread): that may come before or after the rest.
    std::vector<QString> names = bus.Names();
    const auto saved = std::find(names.begin(), names.end(), ZMsg::UIConfigChanged);
    ASSERT_NE(saved, names.end());
    names.erase(saved);
    EXPECT_EQ(names, (std::vector<QString>{ZMsg::UpDateDevList, ZMsg::CheckDevCfg}));
}

TEST_F(ProxyFixture, CurrentDeviceGoneAndNextOneNotShowableLeavesNone)
{
    Connect({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}});
    IDevLayout::LoadFromMemory(R"({"CUS_A":{}})");
    BusLog bus;
    Drive({List({{"B_1", "CUS_B"}})});
    EXPECT_TRUE(Proxy()->CurDevUUID().isEmpty());
    EXPECT_EQ(bus.Names(), (std::vector<QString>{ZMsg::DevRemoved, ZMsg::DevDisConnected, ZMsg::UpDateDevList}));
    std::vector<QString> ids;
    DevInterface::GetDevList(ids);
    EXPECT_EQ(ids, std::vector<QString>{"B_1"});
}

TEST_F(ProxyFixture, DeviceNotYetShowableIsAskedForWithALaterList)
{
    // CUS_C has a layout but neither settings nor factory settings.
    Drive({List({{"C_1", "CUS_C"}})});
    EXPECT_TRUE(SentFor(3).empty());
    Json::Value node;
    node["KeyCfgGroupNum"] = 0;
    IEKeySetting::AddNewTabletConfig("CUS_C", node);
    Drive({List({{"C_1", "CUS_C"}})});
    EXPECT_EQ(SentFor(3), std::vector<QString>{"C_1"});
}

TEST_F(ProxyFixture, FirstShowableDeviceCopiesItsFactorySettingsWhenDescribed)
{
    BusLog bus;
    Drive({List({{"B_9", "CUS_B"}})});
    EXPECT_EQ(SentFor(3), std::vector<QString>{"B_9"});
    EXPECT_FALSE(IEKeySetting::Root().isMember("CUS_B")) << "a device listed only is not written for";
    EXPECT_EQ(bus.Count(ZMsg::UIConfigChanged), 0);
    Drive({Description("B_9", "CUS_B")});
    EXPECT_EQ(ZJson::Int(IEKeySetting::Root()["CUS_B"], "TabFuncOpts"), 3);
    EXPECT_EQ(bus.Count(ZMsg::UIConfigChanged), 1);
}

// The settings a connect makes are saved off the window's thread: while
// the other program holds the store's lock, the description is handled at
// once, the window's thread changes the tree meanwhile, and that change
// lands with the save; the driver is asked to read the file only once the
// save landed.
TEST_F(ProxyFixture, AConnectSavesOffTheWindowsThreadAndKeepsAChangeMadeMeanwhile)
{
    Drive({List({{"B_9", "CUS_B"}})});
    Sent();
    m_driver.Clear();
    BusLog bus;
    const auto pump = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    const auto inFile = [this] {
        Json::Value file;
        ZGlobal::JsonObjectFromMemory(TestHelper::ReadFile(IEKeySetting::SettingsFilePath()), file, 1);
        return file["CUS_B"];
    };
    {
        StoreLockHolder other;
        ASSERT_TRUE(other.Locked());
        DevInterface::OnMail(Description("B_9", "CUS_B"));
        ASSERT_TRUE(TestHelper::WaitUntil([&] {
            pump();
            return bus.Count(ZMsg::CheckDevCfg) == 1;
        }));
        EXPECT_EQ(bus.Count(ZMsg::UIConfigChanged), 0) << "the save did not wait for the store's lock";
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            ASSERT_TRUE(IEKeySetting::Root().isMember("CUS_B"));
            IEKeySetting::Root()["CUS_B"]["Brightness"] = 7;
        }
        EXPECT_TRUE(inFile().isNull()) << "written before the lock was had";
        other.Release();
    }
    Deliver();
    EXPECT_EQ(bus.Count(ZMsg::UIConfigChanged), 1);
    EXPECT_EQ(ZJson::Int(inFile(), "TabFuncOpts"), 3);
    EXPECT_EQ(ZJson::Int(inFile(), "Brightness"), 7);
    const std::vector<int> sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 4), 1);
}

TEST_F(ProxyFixture, AConnectWritesWhatTheDeviceLacksOnceAndOnlyThenAsksTheDriverToReload)
{
    // The factory settings of CUS_A lack a pressure curve (and a key group,
    // which needs none).
    const char* const kOwnNode = R"({"KeyCfgGroupNum": 1, "TabFuncOpts": 5,
        "HKeys": {"key0": {"EKFunc": 1, "Keys": [6]}}, "Ctr1X": 0, "Ctr2X": 0})";
    const struct {
        const char* what;
        const char* node;          // CUS_A's node before; null: none, "same": as the row before left it
        int writes;
        std::vector<int> mails;    // what the driver is sent from the list on
    } rows[] = {
        {"settings from the factory file", nullptr, 1, {3, 4, 39, 8}},
        {"the same again", "same", 0, {3, 39, 8}},
        {"its own node without its selected group", kOwnNode, 1, {3, 4, 39, 8}},
        {"that node again", "same", 0, {3, 39, 8}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Drive({List({})});
        ASSERT_TRUE(Proxy()->CurDevUUID().isEmpty());
        if (!r.node) {
            IEKeySetting::Root().removeMember("CUS_A");
        } else if (QLatin1String(r.node) != QLatin1String("same")) {
            Json::Value node;
            ASSERT_TRUE(Json::Reader().parse(r.node, node));
            IEKeySetting::Root()["CUS_A"] = node;
        }
        ASSERT_TRUE(IEKeySetting::Save());
        Flush();
        m_driver.Clear();
        BusLog bus;
        const int writes = IEKeySetting::SettingsFileWrites();
        Connect({{"D1", "CUS_A"}});
        EXPECT_EQ(Sent(), r.mails);
        EXPECT_EQ(IEKeySetting::SettingsFileWrites() - writes, r.writes);
        EXPECT_EQ(bus.Count(ZMsg::UIConfigChanged), r.writes);

        // What the file holds: a curve of the device's maximum pressure
        // (8191); no key group, which both programs read as the flat maps.
        Json::Value file;
        ASSERT_TRUE(ZGlobal::JsonObjectFromMemory(TestHelper::ReadFile(IEKeySetting::SettingsFilePath()), file, 1));
        const Json::Value& node = file["CUS_A"];
        EXPECT_FALSE(node.isMember("KeyGroup"));
        EXPECT_EQ((std::vector<int>{node["Ctr0X"].asInt(), node["Ctr1X"].asInt(), node["Ctr2Y"].asInt()}),
                  (std::vector<int>{163, 3276, 5733}));
        if (r.node && QLatin1String(r.node) != QLatin1String("same")) {
            EXPECT_EQ(node["TabFuncOpts"].asInt(), 5) << "its own settings stay";
        }
    }
}

TEST_F(ProxyFixture, APenNewToTheSettingsGetsItsEntryOnce)
{
    Connect({{"A_1", "CUS_A"}});
    Json::Value mail;
    mail["cmd"] = 273;
    mail["param"]["UUID"] = "A_1";
    mail["param"]["PenID"] = 12;
    const std::vector<QString> expected[] = {{ZMsg::PenChanged, ZMsg::UIConfigChanged}, {ZMsg::PenChanged}};
    Sent();
    for (int report = 0; report < 2; ++report) {
        SCOPED_TRACE(report);
        m_driver.Clear();
        BusLog bus;
        const int writes = IEKeySetting::SettingsFileWrites();
        Drive({mail});
        EXPECT_EQ(bus.Names(), expected[report]);
        EXPECT_EQ(IEKeySetting::SettingsFileWrites() - writes, report == 0 ? 1 : 0);
        EXPECT_EQ(Sent(), report == 0 ? std::vector<int>{4} : std::vector<int>{});
        Json::Value file;
        ASSERT_TRUE(ZGlobal::JsonObjectFromMemory(TestHelper::ReadFile(IEKeySetting::SettingsFilePath()), file, 1));
        EXPECT_TRUE(file["CUS_A"]["DPens"]["PenID_12"]["DefaultSetting"].isMember("Keys"));
    }
}

struct MailCase {
    int cmd;
    const char* param;      // JSON text, "" for no "param"
    const char* bus;        // expected command, "" for none
    const char* json;       // expected JSON text, "param" for the mail's param
    qint64 v1, v2;
};

TEST_F(ProxyFixture, DriverMailsBecomeBusCommands)
{
    Connect({{"A_1", "CUS_A"}});
    const MailCase cases[] = {
        {256, R"({"DevName":"CUS_A"})", "CORE_MONITOR_CHANGED", R"({"DevRDCode":"CUS_A"})", 0, 0},
        {259, R"({"bAdmin":true})", "RunAsAdmin", "null", 0, 0},
        {259, R"({"bAdmin":false})", "", "", 0, 0},
        {260, R"({})", "", "", 0, 0},
        {261, R"({"UUID":" A_1 ","PowerRate":80})", "PowerInfo", "param", 0, 0},
        {261, R"({"UUID":"B_1","PowerRate":80})", "", "", 0, 0},
        {263, R"({"UUID":"A_1","appPath":"x","mkeyNum":0,"show":1})", "MuxKeyDown", "param", 0, 0},
        {264, R"({"UUID":"A_1","appPath":" /A/b.app "})", "ShowEKeysValue", R"({"DevRDCode":"CUS_A","AppPath":"/A/b.app"})", 0, 0},
        {264, R"({"UUID":"B_1","appPath":"x"})", "", "", 0, 0},
        {265, "", "ShowCfgWnd", "null", 0, 0},
        {266, R"({"UUID":"A_1","appPath":"x","HKeyIndex":1})", "", "", 0, 0},
        {267, R"({"UUID":"A_1"})", "TouchHKeyUP", R"({"DevRDCode":"CUS_A"})", 0, 0},
        {267, R"({"UUID":"B_1"})", "", "", 0, 0},
        {268, R"({"ptX":1200,"ptY":-5})", "CalibrateData", "0", 1200, -5},
        {269, R"({"UUID":"A_1","KeyGroupNum":2})", "SelectKeyGroup", "param", 0, 0},
        {270, R"({"UUID":"A_1","VKeyBoardNum":1})", "ShowVKeyBoard", "param", 0, 0},
        {271, R"({"UUID":"A_1","HKeyNum":3})", "HKeyDown", "param", 0, 0},
        {272, R"({"UUID":"A_1","PreciseV":1})", "PreciseMode", "param", 0, 0},
        // 273: APenNewToTheSettingsGetsItsEntryOnce
        {274, R"({"UUID":"A_1","Index":1})", "CurKeyGroupIndex", "param", 0, 0},
        {275, R"({"UUID":"A_1","appPath":"x"})", "KeyGroupDown", "param", 0, 0},
        {276, R"({"UUID":"A_1","appPath":"x"})", "KeyGroupUp", "param", 0, 0},
        {277, R"({"UUID":"A_1","DormantTime":3})", "DormantTime", "param", 0, 0},
        {999, R"({})", "", "", 0, 0},
    };
    for (const MailCase& c : cases) {
        SCOPED_TRACE(c.cmd);
        Json::Value mail;
        mail["cmd"] = c.cmd;
        Json::Value param;
        if (*c.param) {
            Json::Reader().parse(c.param, param);
            mail["param"] = param;
        }
        BusLog bus;
        Drive({mail});
        if (!*c.bus) {
            EXPECT_TRUE(bus.seen.empty());
            continue;
        }
        ASSERT_EQ(bus.Names(), std::vector<QString>{c.bus});
        Json::Value expected = param;
        if (std::string(c.json) != "param")
            Json::Reader().parse(c.json, expected);
        EXPECT_EQ(bus.seen[0].param.vParam, expected);
        EXPECT_EQ(bus.seen[0].param.nParam1, c.v1);
        EXPECT_EQ(bus.seen[0].param.nParam2, c.v2);
    }
}

TEST_F(ProxyFixture, ATouchKeysValueIsShownForAKnownDevice)
{
    Connect({{"A_1", "CUS_A"}});
    // The mail's "param" and what is posted ("" for nothing).
    const struct {
        const char* param;
        const char* json;
    } cases[] = {
        {R"({"UUID":" A_1 ","appPath":" /A/b.app ","HKeyIndex":3})",
         R"({"DevRDCode":"CUS_A","AppPath":"/A/b.app","HKeyIndex":3})"},
        {R"({"UUID":"A_1","HKeyIndex":"3"})", R"({"DevRDCode":"CUS_A","AppPath":"","HKeyIndex":0})"},
        {R"({"UUID":"B_1","appPath":"x","HKeyIndex":1})", ""},
        {R"({"appPath":"x","HKeyIndex":1})", ""},
        {"null", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        Json::Value param;
        ASSERT_TRUE(Json::Reader().parse(c.param, param));
        BusLog bus;
        Proxy()->Handle_MSG_CORE_SHOW_HKEY_VALUE(param);
        Deliver();
        if (!*c.json) {
            EXPECT_TRUE(bus.seen.empty());
            continue;
        }
        ASSERT_EQ(bus.Names(), std::vector<QString>{ZMsg::ShowHKeyValue});
        Json::Value expected;
        ASSERT_TRUE(Json::Reader().parse(c.json, expected));
        EXPECT_EQ(bus.seen[0].param.vParam, expected);
    }
}

TEST(ProxyCloseDriver, EveryDriverIsEndedByTheNameOfItsBundle)
{
    // Ending them for real would end every test's driver on this machine:
    // the name they would be ended by is taken instead.
    QStringList ended;
    bool found = true;
    ZVirtualDevice::SetProcessEnder([&](const QString& name) {
        ended << name;
        return found;
    });
    TestHelper::Finally restore([] { ZVirtualDevice::SetProcessEnder(nullptr); });
    EXPECT_TRUE(ZVirtualDevice::CloseDriver_Mac());
    found = false;
    EXPECT_FALSE(ZVirtualDevice::CloseDriver());
    EXPECT_EQ(ended, (QStringList{"PellanDriver.app", "PellanDriver.app"}));
}

// The driver's announcement of its write: the store reads the file, once;
// announced again (the indicator's mails are the same number), it reads
// nothing again.
TEST_F(ProxyFixture, DialSwitchReloadsTheStoreFromItsFile)
{
    Connect({{"A_1", "CUS_A"}});
    ASSERT_TRUE(IEKeySetting::Save());
    Json::Value written = IEKeySetting::Root();
    written["CUS_A"]["TabFuncOpts"] = 99;   // the driver's write
    ASSERT_TRUE(TestHelper::WriteFile(IEKeySetting::SettingsFilePath(),
                                      QByteArray::fromStdString(IEKeySetting::ToFileText(written))));
    Json::Value mail;
    mail["cmd"] = 263;
    // Read off the window's thread; the indicator told once the tree has it.
    IEKeySetting::KeepFileOff(std::this_thread::get_id());
    const int work = IEKeySetting::FileWorkOnKeptThread();
    struct TreeWhenTold : ICmdMsgHandler {
        void OnCmd(QString name, sCmdParam&) override
        {
            if (name == ZMsg::MuxKeyDown)
                seen.push_back(ZJson::Int(IEKeySetting::Root()["CUS_A"], "TabFuncOpts"));
        }
        std::vector<int> seen;
    } told;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const int parses = IEKeySetting::SettingsFileParses();
        Drive({mail});
        EXPECT_EQ(ZJson::Int(IEKeySetting::Root()["CUS_A"], "TabFuncOpts"), 99);
        EXPECT_EQ(IEKeySetting::SettingsFileParses() - parses, n == 1 ? 1 : 0);
    }
    EXPECT_EQ(told.seen, (std::vector<int>{99, 99}));
    EXPECT_EQ(IEKeySetting::FileWorkOnKeptThread(), work);
    IEKeySetting::KeepFileOff(std::thread::id());
}

// A change saved off the window's thread: the driver is told to read the
// file (mail 4) once the save landed, not while it waits for the store's
// lock.
TEST_F(ProxyFixture, TheDriverReadsTheFileOnceTheChangesSaveLanded)
{
    Connect({{"A_1", "CUS_A"}});
    Flush();
    m_driver.Clear();
    IEKeySetting::KeepFileOff(std::this_thread::get_id());
    {
        StoreLockHolder other;
        ASSERT_TRUE(other.Locked());
        IEKeySetting::SelectKeyCfgGroup("CUS_A", 2);
        sCmdParam none;
        ZCmd::SendCmd(ZMsg::UIConfigChanged, none);
        Flush();
        EXPECT_TRUE(m_driver.MailsOf(4).empty()) << "told before the save landed";
    }
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_driver.MailsOf(4).empty(); }));
    Json::Value file;
    ZGlobal::JsonObjectFromMemory(TestHelper::ReadFile(IEKeySetting::SettingsFilePath()), file, 1);
    EXPECT_EQ(ZJson::Int(file["CUS_A"], "KeyCfgGroupNum"), 2);
    IEKeySetting::KeepFileOff(std::thread::id());
}

// Every mail that makes the driver read the settings file goes once the
// saves asked before it landed: 4 by the bus and sent straight (as the
// application bar's delete sends it), the hello (1) of a driver met while a
// save waits. Other mails go at once.
TEST_F(ProxyFixture, EveryMailThatReadsTheFileWaitsForTheSavesAskedBefore)
{
    Connect({{"A_1", "CUS_A"}});
    Flush();
    const struct {
        const char* what;
        std::function<void()> send;
        int cmd;
        bool waits;
    } rows[] = {
        {"settings changed", [] { sCmdParam none; ZCmd::SendCmd(ZMsg::UIConfigChanged, none); }, 4, true},
        {"sent straight", [] { DevInterface::SendMsgToDriverFor("A_1", 4); }, 4, true},
        {"screens changed", [] { ZVirtualDevice::SendMsgToDriver(5, "A_1"); }, 5, false},
        // Last: a new proxy has not met the driver yet.
        {"hello", [this] {
             DevInterface::ReleaseInstance();
             Tick();
         }, 1, true},
    };
    IEKeySetting::KeepFileOff(std::this_thread::get_id());
    TestHelper::Finally off([] { IEKeySetting::KeepFileOff(std::thread::id()); });
    int group = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_driver.Clear();
        {
            TestHelper::StoreThreadHold slow;
            ASSERT_TRUE(slow.Asked());
            IEKeySetting::SelectKeyCfgGroup("CUS_A", ++group);
            row.send();
            Flush();
            EXPECT_EQ(m_driver.MailsOf(row.cmd).empty(), row.waits);
        }
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_driver.MailsOf(row.cmd).empty(); }));
        Json::Value file;
        ZGlobal::JsonObjectFromMemory(TestHelper::ReadFile(IEKeySetting::SettingsFilePath()), file, 1);
        EXPECT_EQ(ZJson::Int(file["CUS_A"], "KeyCfgGroupNum"), group);
    }
}

TEST_F(ProxyFixture, MailsWithBadTypesChangeNothing)
{
    Connect({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}});
    Flush();
    m_driver.Clear();
    const char* bad[] = {
        R"({"cmd":"257"})",
        R"({"cmd":257,"param":"none"})",
        R"({"cmd":257,"param":{"devs":"A_1"}})",
        R"({"cmd":257,"param":{}})",
        R"({"cmd":257,"param":{"devs":[{"UUID":5,"sDevType":"CUS_A"}]}})",
        R"({"cmd":257,"param":{"devs":[{"UUID":"A_1","sDevType":["CUS_A"]}]}})",
        R"({"cmd":257,"param":{"devs":["A_1"]}})",
        R"({"cmd":258,"param":[1]})",
        R"({"cmd":258,"param":{"UUID":["C_1"],"sDevType":"CUS_A"}})",
        R"({"cmd":261,"param":{"UUID":1}})",
        R"({"cmd":264,"param":{"UUID":{"id":"A_1"}}})",
        R"({"cmd":[265]})",
        R"({"cmd":1.5})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Json::Value mail;
        ASSERT_TRUE(Json::Reader().parse(text, mail));
        BusLog bus;
        Drive({mail});
        EXPECT_TRUE(bus.seen.empty());
        std::vector<QString> ids;
        DevInterface::GetDevList(ids);
        EXPECT_EQ(ids, (std::vector<QString>{"A_1", "B_1"}));
        EXPECT_EQ(Proxy()->CurDevUUID(), "A_1");
    }
    EXPECT_TRUE(SentFor(3).empty());
}

TEST_F(ProxyFixture, RepliesTravelThroughTheMailboxes)
{
    // The stand-in answers like the driver: the list, then a description.
    m_driver.OnCommand(2, [](const Json::Value&) { return std::vector<Json::Value>{List({{"A_1", "CUS_A"}})}; });
    m_driver.OnCommand(3, [](const Json::Value& req) {
        return std::vector<Json::Value>{Description(ZJson::String(req["param"], "UUID"), "CUS_A")};
    });
    BusLog bus;
    Tick();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return bus.Count(ZMsg::CheckDevCfg) == 1; }));
    std::vector<QString> ids;
    DevInterface::GetDevList(ids);
    EXPECT_EQ(ids, std::vector<QString>{"A_1"});
}

TEST_F(ProxyFixture, BusMessagesMailTheDriver)
{
    Connect({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}});
    Flush();
    m_driver.Clear();
    BusLog bus;
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::UIConfigChanged, none);
    ZCmd::SendCmd(ZMsg::AddOneNewApp, none);
    ZCmd::SendCmd(ZMsg::LumivexChanged, none);
    EXPECT_EQ(Sent(), (std::vector<int>{4, 4, 5}));
    EXPECT_EQ(SentFor(5), std::vector<QString>{"A_1"});

    struct Case {
        const char* id;
        QString current;
        std::vector<int> mails;
    } cases[] = {
        {"B_1", "B_1", {39, 8}},
        {"B_1", "B_1", {}},
        {"X_9", "B_1", {}},
        {" A_1 ", "A_1", {39, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_driver.Clear();
        bus.seen.clear();
        sCmdParam p;
        p.vParam["UUID"] = c.id;
        ZCmd::SendCmd(ZMsg::SwitchDev, p);
        Deliver();
        EXPECT_EQ(Proxy()->CurDevUUID(), c.current);
        EXPECT_EQ(Sent(), c.mails);
        EXPECT_EQ(bus.Count(ZMsg::SwitchToDevDetailPage), 1);
    }
}

class LaunchTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        {
            // A driver that came up clears the back-off of earlier starts.
            DriverStandIn simulator;
            Tick();
            DevInterface::ReleaseInstance();   // the next proxy greets anew
            // Its last mails reach this box, not a later one of the same name.
            ASSERT_TRUE(g_Mail.Flush());
        }
        ZPlatClock::SetFixed(QDateTime::currentMSecsSinceEpoch());
    }
    void TearDown() override
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGKILL);
        ZPlatClock::UseRealTime();
        AppFixture::TearDown();
    }
    void Tick()
    {
        CReqPack pack(ZVirtualDevice::kHeartbeatType);
        DevInterface::Instance()->HandlePack(pack);
    }
    qint64 m_pid = 0;
};

TEST_F(LaunchTest, MissingDriverIsStartedOnceNotOnEveryTick)
{
    ASSERT_TRUE(m_bundle.WriteRes("PellanDriver.app/Contents/MacOS/PellanDriver", "#!/bin/sh\nexec sleep 60\n"));
    QFile::setPermissions(m_bundle.DriverExe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const int before = ZVirtualDevice::LaunchAttempts();
    Tick();
    Tick();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before + 1);
    m_pid = ZVirtualDevice::DriverPid();
    ASSERT_GT(m_pid, 0);

    // Still starting after the back-off: no second copy.
    ZPlatClock::Advance(60000);
    Tick();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before + 1);

    // It ended without its mailbox ever appearing: started again only
    // after a back-off that grows with every such start.
    ::kill(pid_t(m_pid), SIGKILL);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !ZVirtualDevice::DriverAlive(); }));
    Tick();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before + 2);
    m_pid = ZVirtualDevice::DriverPid();
    ::kill(pid_t(m_pid), SIGKILL);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !ZVirtualDevice::DriverAlive(); }));
    Tick();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before + 2);
    ZPlatClock::Advance(15000);
    Tick();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before + 2);
    ZPlatClock::Advance(10000);
    Tick();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before + 3);
    m_pid = ZVirtualDevice::DriverPid();
}

// Closed before the driver it started has its mailbox: mail 21 would find
// no box, so that driver is ended.
TEST_F(LaunchTest, CloseEndsADriverStartedThatHasNoMailboxYet)
{
    ASSERT_TRUE(m_bundle.WriteRes("PellanDriver.app/Contents/MacOS/PellanDriver", "#!/bin/sh\nexec sleep 60\n"));
    QFile::setPermissions(m_bundle.DriverExe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Tick();
    m_pid = ZVirtualDevice::DriverPid();
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(ZVirtualDevice::DriverAlive());
    DevInterface::ReleaseInstance();
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return !ZVirtualDevice::DriverAlive(); }))
        << "the driver started runs on";
}

// Closed while a beat is under way: the beat ends before the driver is told
// to end, so it cannot find that driver gone and start it again.
TEST_F(LaunchTest, CloseLetsABeatUnderWayEndBeforeTheDriverIsToldToEnd)
{
    // A driver the beat could start.
    ASSERT_TRUE(m_bundle.WriteRes("PellanDriver.app/Contents/MacOS/PellanDriver", "#!/bin/sh\nexec sleep 60\n"));
    QFile::setPermissions(m_bundle.DriverExe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto driver = std::make_unique<DriverStandIn>();
    ASSERT_TRUE(driver->IsValid());
    const int before = ZVirtualDevice::LaunchAttempts();
    ZVirtualDevice* proxy = DevInterface::Instance();
    TestHelper::Latch beating, release;
    proxy->SetBeatHook([&] {
        beating.CountDown();
        release.Wait(120000);
    });
    proxy->StartWork();
    ASSERT_TRUE(beating.Wait(60000));

    std::atomic<long> closer{0};
    std::thread closing([&] {
        closer = TestHelper::ThreadId();
        proxy->Close();
    });
    TestHelper::Finally join([&] {
        release.CountDown();
        if (closing.joinable())
            closing.join();
    });
    // Close waits for the beat's thread to end; whatever it mailed before
    // has reached the driver (a mail of the test's own comes behind it),
    // which ends on mail 21 as the real one does.
    ASSERT_TRUE(TestHelper::WaitUntil(
        [&] { return closer && TestHelper::IsBlocked(closer, TestHelper::Wait::Condition); }));
    constexpr int kBehind = 990001;
    Json::Value behind;
    behind["cmd"] = kBehind;
    g_Mail.PostMail(driver->Name(), behind);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !driver->MailsOf(kBehind).empty(); }));
    const bool toldToEnd = !driver->MailsOf(21).empty();
    if (toldToEnd)
        driver.reset();
    else
        driver->Clear();
    release.CountDown();
    closing.join();

    if (ZVirtualDevice::LaunchAttempts() != before)
        m_pid = ZVirtualDevice::DriverPid();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before) << "the beat under way started the driver again";
    ASSERT_FALSE(toldToEnd) << "the driver was told to end while a beat was under way";
    // All the driver heard after the beat was let go: the beat's mails, then 21.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !driver->MailsOf(21).empty(); }));
    EXPECT_EQ(driver->Commands(), (std::vector<int>{1, 2, 21}));
}

TEST_F(LaunchTest, StartThatFailsIsNotRetriedOnEveryTick)
{
    // The bundle's program is an empty file that cannot run.
    const int before = ZVirtualDevice::LaunchAttempts();
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before + 1);
}

TEST_F(LaunchTest, SimulatorTakesTheDriversPlace)
{
    DriverStandIn simulator;
    ASSERT_TRUE(simulator.IsValid());
    const int before = ZVirtualDevice::LaunchAttempts();
    Tick();
    EXPECT_EQ(ZVirtualDevice::DriverMailName(), "Mail:PellanSimulator");
    EXPECT_EQ(ZVirtualDevice::LaunchAttempts(), before);
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        const std::vector<int> got = simulator.Commands();
        return got.size() >= 2 && got[0] == 1 && got[1] == 2;
    })) << ::testing::PrintToString(simulator.Commands());
}

} // namespace
