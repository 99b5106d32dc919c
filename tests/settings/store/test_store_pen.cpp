// Pen options, curves and buttons, work-area mapping and calibration values
// of the settings store.
#include "tests/settings/store/StoreFixture.h"

#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/text/KBTable.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"

#include <QCoreApplication>

namespace {

// Counts posts by name alone, whatever parameter they carry.
struct PostCounter : ICmdMsgHandler {
    int count = 0;
    void OnCmd(QString name, sCmdParam&) override
    {
        if (name == ZMsg::UIConfigChanged)
            ++count;
    }
};

// Turns the event loop by hand, since posted commands are not delivered before that. A count of 0
// means something only after this call.
void Deliver()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Gives each test four pen layouts: pen 5 has its "FuncType" 3 button second, pen 6 has it first,
// pen 2 has none and pen 9 has no buttons at all. The default buttons checked below are derived
// from these.
class StorePen : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        IDevLayout::LoadFromMemory(R"({
          "PELLAN_P05": {"PenID": 5, "HKeys": {"key0": {}, "key1": {"FuncType": 3}, "key2": {}, "key3": {}}},
          "PELLAN_P02": {"PenID": 2, "HKeys": {"key0": {}, "key1": {}}},
          "PELLAN_P06": {"PenID": 6, "HKeys": {"key0": {"FuncType": 3}, "key1": {}, "key2": {}}},
          "PELLAN_P09": {"PenID": 9, "HKeys": {}}
        })");
    }
    void TearDown() override
    {
        // The layouts live outside the fixture object, so they are replaced here; the four pens
        // would otherwise stay loaded for later tests.
        IDevLayout::LoadFromMemory(QByteArray());
        StoreFixture::TearDown();
    }
};

TEST_F(StorePen, WorkModeOptionsAndCorrections)
{
    // Without a usable "PenFuncOpt" the options are built from the older flags on a base of 0x3:
    // "WinInk" adds 0x4, "MouseMode" 0x8 and "GameMode" 0x10. With none of them set 0x4 is added,
    // giving 0x7. "MouseMode" alone gives 0xB, all three 0x1F. A stored 33 is taken as it is and
    // the flags are ignored; a string or 4294967296, one more than 32 bits hold, counts as absent.
    const struct { const char* node; unsigned opt; float speed; int sens; } cases[] = {
        {R"({})", 0x7, 0.5f, 1},
        {R"({"MouseMode": true})", 0xB, 0.5f, 1},
        {R"({"GameMode": true})", 0x13, 0.5f, 1},
        {R"({"WinInk": true})", 0x7, 0.5f, 1},
        {R"({"MouseMode": true, "GameMode": 1, "WinInk": true})", 0x1F, 0.5f, 1},
        {R"({"PenFuncOpt": 33, "MouseMode": true})", 33, 0.5f, 1},
        {R"({"PenFuncOpt": "x"})", 0x7, 0.5f, 1},
        {R"({"PenFuncOpt": 4294967296, "MouseMode": true})", 0xB, 0.5f, 1},
        {R"({"MouseSpeed": -1.5, "MaxPressSensitivity": 0})", 0x7, 0.0f, 1},
        {R"({"MouseSpeed": 0.8, "MaxPressSensitivity": 5})", 0x7, 0.8f, 5},
        {R"({"MouseSpeed": "fast", "MaxPressSensitivity": -3})", 0x7, 0.5f, 1},
        {R"({"MouseSpeed": 1e39, "MaxPressSensitivity": 2147483648})", 0x7, 1.0f, 2147483647},
    };
    for (const auto& c : cases) {
        Load(std::string(R"({"DEV":)") + c.node + "}");
        sUIPenConfig cfg;
        ASSERT_TRUE(IEKeySetting::GetPenConfig_WorkMode("DEV", "", cfg)) << c.node;
        EXPECT_EQ(cfg.PenFuncOpt, c.opt) << c.node;
        // The speed is held within 0 to 1, so -1.5 gives 0 and 1e39 gives 1, while a string gives
        // the default 0.5.
        EXPECT_FLOAT_EQ(cfg.MouseSpeed, c.speed) << c.node;
        // The sensitivity is at least 1, so 0 and -3 both give 1, and 2147483648 is held at the
        // largest 32-bit value.
        EXPECT_EQ(cfg.MaxPressSensitivity, c.sens) << c.node;
    }

    sUIPenConfig untouched;
    // A value no default would give: finding it again shows that a refused read leaves the
    // caller's structure alone.
    untouched.Ctr1X = 9;
    EXPECT_FALSE(IEKeySetting::GetPenConfig_WorkMode("NONE", "", untouched));
    EXPECT_EQ(untouched.Ctr1X, 9);
    EXPECT_FALSE(IEKeySetting::SetPenConfig_WorkMode("NONE", "", untouched));
    // A refused write must not create the device by indexing its name.
    EXPECT_FALSE(IEKeySetting::Root().isMember("NONE"));
}

