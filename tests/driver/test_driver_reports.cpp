// The real PellanDriver with simulated tablets: every kind of report, sent
// with tabletsim, becomes the events the settings ask for; dial groups are
// stepped on the device, written to the settings file and announced.
#include "common/files/ZBadFile.h"
#include "common/ipc/ZLockObj.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/DrvMailCmd.h"
#include "settings/records/sUIAreaConfig.h"
#include "settings/store/IEKeySetting.h"
#include "tests/support/TakeBackup.h"
#include "tests/driver/DriverHarness.h"
#include "tests/support/DamagedText.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <gtest/gtest.h>

using namespace DriverTest;

namespace {

const char* const kPhotoshop = "/Applications/Photoshop.app/Contents/MacOS/Photoshop";

// Express key 0 of every device types the grave key: sent after a run of
// reports, its release marks the end of what they posted.
const char* const kMarkKey = R"("key0": {"EKFunc": 1, "Keys": [50]})";
const char* const kMark = "10:k50 11:k50";

std::string Group(const std::string& cls, const std::string& more = "")
{
    return R"({"CurMuxFuncClass": )" + cls + R"(, "AppName": "Photoshop", "Default": {"MuxFuncClass": 1,
        "CurFuncIndex": 3}, "Custom": {}, "Mouse": {}, "Multimedia": {}, "vectsAppFuncClass": [)" + more + "]}";
}

// Dial 0: group 0 scrolls, group 1 types the Photoshop brush flow.
std::string ScrollDial()
{
    return R"("MKeys": {"MKey0": {"Number": 0, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": false,
        "Sensibility": 1, "mapMuxFunc": {"FuncGroup_0": )" + Group("1") + R"(, "FuncGroup_1": )"
        + Group("5", R"({"MuxFuncClass": 5, "AppName": "Photoshop", "CurFuncIndex": 0, "QuickFuncs": ["画笔流量"]})")
        + "}}}";
}

std::string Node(const char* dev, const std::string& keys, const std::string& more = "")
{
    return std::string("\"") + dev + R"(": {"ScreenNum": 1, "TabFuncOpts": 37, "KeyCfgGroupNum": 0,
        "KeyGroup": {"0": {"HKeys": {)" + kMarkKey + keys + "}, " + ScrollDial() + "}}" + more + "}";
}

std::string Settings()
{
    return "{" + Node("CUS31_V633", R"(, "key1": {"EKFunc": 1, "Keys": [2]}, "key2": {"EKFunc": 1, "Keys": [3]},
                 "key3": {"EKFunc": 2147483648, "mekIndex": 0}, "key4": {"EKFunc": 4, "ToolFun": 0})",
                      R"(, "TouchHKeys": {"key1": {"EKFunc": 1, "Keys": [5]}},
                 "CombKeys": {"5": {"EKFunc": 1, "Keys": [4]}},
                 "DPens": {"PenID_0": {"DefaultSetting": {"Keys": {"key1": {"EKFunc": 1, "Keys": [8]}}}},
                           "PenID_5": {"DefaultSetting": {"Keys": {"key3": {"EKFunc": 1, "Keys": [14]}}}}})")
        + "," + Node("HB602_V641", "") + "," + Node("CUS47_V627", "")
        + "," + Node("PELLAN_V65D", R"(, "key2": {"EKFunc": 1, "Keys": [8]}, "key5": {"EKFunc": 1, "Keys": [9]})")
        + "," + Node("PELLAN_V604", R"(, "key1": {"EKFunc": 1, "Keys": [2]})")
        // Express key 1 types Shift+C; the V65C's first dial direction, the
        // V650's first soft key and touch key 0 type keys of their own.
        + R"(, "09CUS_V65C": {"ScreenNum": 1, "TabFuncOpts": 37, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {
                 "HKeys": {)" + kMarkKey + R"(, "key1": {"EKFunc": 1, "CombKeyMask": 2, "Keys": [8]}},
                 "MKeys": {"MKey0": {"CurGroupIndex": 0, "group0": {"key0": {"EKFunc": 1, "Keys": [11]}}}}}}},
             "CUS58_V650": {"ScreenNum": 1, "TabFuncOpts": 3, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {
                 "HKeys": {)" + kMarkKey + R"(, "key1": {"EKFunc": 1, "CombKeyMask": 2, "Keys": [8]}},
                 "SKeys": {"key0": {"EKFunc": 1, "Keys": [12]}}}}})"
        + "}";
}

QString Hex(std::initializer_list<int> bytes)
{
    QString s;
    for (int b : bytes)
        s += QString::asprintf("%02x", b & 0xFF);
    return s;
}

