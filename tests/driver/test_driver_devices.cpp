// The real PellanDriver with simulated tablets: found, listed, described,
// driven by option mails, removed, and closed by command 21; every command
// with extreme numbers leaves it answering.
#include "common/ipc/ZShmGuard.h"
#include "driver/mail/DrvMailCmd.h"
#include "platform/ZShmSegment.h"
#include "tests/driver/DriverHarness.h"
#include "tests/support/IpcLeakCheck.h"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <thread>

using namespace DriverTest;

namespace {

Json::Value Brand()
{
    Json::Value cfg(Json::objectValue);
    cfg["CustomerCode"].append(" cus31 ");
    return cfg;
}

// The device list of one heartbeat.
Json::Value Devices(DriverHarness& h)
{
    Json::Value reply;
    if (!h.Send(h.ParamMail(DrvMail::GetTabletNum)) || !h.Client().WaitFor(DrvMail::TabletNum, reply))
        return Json::Value("no answer");
    return reply["param"]["devs"];
}

bool WaitForDevices(DriverHarness& h, unsigned count, Json::Value& devs)
{
    return WaitUntil([&] {
        devs = Devices(h);
        return devs.isNull() ? count == 0 : (devs.isArray() && devs.size() == count);
    }, 20000);
}

// The whole reply 258 to command 3 for `id`; null when none came.
Json::Value Describe(DriverHarness& h, const std::string& id)
{
    Json::Value param(Json::objectValue), reply;
    param["UUID"] = id;
    if (!h.Send(h.ParamMail(DrvMail::GetTabletInfo, param)) || !h.Client().WaitFor(DrvMail::TabletInfo, reply))
        return Json::Value();
    return reply;
}

// Waits until `watch` receives what the driver posts: a notification that
// means nothing to the driver comes back through it.
bool Live(DriverHarness& h, SimWatch& watch)
{
    return WaitUntil([&] {
        h.Sim({"notify", "WatchProbe"});
        return watch.WaitFor([](const Json::Value& l) { return l["name"].asString() == "WatchProbe"; }, 500);
    }, 20000);
}

// How a test ends a driver: command 21 or a request of the system.
struct sEnding {
    const char* what;
    int signal;   // 0: command 21
};
const sEnding kEndings[] = {{"command 21", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

// Ends driver `index` that way; its exit code.
int End(DriverHarness& h, const sEnding& how, int index = 0)
{
    if (how.signal == 0)
        return h.Exit(index);
    QProcess* proc = h.Process(index);
    if (proc->state() == QProcess::NotRunning || ::kill(pid_t(proc->processId()), how.signal) != 0)
        return -1;
    return DriverHarness::WaitExit(proc);
}

} // namespace

TEST(DriverDevices, UsbTabletOfAnAcceptedCustomerIsListedDescribedAndRemoved)
{
    DriverHarness h(Brand());
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    const Json::Value foreign = h.Sim({"plug-usb", "--model", "HB602_V641"});
    const Json::Value plugged = h.Sim({"plug-usb", "--model", "CUS31_V633", "--max-x", "40000"});
    ASSERT_TRUE(plugged.isObject());
    Json::Value devs;
    ASSERT_TRUE(WaitForDevices(h, 1, devs));
    const std::string id = "V633_" + std::to_string(plugged["info"]["location"].asUInt());
    EXPECT_EQ(devs[0]["UUID"].asString(), id);
    EXPECT_EQ(devs[0]["sDevType"].asString(), "CUS31_V633");

    const Json::Value d = Describe(h, id)["param"];
    EXPECT_EQ(d["maxX"].asInt(), 40000);
    EXPECT_EQ(d["hbtnNum"].asInt(), 8);   // from our catalogue
    EXPECT_FALSE(d["BluetoothConnected"].asBool());

    // Brightness through the option mail reaches the tablet.
    Json::Value param(Json::objectValue);
    param["UUID"] = id;
    param["Brightness"] = 5;
    Json::Value mail(Json::objectValue);
    mail["cmd"] = DrvMail::Brightness;
    mail["param"] = param;
    ASSERT_TRUE(h.Send(mail));
    const std::string key = plugged["device"].asString();
    EXPECT_TRUE(WaitUntil([&] {
        return h.Sim({"state", QString::fromStdString(key)})["info"]["state"]["brightness"].asInt() == 5;
    }));

    // Multimedia keys off, sleep time to its fourth level.
    Json::Value off(Json::objectValue);
    off["cmd"] = DrvMail::MultimediaOff;
    off["param"]["UUID"] = id;
    ASSERT_TRUE(h.Send(off));
    mail["cmd"] = DrvMail::DormantTime;
    mail["param"].removeMember("Brightness");
    mail["param"]["DormantTime"] = 4;
    ASSERT_TRUE(h.Send(mail));
    EXPECT_TRUE(WaitUntil([&] {
        const Json::Value st = h.Sim({"state", QString::fromStdString(key)})["info"]["state"];
        return !st["multimedia"].asBool() && st["sleep"].asInt() == 3;
    }));

    h.Sim({"unplug", QString::fromStdString(key)});
    ASSERT_TRUE(WaitForDevices(h, 0, devs));
    // Gone: a reply without a description.
    const Json::Value gone = Describe(h, id);
    ASSERT_TRUE(gone.isObject());
    EXPECT_FALSE(gone.isMember("param")) << gone.toStyledString();
    h.Sim({"unplug", QString::fromStdString(foreign["device"].asString())});
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverDevices, BluetoothTabletIsFoundOnTheRescan)
{
    DriverHarness h(Brand());
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    const Json::Value plugged = h.Sim({"plug-ble", "--model", "CUS31_V633", "--peripheral", "AB-12"});
    ASSERT_TRUE(plugged.isObject());
    Json::Value devs;
    ASSERT_TRUE(WaitForDevices(h, 1, devs));
    EXPECT_EQ(devs[0]["UUID"].asString(), "V633_Ble:AB-12");
    const Json::Value d = Describe(h, "V633_Ble:AB-12")["param"];
    EXPECT_TRUE(d["BluetoothConnected"].asBool());
    EXPECT_EQ(d["maxX"].asInt(), 50800);
    h.Sim({"unplug", QString::fromStdString(plugged["device"].asString())});
    ASSERT_TRUE(WaitForDevices(h, 0, devs));
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverDevices, EndedWithAKeyHeldItReleasesItClosesTheTabletAndEnds)
{
    for (const sEnding& how : kEndings) {
        SCOPED_TRACE(how.what);
        DriverHarness h(Brand());
        ASSERT_TRUE(h.IsValid());
        ASSERT_TRUE(h.StartAndWait());
        ASSERT_TRUE(h.UseSettings(R"({"CUS31_V633": {"TabFuncOpts": 1, "KeyCfgGroupNum": 0,
            "KeyGroup": {"0": {"HKeys": {"key1": {"EKFunc": 1, "Keys": [2]}}}}}})"));
        const QString key =
            QString::fromStdString(h.Sim({"plug-usb", "--model", "CUS31_V633"})["device"].asString());
        ASSERT_FALSE(key.isEmpty());
        SimWatch watch(h.SimSocket());
        ASSERT_TRUE(Live(h, watch));
        auto keyEvent = [](const Json::Value& line, int type) {
            return line["type"].asInt() == type && line["fields"]["key_code"].asInt() == 2;
        };
        // Express key 1 goes down and stays down (sent again until the tablet reads).
        ASSERT_TRUE(WaitUntil([&] {
            h.Sim({"report", key, "08e000000200000000000000"});
            return watch.WaitFor([&](const Json::Value& l) { return keyEvent(l, 10); }, 500);
        }));
        EXPECT_EQ(End(h, how), 0);
        // The key went up before the tablet got its close command.
        const std::vector<Json::Value> lines = watch.Finish();
        int up = -1, close = -1;
        for (int i = 0; i < int(lines.size()); ++i) {
            if (up < 0 && keyEvent(lines[size_t(i)], 11))
                up = i;
            const Json::Value& req = lines[size_t(i)]["request"];
            if (close < 0 && req["device"].asString() == key.toStdString() && req["index"].asInt() == 185)
                close = i;
        }
        EXPECT_GE(up, 0);
        EXPECT_GT(close, up);
        // A new driver starts at once.
        Json::Value devs;
        ASSERT_TRUE(h.StartAndWait());
        EXPECT_TRUE(WaitForDevices(h, 0, devs));   // the simulated world went with the first driver
        EXPECT_EQ(End(h, how, 1), 0);
    }
}

// Two requests to end, the second 0 to 300 ms after the first (a user who
// presses Ctrl+C again), as the driver starts, while its tablet holds Shift+D
// and the pen down, and while it quits on command 21: it ends soon, and
// only after it has let go what the tablet held, leaving no shared object.
class DriverTwoEndRequests : public ::testing::TestWithParam<const char*> {};

TEST_P(DriverTwoEndRequests, EndsSoonWithNothingHeld)
{
    const std::string stage = GetParam();
    for (const int gapMs : {0, 100, 300}) {
        SCOPED_TRACE(gapMs);
        DriverHarness h(Brand());
        ASSERT_TRUE(h.IsValid());
        std::unique_ptr<SimWatch> watch;
        if (stage == "start") {
            h.Start();
        } else {
            ASSERT_TRUE(h.StartAndWait());
            ASSERT_TRUE(h.UseSettings(R"({"CUS31_V633": {"TabFuncOpts": 1, "ScreenNum": 0, "KeyCfgGroupNum": 0,
                "KeyGroup": {"0": {"HKeys": {"key1": {"EKFunc": 1, "Keys": [56, 2]}}}}}})"));
            const QString key =
                QString::fromStdString(h.Sim({"plug-usb", "--model", "CUS31_V633"})["device"].asString());
            ASSERT_FALSE(key.isEmpty());
            watch = std::make_unique<SimWatch>(h.SimSocket());
            ASSERT_TRUE(watch->IsWatching());
            // Express key 1 and the pen go down and stay down (sent again
            // until the tablet reads).
            ASSERT_TRUE(WaitUntil([&] {
                h.Sim({"report", key, "08e000000200000000000000"});
                return watch->WaitFor([](const Json::Value& l) { return ShortEvent(l) == "10:k2"; }, 500);
            }));
            ASSERT_TRUE(WaitUntil([&] {
                h.Sim({"reports", key, "0880a8611c3e000000000000", "0881a8611c3e840300000000"});
                return watch->WaitFor([](const Json::Value& l) { return ShortEvent(l) == "1"; }, 500);
            }));
            if (stage == "quit") {
                ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::Exit)));
            }
        }
        QProcess* driver = h.Process();
        const pid_t pid = pid_t(driver->processId());
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        ::kill(pid, SIGINT);
        ASSERT_TRUE(driver->waitForFinished(TestHelper::kWaitMs)) << "still running";
        EXPECT_EQ(TestHelper::SegmentsMadeBy(pid), std::vector<int>()) << "segments left";
        EXPECT_EQ(TestHelper::KeyFilesOfOthers().join(' ').toStdString(), "") << "key files left";
        if (!watch)
            continue;
        // Every key that went down went up, and the pen lifted after its
        // last contact.
        std::set<QString> held;
        QString pen;
        for (const Json::Value& l : watch->Finish()) {
            const QString s = ShortEvent(l);
            if (s.startsWith("10:k"))
                held.insert(s.mid(3));
            else if (s.startsWith("11:k"))
                held.erase(s.mid(3));
            else if (s == "1" || s == "6" || s == "2")
                pen = s;
        }
        EXPECT_EQ(QStringList(held.begin(), held.end()).join(' ').toStdString(), "") << "keys left down";
        EXPECT_EQ(pen.toStdString(), "2") << "the pen left down";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, DriverTwoEndRequests, ::testing::Values("start", "hold", "quit"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Two requests to end in the driver's first moments, while it makes its
// named objects: this test holds the guard of its instance's name, so the
// driver waits there, its settings' locks made. The second request does
// not end it on the spot, part way through making one, but waits for the
// end the first asks for: the driver's end handler runs, and it leaves no
// shared object.
TEST(DriverDevices, TwoEndRequestsAsItStartsWaitForItsEnd)
{
    DriverHarness h(Brand());
    ASSERT_TRUE(h.IsValid());
    ZShmGuard instance(ZShmSegment::NativeKeyOf(h.Brand() + "_Diver@Instance"));
    ASSERT_TRUE(instance.Lock());
    QProcess* driver = h.Start();
    const pid_t pid = pid_t(driver->processId());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([&] {
        return !TestHelper::SegmentsMadeBy(pid).empty() || driver->state() == QProcess::NotRunning;
    }));
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGINT);
    instance.Unlock();
    ASSERT_TRUE(driver->waitForFinished(TestHelper::kWaitMs)) << "still running";
    EXPECT_TRUE(h.LogLines().join('\n').contains("Driver asked to end by the system")) << "ended on the spot";
    EXPECT_EQ(TestHelper::SegmentsMadeBy(pid), std::vector<int>()) << "segments left";
    EXPECT_EQ(TestHelper::KeyFilesOfOthers().join(' ').toStdString(), "") << "key files left";
}