TEST_F(StorePen, CurvesPerApplicationAndPen)
{
    Load(R"({"DEV": {"Ctr0X": 1, "Ctr2Y": 6,
                     "Apps": [{"AppPath": "/Applications/Paint.app", "Ctr0X": 11, "Ctr2Y": 16}]}})");
    sUIPenConfig cfg;
    ASSERT_TRUE(IEKeySetting::GetPenConfig_WorkMode("DEV", "", cfg));
    EXPECT_EQ(cfg.Ctr0X, 1);
    // The same structure is read into again: the entry's 11 has to replace the 1 read from the
    // device. The path of the executable inside the bundle leads to the bundle's entry.
    ASSERT_TRUE(IEKeySetting::GetPenConfig_WorkMode("DEV", "/Applications/Paint.app/Contents/MacOS/Paint", cfg));
    EXPECT_EQ(cfg.Ctr0X, 11);
    EXPECT_EQ(cfg.Ctr2Y, 16);

    // Writing goes to the application's entry; options go to the device node.
    cfg.Ctr1Y = 42;
    cfg.PenFuncOpt = 0x21;
    ASSERT_TRUE(IEKeySetting::SetPenConfig_WorkMode("DEV", "/Applications/Paint.app", cfg));
    // Refers into the tree, so it must not be used after the next Load replaces the content.
    const Json::Value& dev = IEKeySetting::Root()["DEV"];
    EXPECT_EQ(dev["Apps"][0]["Ctr1Y"].asInt(), 42);
    EXPECT_FALSE(dev.isMember("Ctr1Y"));
    EXPECT_EQ(dev["PenFuncOpt"].asUInt(), 0x21u);
    EXPECT_TRUE(dev["MouseSpeed"].isDouble());

    // A pen entry with keys but no curve reads a zero curve, whatever the node says.
    Load(R"({"DEV": {"Ctr0X": 1, "DPens": {"PenID_2": {"DefaultSetting": {"Keys": {}}}}}})");
    // cfg still holds 11 from the entry read above, so the 0 expected below was set by this call
    // and not left over.
    ASSERT_TRUE(IEKeySetting::GetDigitalPenCfg("DEV", 2, "", cfg));
    EXPECT_EQ(cfg.Ctr0X, 0);
    EXPECT_TRUE(cfg.PenKeys.empty());
}