QString Pen(int type, int x, int y, int pressure = 0, int pen = -1)
{
    QString s = Hex({8, type, x & 0xFF, x >> 8 & 0xFF, y & 0xFF, y >> 8 & 0xFF, pressure & 0xFF, pressure >> 8,
                     x >> 16, y >> 16, 0, 0});
    return pen >= 0 ? s + Hex({pen}) : s;
}

QString Keys(int type, uint32_t bits)
{
    return Hex({8, type, 0, 0, int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF), int(bits >> 24), 0, 0, 0, 0});
}

QString Dial(int number, int raw) { return Hex({8, 0xF1, 0, number, 0, raw, 0, 0, 0, 0, 0, 0}); }
QString Strip(int value) { return Hex({8, 0xF0, 0, 0, 0, value, 0, 0, 0, 0, 0, 0}); }

class DriverReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        Json::Value cfg(Json::objectValue);
        for (const char* c : {"CUS31", "HB602", "CUS47", "PELLAN", "09CUS", "CUS58"})
            cfg["CustomerCode"].append(c);
        m_h = std::make_unique<DriverHarness>(cfg);
        ASSERT_TRUE(m_h->IsValid());
        ASSERT_TRUE(m_h->StartAndWait());
        ASSERT_TRUE(m_h->UseSettings(Settings()));
        ASSERT_TRUE(m_h->Sim({"displays", "0,0,1920,1080,A;1920,0,1920,1080,B"}).isObject());
        ASSERT_TRUE(m_h->Sim({"clock", "fixed", "1000000"}).isObject());
        ASSERT_TRUE(m_h->Sim({"front-app", kPhotoshop}).isObject());
    }
    void TearDown() override { EXPECT_EQ(m_h->Exit(0), 0); }

    // Plugs a tablet and waits until the driver reads its reports.
    QString Plug(const char* model, int markType = 0xE0, const QStringList& more = {})
    {
        const int before = Connections();
        const Json::Value plugged = m_h->Sim(QStringList{"plug-usb", "--model", model} + more);
        const QString dev = QString::fromStdString(plugged["device"].asString());
        // Once the driver has connected the tablet, every report reaches its
        // read thread, in order: one mark shows that the reports become events.
        const bool connected = WaitUntil([&] { return Connections() > before; });
        EXPECT_TRUE(connected) << model;
        const bool ready = connected && m_h->Sim({"reports", dev, Keys(markType, 1), Keys(markType, 0)}).isObject()
            && WaitUntil([&] { return Shorts().endsWith(kMark); });
        m_last = m_seen;
        EXPECT_TRUE(ready) << model;
        return dev;
    }
    // Plugs a CUS31_V633 and shows its dial indicator (express key 3, the
    // heartbeat naming the mailbox first): a dial step then changes the
    // dial's function group, which the driver writes to the file.
    QString PlugWithDialIndicator()
    {
        const QString dev = Plug("CUS31_V633");
        Json::Value mail;
        EXPECT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletNum)));
        EXPECT_TRUE(m_h->Client().WaitFor(DrvMail::TabletNum, mail));
        EXPECT_EQ(Run(dev, {Keys(0xE0, 8), Keys(0xE0, 0)}), "");
        EXPECT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
        EXPECT_EQ(mail["param"]["show"].asInt(), 1);
        return dev;
    }
    // The tablets the driver has connected so far (it logs each connection).
    int Connections() const { return m_h->QtLogLines().filter(QStringLiteral("Connect HID OK")).size(); }
    // The events since the last run, in short.
    QString Shorts()
    {
        QStringList got;
        const Json::Value reply = m_h->Sim({"events", "--since", QString::number(m_last)});
        m_seen = reply["last"].asUInt64();
        const Json::Value events = reply["events"];
        m_events = events;
        for (const Json::Value& e : events) {
            const QString s = ShortEvent(e);
            if (!s.isEmpty())
                got << s;
        }
        return got.join(' ');
    }
    void Advance(int ms) { EXPECT_TRUE(m_h->Sim({"clock", "advance", QString::number(ms)}).isObject()); }
    // Sends the reports, then express key 0; the events they posted in short.
    std::string Run(const QString& dev, const QStringList& reports, int markType = 0xE0)
    {
        EXPECT_TRUE(m_h->Sim(QStringList{"reports", dev} + reports + QStringList{Keys(markType, 1), Keys(markType, 0)})
                        .isObject());
        QString got;
        const bool marked = WaitUntil([&] { return (got = Shorts()).endsWith(kMark); });
        m_last = m_seen;
        EXPECT_TRUE(marked) << got.toStdString();
        return got.chopped(marked ? int(strlen(kMark)) : 0).trimmed().toStdString();
    }

    std::unique_ptr<DriverHarness> m_h;
    quint64 m_last = 0;
    quint64 m_seen = 0;
    Json::Value m_events;   // of the last look, whole
};

} // namespace

