// Capability catalogue: look-ups by exact name, language masks, dial configurations.
#include "settings/catalog/IDevCfg.h"
#include "tests/support/BundleFixture.h"

#include <QBuffer>
#include <QtGui/private/qzipwriter_p.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace {

// Feeds small hand-written catalogues to IDevCfg and checks what its static look-ups answer. The
// catalogue is shared by the whole process, so the fixture loads this text before each of its
// tests and an empty one afterwards. The two load tests at the end go through a zip archive in a
// bundle instead and have to clear the catalogue themselves. T501 mixes value kinds so that
// conversions show, while the other entries cover letter case, a missing member and a negative
// number.
const char* kCatalogue = R"({
  "T501": {"Langs": 20, "LCD": 1, "Dormant": true, "hkeyNum": 6, "skeyNum": 4, "mkeyNum": 2,
           "PenKeyCount": 2, "penModel": "P05", "ProductName": "\u677f", "ProductName_Abroad": "Board",
           "isMonitor": 0, "bluetooth": "yes", "battery": [1], "EnableKeyGroup": {},
           "MKeyConfig": {"MKey0": {"MKeyType": 3, "FuncGroupCount": 4}, "MKey10": {"MKeyType": 2}}},
  "t501": {"Langs": 0},
  "NoLangs": {},
  "Neg": {"Langs": -8}
})";

class DevCfgTest : public ::testing::Test {
protected:
    void SetUp() override { IDevCfg::LoadFromMemory(kCatalogue); }
    void TearDown() override { IDevCfg::LoadFromMemory(QByteArray()); }
};

TEST_F(DevCfgTest, LanguageMasks)
{
    // Three outcomes are kept apart: a stored mask comes back as it is, even when negative; an
    // entry whose mask is 0 or missing gives -1; a name without an entry gives 0. The trailing
    // blank makes a different name, so names are not trimmed.
    const struct { const char* name; int langs; } cases[] = {
        {"T501", 20}, {"t501", -1}, {"NoLangs", -1}, {"Neg", -8},
        {"Missing", 0}, {"T501 ", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IDevCfg::GetLangs(c.name), c.langs) << c.name;
}

TEST_F(DevCfgTest, RecordReadsEveryKindAndWrongTypesAsDefaults)
{
    sDevCfg_ForClient info;
    ASSERT_TRUE(IDevCfg::GetDevCfgInfo("T501", info));
    EXPECT_TRUE(info.LCD);            // number 1
    EXPECT_TRUE(info.Dormant);
    EXPECT_FALSE(info.isMonitor);     // number 0
    EXPECT_FALSE(info.bluetooth);     // a text is no truth value
    EXPECT_FALSE(info.battery);       // nor an array
    // The empty object reads as false like the text and the array; of the kinds tested here,
    // numbers and booleans can switch a flag on.
    EXPECT_FALSE(info.EnableKeyGroup);
    EXPECT_EQ(info.hkeyNum, 6);
    EXPECT_EQ(info.skeyNum, 4);
    EXPECT_EQ(info.mkeyNum, 2);
    EXPECT_EQ(info.PenKeyCount, 2);
    EXPECT_EQ(info.penModel, "P05");
    // These three bytes are the UTF-8 form of U+677F, which the catalogue writes as a JSON escape,
    // so the escape has to be decoded on the way into the record.
    EXPECT_EQ(info.ProductName, QString::fromUtf8("\xe6\x9d\xbf"));
    EXPECT_EQ(info.ProductName_Abroad, "Board");

    // The cached answer equals the first.
    sDevCfg_ForClient again;
    ASSERT_TRUE(IDevCfg::GetDevCfgInfo("T501", again));
    EXPECT_EQ(again.hkeyNum, 6);
    EXPECT_EQ(again.ProductName_Abroad, "Board");
    EXPECT_TRUE(again.Dormant);
}

TEST_F(DevCfgTest, UnknownNameLeavesRecordAsItWas)
{
    // The last name ends in a lower-case letter l instead of the digit 1.
    for (const char* name : {"Missing", "T501 ", "t50l"}) {
        sDevCfg_ForClient info;
        // Values that differ from what a reset would leave, so a failed look-up that cleared or
        // partly filled the record would show.
        info.hkeyNum = 99;
        info.LCD = true;
        info.penModel = "keep";
        EXPECT_FALSE(IDevCfg::GetDevCfgInfo(name, info)) << name;
        EXPECT_EQ(info.hkeyNum, 99);
        EXPECT_TRUE(info.LCD);
        EXPECT_EQ(info.penModel, "keep");
    }
    // Case matters: "t501" is a model of its own.
    sDevCfg_ForClient lower;
    ASSERT_TRUE(IDevCfg::GetDevCfgInfo("t501", lower));
    // The entry exists but has no hkeyNum: the look-up succeeds and the missing count reads as 0.
    EXPECT_EQ(lower.hkeyNum, 0);
}

TEST_F(DevCfgTest, DialConfigurations)
{
    // MKey10 has no FuncGroupCount and is still found, with 0 groups. A dial that is not found
    // leaves cfg with the 1 and 1 of a fresh record. Index 1 also shows that MKey10 is not taken
    // for MKey1.
    const struct { const char* name; int index; bool found; int type; int groups; } cases[] = {
        {"T501", 0, true, 3, 4},
        {"T501", 10, true, 2, 0},
        {"T501", 1, false, 1, 1},
        {"NoLangs", 0, false, 1, 1},
        {"Missing", 0, false, 1, 1},
    };
    for (const auto& c : cases) {
        sMKeyItemConfig cfg;
        EXPECT_EQ(IDevCfg::GetDevConfig_MKeyType(c.name, c.index, cfg), c.found) << c.name << c.index;
        EXPECT_EQ(cfg.MKeyType, c.type) << c.name << c.index;
        EXPECT_EQ(cfg.FuncGroupCount, c.groups) << c.name << c.index;
    }
}

TEST_F(DevCfgTest, UnparsableOrNonObjectCatalogueFindsNothing)
{
    // Each text replaces the catalogue that SetUp loaded, in which T501 was known, so a failed
    // parse that kept the old content would be noticed. The third text is valid JSON but merely a
    // string.
    for (const char* text : {"{ broken", "[1, 2]", "\"T501\"", ""}) {
        IDevCfg::LoadFromMemory(text);
        sDevCfg_ForClient info;
        sMKeyItemConfig cfg;
        EXPECT_EQ(IDevCfg::GetLangs("T501"), 0) << text;
        EXPECT_FALSE(IDevCfg::GetDevCfgInfo("T501", info)) << text;
        EXPECT_FALSE(IDevCfg::GetDevConfig_MKeyType("T501", 0, cfg)) << text;
    }
}

TEST_F(DevCfgTest, ConcurrentFirstLookupsAgree)
{
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized, so each thread can write its own element
    // without a lock; -1 marks an element that was not written.
    std::vector<int> keys(8, -1);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &keys] {
            sDevCfg_ForClient info;
            for (int i = 0; i < 200; ++i)
                IDevCfg::GetDevCfgInfo(i % 2 ? "T501" : "t501", info);
            // One more look-up of T501, so that the stored count does not depend on which name the
            // loop ended with.
            IDevCfg::GetDevCfgInfo("T501", info);
            keys[t] = info.hkeyNum;
        });
    }
    for (auto& th : threads)
        th.join();
    for (int k : keys)
        EXPECT_EQ(k, 6);
}

