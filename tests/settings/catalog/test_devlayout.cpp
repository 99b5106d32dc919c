// Layout catalogue: layouts joined with capabilities, strip bands, hit test,
// pens, state images and the key-value overlay.
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Checks IDevLayout's look-ups against two small catalogues held in memory, this one with
// capabilities and kLayout with positions. A device layout joins the two: key counts from here
// decide how many dials are kept and into how many bands the strip is cut, while rectangles and
// key codes come from kLayout. The fixture therefore loads both before each test and empties both
// afterwards, since they are shared by the whole process. The hit test builds on the same bands,
// and the pen look-ups go from id to name and back within kLayout.
const char* kCaps = R"({
  "T501": {"skeyNum": 4, "mkeyNum": 2},
  "WIDE": {"skeyNum": 3},
  "SQUARE": {"skeyNum": 2},
  "HIT": {"skeyNum": 2}
})";

// Positions are written left, right, top, bottom here, whereas ZQX::RECT takes left, top, right,
// bottom in the expectations below. EKeyView stands beside the models as a member of the same
// object but holds the overlay lists, keyed by model name.
const char* kLayout = R"({
  "T501": {
    "Size": {"width": 400, "height": 300},
    "WorkArea": {"Pos": {"left": 50, "right": 350, "top": 20, "bottom": 280}},
    "HKeys": {"key0": {"Pos": {"left": 1, "right": 9, "top": 2, "bottom": 8}, "KeyCode0": 257, "Name": "A"},
              "key1": {"FuncType": 1},
              "key2": {"StatuImg": "k2.png"},
              "key5": {"KeyCode0": 7},
              "key50": {}},
    "MKeys": {"key0": {"KeyCode0": 1, "KeyCode1": 511, "Name": "Dial"}, "key1": {}, "key2": {}, "key3": {}},
    "SKeyArea": {"Pos": {"left": 0, "right": 10, "top": 0, "bottom": 103}, "StatuImg": "strip.png"}
  },
  "WIDE": {"SKeyArea": {"Pos": {"left": 0, "right": 100, "top": 0, "bottom": 20}}},
  "SQUARE": {"SKeyArea": {"Pos": {"left": 0, "right": 20, "top": 0, "bottom": 20}}},
  "NOCAPS": {"MKeys": {"key0": {}}, "SKeyArea": {"Pos": {"left": 0, "right": 10, "top": 0, "bottom": 50}}},
  "HIT": {"WorkArea": {"Pos": {"left": 100, "right": 1100, "top": 50, "bottom": 650}},
          "SKeyArea": {"Pos": {"left": 500, "right": 700, "top": 300, "bottom": 400}}},
  "lower": {},
  "PELLAN_P01": {"PenID": 1, "HKeys": {"key0": {"FuncType": 0}}},
  "PELLAN_P07": {"PenID": 7, "HKeys": {"key0": {"FuncType": 0}}},
  "ZED_P07": {"PenID": 7, "HKeys": {"key0": {"FuncType": 0}, "key1": {"FuncType": 3}}},
  "AAA_P07": {"PenID": 7},
  "BAD_P00": {"PenID": "x", "HKeys": {"key0": {"FuncType": 3}}},
  "p09": {"Size": {}},
  "P09": {"PenID": 9},
  "EKeyView": {"T501": [{"EKeyType": 0, "nNum": 1, "rcV": {"left": 1}},
                        {"EKeyType": 0, "nNum": 1, "rcV": {"left": 2}},
                        {"EKeyType": 2, "nNum": 0}]}
})";

class DevLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IDevCfg::LoadFromMemory(kCaps);
        IDevLayout::LoadFromMemory(kLayout);
    }
    void TearDown() override
    {
        IDevLayout::LoadFromMemory(QByteArray());
        IDevCfg::LoadFromMemory(QByteArray());
    }
};

std::vector<ZQX::RECT> StripRects(const char* name)
{
    sDevLayout l;
    // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(IDevLayout::GetDevMarkInfo(name, l)) << name;
    std::vector<ZQX::RECT> out;
    for (const sDevKey& k : l.SKeys)
        out.push_back(k.Pos);
    return out;
}