TEST_F(DriverReports, EveryReportTypeOfAPenTablet)
{
    const QString dev = Plug("CUS31_V633");
    ASSERT_FALSE(dev.isEmpty());
    const struct {
        const char* what;
        QStringList reports;
        const char* events;
    } cases[] = {
        {"hover, button 1, release", {Pen(0x80, 1000, 1000), Pen(0x82, 1000, 1000), Pen(0x82, 1100, 1000),
                                      Pen(0x80, 1200, 1000)}, "24:in 5 10:k8 5 11:k8 5"},
        {"contact and lift", {Pen(0x81, 1200, 1000, 900), Pen(0x81, 1300, 1000, 900), Pen(0x80, 1300, 1000)}, "1 6 2"},
        {"eraser with a key function", {Pen(0xA0, 1300, 1000, 0, 5), Pen(0xA1, 1300, 1000, 900, 5),
                                        Pen(0xA0, 1300, 1000, 0, 5)}, "5 10:k14 5 11:k14 5"},
        {"leaving", {Hex({8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}, "24:out"},
        {"absolute points", {Hex({8, 0xFF, 0, 3, 0, 0x40, 0, 0x40, 0, 0, 0, 0}),
                             Hex({8, 0xFF, 0, 2, 0, 0x40, 0, 0x40, 0, 0, 0, 0})}, "24:in 1 2"},
        {"express keys", {Keys(0xE0, 6), Keys(0xE0, 4), Keys(0xE0, 0), Keys(0xE3, 2), Keys(0xE3, 0)},
         "10:k2 11:k2 10:k3 11:k3 10:k2 11:k2"},
        {"touch value and wheel data do nothing", {Hex({8, 0xE1, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}),
                                                   Hex({8, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0})}, ""},
        {"touch key", {Keys(0xE2, 2), Keys(0xE2, 0)}, "10:k5 11:k5"},
        {"combination in two parts", {Hex({8, 0xE4, 2, 1, 5, 0, 0, 0, 0, 0, 0, 0}),
                                      Hex({8, 0xE4, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}),
                                      Hex({8, 0xE4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0})}, "10:k4 11:k4"},
        {"a foreign report identifier", {Pen(0x80, 1000, 1000).replace(0, 2, "09")}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(dev, c.reports), c.events) << c.what;
    // Dial steps 300 ms apart; one closer than that is ignored.
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(0, 0)}), "22:w-20");
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1), Dial(1, 1)}), "22:w20");
}

TEST_F(DriverReports, StripsOfBothDirectionsAndKeyPads)
{
    const QString reversed = Plug("HB602_V641");
    const QString plain = Plug("CUS47_V627");
    const QString r73 = Plug("PELLAN_V65D");
    const QString r79 = Plug("PELLAN_V604", 0xE3);
    const struct {
        const char* what;
        QString dev;
        QStringList reports;
        const char* events;
        int markType;
    } cases[] = {
        {"rising on a reversed strip", reversed, {Strip(10), Strip(20), Strip(30), Strip(40)}, "22:w-20 22:w-20", 0xE0},
        {"a new touch wraps past the end", reversed, {Strip(0), Strip(250), Strip(5), Strip(10), Strip(0)}, "22:w-20", 0xE0},
        {"falling on a plain strip", plain, {Strip(30), Strip(20), Strip(10), Strip(0)}, "22:w-20", 0xE0},
        {"rising on a plain strip", plain, {Strip(10), Strip(20), Strip(30), Strip(30)}, "22:w20", 0xE0},
        {"chords of the R73 pad", r73, {Keys(0xE0, 0x24), Keys(0xE0, 0x04), Keys(0xE0, 0)},
         "10:k8 11:k8 10:k9 11:k9 10:k8 11:k8", 0xE0},
        {"key codes of the R79 pad", r79, {Keys(0xE0, 1u << 2), Keys(0xE0, 0), Keys(0xE0, 1u << 20)}, "10:k2 11:k2", 0xE3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.dev, c.reports, c.markType), c.events) << c.what;
}

