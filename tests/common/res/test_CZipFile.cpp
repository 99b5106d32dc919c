/*
 * Packs small folders with CZipFile, to a file or to memory, and reads the result back with ZUnZip
 * to compare it with the source. Most tests build their input with Folder, and ExpectContent holds
 * the checks shared by the file and memory paths. Progress messages go over the command bus and
 * are gathered by Reports, which must exist before packing starts. The last test leaves archives
 * aside and converts the message structs to JSON and back.
 */
#include "common/res/CZipFile.h"
#include "common/res/ZUnZip.h"
#include "tests/common/res/ResTestUtil.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ResTest;

namespace {

// The length is given because the text contains a NUL: a, b, NUL, c, d and 0xff make 6 bytes.
// Without it the array would end after "ab".
const QByteArray kBytes("ab\0cd\xff", 6);
// Starts with a UTF-8 byte order mark, which GetJson has to get past, and holds one three-byte
// UTF-8 character.
const QByteArray kJson("\xEF\xBB\xBF{\"k\": [1, \"\xE4\xB8\xAD\"]}");

// A folder of three files at two depths.
struct Folder {
    // Must stay declared before root: members are initialised in declaration order, and root is
    // built from tmp.path().
    QTemporaryDir tmp;
    QString root;
    Folder() : root(tmp.path() + "/src")
    {
        WriteFile(root + "/a.bin", kBytes);
        WriteFile(root + "/cfg/x.json", kJson);
        WriteFile(root + "/img/dot.png", Png(3, 2, qRgb(10, 200, 30)));
    }
};

// Expects exactly the three files of Folder. A failed ASSERT returns from this helper alone, not
// from the calling test.
void ExpectContent(const ZUnZip& zip)
{
    EXPECT_EQ(zip.Count(), 3);
    EXPECT_EQ(zip.GetZipItemData("a.bin"), kBytes);
    // Entry names are case-sensitive, and an unknown name gives empty data.
    EXPECT_TRUE(zip.GetZipItemData("A.bin").isEmpty());
    const QImage img = zip.GetImg("img/dot.png");
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.pixel(1, 1), qRgb(10, 200, 30));
    const Json::Value v = zip.GetJson("cfg/x.json");
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v["k"][1].asString(), "\xE4\xB8\xAD");
    const auto sizes = zip.GetZipFileSizeInfo();
    EXPECT_GT(sizes.first, 0);
    // The second size is the sum of the unpacked entries. The image is measured through the
    // archive because Folder does not keep its bytes.
    EXPECT_EQ(sizes.second, kBytes.size() + kJson.size() + zip.GetZipItemData("img/dot.png").size());
}

} // namespace

TEST(CZipFile, PackedFileReadsBack)
{
    Folder f;
    // None of these three folders exists yet, so ZipDirTo has to create them.
    const QString zipFile = f.tmp.path() + "/made/on/demand/out.zip";
    ASSERT_TRUE(CZipFile::ZipDirTo(f.root, zipFile, QString()));
    ZUnZip zip;
    ASSERT_TRUE(zip.OpenZip(zipFile));
    ExpectContent(zip);
}

TEST(CZipFile, PackedMemoryReadsBackAfterSourceIsGone)
{
    Folder f;
    auto bytes = std::make_unique<QByteArray>();
    ASSERT_TRUE(CZipFile::ZipDirToMem(f.root, *bytes, QString()));
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(bytes->data(), bytes->size()));
    // The buffer is overwritten and then freed, so the checks below pass only if the archive no
    // longer depends on the caller's bytes.
    bytes->fill('\0');
    bytes.reset();
    EXPECT_EQ(zip.Name(), "Form Memery");
    ExpectContent(zip);
}

TEST(CZipFile, ReportsRatesInOrderThenFinal)
{
    Folder f;
    // A fourth file makes each step 100 / 4 = 25.
    WriteFile(f.root + "/z.txt", "z");
    Reports reports("Test_CZipFile_Rates");
    const QString zipFile = f.tmp.path() + "/out.zip";
    ASSERT_TRUE(CZipFile::ZipDirTo(f.root, zipFile, "Test_CZipFile_Rates"));
    reports.WaitDone();
    // One report per file in name order, then a closing one with status 1, no item name and the
    // rate 100 again.
    const std::vector<std::pair<QString, int>> expected = {
        {"/a.bin", 25}, {"/cfg/x.json", 50}, {"/img/dot.png", 75}, {"/z.txt", 100}, {"", 100}};
    ASSERT_EQ(reports.list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const sZipMsg m = sZipMsg::FromJson(reports.list[i]);
        SCOPED_TRACE(i);
        const bool last = i + 1 == expected.size();
        EXPECT_EQ(m.nStatus, last ? 1 : 0);
        EXPECT_EQ(m.nCompleteRate, expected[i].second);
        // Reports carry the full source path, not the name of the entry inside the archive.
        EXPECT_EQ(m.strItemName, last ? QString() : f.root + expected[i].first);
        EXPECT_EQ(m.strZipDir, f.root);
        EXPECT_EQ(m.strSaveAs, zipFile);
        EXPECT_TRUE(m.strErrMsg.isEmpty());
    }
}

