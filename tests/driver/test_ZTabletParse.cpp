// Tablet reports into translator calls: framing, pen identifier, pen buttons
// and the eraser end, express keys of tablets and key pads, touch keys, key
// combinations, absolute points; what stays held and when it is released.
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZDevLayout.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TranslateFixture.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Drv;
using namespace DriverTest;

namespace {

// A report of 12 bytes (13 with a pen identifier): id 8, the type, and the
// given bytes from offset 2 on.
QByteArray Rep(int type, std::initializer_list<int> rest = {}, int pen = -1, int id = 8)
{
    QByteArray r(pen >= 0 ? 13 : 12, '\0');
    r[0] = char(id);
    r[1] = char(type);
    int i = 2;
    for (int b : rest)
        r[i++] = char(b);
    if (pen >= 0)
        r[12] = char(pen);
    return r;
}

// A 32-bit little-endian value at bytes 4 to 7.
QByteArray Bits(int type, uint32_t bits)
{
    return Rep(type, {0, 0, int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF), int(bits >> 24)});
}

QByteArray Comb(int count, int number, uint64_t payload)
{
    QByteArray r = Rep(0xE4, {count, number});
    for (int i = 0; i < 8; ++i)
        r[4 + i] = char(payload >> (8 * i) & 0xFF);
    return r;
}

QByteArray Pen(int type, int x, int y, int pressure = 0, int tiltX = 0, int tiltY = 0, int pen = -1)
{
    return ZSimTablet::PenReport(type, quint32(x), quint32(y), quint16(pressure), qint8(tiltX), qint8(tiltY), pen);
}

const char* const kLayouts = R"({
  "PELLAN_V604": {"HKeys": {"key0": {"KeyCode0": 1}, "key1": {"KeyCode0": 2}},
                  "MKeys": {"key0": {"KeyCode0": 9, "KeyCode1": 10}}},
  "PEN_E": {"PenID": 0, "HKeys": {"key0": {"FuncType": 0}, "key1": {"FuncType": 3}}}
})";

const char* const kCaps = R"({
  "CUS31_V633": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"FuncGroupCount": 4, "MKeyType": 4}}},
  "PELLAN_V604": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"FuncGroupCount": 4, "MKeyType": 1}}}
})";

// A dial whose group 0 scrolls: back for one direction, forward for the other.
const char* const kScrollDial = R"("MKeys": {"MKey0": {"Number": 0, "CurGroupIndex": 0, "MKeyType": 4,
    "Reverse": false, "Sensibility": 1, "mapMuxFunc": {"FuncGroup_0": {"CurMuxFuncClass": 1, "AppName": "",
    "Default": {"MuxFuncClass": 1, "CurFuncIndex": 3}, "Custom": {}, "Mouse": {}, "Multimedia": {},
    "vectsAppFuncClass": []}}}})";

class Parse : public TranslateTest {
protected:
    void SetUp() override
    {
        TranslateTest::SetUp();
        ASSERT_TRUE(IDevCfg::LoadFromMemory(kCaps));
        ASSERT_TRUE(ZDevLayout::LoadFromMemory(kLayouts));
    }
    void TearDown() override
    {
        ZDevLayout::LoadFromMemory(QByteArray());
        IDevCfg::LoadFromMemory(QByteArray());
        TranslateTest::TearDown();
    }
    // Parses the report as the read loop does and answers the events in short.
    std::string Send(const QByteArray& r, ZTabletObj* t = nullptr)
    {
        (t ? *t : *m_tablet).OnReport(reinterpret_cast<const quint8*>(r.constData()), r.size());
        return TakeShort();
    }
    // The same for a table of reports and the events each must post.
    void Expect(const std::vector<std::pair<QByteArray, const char*>>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(Send(steps[i].first), steps[i].second) << "step " << i << ": " << steps[i].first.toHex(' ').toStdString();
    }
    // Mails the tablet handed to the bus so far.
    std::vector<Json::Value> Mails()
    {
        ZSimMainQueue::Drain();
        std::vector<Json::Value> out;
        out.swap(m_bus.mails);
        return out;
    }
    CfgWndMails m_bus;
};

} // namespace