TEST_F(DriverReports, DialGroupSteppedOnTheDeviceIsStoredAndAnnounced)
{
    const QString dev = PlugWithDialIndicator();
    ASSERT_FALSE(HasFailure());
    Json::Value mail;
    // A step now changes the group instead of scrolling.
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    EXPECT_EQ(mail["param"]["show"].asInt(), 1);
    EXPECT_EQ(mail["param"]["mkeyNum"].asInt(), 0);
    EXPECT_EQ(mail["param"]["appPath"].asString(), kPhotoshop);
    EXPECT_EQ(mail["param"]["UUID"].asString().rfind("V633_", 0), 0u);
    QFile f(m_h->SettingsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    Json::Value saved;
    ASSERT_TRUE(Json::Reader().parse(f.readAll().toStdString(), saved));
    EXPECT_EQ(saved["CUS31_V633"]["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), 1);
    // With the indicator closed, the step types the brush flow with Shift.
    ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::DialSettingFinish)));
    // Mails are handled in order: once the heartbeat is answered the
    // indicator is closed (reports do not wait for mails).
    ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletNum)));
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::TabletNum, mail));
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "10:k56 10:k23 11:k23 11:k56 10:k56 10:k18 11:k18 11:k56");
}

TEST_F(DriverReports, AHeldKeyIsReleasedOnceWhateverHappensMeanwhile)
{
    const QString v633 = Plug("CUS31_V633");
    const QString v65c = Plug("09CUS_V65C");
    const QString v650 = Plug("CUS58_V650");
    const char* const shiftC = "10:k56 10:k8";
    const struct {
        const char* what;
        QString dev;
        QStringList reports;
        std::string events;
    } cases[] = {
        {"a touch key", v633, {Keys(0xE0, 2), Keys(0xE2, 1 << 1), Keys(0xE2, 0), Keys(0xE0, 0)},
         "10:k2 10:k5 11:k5 11:k2"},
        {"a dial key of the V65C", v65c, {Keys(0xE0, 2), Keys(0xE0, 8), Keys(0xE0, 0)},
         std::string(shiftC) + " 10:k11 11:k11 11:k8 11:k56"},
        {"a soft key", v650, {Keys(0xE0, 2), Pen(0x81, 2000, 300, 900), Pen(0x80, 2000, 300), Keys(0xE0, 0)},
         std::string(shiftC) + " 10:k12 11:k12 11:k8 11:k56"},
        {"a combination", v633, {Keys(0xE0, 2), Hex({8, 0xE4, 1, 1, 5, 0, 0, 0, 0, 0, 0, 0}),
                                 Hex({8, 0xE4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}), Keys(0xE0, 0)},
         "10:k2 10:k4 11:k4 11:k2"},
        {"a combination replaced by another", v633, {Hex({8, 0xE4, 1, 1, 5, 0, 0, 0, 0, 0, 0, 0}),
                                                     Hex({8, 0xE4, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0}),
                                                     Hex({8, 0xE4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0})},
         "10:k4 11:k4 10:k2 11:k2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.dev, c.reports), c.events) << c.what;
}

// The settings file is damaged while the driver runs: the driver keeps what
// it had, keeps each damaged text aside in a copy of its own, never writes
// over the file, and never announces a dial step or display switch that is
// not in the file (the application would read the file on that word).
TEST_F(DriverReports, ADamagedSettingsFileIsKeptAsideAndNeverWrittenOver)
{
    const QString dev = Plug("CUS31_V633");
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    const QString path = m_h->SettingsPath();
    // Express key 3 shows the dial indicator: each dial step then writes the
    // dial's group, and express key 4 writes the next display. Each is told
    // once the writing is done.
    Json::Value mail;
    ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletNum)));
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::TabletNum, mail));
    EXPECT_EQ(Run(dev, {Keys(0xE0, 8), Keys(0xE0, 0)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));

    const std::string all = Settings();
    std::string twice = all;
    twice.replace(twice.find("\"CUS47_V627\""), 12, "\"HB602_V641\"");
    const struct {
        const char* what;
        std::string text;
    } damages[] = {
        {"cut short", all.substr(0, all.size() / 2)},
        {"one device, then text", TestHelper::FirstMemberThen(all, TestHelper::ClosedAfterFirst())},
        {"one device, a zero byte, the others", TestHelper::FirstMemberThen(all, TestHelper::ZeroAfterFirst())},
        {"a device named twice", twice},
    };
    int copies = 0;
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        // The driver keeps what it had and keeps the text aside.
        ASSERT_TRUE(m_h->UseSettings(d.text));
        const QString copy = ZBadFile::PathOf(path, ++copies);
        EXPECT_EQ(read(copy), d.text);
        const int seen = m_h->LogLines().size();
        Advance(300);
        EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
        EXPECT_EQ(Run(dev, {Keys(0xE0, 16), Keys(0xE0, 0)}), "");
        // Both kept in memory only.
        EXPECT_TRUE(WaitUntil([&] {
            const QStringList kept = m_h->LogLines().mid(seen).filter("the settings file is unreadable");
            return !kept.filter("dial 0").isEmpty() && !kept.filter("display").isEmpty();
        }));
        // Nothing of the file was lost to a write of what was read of it.
        EXPECT_EQ(read(path), d.text);
        EXPECT_EQ(read(copy), d.text);
    }
    // Every copy stays; the steps and switches that landed are the ones told.
    ASSERT_TRUE(m_h->UseSettings(all));
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    EXPECT_EQ(Run(dev, {Keys(0xE0, 16), Keys(0xE0, 0)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::MonitorSwitched, mail));
    EXPECT_TRUE(m_h->Client().NoneWithin(DrvMail::ShowSwitchMekMuxFunc, 0));
    EXPECT_TRUE(m_h->Client().NoneWithin(DrvMail::MonitorSwitched, 0));
    for (int n = 1; n <= copies; ++n)
        EXPECT_EQ(read(ZBadFile::PathOf(path, n)), damages[n - 1].text) << n;
    EXPECT_EQ(ZBadFile::CopiesOf(path).size(), copies);
}