// An application's pen settings are named by its entry's path: two copies
// of one program keep theirs apart. Those of earlier versions, named by the
// file name, are read while the entry has none of its own.
TEST_F(StorePen, PenEntryAddressedByTheApplicationsEntry)
{
    Load(R"({"DEV": {"Apps": [{"AppPath": "/A/Paint.app"}, {"AppPath": "/B/Paint.app"}],
                     "DPens": {"PenID_2": {"Paint": {"PCurve": {"Ctr0Y": 3}, "Keys": {"key1": {"EKFunc": 1}}}}}}})");
    sUIPenConfig cfg;
    cfg.Ctr0Y = 7;
    cfg.PenKeys["key1"].EKFunc = sUIShortkeyInfo::Func_Mouse;
    // The path given is that of the executable, but the settings are stored under the path of the
    // matching entry, "/A/Paint.app". Any path inside the bundle thus reaches the same settings.
    ASSERT_TRUE(IEKeySetting::SetDigitalPenKeysInfoEx("DEV", 2, "/A/Paint.app/Contents/MacOS/Paint", cfg));
    // Stays valid while members are added to this object, so the checks after later writes look at
    // the current tree through it.
    const Json::Value& pen = IEKeySetting::Root()["DEV"]["DPens"]["PenID_2"];
    EXPECT_EQ(pen["/A/Paint.app"]["PCurve"]["Ctr0Y"].asInt(), 7);
    EXPECT_EQ(pen["/A/Paint.app"]["Keys"]["key1"]["EKFunc"].asInt(), 2);
    EXPECT_EQ(pen["Paint"]["PCurve"]["Ctr0Y"].asInt(), 3) << "the other copy's";

    // The first two rows find the entry's own settings, whatever the case of the path.
    // "/B/Paint.app" has none stored under its path and gets those under the bare name "Paint",
    // with curve 3 and a key combination.
    const struct {
        const char* app;
        int curve;
        uint32_t key1;
    } reads[] = {
        {"/A/Paint.app", 7, sUIShortkeyInfo::Func_Mouse},
        {"/a/paint.app/Contents/MacOS/paint", 7, sUIShortkeyInfo::Func_Mouse},
        {"/B/Paint.app", 3, sUIShortkeyInfo::Func_KeyComb},   // an earlier version's
    };
    for (const auto& r : reads) {
        sUIPenConfig read;
        ASSERT_TRUE(IEKeySetting::GetDigitalPenKeysInfoEx("DEV", 2, r.app, read)) << r.app;
        EXPECT_EQ(read.Ctr0Y, r.curve) << r.app;
        ASSERT_EQ(read.PenKeys.count("key1"), 1u) << r.app;
        EXPECT_EQ(read.PenKeys["key1"].EKFunc, r.key1) << r.app;
    }
    sUIPenConfig other;
    // A failed read still empties the buttons. The pen has no "DefaultSetting" yet, so the device
    // itself has nothing to read, and the stale button must go.
    other.PenKeys["stale"] = sUIShortkeyInfo();
    EXPECT_FALSE(IEKeySetting::GetDigitalPenKeysInfoEx("DEV", 2, "", other));
    EXPECT_TRUE(other.PenKeys.empty());
    // Pen 3 has no settings at all; those of pen 2 do not stand in for it.
    EXPECT_FALSE(IEKeySetting::GetDigitalPenKeysInfoEx("DEV", 3, "/A/Paint.app", other));
    // An application without an entry has the device's own.
    ASSERT_TRUE(IEKeySetting::SetDigitalPenKeysInfoEx("DEV", 2, "/C/Paint.app", cfg));
    EXPECT_TRUE(pen.isMember("DefaultSetting"));
    // The path of an application without an entry must not become a member name; no lookup by
    // entry would lead to it.
    EXPECT_FALSE(pen.isMember("/C/Paint.app"));
    EXPECT_FALSE(IEKeySetting::SetDigitalPenKeysInfoEx("NONE", 2, "", other));
}