TEST_F(Parse, FramingAndPenIdentifier)
{
    Load("");
    Expect({
        {Pen(0x80, 100, 100).replace(0, 1, "\x09"), ""},   // another report identifier
        {Pen(0x80, 100, 100).left(11), ""},                 // too short
        {Rep(0x7F, {1, 2, 3}), ""},                         // unknown type
        {Rep(0xE8, {1, 2, 3, 4, 5, 6, 7, 8}), ""},          // wheel data does nothing
        {Pen(0x80, 0, 0), ""},                              // an empty hover report
        {Pen(0x80, 0, 0, 0, 1, 0), "24:in 5"},              // ... unless it is tilted
        {Pen(0x80, 100, 100).replace(0, 1, "\x66"), "5"},   // the other report identifier
    });
    EXPECT_TRUE(Mails().empty());
    // A pen with an identifier announces itself once.
    EXPECT_EQ(Send(Pen(0x80, 120, 100, 0, 0, 0, 2)), "5");
    EXPECT_EQ(Send(Pen(0x80, 130, 100, 0, 0, 0, 2)), "5");
    std::vector<Json::Value> mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["cmd"].asInt(), DrvMail::PenChanged);
    EXPECT_EQ(mails[0]["param"]["PenID"].asInt(), 2);
    EXPECT_EQ(m_tablet->PenID(), 2);
    // A 12-byte report is pen 0 again.
    Send(Pen(0x80, 140, 100));
    mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["param"]["PenID"].asInt(), 0);
}

TEST_F(Parse, ASwitchedPenTakesItsCurveFromItsFirstReport)
{
    // Pen 5 lifts light pressure, pen 6 keeps it low; the device's curve
    // leaves it nearly as it is.
    Load(R"(, "Ctr1X": 341, "Ctr1Y": 341, "Ctr2X": 682, "Ctr2Y": 682, "DPens": {
        "PenID_5": {"DefaultSetting": {"PCurve": {"Ctr0Y": 700, "Ctr1X": 10, "Ctr1Y": 900, "Ctr2X": 20, "Ctr2Y": 1000}}},
        "PenID_6": {"DefaultSetting": {"PCurve": {"Ctr0X": 400, "Ctr1X": 500, "Ctr2X": 600}}}})");
    const struct {
        int pen;
        double low, high;   // the pressure posted for a raw 200 of 1023
    } cases[] = {
        {5, 0.8, 1.0},
        {6, 0.0, 0.01},
        {0, 0.15, 0.25},
        {6, 0.0, 0.01},
        {5, 0.8, 1.0},
    };
    int x = 100;
    for (const auto& c : cases) {
        x += 200;   // apart, so that no two presses make a double click
        // The first report of the pen: in contact at once.
        const QByteArray down = Pen(0x81, x, 400, 200, 0, 0, c.pen);
        m_tablet->OnReport(reinterpret_cast<const quint8*>(down.constData()), down.size());
        double pressure = -1;
        for (const sPostedEvent& e : Take())
            if (e.event.HasField(emEvField::TabletPressure))
                pressure = qMax(pressure, e.event.Field(emEvField::TabletPressure));
        EXPECT_GE(pressure, c.low) << c.pen;
        EXPECT_LE(pressure, c.high) << c.pen;
        const QByteArray up = Pen(0x80, x, 400, 0, 0, 0, c.pen);
        m_tablet->OnReport(reinterpret_cast<const quint8*>(up.constData()), up.size());
        Take();
    }
}

