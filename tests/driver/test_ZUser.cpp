// The mail endpoint in process, with a device manager of the test's own.
#include "common/base/ZMemery.h"
#include "common/bus/ZCmd.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/mail/ZUser.h"
#include "driver/records/sEKInfo.h"
#include "driver/sys/AppConfig.h"
#include "tests/driver/DriverHarness.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace DriverTest;

namespace {

// Records every call as one line of text.
class FakeDevMng : public IDevMng {
public:
    // In order of arrival. The tests join the lines with "|" and compare the whole text, so an
    // extra call or a changed order fails as well as a missing one.
    QStringList calls;
    // Keyed by identifier. The map's sorting is what gives GetTabletNum its order, whatever the
    // order of insertion.
    std::map<QString, sTabletBaiseInfo> devs;
    std::function<void()> configChanged;   // after the call is noted

    void Init() override { calls << "Init"; }
    void GetTabletNum(std::vector<sDevType_UUID>& list) override
    {
        list.clear();
        for (const auto& d : devs)
            list.push_back({d.second.DevTypeName(), d.first});
    }
    // An unknown identifier gives false and leaves info as the caller passed it.
    bool GetTabletInfo(const QString& id, sTabletBaiseInfo& info) override
    {
        auto it = devs.find(id);
        if (it == devs.end())
            return false;
        info = it->second;
        return true;
    }
    // Fixed answers, 60 here and 2 below, that a test can recognise in a reply. An unknown device
    // gives 0 and -1 instead.
    int QueryBattery(const QString& id) override { return devs.count(id) ? 60 : 0; }
    int QueryCurKeyGroupIndex(const QString& id) override { return devs.count(id) ? 2 : -1; }
    void OnOptionMsg(int cmd, const Json::Value& param) override
    {
        // The styled JSON text spans several lines; simplified() folds it into one with single
        // spaces. The members come out sorted by name, so "Brand" precedes "UUID" in the expected
        // texts.
        calls << QStringLiteral("Option %1 %2").arg(cmd).arg(QString::fromStdString(param.toStyledString()).simplified());
    }
    void OnConfigChanged(const QString& id) override
    {
        calls << "ConfigChanged " + id;
        // Most tests leave the hook unset, and calling an empty std::function would throw.
        if (configChanged)
            configChanged();
    }
    void OnMonitorChanged() override { calls << "MonitorChanged"; }
    void OnDialSettingFinish() override { calls << "DialSettingFinish"; }
    void StartCalibrate(const QString& id, const QString& box) override { calls << "StartCalibrate " + id + " " + box; }
    void EndCalibrate(const QString& id) override { calls << "EndCalibrate " + id; }
    void OnDoEKeyCfg(const QString& id, const sEKInfo& info) override
    {
        // Notes the number of keys, not the keys, so a Keys value that could not be used shows as
        // 0.
        calls << QStringLiteral("DoEKeyCfg %1 %2 %3").arg(id).arg(info.EKFunc).arg(info.Keys.size());
    }
    void OnRunPreciseMode(const QString& id, bool on, const sPreciseModeCfg& cfg) override
    {
        // The flag is written as 1 or 0. When the screen name is empty the line ends in a space,
        // which the comparing test folds away.
        calls << QStringLiteral("PreciseMode %1 %2 %3").arg(id).arg(on).arg(cfg.ScreenName);
    }
    void OnSetCurPen(const QString& id, int pen) override { calls << QStringLiteral("SetCurPen %1 %2").arg(id).arg(pen); }
    void SetCurSelectedApp(const QString& id, const QString& app) override { calls << "SelectedApp " + id + " " + app; }
    void R79_ShowEKeyV(const QString& id, const Json::Value& p) override
    {
        calls << "R79 " + id + " " + QString::fromStdString(p["Text"].asString());
    }
    void CloseAllDev() override { calls << "CloseAllDev"; }
};

// The one model the tests know. Its name is the customer code and the RD code that Device() fills
// in, joined by an underscore; if either side changes, the replies lose the model's values.
const char* const kCatalogue = R"({
  "CUS31_V633": {"hkeyNum": 8, "skeyNum": 4, "PenKeyCount": 3, "mkeyNum": 2, "bMultimedia": 1,
                 "isMonitor": true, "battery": 1, "penModel": "P03", "ProductName": "Pad",
                 "ProductName_Abroad": "Pad Abroad", "Multimedia": {"KeyCount": 0},
                 "MKeyConfig": {"MKey0": {"FuncGroupCount": 3, "MKeyType": 4},
                                "MKey1": {"FuncGroupCount": 1, "MKeyType": 1}}}
})";