namespace {

// The settings file as it is, read whole; null when it cannot be.
Json::Value FileSettings(const QString& path)
{
    QFile f(path);
    QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    while (text.endsWith('\0'))
        text.chop(1);
    Json::Value value;
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.constData(), text.constData() + text.size(), &value, nullptr))
        return Json::Value();
    return value;
}

// The next display of the driver's switch between two displays: 0, 1, all.
int NextDisplay(int n) { return n == -1 ? 0 : (n + 1 >= 2 ? -1 : n + 1); }

} // namespace

// The driver's own members at and beyond the range of int, through the
// display-switch key and dial steps on the device: a display that is none
// counts as display 0 and a function group that is none as the first, so
// neither overflows nor keeps its key on one place; the file stays readable.
TEST_F(DriverReports, NumbersBeyondIntRangeThroughTheKeysNeitherOverflowNorStick)
{
    const QString dev = PlugWithDialIndicator();
    ASSERT_FALSE(HasFailure());
    const QString path = m_h->SettingsPath();
    Json::Value mail;
    Json::Value settings;
    ASSERT_TRUE(Json::Reader().parse(Settings(), settings));
    const struct {
        Json::Int64 display;
        Json::Int64 group;
    } rows[] = {
        {2147483647, -2147483648LL},
        {-2147483648LL, 2147483647},
        {2147483648LL, 2147483648LL},
        {-2, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.display) + " " + std::to_string(row.group));
        Json::Value& node = settings["CUS31_V633"];
        node["ScreenNum"] = row.display;
        node["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"] = row.group;
        ASSERT_TRUE(m_h->UseSettings(Json::FastWriter().write(settings)));
        Advance(300);
        EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
        EXPECT_EQ(Run(dev, {Keys(0xE0, 16), Keys(0xE0, 0)}), "");
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::MonitorSwitched, mail));
        const Json::Value written = FileSettings(path)["CUS31_V633"];
        EXPECT_EQ(written["ScreenNum"], 1);
        EXPECT_EQ(written["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"], 1);
    }
}