TEST_F(StorePen, DefaultButtonsFromTheLayoutReadThenMadeOnce)
{
    ZCmd::InitCmdObj();
    PostCounter posts;
    Load(R"({"DEV": {"Ctr0X": 3}})");
    // The file's bytes from before the read, to compare with those after it: an equal tree written
    // again in another layout would show as well.
    const QByteArray file = ReadAll(FilePath());

    // Read: the defaults, nothing written or announced.
    sUIPenConfig cfg;
    // Pen 5 has no stored settings, so its buttons are worked out from the layout on each read
    // until MakeDigitalPenCfg stores them.
    ASSERT_TRUE(IEKeySetting::GetDigitalPenCfg("DEV", 5, "", cfg));
    Deliver();
    EXPECT_EQ(posts.count, 0);
    EXPECT_EQ(ReadAll(FilePath()), file);
    EXPECT_FALSE(IEKeySetting::Root()["DEV"].isMember("DPens"));
    // The place of a button decides its default: none for the first, a mouse function for the
    // third, the virtual keyboard for the fourth. The second has "FuncType" 3 in this layout and
    // becomes the tool function 2 instead.
    ASSERT_EQ(cfg.PenKeys.size(), 4u);
    EXPECT_EQ(cfg.PenKeys["key0"].EKFunc, 0u);
    EXPECT_EQ(cfg.PenKeys["key1"].EKFunc, uint32_t(sUIShortkeyInfo::Func_Tool));
    EXPECT_EQ(cfg.PenKeys["key1"].ToolFun, 2);
    EXPECT_EQ(cfg.PenKeys["key2"].EKFunc, uint32_t(sUIShortkeyInfo::Func_Mouse));
    EXPECT_EQ(cfg.PenKeys["key2"].MouseKeyFun, 2);
    EXPECT_EQ(cfg.PenKeys["key3"].EKFunc, uint32_t(sUIShortkeyInfo::Func_VKeyboard));

    // Made with the node's curve, once; pen 0 and an absent device have none.
    EXPECT_TRUE(IEKeySetting::MakeDigitalPenCfg("DEV", 5));
    // The result tells whether something was made. The second call finds the settings of the first
    // and leaves them alone, so a user's changes would not be overwritten by defaults.
    EXPECT_FALSE(IEKeySetting::MakeDigitalPenCfg("DEV", 5));
    EXPECT_FALSE(IEKeySetting::MakeDigitalPenCfg("DEV", 0));
    EXPECT_FALSE(IEKeySetting::MakeDigitalPenCfg("NONE", 5));
    ASSERT_TRUE(IEKeySetting::Save());
    const Json::Value onDisk = Parse(ReadAll(FilePath()).constData());
    // The curve is copied from the device's node into the pen's own "PCurve", so the pen keeps the
    // 3 it showed before it had settings of its own.
    EXPECT_EQ(onDisk["DEV"]["DPens"]["PenID_5"]["DefaultSetting"]["PCurve"]["Ctr0X"].asInt(), 3);
    EXPECT_EQ(onDisk["DEV"]["DPens"]["PenID_5"]["DefaultSetting"]["Keys"].size(), 4u);
    sUIPenConfig again;
    ASSERT_TRUE(IEKeySetting::GetDigitalPenCfg("DEV", 5, "", again));
    EXPECT_EQ(again.PenKeys.size(), 4u);

    // Button 1 keys "E" where it is no eraser; an eraser at 0 replaces that button.
    const struct { int pen; const char* key; uint32_t func; } cases[] = {
        {2, "key1", sUIShortkeyInfo::Func_KeyComb},
        {6, "key0", sUIShortkeyInfo::Func_Tool},
        {6, "key1", sUIShortkeyInfo::Func_KeyComb},
    };
    for (const auto& c : cases) {
        sUIPenConfig pen;
        ASSERT_TRUE(IEKeySetting::GetDigitalPenCfg("DEV", c.pen, "", pen));
        // In pen 6 the first button is the eraser, so the second one gets the key that it also has
        // in pen 2.
        EXPECT_EQ(pen.PenKeys[c.key].EKFunc, c.func) << c.pen << c.key;
    }
    sUIPenConfig two;
    IEKeySetting::GetDigitalPenCfg("DEV", 2, "", two);
    ASSERT_EQ(two.PenKeys["key1"].Keys.size(), 1u);
    // The expected code is looked up by name in the same key table, so the test holds no key
    // number of its own. The size is asserted first because indexing an empty list is undefined.
    EXPECT_EQ(two.PenKeys["key1"].Keys[0], int(MAC::KBTable::GetKeyByName("E").m_Key));
}