TEST_F(DevLayoutTest, DeviceLayoutJoinsCapabilities)
{
    sDevLayout l;
    // The entry is named T501: the name is raised to upper case before the look-up, and DevName
    // and the picture path carry the raised form.
    ASSERT_TRUE(IDevLayout::GetDevMarkInfo("t501", l));
    EXPECT_EQ(l.DevName, "T501");
    EXPECT_EQ(l.DevPicPath, "DevImg/T501/T501.png");
    EXPECT_EQ(l.width, 400);
    EXPECT_EQ(l.height, 300);
    EXPECT_EQ(l.WorkArea, ZQX::RECT(50, 20, 350, 280));

    // key3 and key4 are missing and key5 is still found, so a gap does not end the scan; key50 is
    // left out. Each KeyName keeps the number of its member and not its position in the list, so
    // the fourth key is HKey5.
    ASSERT_EQ(l.HKeys.size(), 4u);
    const char* names[] = {"HKey0", "HKey1", "HKey2", "HKey5"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(l.HKeys[i].KeyName, names[i]);
    EXPECT_EQ(l.HKeys[0].Pos, ZQX::RECT(1, 2, 9, 8));
    EXPECT_EQ(l.HKeys[0].KeyCode0, 1);  // low 8 bits of 257
    EXPECT_EQ(l.HKeys[0].Name, "A");
    EXPECT_EQ(l.HKeys[1].FuncType, 1);
    EXPECT_EQ(l.HKeys[3].KeyCode0, 7);

    ASSERT_EQ(l.MKeys.size(), 2u);  // mkeyNum 2 of four members
    EXPECT_EQ(l.MKeys[0].KeyName, "MKey0");
    // 511 is 0x1FF, of which the low 8 bits remain.
    EXPECT_EQ(l.MKeys[0].KeyCode1, 0xFF);
    EXPECT_EQ(l.MKeys[0].Name, "Dial");
    EXPECT_EQ(l.MKeys[1].KeyName, "MKey1");

    ASSERT_EQ(l.SKeys.size(), 4u);
    EXPECT_EQ(l.SKeys[3].KeyName, "SKey3");
    EXPECT_TRUE(l.SKeys[3].Name.isEmpty());

    // An upper-case name finds only an upper-case entry.
    sDevLayout none;
    EXPECT_FALSE(IDevLayout::GetDevMarkInfo("lower", none));
    EXPECT_FALSE(IDevLayout::GetDevMarkInfo("nothing", none));
    EXPECT_TRUE(none.DevName.isEmpty());
}

TEST_F(DevLayoutTest, StripBands)
{
    using R = ZQX::RECT;
    // The strip is cut across its longer side, and equal sides are cut from left to right. Pixels
    // left over by the division go one each to the first bands: 103 over 4 gives 25 and 3 over,
    // hence heights 26, 26, 26, 25; 100 over 3 gives widths 34, 33, 33. The last band thus ends
    // exactly at the strip's edge.
    const struct { const char* name; std::vector<R> bands; } cases[] = {
        {"T501", {R(0, 0, 10, 26), R(0, 26, 10, 52), R(0, 52, 10, 78), R(0, 78, 10, 103)}},
        {"WIDE", {R(0, 0, 34, 20), R(34, 0, 67, 20), R(67, 0, 100, 20)}},
        {"SQUARE", {R(0, 0, 10, 20), R(10, 0, 20, 20)}},
        {"NOCAPS", {R(0, 0, 10, 50)}},  // no capability entry: one band, no dials
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripRects(c.name), c.bands) << c.name;

    sDevLayout l;
    ASSERT_TRUE(IDevLayout::GetDevMarkInfo("NOCAPS", l));
    EXPECT_TRUE(l.MKeys.empty());
}

TEST_F(DevLayoutTest, StripHitTest)
{
    // Work area (100,50)-(1100,650) over a 10000 x 6000 device; bands
    // (500,300)-(600,400) and (600,300)-(700,400).
    const struct { unsigned x, y, w, h; int key; } cases[] = {
        {5000, 3000, 10000, 6000, 1},   // maps to (600, 350): the later band
        {4999, 3000, 10000, 6000, 0},
        {4000, 2500, 10000, 6000, 0},   // (500, 300): top-left corner
        {6000, 3000, 10000, 6000, -1},  // (700, 350): right edge belongs to none
        {5000, 3500, 10000, 6000, -1},  // (600, 400): bottom edge
        {0, 0, 10000, 6000, -1},
        {5000, 3000, 0, 6000, -1},      // zero ranges never divide
        {5000, 3000, 10000, 0, -1},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IDevLayout::SKeyHitTest("HIT", c.x, c.y, c.w, c.h), c.key) << c.x << "," << c.y;
    EXPECT_EQ(IDevLayout::SKeyHitTest("NOTHERE", 1, 1, 2, 2), -1);
    EXPECT_EQ(IDevLayout::SKeyHitTest("PELLAN_P01", 1, 1, 2, 2), -1);  // no strip
}

TEST_F(DevLayoutTest, Pens)
{
    // AAA_P07, PELLAN_P07 and ZED_P07 all carry id 7. The repeated calls must answer like the
    // first ones, also for an id that no entry has.
    EXPECT_EQ(IDevLayout::GetRDCodeByPenID(7), "ZED_P07");  // last in name order
    EXPECT_EQ(IDevLayout::GetRDCodeByPenID(7), "ZED_P07");
    EXPECT_EQ(IDevLayout::GetRDCodeByPenID(1), "PELLAN_P01");
    EXPECT_EQ(IDevLayout::GetRDCodeByPenID(42), "");
    EXPECT_EQ(IDevLayout::GetRDCodeByPenID(42), "");
    EXPECT_EQ(IDevLayout::GetRDCodeByPenID(0), "");  // a text id is no id

    // The name is raised to upper case first, so p09 reaches the entry P09 with its id and not the
    // lower-case entry, which has none. An entry without an id and an unknown name both give 0.
    const struct { const char* rd; int id; } ids[] = {
        {"pellan_p01", 1}, {"ZED_P07", 7}, {"p09", 9}, {"T501", 0}, {"none", 0},
    };
    for (const auto& c : ids)
        EXPECT_EQ(IDevLayout::GetPenIDByRDCode(c.rd), c.id) << c.rd;

    // The eraser is the key with FuncType 3, so pen 7 resolves to ZED_P07 and its key1. Id 0 gives
    // -1 although BAD_P00 has such a key, because its text id is not read as 0.
    const struct { int id; int eraser; } erasers[] = {{7, 1}, {1, -1}, {9, -1}, {42, -1}, {0, -1}};
    for (const auto& c : erasers)
        EXPECT_EQ(IDevLayout::GetEraserKeyIndex(c.id), c.eraser) << c.id;

    sDevLayout pen;
    ASSERT_TRUE(IDevLayout::GetPenMarkInfo(7, pen));
    EXPECT_EQ(pen.DevName, "ZED_P07");
    EXPECT_EQ(pen.HKeys.size(), 2u);
    EXPECT_FALSE(IDevLayout::GetPenMarkInfo(42, pen));
}

TEST_F(DevLayoutTest, PicturesAndStateImages)
{
    using T = IDevLayout::emKeyType;
    EXPECT_EQ(IDevLayout::DevPic("t501"), "DevImg/T501/T501.png");
    // A key without a picture, or one that does not exist, gives the bare folder of the model.
    // Types 1 and 3 and unknown names give an empty path. Unlike DevPic, this look-up does not
    // raise the name, so callers must pass it in upper case.
    const struct { const char* name; int type; int index; const char* path; } cases[] = {
        {"T501", T::KeyType_HKey, 2, "DevImg/T501/k2.png"},
        {"T501", T::KeyType_HKey, 0, "DevImg/T501/"},
        {"T501", T::KeyType_SKey, 0, "DevImg/T501/strip.png"},
        {"T501", T::KeyType_MKey, 9, "DevImg/T501/"},
        {"T501", 1, 2, ""},
        {"T501", 3, 2, ""},
        {"t501", T::KeyType_HKey, 2, ""},
        {"nothing", T::KeyType_HKey, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IDevLayout::FindStatuImg(c.name, static_cast<T>(c.type), c.index), c.path)
            << c.name << c.type << c.index;
}

TEST_F(DevLayoutTest, KeyValueOverlay)
{
    // Starts as a number so that the null below shows that a failed look-up resets the output. The
    // overlay look-up does not raise the name either.
    Json::Value view(123);
    EXPECT_FALSE(IDevLayout::GetEKeyView("t501", view));
    EXPECT_TRUE(view.isNull());
    ASSERT_TRUE(IDevLayout::GetEKeyView("T501", view));
    ASSERT_EQ(view.size(), 3u);

    Json::Value item;
    ASSERT_TRUE(IDevLayout::FindEKeyVItem(view, 0, 1, item));
    EXPECT_EQ(item["rcV"]["left"].asInt(), 1);  // the first of two matches
    EXPECT_TRUE(IDevLayout::FindEKeyVItem(view, 2, 0, item));
    // Type and number must match together: the list has type 2 with number 0 and type 0 with
    // number 1, but not this pair.
    EXPECT_FALSE(IDevLayout::FindEKeyVItem(view, 2, 1, item));
    EXPECT_FALSE(IDevLayout::FindEKeyVItem(Json::Value(Json::objectValue), 0, 1, item));
}

TEST(DevLayoutKeys, NamesAndLookUp)
{
    EXPECT_EQ(sDevLayout::HKeyName(12), "HKey12");
    EXPECT_EQ(sDevLayout::MKeyName(0), "MKey0");
    EXPECT_EQ(sDevLayout::SKeyName(3), "SKey3");

    sDevLayout l;
    sDevKey h;
    h.KeyName = "HKey1";
    sDevKey m;
    m.KeyName = "MKey1";
    m.KeyCode0 = 4;
    l.HKeys.push_back(h);
    l.MKeys.push_back(m);
    sDevKey found;
    // Blanks around the name are trimmed, and the search goes on from the hard keys to the dials,
    // but letter case has to match.
    ASSERT_TRUE(l.GetKeyInfo("  MKey1 ", found));
    EXPECT_EQ(found.KeyCode0, 4);
    EXPECT_FALSE(l.GetKeyInfo("hkey1", found));
    EXPECT_FALSE(sDevLayout::FindKeyInfo({}, "HKey1", found));
}

TEST_F(DevLayoutTest, EmptyCatalogueFindsNothing)
{
    // Valid JSON, but an array and not an object; it replaces kLayout while the capabilities stay
    // loaded.
    IDevLayout::LoadFromMemory("[]");
    sDevLayout l;
    Json::Value view, item;
    EXPECT_FALSE(IDevLayout::GetDevMarkInfo("T501", l));
    EXPECT_FALSE(IDevLayout::GetPenMarkInfo(7, l));
    EXPECT_EQ(IDevLayout::GetRDCodeByPenID(7), "");
    EXPECT_EQ(IDevLayout::GetPenIDByRDCode("ZED_P07"), 0);
    EXPECT_EQ(IDevLayout::GetEraserKeyIndex(7), -1);
    EXPECT_EQ(IDevLayout::FindStatuImg("T501", IDevLayout::KeyType_HKey, 2), "");
    EXPECT_FALSE(IDevLayout::GetEKeyView("T501", view));
    EXPECT_EQ(IDevLayout::SKeyHitTest("HIT", 5000, 3000, 10000, 6000), -1);
    // The path is built from the name alone, so it comes out even without a catalogue entry.
    EXPECT_EQ(IDevLayout::DevPic("x"), "DevImg/X/X.png");
}

TEST_F(DevLayoutTest, ConcurrentFirstLookupsAgree)
{
    std::vector<std::thread> threads;
    // One element for each thread, sized in advance, so the threads write without a lock and the
    // results are read after the joins.
    std::vector<size_t> counts(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &counts] {
            sDevLayout l;
            for (int i = 0; i < 100; ++i) {
                // A fresh record for each look-up, so the alternating models do not fill the same
                // one.
                sDevLayout each;
                IDevLayout::GetDevMarkInfo(i % 2 ? "T501" : "WIDE", each);
                IDevLayout::GetRDCodeByPenID(7);
            }
            IDevLayout::GetDevMarkInfo("T501", l);
            counts[t] = l.HKeys.size() + l.SKeys.size() + l.MKeys.size();
        });
    }
    for (auto& th : threads)
        th.join();
    for (size_t c : counts)
        EXPECT_EQ(c, 10u);
}

} // namespace