// The configuration application's own store on the driver's settings file:
// the user's changes in the application and the driver's dial steps and
// display switches, in either order, and the driver's members changed by the
// user in the application too. The application does not read the file again
// when the driver tells it of a change: nothing either program wrote is lost.
TEST_F(DriverReports, BothProgramsWritingTheFileKeepEachOthersChanges)
{
    const QString dev = PlugWithDialIndicator();
    ASSERT_FALSE(HasFailure());
    const QString path = m_h->SettingsPath();
    Json::Value mail;

    const QString kRd = QStringLiteral("CUS31_V633");
    IEKeySetting::Init();   // the store's lock the driver takes too
    IEKeySetting::SetDataFolder(QFileInfo(path).path());
    ASSERT_TRUE(IEKeySetting::LoadConfig(path));
    int group = 0;
    int display = 1;
    const auto driverChanges = [&] {
        Advance(300);
        EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
        group = (group + 1) % 4;
        EXPECT_EQ(Run(dev, {Keys(0xE0, 16), Keys(0xE0, 0)}), "");
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::MonitorSwitched, mail));
        display = NextDisplay(display);
    };
    constexpr int kRounds = 40;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("round %1").arg(round);
        if (round % 2 == 0)
            driverChanges();
        IEKeySetting::SetKeyGroupName(kRd, QString(), 0, name);   // saved at once
        if (round % 2 == 1)
            driverChanges();
        if (round % 5 == 0) {
            // The user picks a dial group and a display in the application,
            // which tells the driver.
            group = (group + 2) % 4;
            IEKeySetting::SetMKeyMuxFuncIndex(kRd, QString(), 0, group);
            sUIAreaConfig area;
            ASSERT_TRUE(IEKeySetting::GetAreaConfig(kRd, area));
            area.ScreenNum = display = NextDisplay(display);
            IEKeySetting::ModifyConfig(kRd, area);
            Json::Value param(Json::objectValue);
            param["EKeyCfgFilePath"] = path.toStdString();
            ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::ConfigChanged, param)));
            ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletNum)));   // answered after the reading
            ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::TabletNum, mail));
        }
        const Json::Value node = FileSettings(path)["CUS31_V633"];
        ASSERT_TRUE(node.isObject());
        EXPECT_EQ(node["KeyGroup"]["0"]["Name"].asString(), name.toStdString());
        EXPECT_EQ(node["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), group);
        EXPECT_EQ(node["ScreenNum"].asInt(), display);
        EXPECT_EQ(node["TabFuncOpts"].asInt(), 37);
        if (HasFailure())
            break;
    }
    IEKeySetting::SetDataFolder(QString());
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    IEKeySetting::Root() = Json::Value();
}