TEST(DriverDevices, APenPressingWhenItsTabletGoesLiftsAndLeavesOnce)
{
    struct Case {
        const char* what;
        bool bluetooth;
        const sEnding* end;   // the driver ends instead of the removal
    };
    std::vector<Case> cases = {{"USB tablet removed", false, nullptr}, {"Bluetooth tablet gone", true, nullptr}};
    for (const sEnding& how : kEndings)
        cases.push_back({how.what, false, &how});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriverHarness h(Brand());
        ASSERT_TRUE(h.IsValid());
        ASSERT_TRUE(h.StartAndWait());
        ASSERT_TRUE(h.UseSettings(R"({"CUS31_V633": {"TabFuncOpts": 1, "ScreenNum": 0}})"));
        const QStringList plug = c.bluetooth ? QStringList{"plug-ble", "--model", "CUS31_V633", "--peripheral", "P-1"}
                                             : QStringList{"plug-usb", "--model", "CUS31_V633"};
        const QString key = QString::fromStdString(h.Sim(plug)["device"].asString());
        ASSERT_FALSE(key.isEmpty());
        SimWatch watch(h.SimSocket());
        ASSERT_TRUE(Live(h, watch));
        // The pen hovers (sent again until the tablet reads and the watch
        // hears it), then touches once and stays down: touches sent again
        // would make double clicks.
        ASSERT_TRUE(WaitUntil([&] {
            h.Sim({"report", key, "0880a8611c3e000000000000"});
            return watch.WaitFor([](const Json::Value& l) { return ShortEvent(l) == "5"; }, 500);
        }));
        ASSERT_TRUE(h.Sim({"report", key, "0881a8611c3e840300000000"}).isObject());
        ASSERT_TRUE(watch.WaitFor([](const Json::Value& l) { return ShortEvent(l) == "1"; }));
        std::vector<Json::Value> lines;
        if (c.end) {
            EXPECT_EQ(End(h, *c.end), 0);
            lines = watch.Finish();
        } else {
            h.Sim({"unplug", key});
            EXPECT_TRUE(watch.WaitFor([](const Json::Value& l) { return ShortEvent(l) == "24:out"; }));
            Json::Value devs;
            ASSERT_TRUE(WaitForDevices(h, 0, devs));
            EXPECT_EQ(h.Exit(0), 0);
            lines = watch.Finish();
        }
        // After the last contact: one lift, then the pen leaves.
        QStringList after;
        for (const Json::Value& l : lines) {
            const QString s = ShortEvent(l);
            if (s == "1" || s == "6")
                after.clear();
            else if (!s.isEmpty())
                after << s;
        }
        EXPECT_EQ(after.join(' ').toStdString(), "2 24:out");
    }
}