// Varies what belongs to a single device (size, version, connection) and keeps the model codes
// fixed, so two devices made here share one catalogue entry. The height is an integer half: 32767
// gives 16383.
sTabletBaiseInfo Device(int maxX, const char* version, bool ble)
{
    sTabletBaiseInfo info;
    info.nMaxX = maxX;
    info.nMaxY = maxX / 2;
    info.nMaxP = 8191;
    info.strCustomerCode = "CUS31";
    info.strRDCode = "V633";
    info.strRDCode2 = "V633";
    info.strVersion = version;
    info.bBluetooth = ble;
    return info;
}

// Runs the endpoint without its receive thread. Mails are built by Mail and handed in by Take or
// Deliver, calls end up in the fake manager, and replies arrive in the client's own mailbox.
class EndpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drv::AppConfig::Clear();
        Json::Value cfg;
        cfg["BrandName"] = "Acme";
        // The brand set here is the one Mail() writes into its mails. A mail with another brand is
        // not answered.
        Drv::AppConfig::Init(cfg);
        ASSERT_TRUE(Drv::IDevCfg::LoadFromMemory(kCatalogue));
        auto fake = std::make_unique<FakeDevMng>();
        // The address is taken before the move, since the endpoint owns the manager afterwards. It
        // is good for as long as user lives.
        devs = fake.get();
        user = std::make_unique<Drv::ZUser>(std::move(fake));
        // The unique name keeps the replies of one test out of the mailbox of another.
        client = std::make_unique<MailClient>(TestHelper::UniqueName("EndpointApp"));
        ASSERT_TRUE(client->IsValid());
    }
    void TearDown() override
    {
        // The endpoint goes first, before the configuration it works with is cleared. The fake
        // manager goes with it, so devs must not be used from here on.
        user.reset();
        // The exit command queues the main loop's end: it must not end a
        // later test's wait.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        Drv::AppConfig::Clear();
        Drv::IDevCfg::LoadFromMemory(QByteArray());
    }

    // Builds a mail that asks for its replies in the client's mailbox. The text must hold a JSON
    // object, because the brand is then written into it as a member; a test that wants another
    // kind of param replaces it afterwards.
    Json::Value Mail(int cmd, const char* paramJson = "{}")
    {
        Json::Value mail;
        mail["cmd"] = cmd;
        mail["SenderMailName"] = client->Name().toStdString();
        Json::Reader().parse(paramJson, mail["param"]);
        mail["param"]["Brand"] = "Acme";
        return mail;
    }
    // Into the endpoint as its receive thread hands it over.
    void Take(const Json::Value& mail)
    {
        ZMemery data;
        // The mail goes through its byte form, so the endpoint reads it back just as it would one
        // received from outside.
        ZLocalMail::JsonToMail(mail, data);
        user->HandleMail(ZLocalMail::kJsonMailType, data);
    }
    // Taken and handled.
    void Deliver(const Json::Value& mail)
    {
        Take(mail);
        // Taking a mail can return before it has been carried out, so a test that looks at the
        // results right away needs this wait. A failed ASSERT leaves only this helper, and the
        // test body goes on.
        ASSERT_TRUE(user->WaitHandled(TestHelper::kWaitMs));
    }

    FakeDevMng* devs = nullptr;
    std::unique_ptr<Drv::ZUser> user;
    std::unique_ptr<MailClient> client;
};

} // namespace

TEST_F(EndpointTest, ListsTheTabletsInIdentifierOrder)
{
    // Put in against the order of their identifiers, so the sorted reply cannot come from the
    // order of insertion.
    devs->devs["V633_2"] = Device(100, "1", false);
    devs->devs["V633_1"] = Device(100, "1", false);
    Deliver(Mail(DrvMail::GetTabletNum));
    Json::Value reply;
    ASSERT_TRUE(client->WaitFor(DrvMail::TabletNum, reply));
    const Json::Value& list = reply["param"]["devs"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["UUID"].asString(), "V633_1");
    EXPECT_EQ(list[1]["UUID"].asString(), "V633_2");
    EXPECT_EQ(list[0]["sDevType"].asString(), "CUS31_V633");
}