// Another program (here: this test) holds the settings store's lock while
// the tablet's dial steps and display-switch key are pressed: the pen goes on
// being posted, the driver tells it waits, and writes once the lock is free.
TEST_F(DriverReports, AStoreLockedByAnotherProgramNeverStopsThePen)
{
    const QString dev = PlugWithDialIndicator();
    ASSERT_FALSE(HasFailure());
    const QString path = m_h->SettingsPath();
    Json::Value mail;
    const std::string before = Json::FastWriter().write(FileSettings(path));

    ZLockObj store;
    ASSERT_TRUE(store.CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), false));
    ASSERT_TRUE(store.Lock(0));
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1), Keys(0xE0, 16), Keys(0xE0, 0), Pen(0x81, 1200, 1000, 900),
                        Pen(0x81, 1300, 1000, 900), Pen(0x80, 1300, 1000)}),
              "24:in 1 6 2");
    EXPECT_TRUE(WaitUntil([&] {
        return !m_h->LogLines().filter("waiting for the settings store's lock").isEmpty();
    }));
    // Told only once written: nothing is, while the store is locked.
    EXPECT_TRUE(m_h->Client().NoneWithin(DrvMail::ShowSwitchMekMuxFunc, 0));
    EXPECT_TRUE(m_h->Client().NoneWithin(DrvMail::MonitorSwitched, 0));
    EXPECT_EQ(Json::FastWriter().write(FileSettings(path)), before);

    store.UnLock();
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::MonitorSwitched, mail));
    const Json::Value node = FileSettings(path)["CUS31_V633"];
    EXPECT_EQ(node["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), 1);
    EXPECT_EQ(node["ScreenNum"].asInt(), -1);
    EXPECT_FALSE(m_h->LogLines().filter("settings store's lock was had after").isEmpty());
}

// Pressure-curve points that no page writes (a file edited by hand, an
// imported backup): the driver holds the points and what the curve gives
// within the pen's range, and the pen goes on drawing.
TEST_F(DriverReports, HostilePressureCurvesKeepThePressureInTheDevicesRange)
{
    const QString dev = Plug("CUS31_V633", 0xE0, {"--max-pressure", "8191"});
    const QString path = m_h->SettingsPath();
    Json::Value settings;
    ASSERT_TRUE(Json::Reader().parse(Settings(), settings));
    const struct {
        const char* what;
        std::vector<std::pair<const char*, Json::Value>> points;
        bool imported;   // through the configuration application's import of a backup
    } cases[] = {
        {"far beyond the range", {{"Ctr0X", 0}, {"Ctr0Y", 0}, {"Ctr1X", 18668}, {"Ctr1Y", 1823100078},
                                  {"Ctr2X", 19843}, {"Ctr2Y", -1486680284}}, false},
        {"the middle points at two billion", {{"Ctr1X", 2000}, {"Ctr1Y", 2000000000}, {"Ctr2X", 6000},
                                              {"Ctr2Y", 2000000000}}, false},
        {"negative", {{"Ctr0X", -5000}, {"Ctr0Y", -5000}, {"Ctr1X", -1}, {"Ctr1Y", -2147483647 - 1},
                      {"Ctr2X", -8000}, {"Ctr2Y", -3}}, false},
        {"the largest numbers", {{"Ctr0X", 2147483647}, {"Ctr0Y", 2147483647}, {"Ctr1X", 2147483647},
                                 {"Ctr1Y", 0}, {"Ctr2X", 0}, {"Ctr2Y", 2147483647}}, false},
        {"reals and texts", {{"Ctr1X", 1e300}, {"Ctr1Y", -1e300}, {"Ctr2X", "8000"}, {"Ctr2Y", 0.5}}, false},
        {"an imported backup", {{"Ctr0X", 0}, {"Ctr0Y", 0}, {"Ctr1X", 18668}, {"Ctr1Y", 1823100078},
                                {"Ctr2X", 19843}, {"Ctr2Y", -1486680284}}, true},
    };
    IEKeySetting::Init();   // the store's lock the driver takes too
    IEKeySetting::SetDataFolder(QFileInfo(path).path());
    int x = 1000;
    std::vector<double> imported;   // what the first curve posts
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value node = settings["CUS31_V633"];
        for (const auto& p : c.points)
            node[p.first] = p.second;
        if (c.imported) {
            ASSERT_TRUE(m_h->UseSettings(Json::FastWriter().write(settings)));
            ASSERT_TRUE(IEKeySetting::LoadConfig(path));
            Json::Value backup(Json::objectValue);
            backup["RDCode"] = "CUS31_V633";
            backup["EKeyCfg"] = node;
            const QString file = QFileInfo(path).path() + "/backup.ek";
            ASSERT_TRUE(TestHelper::WriteFile(file, QByteArray::fromStdString(Json::FastWriter().write(backup))));
            ASSERT_TRUE(TestHelper::ReadAndTakeBackup("CUS31_V633", file));
            ASSERT_TRUE(IEKeySetting::Save());
            Json::Value param(Json::objectValue);
            param["EKeyCfgFilePath"] = path.toStdString();
            ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::ConfigChanged, param)));
            Json::Value mail;
            ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletNum)));   // answered after the reading
            ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::TabletNum, mail));
        } else {
            Json::Value all = settings;
            all["CUS31_V633"] = node;
            ASSERT_TRUE(m_h->UseSettings(Json::FastWriter().write(all)));
        }
        // Light to full pressure, each a contact of its own: what the curve
        // gives lies within the range and rises with the pressure; a
        // pressure of 0 draws nothing.
        std::vector<double> posted;
        for (int raw : {1, 2426, 6000, 8191}) {
            x += 200;
            const std::string events = Run(dev, {Pen(0x81, x, 1000, raw), Pen(0x80, x, 1000)});
            double pressure = -1;
            for (const Json::Value& e : m_events) {
                const Json::Value& fields = e["fields"];
                if (fields.isMember("tablet_pressure"))
                    pressure = std::max(pressure, fields["tablet_pressure"].asDouble());
            }
            EXPECT_GE(pressure, posted.empty() ? 0.0 : posted.back()) << raw;
            EXPECT_LE(pressure, 1.0) << raw;
            const std::string contact = pressure > 0 ? "1 2" : "5 5";
            EXPECT_EQ(events, x == 1200 ? "24:in " + contact : contact) << raw;
            posted.push_back(pressure);
        }
        EXPECT_GT(posted.back(), 0.9);   // full pressure draws
        if (c.imported)
            EXPECT_EQ(posted, imported) << "the same points as in the file";
        else if (imported.empty())
            imported = posted;
    }
    IEKeySetting::SetDataFolder(QString());
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    IEKeySetting::Root() = Json::Value();
}

// The configuration application's own store selects another key group and
// saves it; a dial step on the device comes before the driver has read the
// file: the step goes to the dial it was counted from. Once the driver has
// read the file, the next step is the new group's.
TEST_F(DriverReports, ADialStepJustAfterAKeyGroupChangeLandsInItsGroup)
{
    Json::Value settings;
    ASSERT_TRUE(Json::Reader().parse(Settings(), settings));
    Json::Value& groups = settings["CUS31_V633"]["KeyGroup"];
    groups["1"] = groups["0"];
    groups["1"]["MKeys"]["MKey0"]["CurGroupIndex"] = 2;
    ASSERT_TRUE(m_h->UseSettings(Json::FastWriter().write(settings)));
    const QString dev = PlugWithDialIndicator();
    ASSERT_FALSE(HasFailure());
    const QString path = m_h->SettingsPath();
    Json::Value mail;

    IEKeySetting::Init();   // the store's lock the driver takes too
    IEKeySetting::SetDataFolder(QFileInfo(path).path());
    ASSERT_TRUE(IEKeySetting::LoadConfig(path));
    IEKeySetting::SelectKeyCfgGroup("CUS31_V633", 1);   // saved; the driver is not told yet
    const auto dials = [&] {
        const Json::Value node = FileSettings(path)["CUS31_V633"];
        return std::make_pair(node["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(),
                              node["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt());
    };
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));   // written
    EXPECT_EQ(dials(), std::make_pair(1, 2));
    EXPECT_EQ(FileSettings(path)["CUS31_V633"]["KeyCfgGroupNum"].asInt(), 1);

    Json::Value param(Json::objectValue);
    param["EKeyCfgFilePath"] = path.toStdString();
    ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::ConfigChanged, param)));
    ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletNum)));   // answered after the reading
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::TabletNum, mail));
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    EXPECT_EQ(dials(), std::make_pair(1, 3));
    IEKeySetting::SetDataFolder(QString());
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    IEKeySetting::Root() = Json::Value();
}