TEST(DriverDevices, WheelAndTouchMailsReachTheModelsThatHaveThem)
{
    Json::Value cfg(Json::objectValue);
    for (const char* code : {"CUS31", "PELLAN", "HB602"})
        cfg["CustomerCode"].append(code);
    DriverHarness h(cfg);
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    // A dial that is a wheel, a touch screen, and a ring that is neither.
    std::map<std::string, std::pair<QString, std::string>> tablets;   // model: device, identifier
    for (const char* model : {"CUS31_V633", "PELLAN_M160", "HB602_V641"}) {
        const Json::Value plugged = h.Sim({"plug-usb", "--model", model});
        ASSERT_TRUE(plugged.isObject()) << model;
        ASSERT_TRUE(h.Sim({"set", QString::fromStdString(plugged["device"].asString()), "wheel=false", "touch=false"})
                        .isObject());
        tablets[model] = {QString::fromStdString(plugged["device"].asString()),
                          QString(model).section('_', 1).toStdString() + "_"
                              + std::to_string(plugged["info"]["location"].asUInt())};
    }
    Json::Value devs;
    ASSERT_TRUE(WaitForDevices(h, 3, devs));
    auto state = [&](const char* model) {
        return h.Sim({"state", tablets[model].first})["info"]["state"];
    };
    int brightness = 1;
    const struct {
        int cmd;
        const char* model;
        const char* member;
        bool expected;
    } cases[] = {
        {DrvMail::WheelOn, "CUS31_V633", "wheel", true},
        {DrvMail::WheelOff, "CUS31_V633", "wheel", false},
        {DrvMail::WheelOn, "HB602_V641", "wheel", false},
        {DrvMail::TouchOn, "PELLAN_M160", "touch", true},
        {DrvMail::TouchOn, "CUS31_V633", "touch", false},
        {DrvMail::TouchOff, "PELLAN_M160", "touch", false},
        {DrvMail::TouchOff, "PELLAN_M160", "touch", false},   // already off: stays off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cmd) + " " + c.model);
        Json::Value mail(Json::objectValue);
        mail["cmd"] = c.cmd;
        mail["param"]["UUID"] = tablets[c.model].second;
        ASSERT_TRUE(h.Send(mail));
        // Mails are handled in order: a brightness after it marks its end.
        brightness = brightness % 5 + 1;
        mail["cmd"] = DrvMail::Brightness;
        mail["param"]["Brightness"] = brightness;
        ASSERT_TRUE(h.Send(mail));
        ASSERT_TRUE(WaitUntil([&] { return state(c.model)["brightness"].asInt() == brightness; }));
        EXPECT_EQ(state(c.model)[c.member].asBool(), c.expected);
    }
    EXPECT_EQ(h.Exit(0), 0);
}