TEST_F(Parse, PressureAboveTheMaximumIsTheMaximum)
{
    Load("");
    const double top = m_tablet->PressConvert(kEditor, 1023) / 1023.0;   // the curve's end
    int x = 100;
    for (int raw : {1023, 1024, 0x8000, 0xFFFF}) {
        x += 200;   // apart, so that no two presses make a double click
        m_tablet->OnReport(reinterpret_cast<const quint8*>(Pen(0x81, x, 400, raw).constData()), 12);
        double pressure = -1;
        for (const sPostedEvent& e : Take())
            if (e.event.HasField(emEvField::TabletPressure))
                pressure = qMax(pressure, e.event.Field(emEvField::TabletPressure));
        EXPECT_DOUBLE_EQ(pressure, top) << raw;
        m_tablet->OnReport(reinterpret_cast<const quint8*>(Pen(0x80, x, 400).constData()), 12);
        Take();
    }
}

TEST_F(Parse, PenButtonsPressDragAndRelease)
{
    Load(R"(, "DPens": {"PenID_0": {"DefaultSetting": {"Keys": {"key1": {"EKFunc": 1, "Keys": [8]},
        "key2": {"EKFunc": 1, "Keys": [9]}, "key3": {"EKFunc": 1, "Keys": [11]}}}}})");
    Expect({
        {Pen(0x80, 500, 400), "24:in 5"},
        {Pen(0x82, 500, 400), "10:k8"},          // the press moves nothing
        {Pen(0x82, 510, 400), "5"},              // dragging with the button held
        {Pen(0x83, 520, 400, 300), "1"},         // ... and pressing with it
        {Pen(0x84, 520, 400), "11:k8 10:k9"},    // the other button
        {Pen(0x80, 530, 400), "11:k9 2"},        // a plain report releases it (and lifts)
        {Pen(0x89, 530, 400, 200), ""},          // button 3 with pressure: nothing
        {Pen(0x88, 0, 0), ""},                   // an empty report is dropped
        {Pen(0x88, 530, 400), "10:k11"},
        {Pen(0x89, 540, 400, 200), "1"},
        {Rep(0x00), "11:k11 2 24:out"},          // leaving releases it and lifts the pen
    });
}

TEST_F(Parse, EraserWithTheEraserTool)
{
    Load(R"(, "DPens": {"PenID_0": {"DefaultSetting": {"Keys": {"key1": {"EKFunc": 4, "ToolFun": 2}}}}})");
    EXPECT_EQ(Send(Pen(0xA0, 500, 400)), "24:out");   // tool on: no movement
    EXPECT_EQ(ZAppStatu::GetBrush(kDev, kEditor), ZAppStatu::kEraser);
    EXPECT_EQ(Send(Pen(0xA0, 510, 400)), "24:in 5");
    const QVector<sPostedEvent> contact = [&] {
        m_tablet->OnReport(reinterpret_cast<const quint8*>(Pen(0xA1, 510, 400, 600).constData()), 12);
        return Take();
    }();
    ASSERT_FALSE(contact.isEmpty());
    EXPECT_EQ(contact.back().event.Type(), EvLeftDown);   // pressure passed through
    EXPECT_GT(contact.back().event.Field(emEvField::TabletPressure), 0.0);
    Send(Pen(0xA0, 510, 400));                             // lifted: the tool goes off
    EXPECT_EQ(ZAppStatu::GetBrush(kDev, kEditor), ZAppStatu::kPen);
}

TEST_F(Parse, EraserWithAKeyFunction)
{
    Load(R"(, "DPens": {"PenID_0": {"DefaultSetting": {"Keys": {"key1": {"EKFunc": 1, "Keys": [14]}}}}})");
    Expect({
        {Pen(0xA0, 500, 400), "24:in 5"},          // nothing on hover
        {Pen(0xA1, 500, 400, 600), "10:k14 5"},    // down at first contact, no drawing
        {Pen(0xA1, 510, 400, 600), "5"},
        {Pen(0xA0, 510, 400), "11:k14 5"},         // up when lifted
        {Pen(0xA0, 520, 400), "5"},
    });
}

