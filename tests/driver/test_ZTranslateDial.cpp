// Dial steps and strip positions into the functions of their groups: the
// pause between steps, sensitivity and reversal, the function classes, the
// quick functions of the five programs, the strip's direction, and group
// stepping while the dial indicator is shown.
#include "driver/cfg/IDevCfg.h"
#include "tests/driver/TranslateFixture.h"

#include <gtest/gtest.h>

using namespace Drv;
using namespace DriverTest;

namespace {

const char* const kCaps = R"({
  "CUS31_V633": {"mkeyNum": 2, "MKeyConfig": {"MKey0": {"FuncGroupCount": 4, "MKeyType": 4},
                                "MKey1": {"FuncGroupCount": 4, "MKeyType": 1}}},
  "CUS47_V627": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"FuncGroupCount": 1, "MKeyType": 3}}},
  "HB602_V641": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"FuncGroupCount": 1, "MKeyType": 2}}}
})";

struct sGroup {
    int cls = 1;
    int index = 0;                     // default and media classes
    int mouseMask = 0;
    std::string app = "";              // quick functions
    std::string func = "";
};

std::string GroupJson(const sGroup& g)
{
    return R"({"CurMuxFuncClass": )" + std::to_string(g.cls) + R"(, "AppName": ")" + g.app
        + R"(", "Default": {"MuxFuncClass": 1, "CurFuncIndex": )" + std::to_string(g.index)
        + R"(}, "Custom": {"MuxFuncClass": 2, "KeyL": {"ModifyKey": 8, "Keys": [6]},
        "KeyR": {"ModifyKey": 0, "Keys": [7, 8]}}, "Mouse": {"MuxFuncClass": 3, "ModifyKeyForMouse": )"
        + std::to_string(g.mouseMask) + R"(}, "Multimedia": {"MuxFuncClass": 4, "CurFuncIndex": )"
        + std::to_string(g.index) + R"(}, "vectsAppFuncClass": [{"MuxFuncClass": 5, "AppName": ")" + g.app
        + R"(", "CurFuncIndex": 0, "QuickFuncs": [")" + g.func + R"("]}]})";
}

// Dial `n` with group 0 (and group 1 scrolling).
std::string DialJson(int n, const sGroup& g, int sensibility = 1, bool reverse = false)
{
    return "\"MKey" + std::to_string(n) + R"(": {"Number": )" + std::to_string(n)
        + R"(, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": )" + (reverse ? "true" : "false")
        + ", \"Sensibility\": " + std::to_string(sensibility) + R"(, "mapMuxFunc": {"FuncGroup_0": )"
        + GroupJson(g) + ", \"FuncGroup_1\": " + GroupJson(sGroup{1, 3}) + "}}";
}

std::string Dials(const std::string& dials, int opts = 5)
{
    return ", \"TabFuncOpts\": " + std::to_string(opts) + R"(, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"MKeys": {)"
        + dials + "}}}";
}

class Dial : public TranslateTest {
protected:
    void SetUp() override
    {
        TranslateTest::SetUp();
        ASSERT_TRUE(IDevCfg::LoadFromMemory(kCaps));
    }
    void TearDown() override
    {
        IDevCfg::LoadFromMemory(QByteArray());
        TranslateTest::TearDown();
    }
    // One dial step after the pause: raw direction 1 is "D false".
    std::string Step(int raw, int dial = 0)
    {
        ZPlatClock::Advance(300);
        ZTranslateTabletEvent::OnRotate(m_tablet->Context(), dial, raw);
        return TakeShort();
    }
    std::string Strip(int value)
    {
        ZTranslateTabletEvent::OnSliding(m_tablet->Context(), value);
        return TakeShort();
    }
};

} // namespace