namespace {

// Whether the simulated device `key` has received command `index`.
bool Requested(DriverHarness& h, const QString& key, int index)
{
    const Json::Value state = h.Sim({"state", key});
    for (const Json::Value& r : state["requests"])
        if (r["index"].isInt() && r["index"].asInt() == index)
            return true;
    return false;
}

// Plugs a Bluetooth tablet with the radio off, so that its knobs are set
// before the driver first sees it.
QString PlugBleWith(DriverHarness& h, const QString& peripheral, const QStringList& knobs)
{
    if (!h.Sim({"ble-power", "off"}).isObject())
        return QString();
    const QString key = QString::fromStdString(
        h.Sim({"plug-ble", "--model", "CUS31_V633", "--peripheral", peripheral})["device"].asString());
    if (key.isEmpty() || !h.Sim(QStringList{"set", key} + knobs).isObject() || !h.Sim({"ble-power", "on"}).isObject())
        return QString();
    return key;
}

} // namespace

TEST(DriverDevices, Command21WhileABluetoothTabletIsProbedClosesTheTabletsAndEnds)
{
    DriverHarness h(Brand());
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    const QString usb = QString::fromStdString(h.Sim({"plug-usb", "--model", "CUS31_V633"})["device"].asString());
    Json::Value devs;
    ASSERT_TRUE(WaitForDevices(h, 1, devs));
    // The identity request of this one is never answered: its probe waits.
    const QString ble = PlugBleWith(h, "CC-21", {"silent=181"});
    ASSERT_FALSE(ble.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Requested(h, ble, 181); }));
    SimWatch watch(h.SimSocket());
    auto request = [&](const Json::Value& line, int index) {
        return line["request"]["device"].asString() == usb.toStdString() && line["request"]["index"].asInt() == index;
    };
    Json::Value param(Json::objectValue);
    param["UUID"] = devs[0]["UUID"];
    ASSERT_TRUE(WaitUntil([&] {   // the watch is live once it sees a battery query
        h.Send(h.ParamMail(DrvMail::QueryBattery, param));
        return watch.WaitFor([&](const Json::Value& l) { return request(l, 189); }, 500);
    }));
    EXPECT_EQ(h.Exit(0), 0);
    bool closed = false;
    for (const Json::Value& line : watch.Finish())
        closed = closed || request(line, 185);
    EXPECT_TRUE(closed);
}