// Two devices of one model are asked about in turn. Were the second answer to reuse the first
// one's record, its size, version or connection would be wrong.
TEST_F(EndpointTest, DescribesAKnownDeviceAndKeepsEachDevicesOwnValues)
{
    devs->devs["V633_1"] = Device(32767, "1.2", false);
    devs->devs["V633_Ble:AB"] = Device(16000, "1.5", true);

    Json::Value first, second;
    Deliver(Mail(DrvMail::GetTabletInfo, R"({"UUID": "V633_1"})"));
    ASSERT_TRUE(client->WaitFor(DrvMail::TabletInfo, first));
    Deliver(Mail(DrvMail::GetTabletInfo, R"({"UUID": "V633_Ble:AB"})"));
    ASSERT_TRUE(client->WaitFor(DrvMail::TabletInfo, second));

    const Json::Value& d = first["param"];
    EXPECT_EQ(d["UUID"].asString(), "V633_1");
    EXPECT_EQ(d["maxX"].asInt(), 32767);
    // 32767 / 2 in integers, as Device() computes it.
    EXPECT_EQ(d["maxY"].asInt(), 16383);
    EXPECT_EQ(d["maxP"].asInt(), 8191);
    EXPECT_FALSE(d["BluetoothConnected"].asBool());
    EXPECT_EQ(d["hbtnNum"].asInt(), 8);
    EXPECT_EQ(d["sbtnNum"].asInt(), 4);
    EXPECT_EQ(d["pbtnNum"].asInt(), 3);
    EXPECT_TRUE(d["bMonitor"].asBool());
    EXPECT_TRUE(d["bBattery"].asBool());
    // Comes from the model's flag, which is the number 1 and reads as true. The KeyCount of 0 in
    // the Multimedia part does not switch it off.
    EXPECT_TRUE(d["bMultimedia"].asBool());
    // The catalogue entry has no member for this, so the reply falls back to false.
    EXPECT_FALSE(d["bLCD"].asBool());
    EXPECT_EQ(d["Multimedia"]["KeyCount"].asInt(), 0);
    EXPECT_EQ(d["sDevType"].asString(), "CUS31_V633");
    EXPECT_EQ(d["sRDCodeOrg"].asString(), "CUS31_V633");
    EXPECT_EQ(d["sDevVer"].asString(), "1.2");
    EXPECT_EQ(d["sPenType"].asString(), "P03");
    EXPECT_EQ(d["sProductName_Abroad"].asString(), "Pad Abroad");
    // The catalogue holds these as an object with the members MKey0 and MKey1; the reply turns
    // them into an array with MKey0 first.
    ASSERT_EQ(d["MKeyCfg"].size(), 2u);
    EXPECT_EQ(d["MKeyCfg"][0]["MKeyType"].asInt(), 4);
    EXPECT_EQ(d["MKeyCfg"][0]["FuncGroupCount"].asInt(), 3);

    // Same model: the model's part is shared, the device's own part is not.
    const Json::Value& e = second["param"];
    EXPECT_EQ(e["UUID"].asString(), "V633_Ble:AB");
    EXPECT_EQ(e["maxX"].asInt(), 16000);
    EXPECT_TRUE(e["BluetoothConnected"].asBool());
    EXPECT_EQ(e["sDevVer"].asString(), "1.5");
    EXPECT_EQ(e["hbtnNum"].asInt(), 8);
}

// The client receives these because its name is the mail's SenderMailName. The numbers are the
// fake manager's fixed answers, and the battery reply also names the device it belongs to.
TEST_F(EndpointTest, QueriesAnswerTheSender)
{
    devs->devs["V633_1"] = Device(100, "1", false);
    Json::Value reply;
    Deliver(Mail(DrvMail::QueryBattery, R"({"UUID": "V633_1"})"));
    ASSERT_TRUE(client->WaitFor(DrvMail::PowerInfo, reply));
    EXPECT_EQ(reply["param"]["PowerRate"].asInt(), 60);
    EXPECT_EQ(reply["param"]["UUID"].asString(), "V633_1");
    Deliver(Mail(DrvMail::QueryKeyGroupIndex, R"({"UUID": "V633_1"})"));
    ASSERT_TRUE(client->WaitFor(DrvMail::CurKeyGroupIndex, reply));
    EXPECT_EQ(reply["param"]["Index"].asInt(), 2);
}