TEST(CZipFile, EntryNamesCutOnlyTheLeadingFolder)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/d/x";
    WriteFile(root + "/a/b.txt", "1");
    // Repeats the whole root path below root. With tmp at /tmp/T the file is
    // /tmp/T/d/x/tmp/T/d/x/b.txt, and its entry must be tmp/T/d/x/b.txt. Cutting each occurrence
    // of root would leave b.txt and clash with the next file.
    WriteFile(root + tmp.path() + "/d/x/b.txt", "2");
    WriteFile(root + "/b.txt", "3");
    QByteArray out;
    ASSERT_TRUE(CZipFile::ZipDirToMem(root + "/", out, QString()));
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(out.data(), out.size()));
    EXPECT_EQ(zip.GetZipItemData("a/b.txt"), "1");
    EXPECT_EQ(zip.GetZipItemData("b.txt"), "3");
    EXPECT_EQ(zip.GetZipItemData(tmp.path().mid(1) + "/d/x/b.txt"), "2");
}

TEST(CZipFile, BackslashFolderForMemory)
{
    Folder f;
    QString folder = f.root;
    folder.replace('/', '\\');
    QByteArray out;
    ASSERT_TRUE(CZipFile::ZipDirToMem(folder, out, QString()));
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(out.data(), out.size()));
    EXPECT_EQ(zip.GetZipItemData("a.bin"), kBytes);
}

TEST(CZipFile, FolderWithoutFiles)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + "/empty/sub");
    // Filled beforehand to show that packing a folder without files succeeds and still clears the
    // output.
    QByteArray out("stale");
    EXPECT_TRUE(CZipFile::ZipDirToMem(tmp.path() + "/empty", out, QString()));
    EXPECT_TRUE(out.isEmpty());
    const QString zipFile = tmp.path() + "/e.zip";
    // Unlike the memory form, the file form leaves a real archive that opens and counts 0 entries.
    ASSERT_TRUE(CZipFile::ZipDirTo(tmp.path() + "/empty", zipFile, QString()));
    ZUnZip zip;
    EXPECT_TRUE(zip.OpenZip(zipFile));
    EXPECT_EQ(zip.Count(), 0);
}

TEST(CZipFile, UnwritableTargetFails)
{
    Folder f;
    WriteFile(f.tmp.path() + "/plain", "x");
    // Its folder cannot be made, or the path is a folder and cannot be written.
    EXPECT_FALSE(CZipFile::ZipDirTo(f.root, f.tmp.path() + "/plain/out.zip", QString()));
    QDir().mkpath(f.tmp.path() + "/taken.zip");
    EXPECT_FALSE(CZipFile::ZipDirTo(f.root, f.tmp.path() + "/taken.zip", QString()));
}

TEST(ZipMsg, JsonRoundTripAndWrongTypes)
{
    sUnZipMsg u;
    u.strZipFile = "a.zip";
    u.strUnZipToDir = "/t";
    u.strItemName = QString::fromUtf8("中/b");
    u.nStatus = 2;
    u.nCompleteRate = 100;
    const Json::Value uj = u.ToJson();
    EXPECT_TRUE(uj["nCompleteRate"].isUInt());
    const sUnZipMsg u2 = sUnZipMsg::FromJson(uj);
    EXPECT_EQ(u2.strItemName, u.strItemName);
    EXPECT_EQ(u2.strUnZipToDir, "/t");
    EXPECT_EQ(u2.nStatus, 2);
    EXPECT_EQ(u2.nCompleteRate, 100u);

    Json::Value bad;
    bad["strZipDir"] = 5;
    bad["nStatus"] = "1";
    // 4000000000 is above 2147483647, the largest 32-bit int, so the signed rate must read as 0
    // and not as a wrapped number.
    bad["nCompleteRate"] = Json::Value(Json::UInt(4000000000u));
    const sZipMsg z = sZipMsg::FromJson(bad);
    EXPECT_TRUE(z.strZipDir.isEmpty());
    EXPECT_EQ(z.nStatus, 0);
    EXPECT_EQ(z.nCompleteRate, 0);
    // A value that is not an object at all gives a message with default fields.
    EXPECT_EQ(sUnZipMsg::FromJson(Json::Value("text")).nStatus, 0);
}