// A Bluetooth tablet's first battery answer, asked as soon as the driver
// lists it (as the application does when it shows the device), is its level.
TEST(DriverDevices, FirstBatteryAnswerOfABluetoothTabletIsItsLevel)
{
    Json::Value brand(Json::objectValue);
    brand["CustomerCode"].append("Pellan");
    DriverHarness h(brand);
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    const Json::Value plugged = h.Sim({"plug-ble", "--model", "PELLAN_B100"});
    ASSERT_TRUE(plugged["device"].isString()) << plugged.toStyledString();
    const QString key = QString::fromStdString(plugged["device"].asString());
    ASSERT_TRUE(h.Sim({"set", key, "battery=60"}).isObject());
    Json::Value devs;
    ASSERT_TRUE(WaitForDevices(h, 1, devs));
    Json::Value param(Json::objectValue), reply;
    param["UUID"] = devs[0]["UUID"];
    for (int level : {60, 60}) {
        ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::QueryBattery, param)));
        ASSERT_TRUE(h.Client().WaitFor(DrvMail::PowerInfo, reply));
        EXPECT_EQ(reply["param"]["PowerRate"].asInt(), level);
        EXPECT_EQ(reply["param"]["UUID"], devs[0]["UUID"]);
    }
    EXPECT_EQ(h.Exit(0), 0);
}