TEST_F(EndpointTest, CarriesEachCommandToTheDeviceManager)
{
    // The calibration command hands the sender's mailbox on to the manager, so the expected line
    // needs the name chosen at run time.
    const QString box = client->Name();
    const struct {
        int cmd;
        const char* param;
        // Some commands name their device at the top level of the mail, the others inside param.
        // Null leaves the top-level member out.
        const char* topUUID;
        QString call;   // empty: nothing reaches the manager
    } cases[] = {
        {24, R"({"UUID": "D1"})", nullptr, R"(Option 24 { "Brand" : "Acme", "UUID" : "D1" })"},
        {29, R"({"UUID": "D1"})", nullptr, R"(Option 29 { "Brand" : "Acme", "UUID" : "D1" })"},
        {36, R"({"UUID": "D1", "Brightness": 3})", nullptr,
         R"(Option 36 { "Brand" : "Acme", "Brightness" : 3, "UUID" : "D1" })"},
        {4, R"({"UUID": "D1"})", nullptr, "ConfigChanged D1"},
        {5, "{}", nullptr, "MonitorChanged"},
        {6, R"({"UUID": "D1"})", nullptr, "StartCalibrate D1 " + box},
        {7, R"({"UUID": "D1"})", nullptr, "EndCalibrate D1"},
        {32, R"({"EKFunc": 1, "Keys": [55, 2]})", "D2", "DoEKeyCfg D2 1 2"},
        {32, R"({"EKFunc": 1, "Keys": "x", "AppPath": 5})", "D2", "DoEKeyCfg D2 1 0"},
        {33, R"({"fScreenMapAreaLeft": 0, "fScreenMapAreaRight": 1, "fScreenMapAreaTop": 0,
                 "fScreenMapAreaBottom": 1, "ScreenName": "Main"})", "D2", "PreciseMode D2 1 Main"},
        {33, R"({"fScreenMapAreaLeft": 0})", "D2", "PreciseMode D2 0 "},
        {34, R"({"PenID": 7})", "D2", "SetCurPen D2 7"},
        {34, R"({"PenID": "seven"})", "D2", "SetCurPen D2 0"},
        {38, "{}", nullptr, "DialSettingFinish"},
        {39, R"({"CurAppPath": "/Applications/Sketch.app"})", "D2", "SelectedApp D2 /Applications/Sketch.app"},
        {40, R"({"Text": "Hi"})", "D2", "R79 D2 Hi"},
        {21, "{}", nullptr, "CloseAllDev"},
        {8, "{}", nullptr, ""},
        {22, "{}", nullptr, ""},
        {30, "{}", nullptr, ""},
        {41, "{}", nullptr, ""},
        {0, "{}", nullptr, ""},
        {99, "{}", nullptr, ""},
    };
    // Values of the wrong type do not stop a command. A Keys text gives no keys, a PenID text
    // gives pen 0, and precise mode with only one of the four edges arrives as off. The commands
    // with an empty call must leave the manager alone.
    for (const auto& c : cases) {
        devs->calls.clear();
        Json::Value mail = Mail(c.cmd, c.param);
        if (c.topUUID)
            mail["UUID"] = c.topUUID;
        Deliver(mail);
        // Both sides are simplified because a line with an empty screen name ends in a space.
        const QString got = devs->calls.join("|").simplified();
        EXPECT_EQ(got, c.call.simplified()) << c.cmd << " " << c.param;
    }

    // A key function whose param is no object does nothing.
    devs->calls.clear();
    Json::Value mail = Mail(32);
    // Put in after Mail() has run, since Mail() needs an object to write the brand into.
    mail["param"] = "EKFunc";
    mail["UUID"] = "D2";
    Deliver(mail);
    EXPECT_TRUE(devs->calls.isEmpty());
}