TEST_F(Parse, ExpressKeysHoldTheLowestKeyDown)
{
    Load(R"(, "TabFuncOpts": 1, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"HKeys": {
        "key1": {"EKFunc": 1, "Keys": [8]}, "key2": {"EKFunc": 1, "Keys": [9]}}}})");
    Expect({
        {Bits(0xE0, 6), "10:k8"},          // keys 1 and 2: key 1
        {Bits(0xE0, 6), "10:k8"},          // reported down while it stays down
        {Bits(0xE0, 4), "11:k8 10:k9"},
        {Bits(0xE0, 0), "11:k9"},
        {Bits(0xE0, 0), ""},
        {Bits(0xE3, 2), "10:k8"},          // the same for the other type
        {Bits(0xE3, 0), "11:k8"},
    });
}

TEST_F(Parse, KeyPadWithDialKeys)
{
    // Keys 3 to 6 of this key pad step its two dials, in the current group.
    sDevItem pad = TabletItem("V65C", "09CUS");
    const std::string keys = R"(, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {
        "HKeys": {"key3": {"EKFunc": 1, "Keys": [7]}, "key2": {"EKFunc": 1, "Keys": [6]}},
        "MKeys": {"MKey0": {"CurGroupIndex": 1, "group1": {"key1": {"EKFunc": 1, "Keys": [12]},
                                                            "key0": {"EKFunc": 1, "Keys": [13]}}},
                  "MKey1": {"CurGroupIndex": 0, "group0": {"key1": {"EKFunc": 1, "Keys": [14]}}}}}})";
    Load(R"(, "TabFuncOpts": 5)" + keys, pad);
    Expect({
        {Bits(0xE0, 1u << 4), "10:k12 11:k12"},   // dial 0, direction key 1, clicked
        {Bits(0xE0, 1u << 3), "10:k13 11:k13"},
        {Bits(0xE0, 1u << 6), "10:k14 11:k14"},   // dial 1
        {Bits(0xE0, 0), ""},                      // nothing was held
        {Bits(0xE0, 1u << 2), "10:k6"},           // an ordinary key
        {Bits(0xE0, 0), "11:k6"},
    });
    Load(R"(, "TabFuncOpts": 1)" + keys, pad);    // dials off
    EXPECT_EQ(Send(Bits(0xE0, 1u << 4)), "");
    // On any other device key 3 is an express key.
    Load(R"(, "TabFuncOpts": 5)" + keys);
    EXPECT_EQ(Send(Bits(0xE0, 1u << 3)), "10:k7");
}

TEST_F(Parse, R79KeyPadLooksUpItsKeyCodes)
{
    sDevItem pad = TabletItem("V604", "PELLAN");
    Load(R"(, "TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {
        "HKeys": {"key1": {"EKFunc": 1, "Keys": [8]}}, )" + std::string(kScrollDial) + "}}", pad);
    Expect({
        {Bits(0xE0, 1u << 2), "10:k8"},      // code 2: key 1
        {Bits(0xE0, 1u << 2), "10:k8"},
        {Bits(0xE0, 0), "11:k8"},
        {Bits(0xE0, 1u << 5), ""},           // code 5: no such key
        {Bits(0xE0, 1u << 9), "22:w-20"},    // the dial's two codes step it
    });
    ZPlatClock::Advance(300);
    EXPECT_EQ(Send(Bits(0xE0, 1u << 10)), "22:w20");
    // The other key type of the same pad is a tablet key.
    EXPECT_EQ(Send(Bits(0xE3, 1u << 1)), "10:k8");
}

TEST_F(Parse, TouchKeysAndTouchValue)
{
    Load(R"(, "TabFuncOpts": 33, "TouchHKeys": {"key1": {"EKFunc": 1, "Keys": [7]}})");
    EXPECT_EQ(Send(Bits(0xE2, 0b1010)), "10:k7 11:k7");
    EXPECT_TRUE(Mails().empty());
    EXPECT_EQ(Send(Bits(0xE2, 0)), "");
    const std::vector<Json::Value> mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["cmd"].asInt(), DrvMail::TouchHKeyUp);
    EXPECT_EQ(Send(Rep(0xE1, {0, 0, 0x34, 0x12})), "");
}