TEST(DevCfgLoad, ReadsEntryOfDataArchiveAndToleratesItsAbsence)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    IDevCfg::LoadDevCfg();  // no archive
    EXPECT_EQ(IDevCfg::GetLangs("T501"), 0);

    QByteArray zip;
    {
        // The buffer and the writer live in this block, so both are finished with zip before it is
        // stored.
        QBuffer buf(&zip);
        buf.open(QIODevice::WriteOnly);
        QZipWriter w(&buf);
        w.addFile("TabletCfg.dt", QByteArray(kCatalogue));
        w.close();
    }
    ASSERT_TRUE(bundle.WriteRes("data.rs", zip));
    // The earlier attempt without an archive must not be remembered: this load has to find the new
    // file.
    IDevCfg::LoadDevCfg();
    EXPECT_EQ(IDevCfg::GetLangs("T501"), 20);
    IDevCfg::LoadFromMemory(QByteArray());
}

// A catalogue that is not read says which file and why.
TEST(DevCfgLoad, ACatalogueNotReadIsNamedWithItsReason)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    const QString archive = bundle.TabletRes() + "/data.rs";
    // Packs the entries into a zip and stores it as the bundle's data.rs in place of the one
    // before.
    const auto write = [&](const std::map<QString, QByteArray>& entries) {
        QByteArray zip;
        QBuffer buf(&zip);
        buf.open(QIODevice::WriteOnly);
        QZipWriter w(&buf);
        for (const auto& e : entries)
            w.addFile(e.first, e.second);
        w.close();
        return bundle.WriteRes("data.rs", zip);
    };
    QByteArray twice = kCatalogue;
    // Gives the object two members named T501; the quotes in the pattern confine the replacement
    // to the key.
    twice.replace("\"t501\"", "\"T501\"");
    // The order matters: the first case needs the bundle before a write has put an archive there.
    // Cutting after 40 bytes ends the text inside the first entry, so the parser's message with
    // its line position is expected.
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* why;
    } cases[] = {
        {"no archive", [] { return true; }, "the archive cannot be read"},
        {"no entry", [&] { return write({{"Other.dt", "{}"}}); }, "no such entry"},
        {"a model named twice", [&] { return write({{"TabletCfg.dt", twice}}); }, "Duplicate key: 'T501'"},
        {"cut short", [&] { return write({{"TabletCfg.dt", QByteArray(kCatalogue).left(40)}}); }, "Line "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        QString why;
        EXPECT_FALSE(IDevCfg::LoadDevCfg(&why));
        // The reason begins with the archive's path and the entry's name, even when the archive
        // itself is absent.
        EXPECT_TRUE(why.startsWith(archive + ": TabletCfg.dt: ")) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        EXPECT_EQ(IDevCfg::GetLangs("T501"), 0);
    }
    IDevCfg::LoadFromMemory(QByteArray());
}

} // namespace