TEST_F(EndpointTest, ForwardsTheDriversOwnMailsToTheLatestHeartbeatsSender)
{
    Json::Value own;
    // Has no param on purpose: the forwarded mail must arrive without one, which is checked at the
    // end.
    own["cmd"] = DrvMail::ShowCfgWnd;
    sCmdParam param(0, 0, own);

    // Before any heartbeat there is nobody to tell.
    user->OnCmd(DrvMail::kSendCmdToCfgWnd, param);
    EXPECT_TRUE(user->ReplyMailName().isEmpty());

    // This request serves as the heartbeat: from now on the endpoint knows which mailbox to
    // forward to.
    Deliver(Mail(DrvMail::GetTabletNum));
    Json::Value reply;
    ASSERT_TRUE(client->WaitFor(DrvMail::TabletNum, reply));
    user->OnCmd(DrvMail::kSendCmdToCfgWnd, param);
    // A command under another name is not forwarded. If it were, a second ShowCfgWnd mail would be
    // waiting at the end.
    user->OnCmd("SomethingElse", param);
    // Mails to one box leave in order: once this reply is in, so is the rest.
    Deliver(Mail(DrvMail::GetTabletNum));
    ASSERT_TRUE(client->WaitFor(DrvMail::TabletNum, reply));
    // No waiting time is needed, as the later reply is already in. Exactly one mail must be there:
    // the one sent before the heartbeat was dropped, not kept for later.
    ASSERT_TRUE(client->WaitFor(DrvMail::ShowCfgWnd, reply, 0));
    EXPECT_FALSE(reply.isMember("param"));
    EXPECT_TRUE(client->NoneWithin(DrvMail::ShowCfgWnd, 0));
}

TEST_F(EndpointTest, ForeignBrandNeitherAnsweredNorRemembered)
{
    Json::Value mail = Mail(DrvMail::GetTabletNum);
    mail["param"]["Brand"] = "Other";
    Deliver(mail);
    EXPECT_TRUE(user->ReplyMailName().isEmpty());
    // The brand is compared without regard to letter case and outer spaces, so this still counts
    // as "Acme".
    mail["param"]["Brand"] = " acme ";
    Deliver(mail);
    EXPECT_EQ(user->ReplyMailName(), client->Name());
    Json::Value reply;
    ASSERT_TRUE(client->WaitFor(DrvMail::TabletNum, reply));
    // Two requests were delivered and one reply has been read. A second one would be the answer to
    // the foreign brand's mail.
    EXPECT_TRUE(client->NoneWithin(DrvMail::TabletNum, 0));
}

TEST_F(EndpointTest, ASettingsFileThatDoesNotLoadLeavesThePathInForce)
{
    BundleFixture bundle(BundleFixture::Driver);
    ASSERT_TRUE(bundle.IsValid());
    const QString data = bundle.TabletRes() + "/Acme/data";
    const QString file = data + "/EKeySetting.dt";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The settings in force came from an earlier file.
    const QString earlier = dir.path() + "/EKeySetting.dt";
    // Creates the folder if needed and reports success only when all bytes were written. The file
    // is closed when the lambda returns, so the endpoint finds the complete text.
    auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    };
    ASSERT_TRUE(write(earlier, R"({"CUS31_V633": {"ScreenNum": 1}})"));
    Drv::AppConfig::SetEKeyCfgFilePath(earlier);
    // The path and the settings are held in two places, so both are set up here and both are
    // checked after each mail.
    ASSERT_TRUE(Drv::ZEKConfig::LoadConfig(earlier));

    const std::string mail = "{\"EKeyCfgFilePath\": \"" + file.toStdString() + "\"}";
    ASSERT_TRUE(write(file, "{\"CUS31_V633\": "));   // torn
    // Both commands can carry the path, and neither may take over the torn file: the old path
    // stays and ScreenNum is still 1.
    for (int cmd : {DrvMail::SetAppCfg, DrvMail::ConfigChanged}) {
        Deliver(Mail(cmd, mail.c_str()));
        EXPECT_EQ(Drv::AppConfig::GetEKeyCfgFilePath(), earlier) << cmd;
        EXPECT_EQ(Drv::ZEKConfig::GetScreenNum("CUS31_V633"), 1) << cmd;
    }
    // Whole again: taken.
    ASSERT_TRUE(write(file, R"({"CUS31_V633": {"ScreenNum": 0}})"));
    Deliver(Mail(DrvMail::ConfigChanged, mail.c_str()));
    // The path is kept in its canonical form, so the expected one must have its links resolved
    // too; a temporary folder reached through a link would differ otherwise.
    EXPECT_EQ(Drv::AppConfig::GetEKeyCfgFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(Drv::ZEKConfig::GetScreenNum("CUS31_V633"), 0);
    // These settings outlive the test and TearDown does not clear them, so they are dropped here.
    Drv::ZEKConfig::Clear();
}