TEST_F(Parse, TheParsersOfOneTypeTakeOnlyReportsOfThatType)
{
    using Parser = void (ZTabletParser::*)(const quint8*, int);
    // The key settings, the parser, the report and what it posts.
    const std::string keys = R"(, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {
        "HKeys": {"key0": {"EKFunc": 1, "Keys": [8]}}, )" + std::string(kScrollDial) + "}}";
    const std::string dialsOn = R"(, "TabFuncOpts": 5)" + keys;
    const std::string dialsOff = R"(, "TabFuncOpts": 1)" + keys;   // the strip steps the dial's functions then
    const struct {
        const char* what;
        const std::string& settings;
        Parser parse;
        QByteArray report;
        const char* events;
    } rows[] = {
        {"a dial step", dialsOn, &ZTabletParser::Parse_F1, Rep(0xF1, {0, 1, 0, 0}), "22:w-20"},
        {"a dial step the other way", dialsOn, &ZTabletParser::Parse_F1, Rep(0xF1, {0, 0, 0, 1}), "22:w20"},
        {"an express key is no dial step", dialsOn, &ZTabletParser::Parse_F1, Bits(0xE0, 1), ""},
        {"a short dial step", dialsOn, &ZTabletParser::Parse_F1, Rep(0xF1, {0, 1, 0, 0}).left(11), ""},
        {"a touch value does nothing", dialsOn, &ZTabletParser::Parse_E1, Rep(0xE1, {0, 0, 0x34, 0x12}), ""},
        {"an express key is no touch value", dialsOn, &ZTabletParser::Parse_E1, Bits(0xE0, 1), ""},
        {"a wheel moves nothing, whatever its type", dialsOn, &ZTabletParser::Parse_E8, Pen(0x80, 100, 100), ""},
        {"the strip at 10", dialsOff, &ZTabletParser::Parse_F0, Rep(0xF0, {0, 0, 0, 10}), ""},
        {"the strip at 20", dialsOff, &ZTabletParser::Parse_F0, Rep(0xF0, {0, 0, 0, 20}), ""},
        {"a dial step is no strip position", dialsOff, &ZTabletParser::Parse_F0, Rep(0xF1, {0, 1, 0, 25}), ""},
        {"the strip at 30: rising", dialsOff, &ZTabletParser::Parse_F0, Rep(0xF0, {0, 0, 0, 30}), "22:w-20"},
    };
    const std::string* loaded = nullptr;
    for (const auto& r : rows) {
        if (loaded != &r.settings) {
            Load(r.settings);
            loaded = &r.settings;
        }
        ZPlatClock::Advance(300);   // past the pause between dial steps
        (m_tablet->Parser().*r.parse)(reinterpret_cast<const quint8*>(r.report.constData()), r.report.size());
        EXPECT_EQ(TakeShort(), r.events) << r.what;
    }
}

TEST_F(Parse, KeyCombinationMessages)
{
    Load(R"(, "TabFuncOpts": 1, "CombKeys": {"5": {"EKFunc": 1, "Keys": [7]}, "6": {"EKFunc": 1, "Keys": [8]}})");
    Expect({
        {Comb(2, 1, 5), ""},                 // part 1 of 2: nothing yet
        {Comb(2, 2, 0xFFFF), "10:k7"},       // complete: the first part's mask goes down
        {Comb(1, 1, 5), "10:k7"},            // a repeated mask goes down again
        {Comb(1, 1, 6), "11:k7 10:k8"},      // another mask
        {Comb(1, 1, 0), "11:k8"},            // mask 0 releases
        {Comb(1, 1, 0), ""},
        // Parts without a first part, or beyond the room, are dropped.
        {Comb(2, 2, 5), ""},
        {Comb(0, 0, 5), ""},
        {Comb(200, 1, 6), ""},
        {Comb(200, 129, 0), ""},
        {Comb(200, 200, 0), ""},
        {Comb(255, 255, 0), ""},
    });
    // Many parts: collected up to the room, the message still completes.
    EXPECT_EQ(Send(Comb(128, 1, 5)), "");
    for (int part = 2; part < 128; ++part)
        ASSERT_EQ(Send(Comb(128, part, 0)), "") << part;
    EXPECT_EQ(Send(Comb(128, 128, 0)), "10:k7");
    EXPECT_EQ(m_tablet->Parser().CombKeyMask(), 5u);
}