TEST(DriverDevices, UnansweredBatteryQueryIsUnknown)
{
    DriverHarness h(Brand());
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    const Json::Value plugged = h.Sim({"plug-usb", "--model", "CUS31_V633"});
    const QString key = QString::fromStdString(plugged["device"].asString());
    Json::Value devs;
    ASSERT_TRUE(WaitForDevices(h, 1, devs));
    Json::Value param(Json::objectValue), reply;
    param["UUID"] = devs[0]["UUID"];
    ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::QueryBattery, param)));
    ASSERT_TRUE(h.Client().WaitFor(DrvMail::PowerInfo, reply));
    EXPECT_EQ(reply["param"]["PowerRate"].asInt(), 80);
    ASSERT_TRUE(h.Sim({"set", key, "silent=189"}).isObject());
    ASSERT_TRUE(h.Send(h.ParamMail(DrvMail::QueryBattery, param)));
    ASSERT_TRUE(h.Client().WaitFor(DrvMail::PowerInfo, reply));
    EXPECT_EQ(reply["param"]["PowerRate"].asInt(), 0);
    EXPECT_EQ(reply["param"]["UUID"], devs[0]["UUID"]);
    EXPECT_EQ(h.Exit(0), 0);
}

namespace {

// One mail per row: "@" in the command or the body takes the extreme value,
// "$TABLET" and "$KEYPAD" the identifiers of the plugged tablet and key pad.
const struct {
    const char* cmd;
    const char* body;
} kExtremeMails[] = {
    {"1", R"("param": {"EKeyCfgFilePath": @, "EnableInject": @, "UIAppPath": @, "LangName": @})"},
    {"2", R"("param": {"Brand": @})"},
    {"3", R"("param": {"UUID": @})"},
    {"4", R"("param": {"EKeyCfgFilePath": @, "UUID": @})"},
    {"5", R"("param": {"UUID": @})"},
    {"6", R"("param": {"UUID": @})"},
    {"6", R"("param": {"UUID": "$TABLET"}, "SenderMailName": @)"},
    {"7", R"("param": {"UUID": "$TABLET"})"},
    {"8", R"("param": {"UUID": @})"},
    {"17", R"("param": {"UUID": @})"},
    {"22", R"("param": @)"},
    {"24", R"("param": {"UUID": @})"},
    {"25", R"("param": {"UUID": @})"},
    {"26", R"("param": {"UUID": @})"},
    {"27", R"("param": {"UUID": @})"},
    {"28", R"("param": {"UUID": @})"},
    {"29", R"("param": {"UUID": @})"},
    {"30", R"("param": @)"},
    {"31", R"("param": @)"},
    {"32", R"("UUID": "$TABLET", "param": {"EKFunc": @, "ModifyKeyForMouse": @, "MouseKeyFun": @, "ToolFun": @,
        "Multimedia": @, "ShowFunc": @, "PreciseV": @, "ScrollV": @, "KeyGroupNum": @, "VKeyBoardNum": @,
        "mekIndex": @, "CombKeyMask": @, "Keys": [@, @], "AppPath": @, "PluginAppPath": @, "PluginCmd": @})"},
    {"32", R"("UUID": "$TABLET", "param": {"EKFunc": 2147483647, "ModifyKeyForMouse": @, "MouseKeyFun": @,
        "ToolFun": @, "Multimedia": @, "ShowFunc": @, "PreciseV": @, "ScrollV": @, "KeyGroupNum": @,
        "VKeyBoardNum": @, "mekIndex": @, "CombKeyMask": @, "Keys": [@]})"},
    {"33", R"("UUID": "$TABLET", "param": {"fScreenMapAreaLeft": @, "fScreenMapAreaRight": @,
        "fScreenMapAreaTop": @, "fScreenMapAreaBottom": @, "ScreenName": @})"},
    {"33", R"("UUID": "$TABLET", "param": {"fScreenMapAreaLeft": 0, "fScreenMapAreaRight": @,
        "fScreenMapAreaTop": 0, "fScreenMapAreaBottom": 1, "ScreenName": "0"})"},
    {"34", R"("UUID": "$TABLET", "param": {"PenID": @})"},
    {"34", R"("UUID": @, "param": {"PenID": 1})"},
    {"35", R"("param": {"UUID": @})"},
    {"36", R"("param": {"UUID": "$TABLET", "Brightness": @})"},
    {"37", R"("param": {"UUID": "$TABLET", "DormantTime": @})"},
    {"38", R"("param": @)"},
    {"39", R"("UUID": "$TABLET", "param": {"CurAppPath": @})"},
    {"40", R"("UUID": "$KEYPAD", "param": {"Time": 1000, "Type": 0, "GroupNum": @, "GroupName": @,
        "KeyText": [@, @]})"},
    {"40", R"("UUID": "$KEYPAD", "param": {"Time": @, "Type": @, "GroupNum": 0, "GroupName": "G",
        "KeyText": ["A"]})"},
    {"41", R"("param": @)"},
    {"@", R"("param": {"UUID": "$TABLET"})"},
};