TEST_F(Dial, FunctionClassesInBothDirections)
{
    const struct {
        const char* what;
        sGroup group;
        const char* dTrue;    // raw direction 0
        const char* dFalse;   // raw direction 1
    } cases[] = {
        {"zoom", {1, 0}, "10:k55 10:k27 11:k27 11:k55", "10:k55 10:k24 11:k24 11:k55"},
        {"rotate", {1, 1}, "10:k58 10:k107 11:k107 11:k58", "10:k58 10:k105 11:k105 11:k58"},
        {"brush size", {1, 2}, "10:k33 11:k33", "10:k30 11:k30"},
        {"scroll", {1, 3}, "22:w-20", "22:w20"},
        {"custom keys", {2}, "10:k55 10:k6 11:k6 11:k55", "10:k7 11:k7 10:k8 11:k8"},
        {"plain mouse", {3, 0, 0}, "22:w-20", "22:w20"},
        {"modified mouse", {3, 0, 2}, "22:w-20 22:w0", "22:w20 22:w0"},
        {"track", {4, 0}, "14:d110a00 14:d110b00", "14:d120a00 14:d120b00"},
        {"volume", {4, 1}, "14:d10a00 14:d10b00", "14:da00 14:db00"},
        {"frame", {4, 2}, "10:k124 11:k124", "10:k123 11:k123"},
        {"none", {0}, "", ""},
        {"unknown class", {9}, "", ""},
    };
    for (const auto& c : cases) {
        Load(Dials(DialJson(0, c.group)));
        EXPECT_EQ(Step(0), c.dTrue) << c.what;
        EXPECT_EQ(Step(1), c.dFalse) << c.what;
    }
}

TEST_F(Dial, PauseSensitivityAndReversal)
{
    Load(Dials(DialJson(0, {1, 3}, 3) + "," + DialJson(1, {1, 3}, 0, true)));
    const char* const three = "22:w-20 22:w-20 22:w-20";
    EXPECT_EQ(Step(0), three);
    // Steps closer than 300 ms after the last accepted one are ignored.
    ZPlatClock::Advance(299);
    ZTranslateTabletEvent::OnRotate(m_tablet->Context(), 0, 0);
    EXPECT_EQ(TakeShort(), "");
    ZPlatClock::Advance(1);
    ZTranslateTabletEvent::OnRotate(m_tablet->Context(), 0, 0);
    EXPECT_EQ(TakeShort(), three);
    ZPlatClock::Advance(300);
    ZTranslateTabletEvent::OnRotate(m_tablet->Context(), 1, 1);
    // Reversed, sensitivity 0 counts as 1: raw direction 1 scrolls back.
    EXPECT_EQ(TakeShort(), "22:w-20");

    Load(Dials(DialJson(0, {1, 3}, 9)));
    EXPECT_EQ(Step(1), "22:w20 22:w20 22:w20 22:w20 22:w20");
}

TEST_F(Dial, NothingWithoutTheControlOrWhenSwitchedOff)
{
    Load(Dials(DialJson(0, {1, 3}) + "," + DialJson(2, {1, 3})));
    EXPECT_EQ(Step(0, 2), "");              // the device has no dial 2
    Load(Dials(DialJson(0, {1, 3}), 1));    // dials off
    EXPECT_EQ(Step(0), "");
    Load(Dials(DialJson(0, {1, 3})));
    EXPECT_EQ(Step(0, 1), "");              // no settings for dial 1
}

TEST_F(Dial, TheCustomKeysAndAMediaKeyOnTheirOwn)
{
    Load("");
    // The custom keys: the left one for one direction, the right one for
    // the other, each clicked with its modifiers; an empty one is its
    // modifiers alone.
    ::sMuxFuncClass_Custom custom;
    custom.KeyL = {8, {6}};
    custom.KeyR = {0, {7, 8}};
    const struct {
        ::sMuxFuncClass_Custom keys;
        bool d;
        const char* events;
    } cases[] = {
        {custom, true, "10:k55 10:k6 11:k6 11:k55"},
        {custom, false, "10:k7 11:k7 10:k8 11:k8"},
        {::sMuxFuncClass_Custom{{1, {}}, {}}, true, "10:k59 11:k59"},
    };
    for (const auto& c : cases) {
        ZTranslateTabletEvent::DoMuxFunc_Custom(c.keys, c.d);
        EXPECT_EQ(TakeShort(), c.events) << c.d;
    }
    // A media key by its number (that of a key function's media kind).
    const struct {
        int n;
        const char* events;
    } media[] = {
        {0, "14:d70a00 14:d70b00"},       // mute
        {3, "14:d120a00 14:d120b00"},     // previous track
        {5, "14:d110a00 14:d110b00"},     // next track
        {6, ""},
        {-1, ""},
    };
    for (const auto& m : media) {
        ZTranslateTabletEvent::DoMultimedia(m.n);
        EXPECT_EQ(TakeShort(), m.events) << m.n;
    }
}