TEST_F(Parse, PartsOfOneTabletDoNotMixWithAnothers)
{
    Load(R"(, "TabFuncOpts": 1, "CombKeys": {"5": {"EKFunc": 1, "Keys": [7]}, "6": {"EKFunc": 1, "Keys": [8]}})");
    ZTabletObj other(TabletItem(), "U2");
    other.OnConfigChanged();
    EXPECT_EQ(Send(Comb(2, 1, 5)), "");
    EXPECT_EQ(Send(Comb(2, 1, 6), &other), "");
    EXPECT_EQ(Send(Comb(2, 2, 0)), "10:k7");
    EXPECT_EQ(Send(Comb(2, 2, 0), &other), "10:k8");
}

TEST_F(Parse, AbsolutePoints)
{
    sDevItem big = TabletItem();
    big.info.nMaxX = 32000;
    big.info.nMaxY = 20000;
    big.info.nMaxP = 4095;
    Load("", big);
    // Display 1 lies right of display 0; half of the tablet is its middle.
    m_tablet->OnReport(reinterpret_cast<const quint8*>(Rep(0xFF, {0, 3, 0, 0x40, 0, 0x40}).constData()), 12);
    const QVector<sPostedEvent> down = Take();
    ASSERT_FALSE(down.isEmpty());
    EXPECT_EQ(down.back().event.Type(), EvLeftDown);
    EXPECT_NEAR(down.back().event.Location().x(), 1920 + 960, 1.0);
    EXPECT_NEAR(down.back().event.Location().y(), 540, 1.0);
    EXPECT_NEAR(down.back().event.Field(emEvField::TabletPressure), 1.0, 0.01);
    Expect({
        {Rep(0xFF, {0, 2, 0, 0x40, 0, 0x40}), "2"},   // not touching: no pressure
        {Rep(0xFF, {0, 1, 0, 0, 0, 0}), "1"},         // touching at the corner
        {Rep(0xFF, {0, 0, 0, 0, 0, 0}), ""},          // nothing at all: dropped
    });
}

TEST_F(Parse, R73KeyPadChords)
{
    sDevItem pad = TabletItem("V65D", "PELLAN");
    Load(R"(, "TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"HKeys": {
        "key2": {"EKFunc": 1, "Keys": [8]}, "key5": {"EKFunc": 1, "Keys": [9]}}}})", pad);
    Expect({
        {Bits(0xE0, 0x24), "10:k8 11:k8 10:k9 11:k9"},   // keys 2 and 5: the chord, clicked
        {Bits(0xE0, 0x24), "10:k8 11:k8 10:k9 11:k9"},   // ... for every report
        {Bits(0xE0, 0x04), "10:k8"},                     // key 2 alone goes down
        {Bits(0xE0, 0x04), "10:k8"},
        {Bits(0xE0, 0x00), "11:k8"},
        // Only the key and dial reports of report identifier 8 are looked at.
        {Pen(0x80, 100, 100), ""},
        {Bits(0xE0, 0x04).replace(0, 1, "\x66"), ""},
        {Bits(0xE3, 0x04), ""},
    });
}

namespace {

// The configuration application in front is asked for in the middle of a
// report, the first time the report needs the application's settings: the
// host reads other settings then, once.
class ReloadingHost : public ITabletHost {
public:
    explicit ReloadingHost(std::function<void()> reload) : m_reload(std::move(reload)) {}
    void ReloadSettings() override {}
    QString FrontApplication() const override
    {
        if (auto reload = std::exchange(m_reload, nullptr))
            reload();
        return kEditor;
    }

private:
    mutable std::function<void()> m_reload;
};

// A tablet's parts, parser and context with that host, its reports handled
// as the read loop does.
struct HostedTablet {
    HostedTablet(const sDevItem& item, ITabletHost& host)
        : name(item.info.strCustomerCode + "_" + item.info.strRDCode), snapshot(name, item.info), mails("U9"),
          ctx(name, "U9", item.info, snapshot, modes, pen, held, mails, host), parser(ctx)
    {
        snapshot.Reload();
    }
    ~HostedTablet()
    {
        parser.ReleasePenKey();
        parser.ReleaseHKey();
        parser.ReleaseCombKey();
    }
    void Report(const QByteArray& r)
    {
        ctx.Refresh();
        parser.OnReport(reinterpret_cast<const quint8*>(r.constData()), r.size());
        ctx.Release();
    }