// Pens without buttons are stored with "Keys": null; then they count as made.
TEST_F(StorePen, PenWithoutButtonsIsMadeOnce)
{
    // Two ways to have no buttons: the pen's number is in no layout, or its layout lists none.
    // Both must end in the same stored form.
    for (int pen : {77 /* no layout */, 9 /* layout without buttons */}) {
        SCOPED_TRACE(pen);
        Load(R"({"DEV": {"Ctr1X": 4}})");
        EXPECT_TRUE(IEKeySetting::MakeDigitalPenCfg("DEV", pen));
        // isMember is true for a member that holds null, which is what tells a pen stored without
        // buttons from one not stored yet.
        EXPECT_TRUE(IEKeySetting::Root()["DEV"]["DPens"]["PenID_" + std::to_string(pen)]["DefaultSetting"].isMember("Keys"));
        EXPECT_FALSE(IEKeySetting::MakeDigitalPenCfg("DEV", pen));
        // Reads twice, so that a first read that changed what is stored would show in the second.
        for (int read = 0; read < 2; ++read) {
            sUIPenConfig again;
            // Puts in a button that the stored settings lack. The read has to remove it; with an
            // empty map to start from, a call that left the map alone would pass too.
            again.PenKeys[QStringLiteral("key0")] = sUIShortkeyInfo();
            ASSERT_TRUE(IEKeySetting::GetDigitalPenCfg("DEV", pen, "", again));
            EXPECT_TRUE(again.PenKeys.empty());
            EXPECT_EQ(again.Ctr1X, 4);
        }
    }
}

// Pen 0 has no settings under "DPens". Its buttons are the "PenKeys" of the device's node, and
// reading them creates no pen entry.
TEST_F(StorePen, PenZeroReadsTheDeviceButtons)
{
    Load(R"({"DEV": {"PenKeys": {"key0": {"EKFunc": 2, "MouseKeyFun": 1}, "key1": {"EKFunc": 4}}}})");
    sUIPenConfig cfg;
    ASSERT_TRUE(IEKeySetting::GetDigitalPenCfg("DEV", 0, "", cfg));
    ASSERT_EQ(cfg.PenKeys.size(), 2u);
    EXPECT_EQ(cfg.PenKeys["key0"].MouseKeyFun, 1);
    EXPECT_FALSE(IEKeySetting::Root()["DEV"].isMember("DPens"));

    std::map<QString, sUIShortkeyInfo> keys;
    EXPECT_FALSE(IEKeySetting::GetPenDefualtCfgInfo("NONE", keys));
    sUIPenConfig none;
    // For pen 0 an absent device is no failure here: the call succeeds with no buttons, while
    // GetPenDefualtCfgInfo reports the same device as missing.
    EXPECT_TRUE(IEKeySetting::GetDigitalPenCfg("NONE", 0, "", none));
    EXPECT_TRUE(none.PenKeys.empty());
}