class DriverExtremeNumbers : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(DriverExtremeNumbers, EveryCommandLeavesTheDriverAnswering)
{
    Json::Value cfg = Brand();
    cfg["CustomerCode"].append("PELLAN");
    DriverHarness h(cfg);
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    const QString usb = QString::fromStdString(h.Sim({"plug-usb", "--model", "CUS31_V633"})["device"].asString());
    ASSERT_FALSE(usb.isEmpty());
    ASSERT_TRUE(h.Sim({"plug-usb", "--model", "PELLAN_V604"}).isObject());
    Json::Value devs;
    ASSERT_TRUE(WaitForDevices(h, 2, devs));
    QString tablet, keypad;
    for (const Json::Value& d : devs)
        (d["sDevType"].asString() == "PELLAN_V604" ? keypad : tablet) = QString::fromStdString(d["UUID"].asString());

    const QString value = QString::fromLatin1(GetParam());
    for (const auto& row : kExtremeMails) {
        QString body = QString::fromLatin1(row.body);
        body.replace("$TABLET", tablet).replace("$KEYPAD", keypad).replace("@", value);
        const QString cmd = QString::fromLatin1(row.cmd).replace("@", value);
        const QString mail = QStringLiteral("{\"cmd\": %1, \"SenderMailName\": \"%2\", %3}")
                                 .arg(cmd, h.Client().Name(), body);
        ASSERT_TRUE(h.SendRaw(666, mail.toUtf8())) << mail.toStdString();
    }
    // Pen input goes through whatever the mails left in force.
    ASSERT_TRUE(h.Sim({"stroke", usb, "1000", "1000", "40000", "30000", "--steps", "5"}).isObject());
    ASSERT_TRUE(WaitForDevices(h, 2, devs));
    EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(h.Exit(0), 0);
    // A precise-mode area that is no fraction of a display was refused aloud
    // (a text reads as 0; 1e999 is no number the mail reader takes).
    const bool fraction = value == "0" || value == "\"NaN\"" || value == "1e999";
    EXPECT_EQ(h.LogLines().filter("refused precise mode").isEmpty(), fraction);
}