    const QString name;
    ZTabletSnapshot snapshot;
    sTabletModes modes;
    sPenTrackState pen;
    sHeldKeys held;
    ZTabletMails mails;
    ZTranslateContext ctx;
    ZTabletParser parser;
};

// A dial whose group 0 scrolls and whose group 1 types a bracket.
std::string TwoGroupDial(int current)
{
    return R"("MKeys": {"MKey0": {"Number": 0, "CurGroupIndex": )" + std::to_string(current)
        + R"(, "MKeyType": 4, "Reverse": false, "Sensibility": 1, "mapMuxFunc": {
        "FuncGroup_0": {"CurMuxFuncClass": 1, "AppName": "", "Default": {"MuxFuncClass": 1, "CurFuncIndex": 3},
                        "Custom": {}, "Mouse": {}, "Multimedia": {}, "vectsAppFuncClass": []},
        "FuncGroup_1": {"CurMuxFuncClass": 1, "AppName": "", "Default": {"MuxFuncClass": 1, "CurFuncIndex": 2},
                        "Custom": {}, "Mouse": {}, "Multimedia": {}, "vectsAppFuncClass": []}}}})";
}

} // namespace

// Other settings are read while a report runs, between its first look at
// the settings and the lookups of its functions: the report performs what
// the settings it started with say, the next report what the new ones say.
TEST_F(Parse, AReloadInTheMiddleOfAReportChangesNothingInIt)
{
    const std::string v65cKeys = R"("HKeys": {}, "MKeys": {"MKey0": {"CurGroupIndex": %1,
        "group0": {"key1": {"EKFunc": 1, "Keys": [15]}}, "group1": {"key1": {"EKFunc": 1, "Keys": [12]}}}})";
    auto v65c = [&](int group) { return QString::fromStdString(v65cKeys).arg(group).toStdString(); };
    const struct {
        const char* what;
        sDevItem item;
        std::string before, after;   // the device's members
        QByteArray report, next;     // the report during the reload, and a later one
        const char* posted;          // by the first, as the settings before say
        const char* postedNext;      // by the later one, as the settings after say
    } cases[] = {
        {"a dial key of the V65C: group and function", TabletItem("V65C", "09CUS"),
         R"("TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {)" + v65c(1) + "}}",
         R"("TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {)" + v65c(0) + "}}",
         Bits(0xE0, 1u << 4), Bits(0xE0, 1u << 4), "10:k12 11:k12", "10:k15 11:k15"},
        {"a key combination", TabletItem(), R"("TabFuncOpts": 1, "CombKeys": {"5": {"EKFunc": 1, "Keys": [7]}})",
         R"("TabFuncOpts": 1, "CombKeys": {"5": {"EKFunc": 1, "Keys": [8]}})", Comb(1, 1, 5), Comb(1, 1, 5),
         "10:k7", "11:k7 10:k8"},
        {"a pen button", TabletItem(), R"("DPens": {"PenID_0": {"DefaultSetting": {"Keys": {
             "key1": {"EKFunc": 1, "Keys": [8]}, "key2": {"EKFunc": 1, "Keys": [11]}}}}})",
         R"("DPens": {"PenID_0": {"DefaultSetting": {"Keys": {
             "key1": {"EKFunc": 1, "Keys": [9]}, "key2": {"EKFunc": 1, "Keys": [10]}}}}})",
         Pen(0x82, 500, 400), Pen(0x84, 500, 400), "10:k8", "11:k8 10:k10"},
        {"a dial step", TabletItem(), R"("TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {)" + TwoGroupDial(0) + "}}",
         R"("TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {)" + TwoGroupDial(1) + "}}",
         Rep(0xF1, {0, 0, 0, 0}), Rep(0xF1, {0, 0, 0, 0}), "22:w-20", "10:k33 11:k33"},
        {"a chord of the R73 pad", TabletItem("V65D", "PELLAN"),
         R"("TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"HKeys": {
             "key2": {"EKFunc": 1, "Keys": [8]}, "key5": {"EKFunc": 1, "Keys": [9]}}}})",
         R"("TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"HKeys": {
             "key2": {"EKFunc": 1, "Keys": [10]}, "key5": {"EKFunc": 1, "Keys": [11]}}}})",
         Bits(0xE0, 0x24), Bits(0xE0, 0x24), "10:k8 11:k8 10:k9 11:k9", "10:k10 11:k10 10:k11 11:k11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dev = (c.item.info.strCustomerCode + "_" + c.item.info.strRDCode).toStdString();
        LoadFile("{\"" + dev + "\": {\"ScreenNum\": 1, " + c.before + "}}", c.item);
        ReloadingHost host([&] {
            QFile f(m_path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(("{\"" + dev + "\": {\"ScreenNum\": 1, " + c.after + "}}").c_str());
            f.close();
            ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        });
        HostedTablet tablet(c.item, host);
        TakeShort();
        ZPlatClock::Advance(300);   // dial steps 300 ms apart
        tablet.Report(c.report);
        EXPECT_EQ(TakeShort(), c.posted);
        ZPlatClock::Advance(300);
        tablet.Report(c.next);
        EXPECT_EQ(TakeShort(), c.postedNext);
    }
}

