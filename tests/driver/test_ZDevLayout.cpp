// The driver's layout catalogue: key lists, the soft-key strip, hit tests
// and eraser keys; and the capability catalogue it takes the key count from.
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZDevLayout.h"
#include "driver/records/sEKInfo.h"
#include "settings/catalog/IDevLayout.h"

#include <gtest/gtest.h>

using namespace Drv;

namespace {

// Feeds small JSON catalogues from memory to the two static readers and checks the answers the
// driver derives from them. ZDevLayout supplies the geometry and key codes, IDevCfg the number of
// soft keys, and a soft-key strip comes out only when both know the device. The fixture loads both
// texts before a test and empties them after it, because the loaded state is shared by the whole
// process. Later tests load other texts over these, to show that no earlier answer survives a new
// or refused load.
const char* const kLayouts = R"({
  "CUS31_V633": {
    "Size": {"width": 1200, "height": 900},
    "WorkArea": {"Pos": {"left": 100, "top": 200, "right": 1100, "bottom": 800}},
    "SKeyArea": {"Pos": {"left": 0, "top": 0, "right": 300, "bottom": 40}},
    "HKeys": {"key0": {"Pos": {"left": 1, "top": 2, "right": 3, "bottom": 4}, "KeyCode0": 7,
                       "KeyCode1": 9, "FuncType": 1, "Name": "K1"},
              "key2": {"KeyCode0": 8}},
    "MKeys": {"key0": {"KeyCode0": 7, "KeyCode1": 11}, "key1": {"KeyCode0": 12, "KeyCode1": 13}}
  },
  "TALL_DEV": {
    "WorkArea": {"Pos": {"left": 0, "top": 0, "right": 100, "bottom": 1000}},
    "SKeyArea": {"Pos": {"left": 0, "top": 0, "right": 20, "bottom": 90}}
  },
  "FLAT_DEV": {"WorkArea": {"Pos": {"left": 0, "top": 0, "right": 100, "bottom": 0}}},
  "PEN_A": {"PenID": 5, "HKeys": {"key0": {"FuncType": 1}}},
  "PEN_B": {"PenID": 5, "HKeys": {"key0": {"FuncType": 0}, "key1": {"FuncType": 3}}},
  "PEN_C": {"PenID": 6, "HKeys": {"key0": {"FuncType": 1}}}
})";

// FLAT_DEV and the pens have no entry here. Six keys do not divide a width of 1000 evenly, while
// three divide a height of 90 into 30 each.
const char* const kCaps = R"({
  "CUS31_V633": {"skeyNum": 6},
  "TALL_DEV": {"skeyNum": 3}
})";

class DriverLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IDevCfg::LoadFromMemory(kCaps));
        ASSERT_TRUE(ZDevLayout::LoadFromMemory(kLayouts));
    }
    // An empty text is refused but still empties the catalogue, so the false result is expected
    // and not checked.
    void TearDown() override
    {
        ZDevLayout::LoadFromMemory(QByteArray());
        IDevCfg::LoadFromMemory(QByteArray());
    }
};

// Measures each part along the side that was split: widths for columns, heights for rows.
std::vector<int> Widths(const std::vector<ZQX::RECT>& parts, bool columns)
{
    std::vector<int> w;
    for (const ZQX::RECT& r : parts)
        w.push_back(columns ? r.right - r.left : r.bottom - r.top);
    return w;
}

} // namespace