INSTANTIATE_TEST_SUITE_P(Values, DriverExtremeNumbers,
                         ::testing::Values("0", "-1", "-2147483648", "2147483647", "9223372036854775807", "1e30",
                                           "1e999", "\"NaN\""));

// Every notification the driver observes, with each value of its number
// that no peer should send: the driver reads none of them and keeps drawing.
TEST(DriverDevices, NotificationsWithHostileNumbersLeaveItDrawing)
{
    const struct {
        const char* name;
        const char* key;
    } observed[] = {
        {"FlagChanged", "eventFlags"},
    };
    const char* const values[] = {
        "18446744073709551615", "9223372036854775808", "1e19", "-1e19", "1e300", "-9223372036854775808", "-1",
        "0.5", "-2.5", "\"131072\"", "true", "null", "[131072]", "{\"v\": 131072}",
    };
    DriverHarness h(Brand());
    ASSERT_TRUE(h.IsValid());
    ASSERT_TRUE(h.StartAndWait());
    ASSERT_TRUE(h.UseSettings(R"({"CUS31_V633": {"TabFuncOpts": 1, "ScreenNum": 0}})"));
    const QString key = QString::fromStdString(h.Sim({"plug-usb", "--model", "CUS31_V633"})["device"].asString());
    ASSERT_FALSE(key.isEmpty());
    SimWatch watch(h.SimSocket());
    ASSERT_TRUE(Live(h, watch));
    const auto is = [](const char* shortName) {
        return [shortName](const Json::Value& l) { return ShortEvent(l) == shortName; };
    };
    // The pen touches and lifts: the lift is posted after the main thread
    // has run what the notification before it queued there.
    const auto draws = [&] {
        h.Sim({"report", key, "0881a8611c3e840300000000"});
        if (watch.TakeUntil(is("1"), 5000).empty())
            return false;
        h.Sim({"report", key, "0880a8611c3e000000000000"});
        return !watch.TakeUntil(is("2"), 5000).empty();
    };
    ASSERT_TRUE(WaitUntil(draws));   // sent again until the tablet reads

    for (const auto& n : observed) {
        std::vector<QString> infos = {"{}"};
        for (const char* v : values)
            infos.push_back(QStringLiteral("{\"%1\": %2}").arg(QLatin1String(n.key), QLatin1String(v)));
        for (const QString& info : infos) {
            SCOPED_TRACE(std::string(n.name) + " " + info.toStdString());
            ASSERT_TRUE(h.Sim({"notify", n.name, info}).isObject());
            ASSERT_TRUE(draws());
            ASSERT_TRUE(h.IsRunning());
        }
    }
    EXPECT_EQ(h.Exit(0), 0);
}