TEST(ParseWheel, TheWheelOfAReportWhateverItsType)
{
    const struct {
        QByteArray report;
        int32_t x, y;
        uint8_t v8, v9;
    } cases[] = {
        {Rep(0xE8, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x5A, 0xFF}), 0x030201, 0x060504, 0x5A, 0xFF},
        {Rep(0x80, {0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 2}), 0xFFFFFF, 0, 1, 2},
        {Rep(0xE8), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const sPtFromWheel w =
            WheelOfReport(reinterpret_cast<const uint8_t*>(c.report.constData()), 50800, 31750);
        EXPECT_EQ(w.x, c.x) << c.report.toHex(' ').toStdString();
        EXPECT_EQ(w.y, c.y);
        EXPECT_EQ(w.v8, c.v8);
        EXPECT_EQ(w.v9, c.v9);
        EXPECT_EQ(w.maxX, 50800);
        EXPECT_EQ(w.maxY, 31750);
    }
}

TEST(ParseKeyStatus, R73KeyBits)
{
    quint8 r[12] = {8, 0xE0, 0, 0, 0x24, 0, 0x01, 0x80, 0xFF, 0, 0, 0};
    EXPECT_EQ(sKeyStatu_R73::CountOfKeyDown(r), 4);
    EXPECT_EQ(sKeyStatu_R73::KeyIndexOfFirstDown(r), 2);
    std::vector<int> keys{99};
    sKeyStatu_R73::KeyIndexOfDown(r, keys);
    EXPECT_EQ(keys, (std::vector<int>{2, 5, 16, 31}));
    EXPECT_TRUE(sKeyStatu_R73::IsDown(r, 32));   // byte 8 is read by IsDown only
    EXPECT_FALSE(sKeyStatu_R73::IsDown(r, 48));
    EXPECT_FALSE(sKeyStatu_R73::IsDown(r, -1));
    sKeyStatu_R73::Empty(r);
    EXPECT_EQ(sKeyStatu_R73::KeyIndexOfFirstDown(r), -1);
    EXPECT_EQ(KeyDownIndex(0), -1);
    EXPECT_EQ(KeyDownIndex(uint64_t(1) << 63), 63);
}