// Whole units left over go one each to the first parts: 100 in 3 gives 34, 33, 33. A count of zero
// or less gives one part, and a side shorter than the count ends in parts of size 0.
TEST_F(DriverLayout, EqualSplits)
{
    const struct {
        ZQX::RECT r;
        int n;
        std::vector<int> columns;
        std::vector<int> rows;
    } cases[] = {
        {{0, 0, 100, 10}, 3, {34, 33, 33}, {4, 3, 3}},
        {{0, 0, 100, 10}, 0, {100}, {10}},
        {{0, 0, 100, 10}, -4, {100}, {10}},
        {{50, 0, 54, 2}, 6, {1, 1, 1, 1, 0, 0}, {1, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto cols = ZDevLayout::SplitRect_Column(c.r, c.n);
        EXPECT_EQ(Widths(cols, true), c.columns) << c.n;
        EXPECT_EQ(Widths(ZDevLayout::SplitRect_Row(c.r, c.n), false), c.rows) << c.n;
        // The outer edges must match the source exactly, so rounding leaves no gap, even when the
        // last parts are empty.
        EXPECT_EQ(cols.front().left, c.r.left);
        EXPECT_EQ(cols.back().right, c.r.right);
    }
}

TEST_F(DriverLayout, KeysAndTheSoftKeyStrip)
{
    sDevLayout l;
    // The name is given in lower case on purpose: the lookup ignores case.
    ASSERT_TRUE(ZDevLayout::GetDevMarkInfo("cus31_v633", l));
    EXPECT_EQ(l.width, 1200);
    ASSERT_EQ(l.HKeys.size(), 2u);
    // The number comes from the member name "key2", not from the position in the list, which is 1
    // here.
    EXPECT_EQ(l.HKeys[1].KeyNum, 2);
    EXPECT_EQ(l.HKeys[0].KeyCode1, 0);   // hard keys have one code
    EXPECT_EQ(l.HKeys[0].Name, "K1");
    EXPECT_EQ(l.MKeys[0].KeyCode1, 11);
    ASSERT_EQ(l.SKeys.size(), 6u);
    // The strip spans the work area's width, not the 300 of SKeyArea: 1000 / 6 is 166 with 4 left
    // over, so four keys get 167. Only the height of 40 comes from SKeyArea, giving 200 to 240.
    const int widths[] = {167, 167, 167, 167, 166, 166};
    int x = 100;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(l.SKeys[i].Pos.left, x);
        EXPECT_EQ(l.SKeys[i].Pos.right - l.SKeys[i].Pos.left, widths[i]);
        EXPECT_EQ(l.SKeys[i].Pos.top, 200);
        EXPECT_EQ(l.SKeys[i].Pos.bottom, 240);
        // Soft keys carry no number of their own; their position in the list identifies them.
        EXPECT_EQ(l.SKeys[i].KeyNum, -1);
        x += widths[i];
    }
    EXPECT_EQ(x, 1100);

    // A strip higher than wide is split along its height.
    ASSERT_TRUE(ZDevLayout::GetDevMarkInfo("TALL_DEV", l));
    // The same object is filled again, so a count of 3 also shows that the six earlier keys were
    // replaced, not added to.
    ASSERT_EQ(l.SKeys.size(), 3u);
    EXPECT_EQ(l.SKeys[0].Pos.bottom - l.SKeys[0].Pos.top, 30);
    EXPECT_EQ(l.SKeys[2].Pos.right, 100);
    EXPECT_FALSE(ZDevLayout::GetDevMarkInfo("NO_DEV", l));

    sDevKey key;
    ASSERT_TRUE(ZDevLayout::GetDevKeyByKeyCode("CUS31_V633", 7, key));
    EXPECT_EQ(key.KeyNum, 0);
    EXPECT_EQ(key.FuncType, 1);   // the hard key before the dial with the same code
    // Code 13 is the second code of the dial key1, so both codes of a dial are searched.
    ASSERT_TRUE(ZDevLayout::GetDevKeyByKeyCode("CUS31_V633", 13, key));
    EXPECT_EQ(key.KeyNum, 1);
    // Code 9 stands only as KeyCode1 of a hard key, which is dropped on reading, so it finds
    // nothing.
    EXPECT_FALSE(ZDevLayout::GetDevKeyByKeyCode("CUS31_V633", 9, key));
    EXPECT_FALSE(ZDevLayout::GetDevKeyByKeyCode("NO_DEV", 7, key));
}

TEST_F(DriverLayout, SoftKeyHitTestAndPenArea)
{
    // Tablet 1000 x 600 onto the work area (100, 200)-(1100, 800).
    const struct {
        int x, y;
        // The index of the key hit, -1 outside the strip's band, or -2 inside the band but on no
        // key.
        int hit;
        bool inArea;
    } cases[] = {
        {50, 20, 0, false},
        {999, 39, 5, false},
        {50, 40, 0, true},     // edges belong to the key; the area starts there too
        {50, 300, -1, true},
        {-50, 20, -2, false},  // inside the band, left of every key
        {1000, 600, -1, true},
        {1001, 300, -1, false},
    };
    // The scale is 1 here, so a point only shifts by (100, 200): (999, 39) becomes (1099, 239), in
    // the last key, which starts at 934 + 100 - 100 + 0 = 934.
    for (const auto& c : cases) {
        EXPECT_EQ(ZDevLayout::SKeyHitTest("CUS31_V633", c.x, c.y, 1000, 600), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(ZDevLayout::PtInWorkArea("CUS31_V633", c.x, c.y, 1000, 600), c.inArea) << c.x << "," << c.y;
    }
    // No maxima, no work-area height, no layout: answers, never a division by zero.
    EXPECT_EQ(ZDevLayout::SKeyHitTest("CUS31_V633", 5, 5, 0, 0), -1);
    EXPECT_EQ(ZDevLayout::SKeyHitTest("FLAT_DEV", 5, 5, 100, 100), -1);
    // With top and bottom both 0 there is no strip to hit, yet the point still counts as inside
    // the pen area.
    EXPECT_TRUE(ZDevLayout::PtInWorkArea("FLAT_DEV", 5, 5, 100, 100));
    EXPECT_FALSE(ZDevLayout::PtInWorkArea("NO_DEV", 5, 5, 100, 100));
    EXPECT_EQ(ZDevLayout::SKeyHitTest("NO_DEV", 5, 5, 100, 100), -1);
}

TEST_F(DriverLayout, EraserKeyOfAPen)
{
    EXPECT_EQ(ZDevLayout::GetEraserKeyIndex(5), 1);   // PEN_A has none, PEN_B's key1
    EXPECT_EQ(ZDevLayout::GetEraserKeyIndex(6), -1);
    EXPECT_EQ(ZDevLayout::GetEraserKeyIndex(9), -1);
    // Asked twice, so that a remembered miss must also read as -1 and not as key 0.
    EXPECT_EQ(ZDevLayout::GetEraserKeyIndex(9), -1);
}

TEST_F(DriverLayout, CapabilitiesAndMediaKeys)
{
    ASSERT_TRUE(IDevCfg::LoadFromMemory(R"({"CUS31_V633": {
        "bluetooth": 1, "isMonitor": "yes", "hkeyNum": 8, "mkeyNum": 2, "penModel": "P03",
        "MKeyConfig": {"MKey0": {"FuncGroupCount": 3, "MKeyType": 4}},
        "Multimedia": {"KeyCount": 2, "Key0": {"KeyCode": 49, "EKInfo": {"EKFunc": 16, "Multimedia": 1}},
                       "Key1": {"KeyCode": 50, "EKInfo": {"EKFunc": 16, "Multimedia": 2}}}}})"));
    sDevCfg cfg;
    ASSERT_TRUE(IDevCfg::GetDevCfgInfo("cus31_v633", cfg));
    EXPECT_TRUE(cfg.bluetooth);
    EXPECT_FALSE(cfg.isMonitor);   // a text reads as absent
    EXPECT_EQ(cfg.hkeyNum, 8);
    EXPECT_EQ(cfg.penModel, "P03");
    // The list is as long as mkeyNum says, although only MKey0 is described; the second dial keeps
    // default values.
    ASSERT_EQ(cfg.vMKeyCfg.size(), 2u);
    sMKeyCfg dial;
    ASSERT_TRUE(cfg.GetComplexKeyCfg(0, dial));
    EXPECT_EQ(dial.MKeyType, 4);
    ASSERT_TRUE(cfg.GetComplexKeyCfg(1, dial));
    EXPECT_EQ(dial.MKeyType, 0);   // no entry for the second dial
    EXPECT_FALSE(cfg.GetComplexKeyCfg(2, dial));
    EXPECT_FALSE(cfg.GetComplexKeyCfg(-1, dial));
    sEKInfo media;
    // Media keys are found by KeyCode, not by position: 50 belongs to Key1, whose Multimedia value
    // is 2.
    ASSERT_TRUE(cfg.GetMultimediaFuncType(50, media));
    EXPECT_EQ(media.Multimedia, 2);
    EXPECT_FALSE(cfg.GetMultimediaFuncType(51, media));
    EXPECT_FALSE(IDevCfg::GetDevCfgInfo("CUS31_V634", cfg));
}

// What the strict reader refuses the driver treats like a missing catalogue:
// no layouts, no capabilities, no eraser keys; a good text brings them back.
TEST_F(DriverLayout, ACatalogueThatIsNotExactlyOneObjectIsEmpty)
{
    const std::string layouts(kLayouts);
    const std::string caps(kCaps);
    const struct {
        const char* what;
        std::string layouts, caps;
    } cases[] = {
        {"text after the object", layouts + " {}", caps + " x"},
        {"an array", "[" + layouts + "]", "[" + caps + "]"},
        {"cut short", layouts.substr(0, layouts.size() / 2), caps.substr(0, caps.size() / 2)},
        {"empty", "", ""},
    };
    // Each pass starts with good catalogues, from SetUp or from the reload that ends the pass
    // before. The empty answers therefore show that a refused load drops the old content.
    for (const auto& c : cases) {
        EXPECT_FALSE(ZDevLayout::LoadFromMemory(QByteArray::fromStdString(c.layouts))) << c.what;
        EXPECT_FALSE(IDevCfg::LoadFromMemory(QByteArray::fromStdString(c.caps))) << c.what;
        sDevLayout l;
        sDevCfg cfg;
        sDevKey key;
        EXPECT_FALSE(ZDevLayout::GetDevMarkInfo("CUS31_V633", l)) << c.what;
        EXPECT_FALSE(IDevCfg::GetDevCfgInfo("CUS31_V633", cfg)) << c.what;
        EXPECT_FALSE(ZDevLayout::GetDevKeyByKeyCode("CUS31_V633", 7, key)) << c.what;
        EXPECT_EQ(ZDevLayout::GetEraserKeyIndex(5), -1) << c.what;
        // With the good catalogues this same point hits key 0.
        EXPECT_EQ(ZDevLayout::SKeyHitTest("CUS31_V633", 50, 20, 1000, 600), -1) << c.what;

        ASSERT_TRUE(ZDevLayout::LoadFromMemory(kLayouts));
        ASSERT_TRUE(IDevCfg::LoadFromMemory(kCaps));
        EXPECT_TRUE(ZDevLayout::GetDevMarkInfo("CUS31_V633", l)) << c.what;
        EXPECT_EQ(l.SKeys.size(), 6u) << c.what;
        EXPECT_EQ(ZDevLayout::GetEraserKeyIndex(5), 1) << c.what;
    }
}

// A load forgets what the driver took from the catalogue before, whichever
// of the two programs' readers loaded it.
TEST_F(DriverLayout, ALoadReplacesCachedLayoutsCapabilitiesAndEraserKeys)
{
    sDevLayout l;
    sDevCfg cfg;
    // These calls come first so that there are earlier answers for the new load to replace.
    ASSERT_TRUE(ZDevLayout::GetDevMarkInfo("CUS31_V633", l));
    ASSERT_TRUE(IDevCfg::GetDevCfgInfo("CUS31_V633", cfg));
    ASSERT_EQ(ZDevLayout::GetEraserKeyIndex(5), 1);

    ASSERT_TRUE(IDevCfg::LoadFromMemory(R"({"CUS31_V633": {"skeyNum": 2, "hkeyNum": 4}})"));
    // Loaded through the settings program's reader, named with a leading :: to tell it from the
    // Drv names; the driver's reader must see the new text too.
    ASSERT_TRUE(::IDevLayout::LoadFromMemory(R"({
      "CUS31_V633": {"WorkArea": {"Pos": {"left": 0, "top": 0, "right": 10, "bottom": 10}},
                     "SKeyArea": {"Pos": {"left": 0, "top": 0, "right": 8, "bottom": 2}}},
      "PEN_D": {"PenID": 5, "HKeys": {"key2": {"FuncType": 3}}}})"));
    ASSERT_TRUE(ZDevLayout::GetDevMarkInfo("CUS31_V633", l));
    EXPECT_EQ(l.SKeys.size(), 2u);
    ASSERT_TRUE(IDevCfg::GetDevCfgInfo("CUS31_V633", cfg));
    EXPECT_EQ(cfg.hkeyNum, 4);
    // PEN_D has one key, yet the answer is 2: the index is the number in "key2", not a position.
    EXPECT_EQ(ZDevLayout::GetEraserKeyIndex(5), 2);
}

// A damaged key count cannot make the strip take all memory.
TEST_F(DriverLayout, AHugeSoftKeyCountIsBounded)
{
    ASSERT_TRUE(IDevCfg::LoadFromMemory(R"({"CUS31_V633": {"skeyNum": 2000000000}})"));
    sDevLayout l;
    ASSERT_TRUE(ZDevLayout::GetDevMarkInfo("CUS31_V633", l));
    // The count is cut to 1024 before the width is shared out, so the last key still ends at the
    // work area's right edge, 1100.
    EXPECT_EQ(l.SKeys.size(), 1024u);
    EXPECT_EQ(l.SKeys.front().Pos.left, 100);
    EXPECT_EQ(l.SKeys.back().Pos.right, 1100);
    // The splitter applies the same limit when called directly, even though 5000 rows of height 1
    // would fit.
    EXPECT_EQ(ZDevLayout::SplitRect_Row({0, 0, 10, 5000}, 5000).size(), 1024u);
}