TEST_F(Dial, QuickFunctionsOfThePrograms)
{
    const struct {
        const char* app;
        const char* func;
        const char* dTrue;
        const char* dFalse;
    } cases[] = {
        {"Photoshop", "调整选中参数", "10:k125 11:k125", "10:k126 11:k126"},
        {"photoshop", "切换图层", "10:k58 10:k33 11:k33 11:k58", "10:k58 10:k30 11:k30 11:k58"},
        {"Photoshop", "画笔尺寸", "10:k33 11:k33", "10:k30 11:k30"},
        {"Photoshop", "画布旋转", "10:k58 10:k107 11:k107 11:k58", "10:k58 10:k105 11:k105 11:k58"},
        {"Lightroom", "调整选中滑动条", "22:w-20", "22:w20"},
        {"Premiere Pro", "上一帧/下一帧", "10:k124 11:k124", "10:k123 11:k123"},
        {"Premiere Pro", "调整选中滑动条", "22:w-20", "22:w20"},
        {"Premiere Pro", "时间单位缩放", "10:k24 11:k24", "10:k27 11:k27"},
        {"Clip Studio Paint", "画布缩放", "22:w-20", "22:w20"},
        {"Clip Studio Paint", "画布旋转", "10:k27 11:k27", "10:k39 11:k39"},
        {"TVPaint Animation", "上一帧/下一帧", "10:k123 11:k123", "10:k124 11:k124"},
        {"TVPaint Animation", "调整选中参数", "22:w-20", "22:w20"},
        {"TVPaint Animation", "切换图层", "10:k125 11:k125", "10:k126 11:k126"},
        {"Photoshop", "画笔", "", ""},          // names are compared exactly
        {"Krita", "画布旋转", "", ""},          // not one of the five
    };
    for (const auto& c : cases) {
        Load(Dials(DialJson(0, {5, 0, 0, c.app, c.func})));
        EXPECT_EQ(Step(0), c.dTrue) << c.app << " " << c.func;
        EXPECT_EQ(Step(1), c.dFalse) << c.app << " " << c.func;
    }
}

TEST_F(Dial, BrushFlowAndOpacityAreTyped)
{
    Load(Dials(DialJson(0, {5, 0, 0, "Photoshop", "画笔流量"}) + ","
               + DialJson(1, {5, 0, 0, "Photoshop", "画笔不透明度"})));
    // Flow goes up from 50 and stops at 100; typed with Shift.
    EXPECT_EQ(Step(1), "10:k56 10:k23 11:k23 11:k56 10:k56 10:k18 11:k18 11:k56");   // 51
    for (int i = 0; i < 60; ++i)
        Step(1);
    EXPECT_EQ(Step(1), "10:k56 10:k18 11:k18 11:k56 10:k56 10:k29 11:k29 11:k56 10:k56 10:k29 11:k29 11:k56");
    // Opacity keeps a value of its own and goes down to 1; two digits.
    EXPECT_EQ(Step(0, 1), "10:k21 11:k21 10:k25 11:k25");   // 49
    for (int i = 0; i < 60; ++i)
        Step(0, 1);
    EXPECT_EQ(Step(0, 1), "10:k29 11:k29 10:k18 11:k18");   // 01
}