TEST_F(StorePen, AreaMappingRead)
{
    // Mode 0 means the whole tablet, so stored fractions are ignored and 0, 1, 0, 1 come back; a
    // mode that cannot be read is treated the same way. In other modes each unusable fraction
    // falls back by itself: "Left" as the string "0.5" gives 0. An integer does not count as a
    // fraction either, so "Top": 1 in the last row gives 0 and not 1.
    const struct { const char* node; int screen; float left, right, top, bottom; int model; } cases[] = {
        {R"({})", 0, 0, 1, 0, 1, 0},
        {R"({"AreaModel": 2, "Left": 0, "Right": 1, "Top": 0.1, "Bottom": 1})", 0, 0, 1, 0.1f, 1, 2},
        {R"({"AreaModel": 2, "Left": 0.25, "Right": 0.75})", 0, 0.25f, 0.75f, 0, 1, 2},
        {R"({"AreaModel": 0, "Left": 0.25, "Right": 0.75})", 0, 0, 1, 0, 1, 0},
        // A whole mode spelled as a real is that mode; one of a fraction
        // names none: the whole tablet.
        {R"({"AreaModel": 2.0, "Left": 0.25})", 0, 0.25f, 1, 0, 1, 2},
        {R"({"AreaModel": 2.5, "Left": 0.25})", 0, 0, 1, 0, 1, 0},
        {R"({"AreaModel": 1, "Left": 0.25, "ScreenNum": -1})", -1, 0.25f, 1, 0, 1, 1},
        {R"({"AreaModel": 2, "Left": "0.5", "ScreenNum": "x"})", 0, 0, 1, 0, 1, 2},
        // Any other mode as stored, with the stored fractions; beyond 32
        // bits, absent: the whole tablet.
        {R"({"AreaModel": 3, "Left": 0.25})", 0, 0.25f, 1, 0, 1, 3},
        {R"({"AreaModel": -1, "Left": 0.25})", 0, 0.25f, 1, 0, 1, -1},
        {R"({"AreaModel": 2147483647, "Left": 0.25})", 0, 0.25f, 1, 0, 1, 2147483647},
        {R"({"AreaModel": -2147483648, "Left": 0.25})", 0, 0.25f, 1, 0, 1, -2147483647 - 1},
        {R"({"AreaModel": 2147483648, "Left": 0.25})", 0, 0, 1, 0, 1, 0},
        {R"({"AreaModel": -2147483649, "Left": 0.25})", 0, 0, 1, 0, 1, 0},
        {R"({"AreaModel": 9223372036854775808, "Left": 0.25})", 0, 0, 1, 0, 1, 0},
        // The tablet's fractions held within 0 to 1, reals only.
        {R"({"AreaModel": 2, "Left": -0.1, "Right": 1e39, "Top": 1, "Bottom": 0.5})", 0, 0, 1, 0, 0.5f, 2},
    };
    for (const auto& c : cases) {
        Load(std::string(R"({"DEV":)") + c.node + "}");
        // A new structure for each row, so that no value from the row before can pass for one that
        // was read.
        sUIAreaConfig a;
        ASSERT_TRUE(IEKeySetting::GetAreaConfig("DEV", a)) << c.node;
        EXPECT_EQ(a.ScreenNum, c.screen) << c.node;
        EXPECT_FLOAT_EQ(a.Left, c.left) << c.node;
        EXPECT_FLOAT_EQ(a.Right, c.right) << c.node;
        EXPECT_FLOAT_EQ(a.Top, c.top) << c.node;
        EXPECT_FLOAT_EQ(a.Bottom, c.bottom) << c.node;
        EXPECT_EQ(a.AreaModel, c.model) << c.node;
    }
    sUIAreaConfig untouched;
    untouched.ScreenNum = 4;
    EXPECT_FALSE(IEKeySetting::GetAreaConfig("NONE", untouched));
    EXPECT_EQ(untouched.ScreenNum, 4);
}

// The mapped part of the screen is kept within 0 to 1: -0.5 reads as 0, and 1.5 and 1e12 read as
// 1, while 0.25 stays as it is. Unlike the tablet's fractions, these are read here although no
// "AreaModel" is stored.
TEST_F(StorePen, ScreenFractionsOutsideTheScreenAreRefused)
{
    Load(R"({"DEV": {"ScreenMapAreaLeft": -0.5, "ScreenMapAreaTop": 0.25, "ScreenMapAreaRight": 1e12,
             "ScreenMapAreaBottom": 1.5}})");
    sUIAreaConfig a;
    ASSERT_TRUE(IEKeySetting::GetAreaConfig("DEV", a));
    EXPECT_FLOAT_EQ(a.ScreenMapAreaLeft, 0.0f);
    EXPECT_FLOAT_EQ(a.ScreenMapAreaTop, 0.25f);
    EXPECT_FLOAT_EQ(a.ScreenMapAreaRight, 1.0f);
    EXPECT_FLOAT_EQ(a.ScreenMapAreaBottom, 1.0f);
}