TEST_F(EndpointTest, EveryDocumentTakenReloadsTheTablets)
{
    BundleFixture bundle(BundleFixture::Driver);
    ASSERT_TRUE(bundle.IsValid());
    const QString file = bundle.TabletRes() + "/Acme/data/EKeySetting.dt";
    QDir().mkpath(QFileInfo(file).path());
    const std::string param = R"({"UUID": "D1", "EKeyCfgFilePath": ")" + file.toStdString() + "\"}";
    // The two commands differ on a torn file. SetAppCfg then leaves the tablets alone, while
    // ConfigChanged still passes the reload on to the manager.
    const struct {
        int cmd;
        QByteArray text;
        const char* call;   // empty: the tablets keep what they have
    } cases[] = {
        {DrvMail::SetAppCfg, R"({"CUS31_V633": {"ScreenNum": 0}})", "ConfigChanged D1"},
        {DrvMail::ConfigChanged, R"({"CUS31_V633": {"ScreenNum": 1}})", "ConfigChanged D1"},
        {DrvMail::SetAppCfg, "{\"CUS31_V633\": ", ""},   // torn: not taken
        {DrvMail::ConfigChanged, "{\"CUS31_V633\": ", "ConfigChanged D1"},
    };
    for (const auto& c : cases) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.text);
        // Closed before the mail is delivered, so that the whole text is on disk when the endpoint
        // reads it.
        out.close();
        devs->calls.clear();
        Deliver(Mail(c.cmd, param.c_str()));
        EXPECT_EQ(devs->calls.join("|").toStdString(), c.call) << c.cmd << " " << c.text.toStdString();
    }
    Drv::ZEKConfig::Clear();
}

// Mails are taken while a reload runs on the mail thread: the end command
// is carried out as it comes (the tablets closed, the main loop told to
// end), no reload that waits begins, and the other mails keep their turn.
TEST_F(EndpointTest, TheEndCommandDoesNotWaitBehindAReload)
{
    // The two latches hold the mail thread inside the first reload: one tells the test that the
    // reload has begun, the other keeps it from ending until the test says so.
    TestHelper::Latch reloading;
    TestHelper::Latch over;
    devs->configChanged = [&] {
        reloading.CountDown();
        over.Wait();
    };
    // Releases the reload when an ASSERT leaves the test early; otherwise the mail thread would
    // stay blocked in the hook. Declared after the latches, it runs before they are destroyed.
    TestHelper::Finally ends([&] { over.CountDown(); });
    Take(Mail(DrvMail::ConfigChanged, R"({"UUID": "D1"})"));
    // Only once the first reload is under way is it certain that the mails below arrive behind it.
    ASSERT_TRUE(reloading.Wait());
    Take(Mail(DrvMail::MonitorChanged));
    Take(Mail(DrvMail::ConfigChanged, R"({"UUID": "D2"})"));
    Take(Mail(DrvMail::Exit));
    // Read with no wait after Take, so the end command must have been carried out before Take
    // returned. The mail thread is still held in the hook, and the monitor change and the second
    // reload have left no line yet.
    EXPECT_EQ(devs->calls.join("|").toStdString(), "ConfigChanged D1|CloseAllDev");
    over.CountDown();
    ASSERT_TRUE(user->WaitHandled(TestHelper::kWaitMs));
    // The monitor change has had its turn after the reload. The reload for D2 was still waiting
    // when the end command came, so it is missing.
    EXPECT_EQ(devs->calls.join("|").toStdString(), "ConfigChanged D1|CloseAllDev|MonitorChanged");
}