TEST_F(Dial, IndicatorShownStepsTheGroupAndTellsTheApplication)
{
    CfgWndMails bus;
    Load(Dials(DialJson(0, {1, 3}) + "," + DialJson(1, {1, 2})));
    m_tablet->Mails().OnSwitchMultipleFunctions(kEditor, 0);   // the indicator of dial 0 is shown
    ZSimMainQueue::Drain();
    bus.mails.clear();
    EXPECT_EQ(Step(0), "");                   // no function
    EXPECT_EQ(Step(0), "");
    EXPECT_EQ(Step(1), "");
    ASSERT_TRUE(ZEKConfig::WaitForWrites(10000));   // told once written, once per write that holds them
    ZSimMainQueue::Drain();
    ASSERT_GE(bus.mails.size(), 1u);
    ASSERT_LE(bus.mails.size(), 3u);
    for (const Json::Value& mail : bus.mails) {
        EXPECT_EQ(mail["cmd"].asInt(), DrvMail::ShowSwitchMekMuxFunc);
        EXPECT_EQ(mail["param"]["UUID"].asString(), "U1");
        EXPECT_EQ(mail["param"]["appPath"].asString(), kEditor);
        EXPECT_EQ(mail["param"]["mkeyNum"].asInt(), 0);
        EXPECT_EQ(mail["param"]["show"].asInt(), 1);
    }
    // Two steps back and one forward: group 3, written to the file.
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum(kDev, kEditor, 0), 3);
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    Json::Value saved;
    ASSERT_TRUE(Json::Reader().parse(f.readAll().toStdString(), saved));
    EXPECT_EQ(saved[kDev]["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), 3);
    // Another dial performs its function meanwhile.
    EXPECT_EQ(Step(0, 1), "10:k33 11:k33");
}

TEST_F(Dial, StripDirectionFromThreePositions)
{
    const struct {
        const char* what;
        const char* model;        // customer_RD
        std::vector<int> positions;
        const char* events;       // of the whole run
    } cases[] = {
        {"rising", "CUS47_V627", {10, 20, 30}, "22:w20"},
        {"falling", "CUS47_V627", {30, 20, 10}, "22:w-20"},
        {"every further position", "CUS47_V627", {10, 20, 30, 40}, "22:w20 22:w20"},
        {"a repeated position", "CUS47_V627", {10, 20, 30, 40, 40}, "22:w20 22:w20"},
        {"a new touch needs three", "CUS47_V627", {10, 20, 30, 0, 50, 60}, "22:w20"},
        {"then goes on", "CUS47_V627", {10, 20, 30, 0, 50, 60, 70}, "22:w20 22:w20"},
        {"wrap past the end rising", "CUS47_V627", {250, 5, 10}, "22:w20"},
        {"wrap rising", "CUS47_V627", {240, 250, 5}, "22:w20"},
        {"wrap past the start falling", "CUS47_V627", {10, 5, 250}, "22:w-20"},
        {"reversed device rising", "HB602_V641", {10, 20, 30}, "22:w-20"},
        {"reversed device falling", "HB602_V641", {30, 20, 10}, "22:w20"},
        {"reversed device, a new touch wrapping", "HB602_V641", {10, 20, 30, 40, 0, 250, 5, 10},
         "22:w-20 22:w-20 22:w-20"},
    };
    for (const auto& c : cases) {
        const QStringList parts = QString(c.model).split('_');
        Load(Dials(DialJson(0, {1, 3})), TabletItem(parts[1].toUtf8().constData(), parts[0].toUtf8().constData()));
        ZTranslateTabletEvent::ResetDials();
        QStringList got;
        for (int v : c.positions) {
            const std::string e = Strip(v);
            if (!e.empty())
                got << QString::fromStdString(e);
        }
        EXPECT_EQ(got.join(' ').toStdString(), c.events) << c.what;
    }
}

TEST_F(Dial, StripNeedsItsSwitches)
{
    sDevItem strip = TabletItem("V627", "CUS47");
    // Express keys off: nothing.
    Load(Dials(DialJson(0, {1, 3}), 4), strip);
    for (int v : {10, 20, 30})
        EXPECT_EQ(Strip(v), "");
    // A strip (not a dial) with dials off: nothing either.
    ZTranslateTabletEvent::ResetDials();
    Load(Dials(DialJson(0, {1, 3}), 1), strip);
    for (int v : {10, 20, 30})
        EXPECT_EQ(Strip(v), "");
    // A dial-type control 0 works with dials off and not with them on.
    ZTranslateTabletEvent::ResetDials();
    Load(Dials(DialJson(0, {1, 3}), 1));
    std::string got;
    for (int v : {10, 20, 30})
        got += Strip(v);
    EXPECT_EQ(got, "22:w-20");   // a reversed device
    Load(Dials(DialJson(0, {1, 3}), 5));
    EXPECT_EQ(Strip(40), "");
}