TEST_F(StorePen, AreaMappingWriteReadsBack)
{
    Load(R"({"DEV": {}})");
    sUIAreaConfig a;
    a.ScreenNum = 1;
    a.ScreenMapAreaLeft = 0.1f;
    a.ScreenMapAreaRight = 0.9f;
    a.ScreenMapAreaTop = 0.2f;
    a.ScreenMapAreaBottom = 0.8f;
    // This matters because the reader skips integers: a right edge written as 1 instead of 1.0
    // would not be taken from the file.
    a.Left = 0.0f;  // a whole number still reads back as a real
    a.Right = 1.0f;
    a.Top = 0.25f;
    a.Bottom = 0.75f;
    a.RotateAngle = 270;
    // With mode 0 the four fractions would read back as the whole tablet, and the 0.25 and 0.75
    // above would be lost. The stored number is 2.
    a.AreaModel = sUIAreaConfig::Area_Custom;
    IEKeySetting::ModifyConfig("DEV", a);

    // Empties the tree, so that the values below can only come from the file. That also shows that
    // ModifyConfig saved it without a separate call.
    IEKeySetting::Root() = Json::Value();
    ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath()));
    sUIAreaConfig b;
    // Differs from the stored 1.0, so the check on the right edge fails if the read leaves the
    // member alone.
    b.Right = 0.5f;
    ASSERT_TRUE(IEKeySetting::GetAreaConfig("DEV", b));
    EXPECT_EQ(b.ScreenNum, 1);
    EXPECT_FLOAT_EQ(b.ScreenMapAreaLeft, 0.1f);
    EXPECT_FLOAT_EQ(b.ScreenMapAreaRight, 0.9f);
    EXPECT_FLOAT_EQ(b.ScreenMapAreaTop, 0.2f);
    EXPECT_FLOAT_EQ(b.ScreenMapAreaBottom, 0.8f);
    EXPECT_FLOAT_EQ(b.Left, 0.0f);
    EXPECT_FLOAT_EQ(b.Right, 1.0f);
    EXPECT_FLOAT_EQ(b.Top, 0.25f);
    EXPECT_FLOAT_EQ(b.Bottom, 0.75f);
    EXPECT_EQ(b.RotateAngle, 270);
    EXPECT_EQ(b.AreaModel, 2);

    IEKeySetting::ModifyConfig("NONE", a);
    EXPECT_FALSE(IEKeySetting::Root().isMember("NONE"));
}

TEST_F(StorePen, CalibrationSaveAndReset)
{
    Load(R"({"DEV": {}, "OLD": {"CalibrateParam": 5}})");
    // 4000000000 does not fit in 32 signed bits, so the values have to pass through the file as
    // 64-bit integers. The number of values is not fixed: seven are saved here and two further
    // down.
    std::vector<int64_t> values = {1, -2, 3, 4000000000LL, 5, 6, 65536};
    ASSERT_TRUE(IEKeySetting::SaveCalibrate("DEV", values));
    // Read from the file right after the call: SaveCalibrate writes it itself and needs no Save
    // afterwards.
    Json::Value onDisk = Parse(ReadAll(FilePath()).constData());
    const Json::Value& saved = onDisk["DEV"]["CalibrateParam"];
    ASSERT_EQ(saved.size(), 7u);
    EXPECT_EQ(saved[1].asInt64(), -2);
    EXPECT_EQ(saved[3].asInt64(), 4000000000LL);
    // Values computed on the spot, at the ends of the 64-bit range.
    ASSERT_TRUE(IEKeySetting::SaveCalibrate("DEV", std::vector<int64_t>{INT64_MIN, INT64_MAX}));
    onDisk = Parse(ReadAll(FilePath()).constData());
    EXPECT_EQ(onDisk["DEV"]["CalibrateParam"][0].asInt64(), INT64_MIN);
    EXPECT_EQ(onDisk["DEV"]["CalibrateParam"][1].asInt64(), INT64_MAX);

    ASSERT_TRUE(IEKeySetting::ResetCalibrate("DEV"));
    onDisk = Parse(ReadAll(FilePath()).constData());
    // The type is checked besides the size because a null value also has size 0 in jsoncpp; the
    // reset must leave an empty array.
    EXPECT_TRUE(onDisk["DEV"]["CalibrateParam"].isArray());
    EXPECT_EQ(onDisk["DEV"]["CalibrateParam"].size(), 0u);

    // A scalar left by an older program is emptied too.
    ASSERT_TRUE(IEKeySetting::ResetCalibrate("OLD"));
    EXPECT_EQ(IEKeySetting::Root()["OLD"]["CalibrateParam"].size(), 0u);

    EXPECT_FALSE(IEKeySetting::ResetCalibrate("NONE"));
    EXPECT_FALSE(IEKeySetting::SaveCalibrate("NONE", values));
    // Neither refused call may leave an empty device behind.
    EXPECT_FALSE(IEKeySetting::Root().isMember("NONE"));
}

} // namespace
