/*
 * Checks that one device's settings and keyboards survive being written to a backup file and taken
 * back, which files an import refuses, and that copying the whole store leaves its own file in
 * use. Settings live in the tree behind IEKeySetting::Root() and keyboards in ZVKeyboardMng, so a
 * backup has to carry both and an import is checked against both. SetUp gives each test two
 * devices in the tree and two keyboards for DEV_A. The last test follows numbers too large for
 * their fields from a backup through the tree to a typed read.
 */
#include "tests/settings/store/StoreFixture.h"

#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/support/TakeBackup.h"

namespace {

const QString kDev = QStringLiteral("DEV_A");
const char kTree[] = R"({"DEV_A": {"Brightness": 2, "Apps": [{"AppPath": "/A/Paint.app"}]}, "DEV_B": {"Brightness": 4}})";
const char kKeyboards[] = R"([{"LayoutType": 1, "Keys": [], "CustomName": "Sketch", "GUID": "g1"},
                              {"LayoutType": 0, "Keys": [], "CustomName": "Ring", "GUID": "g2"}])";

Json::Value Keyboards(const QString& dev)
{
    // A device whose keyboards were cleared gives null here, not an empty array. The tests
    // therefore compare with Json::Value(), as the two are not equal.
    return ZVKeyboardMng::GetZVKList(dev)->ToJson();
}

} // namespace

class StoreBackup : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Load(kTree);
        ZVKeyboardMng::ResetDevVKeyboard(kDev, Parse(kKeyboards));
    }
    void TearDown() override
    {
        ZVKeyboardMng::Release();
        StoreFixture::TearDown();
    }
    QString BackupPath() const { return m_data.path() + QStringLiteral("/backup/dev.ek"); }
};

TEST_F(StoreBackup, RoundTripWithKeyboards)
{
    // A copy, since the reset below replaces the very node this is later compared with.
    const Json::Value node = IEKeySetting::Root()["DEV_A"];
    const Json::Value keyboards = Keyboards(kDev);
    ASSERT_EQ(keyboards.size(), 2u);

    ASSERT_TRUE(IEKeySetting::SaveDevEKeyCfg(kDev, BackupPath(), Keyboards(kDev)));
    const QByteArray bytes = ReadAll(BackupPath());
    // The file closes with a zero byte after the JSON. The length 2 is needed because a QByteArray
    // made from the literal alone would stop at that zero.
    ASSERT_TRUE(bytes.endsWith(QByteArray("}\0", 2)));
    const Json::Value backup = Parse(bytes.left(bytes.size() - 1).toStdString());
    // Names come back sorted, so the list is in alphabetical order, and the equality also rules
    // out a fourth member.
    EXPECT_EQ(backup.getMemberNames(), std::vector<std::string>({ "EKeyCfg", "RDCode", "VKList" }));
    EXPECT_EQ(backup["RDCode"], "DEV_A");
    EXPECT_EQ(backup["EKeyCfg"], node);

    // Settings and keyboards are both changed before the import, so neither check below can pass
    // on values that were simply left alone.
    Json::Value other = Parse(R"({"Brightness": 5})");
    ASSERT_TRUE(IEKeySetting::ResetDevEKeyCfg(kDev, other));
    ZVKeyboardMng::ResetDevVKeyboard(kDev, Json::Value());
    ASSERT_TRUE(TestHelper::ReadAndTakeBackup(kDev, BackupPath()));
    EXPECT_EQ(IEKeySetting::Root()["DEV_A"], node);
    EXPECT_EQ(IEKeySetting::Root()["DEV_B"], Parse(R"({"Brightness": 4})"));
    EXPECT_EQ(Keyboards(kDev), keyboards);

    // A device without keyboards writes "VKList": null; restoring it clears them.
    ZVKeyboardMng::ResetDevVKeyboard(kDev, Json::Value());
    ASSERT_TRUE(IEKeySetting::SaveDevEKeyCfg(kDev, BackupPath(), Keyboards(kDev)));
    // Keyboards are put back first; otherwise the null below would hold even if the import ignored
    // "VKList".
    ZVKeyboardMng::ResetDevVKeyboard(kDev, Parse(kKeyboards));
    ASSERT_TRUE(TestHelper::ReadAndTakeBackup(kDev, BackupPath()));
    EXPECT_TRUE(Keyboards(kDev).isNull());

    // Nothing is written for a device the store does not hold.
    const QString none = m_data.path() + QStringLiteral("/none.ek");
    EXPECT_FALSE(IEKeySetting::SaveDevEKeyCfg(QStringLiteral("DEV_X"), none, Json::Value()));
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(StoreBackup, Import)
{
    const Json::Value tree = IEKeySetting::Root();
    const Json::Value keyboards = Keyboards(kDev);
    const char* node = R"({"Brightness": 5})";
    // The table pins three rules. "RDCode" must name the device as a whole, though blanks and case
    // are ignored: " dev_a " passes for DEV_A while "DEV_AB" does not. "EKeyCfg" must be an
    // object. "VKList" may be missing, which keeps the keyboards, or null or an empty array, which
    // clears them; an object or a string refuses the whole import, even beside a good "EKeyCfg".
    // The closing zero byte is optional, as the first two cases show.
    const struct {
        QByteArray file; // empty: no file at all
        bool ok;
        bool keyboardsCleared;
    } cases[] = {
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": "DEV_A", "VKList": null})" + QByteArray(1, '\0'), true, true },
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": " dev_a "})", true, false }, // no "VKList": kept
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": "DEV_A", "VKList": []})", true, true },
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": "DEV_B", "VKList": null})", false, false },
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": "DEV_AB"})", false, false },
        { R"({"EKeyCfg": [1], "RDCode": "DEV_A"})", false, false },
        { R"({"EKeyCfg": null, "RDCode": "DEV_A"})", false, false },
        { R"({"RDCode": "DEV_A"})", false, false },
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": 5})", false, false },
        { R"({"EKeyCfg": {"Brightness": 5}})", false, false },
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": "DEV_A", "VKList": {"LayoutType": 1}})", false, false },
        { R"({"EKeyCfg": {"Brightness": 5}, "RDCode": "DEV_A", "VKList": "x"})", false, false },
        { R"([{"EKeyCfg": {}}])", false, false },
        { "not json", false, false },
        { "", false, false },
    };
    for (const auto& c : cases) {
        // Each case starts from the same tree and keyboards, so an accepted import cannot colour
        // the next case. The old file goes too, or the last case would read its predecessor's file
        // instead of finding none.
        IEKeySetting::Root() = tree;
        ZVKeyboardMng::ResetDevVKeyboard(kDev, keyboards);
        QFile::remove(BackupPath());
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(WriteAll(BackupPath(), c.file));
        }

        EXPECT_EQ(TestHelper::ReadAndTakeBackup(kDev, BackupPath()), c.ok) << c.file.constData();
        // The whole tree is compared, so a node stored under " dev_a " would show up as an extra
        // member, and a refused import must leave everything as it was.
        Json::Value expected = tree;
        if (c.ok)
            expected["DEV_A"] = Parse(node); // under the device's own name
        EXPECT_EQ(IEKeySetting::Root(), expected) << c.file.constData();
        EXPECT_EQ(Keyboards(kDev), c.keyboardsCleared ? Json::Value() : keyboards) << c.file.constData();
    }
}