// A quick turn while the application holds the store's lock: the first
// step's write waits for it, the steps after it wait for that write and
// land in one more. Each write is announced once, however many steps it
// holds; the indicator key's mail, which goes the same way, comes next.
TEST_F(DriverReports, AQuickTurnIsAnnouncedOncePerLandedWrite)
{
    const QString dev = PlugWithDialIndicator();
    ASSERT_FALSE(HasFailure());
    Json::Value mail;
    ZLockObj store;
    ASSERT_TRUE(store.CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), false));
    ASSERT_TRUE(store.Lock(0));
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    const QString firstWrite = QStringLiteral("waiting for the settings store's lock to write dial 0 group 1 of ");
    EXPECT_TRUE(WaitUntil([&] { return !m_h->LogLines().filter(firstWrite).isEmpty(); }));
    for (int step = 2; step <= 3; ++step) {
        Advance(300);
        EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    }
    store.UnLock();
    for (int write = 1; write <= 2; ++write) {
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail)) << write;
        EXPECT_EQ(mail["param"]["show"].asInt(), 1);
        EXPECT_EQ(mail["param"]["mkeyNum"].asInt(), 0);
    }
    const Json::Value node = FileSettings(m_h->SettingsPath())["CUS31_V633"];
    EXPECT_EQ(node["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), 3);
    EXPECT_EQ(Run(dev, {Keys(0xE0, 8), Keys(0xE0, 0)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    EXPECT_EQ(mail["param"]["show"].asInt(), 0) << "a write announced again";
}

// The driver's own lock of the file stays taken (another driver, a stuck
// reader): the dial step is given up after a while, and never announced.
// Once the driver has given it up, the indicator key's mail, which goes the
// same way as an announcement would, comes first.
TEST_F(DriverReports, AWriteGivenUpIsNeverAnnounced)
{
    const QString dev = PlugWithDialIndicator();
    ASSERT_FALSE(HasFailure());
    Json::Value mail;
    const std::string before = Json::FastWriter().write(FileSettings(m_h->SettingsPath()));

    ZLockObj own;
    ASSERT_TRUE(own.CreateLock(QString::fromLatin1(Drv::ZEKConfig::kOwnLockName), false));
    ASSERT_TRUE(own.Lock(0));
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    EXPECT_TRUE(WaitUntil([&] { return !m_h->LogLines().filter("given up, not in the file: dial 0").isEmpty(); }));
    EXPECT_FALSE(m_h->LogLines().filter("the settings file is locked").isEmpty());
    own.UnLock();
    EXPECT_EQ(Json::FastWriter().write(FileSettings(m_h->SettingsPath())), before);
    // The indicator closed: its mail is the first since.
    EXPECT_EQ(Run(dev, {Keys(0xE0, 8), Keys(0xE0, 0)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    EXPECT_EQ(mail["param"]["show"].asInt(), 0) << "the step given up was told";

    // Shown again, the next step lands and is the only one told.
    EXPECT_EQ(Run(dev, {Keys(0xE0, 8), Keys(0xE0, 0)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    EXPECT_EQ(mail["param"]["show"].asInt(), 1);
    Advance(300);
    EXPECT_EQ(Run(dev, {Dial(1, 1)}), "");
    ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail));
    EXPECT_TRUE(m_h->Client().NoneWithin(DrvMail::ShowSwitchMekMuxFunc, 0));
    EXPECT_TRUE(m_h->Client().NoneWithin(DrvMail::MonitorSwitched, 0));
    const Json::Value node = FileSettings(m_h->SettingsPath())["CUS31_V633"];
    EXPECT_EQ(node["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), 2);
}