TEST_F(StoreBackup, SaveAsAndReset)
{
    // Brings the store's file up to date with the tree, so that the copy and the file can be
    // compared byte for byte.
    IEKeySetting::Save();
    const QString copy = m_data.path() + QStringLiteral("/copies/all.dt");
    ASSERT_TRUE(IEKeySetting::SaveAs(copy));
    EXPECT_EQ(ReadAll(copy), ReadAll(FilePath()));
    // Saving a copy must not redirect later saves to it.
    EXPECT_EQ(IEKeySetting::SaveFullPath(), FilePath());

    // A folder in the way fails the write.
    ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral(".d")));
    EXPECT_FALSE(IEKeySetting::SaveAs(copy + QStringLiteral(".d")));
    EXPECT_FALSE(IEKeySetting::SaveDevEKeyCfg(kDev, copy + QStringLiteral(".d"), Keyboards(kDev)));

    // The reset adds a node for a device the tree lacks, whereas SaveDevEKeyCfg refuses one. For
    // DEV_A it replaces rather than merges: the "Apps" loaded in SetUp are gone afterwards.
    Json::Value node = Parse(R"({"Brightness": 1})");
    EXPECT_TRUE(IEKeySetting::ResetDevEKeyCfg(QStringLiteral("DEV_N"), node));
    EXPECT_TRUE(IEKeySetting::ResetDevEKeyCfg(kDev, node));
    EXPECT_EQ(IEKeySetting::Root()["DEV_N"], node);
    EXPECT_EQ(IEKeySetting::Root()["DEV_A"], node);
    EXPECT_EQ(ReadAll(copy), ReadAll(FilePath())); // saves nothing
}

// A backup whose numbers lie beyond 32 bits is imported as it stands, and
// the store reads each of them within its range: the whole tablet on the
// whole first display.
TEST_F(StoreBackup, ImportedNumbersBeyondTheirRangesReadWithinThem)
{
    const char* const members[] = {"AreaModel", "Left", "Top", "Right", "Bottom", "ScreenNum", "RotateAngle",
                                   "ScreenMapAreaLeft", "ScreenMapAreaTop", "ScreenMapAreaRight",
                                   "ScreenMapAreaBottom"};
    // In turn: one above the largest 32-bit int, one below the smallest, one above the largest
    // signed 64-bit value, and 2 to the power 64 written as a real, just past the largest unsigned
    // 64-bit value.
    for (const char* number : {"2147483648", "-2147483649", "9223372036854775808", "18446744073709551616.0"}) {
        SCOPED_TRACE(number);
        std::string node;
        for (const char* m : members)
            node += std::string(node.empty() ? "{" : ", ") + "\"" + m + "\": " + number;
        node += "}";
        ASSERT_TRUE(WriteAll(BackupPath(), QByteArray::fromStdString(R"({"EKeyCfg": )" + node + R"(, "RDCode": "DEV_A"})")));
        ASSERT_TRUE(TestHelper::ReadAndTakeBackup(kDev, BackupPath()));
        // The tree keeps the numbers unclamped; they are brought into range only when
        // GetAreaConfig reads them.
        EXPECT_EQ(Json::FastWriter().write(IEKeySetting::Root()["DEV_A"]), Json::FastWriter().write(Parse(node)));
        sUIAreaConfig a;
        ASSERT_TRUE(IEKeySetting::GetAreaConfig(kDev, a));
        EXPECT_EQ(a.AreaModel, sUIAreaConfig::Area_Whole);
        EXPECT_EQ(a.ScreenNum, 0);
        EXPECT_EQ(a.RotateAngle, 0);
        const float read[] = {a.Left, a.Top, a.Right, a.Bottom, a.ScreenMapAreaLeft, a.ScreenMapAreaTop,
                              a.ScreenMapAreaRight, a.ScreenMapAreaBottom};
        // The result is the whole area, not the nearest bound: Left reads 0 even from 2147483648,
        // and Right reads 1 even from -2147483649. Entries 0 to 3 are the tablet's sides and 4 to
        // 7 the screen's.
        const float whole[] = {0, 0, 1, 1, 0, 0, 1, 1};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(read[i], whole[i]) << i;
    }
}
