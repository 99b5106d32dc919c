#include "common/res/ZUnZip.h"
#include "tests/common/res/ResTestUtil.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ResTest;

namespace {

QStringList FilesBelow(const QString& root)
{
    QStringList out;
    QDir dir(root);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (fi.isDir() && !fi.isSymLink())
            out += FilesBelow(fi.filePath());
        else
            out << fi.filePath();
    }
    return out;
}

} // namespace

TEST(ZUnZip, ClosedAndMissingArchives)
{
    ZUnZip closed;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.Count(), 0);
    EXPECT_TRUE(closed.GetZipItemData("a").isEmpty());
    EXPECT_EQ(closed.GetImgP("a"), nullptr);
    EXPECT_TRUE(closed.GetIcon("a").isNull());
    EXPECT_TRUE(closed.GetJson("a").isNull());
    EXPECT_EQ(closed.GetZipFileSizeInfo(), std::make_pair(qint64(0), qint64(0)));
    EXPECT_FALSE(closed.UnZipFileToPath(QDir::tempPath(), QString()));

    ZUnZip missing("/nonexistent/none.zip");
    EXPECT_TRUE(missing.IsOpen());
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_TRUE(missing.GetZipItemData("a").isEmpty());
    EXPECT_FALSE(missing.OpenZip("/nonexistent/none.zip"));
    EXPECT_TRUE(missing.IsOpen());
}

TEST(ZUnZip, LoadRefusesNoData)
{
    char byte = 0;
    ZUnZip zip;
    const QByteArray good = Zip({{"a", "1"}});
    ASSERT_TRUE(zip.Load(const_cast<char*>(good.data()), good.size()));
    EXPECT_FALSE(zip.Load(nullptr, 10));
    EXPECT_FALSE(zip.IsOpen());
    ASSERT_TRUE(zip.Load(const_cast<char*>(good.data()), good.size()));
    EXPECT_FALSE(zip.Load(&byte, 0));
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(zip.Name(), "Form Memery");
}

TEST(ZUnZip, DecodesEntriesByKind)
{
    const QByteArray png = Png(5, 4, qRgb(255, 0, 0));
    QByteArray data = Zip({{"img.png", png},
                           {"junk.png", "not a picture"},
                           {"bom.json", "\xEF\xBB\xBF{\"a\": 1}"},
                           {"zero.json", QByteArray("{}\0garbage", 10)},
                           {"comment.json", "// note\n[1, 2]"},
                           {"bad.json", "{\"a\":"},
                           {"empty", ""}});
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(data.data(), data.size()));

    std::unique_ptr<QImage> img(zip.GetImgP("img.png"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(5, 4));
    std::unique_ptr<QImage> junk(zip.GetImgP("junk.png"));
    ASSERT_TRUE(junk);
    EXPECT_TRUE(junk->isNull());
    EXPECT_EQ(zip.GetImgP("empty"), nullptr);
    EXPECT_EQ(zip.GetImgP("missing"), nullptr);
    EXPECT_TRUE(zip.GetImg("junk.png").isNull());

    const QIcon icon = zip.GetIcon("img.png");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(5, 4).toImage().pixel(2, 2), qRgb(255, 0, 0));
    std::unique_ptr<QIcon> iconP(zip.GetIconP("img.png"));
    ASSERT_TRUE(iconP);
    EXPECT_FALSE(iconP->isNull());
    EXPECT_EQ(zip.GetIconP("empty"), nullptr);
    std::unique_ptr<QIcon> junkIcon(zip.GetIconP("junk.png"));
    ASSERT_TRUE(junkIcon);
    EXPECT_TRUE(junkIcon->isNull());
    EXPECT_TRUE(zip.GetIcon("missing").isNull());

    struct Case { const char* name; Json::Value expect; };
    Json::Value obj(Json::objectValue);
    obj["a"] = 1;
    Json::Value arr(Json::arrayValue);
    arr.append(1);
    arr.append(2);
    const Case cases[] = {{"bom.json", obj},
                          {"zero.json", Json::Value(Json::objectValue)},
                          {"comment.json", arr},
                          {"bad.json", Json::Value()},
                          {"empty", Json::Value()},
                          {"missing", Json::Value()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zip.GetJson(c.name), c.expect);
    }
}

TEST(ZUnZip, ExtractsWithReportsInArchiveOrder)
{
    QTemporaryDir tmp;
    const QByteArray data = Zip({{"b.txt", "B"}, {"sub/a.txt", "A"}, {"dir", "", Entry::Dir}, {"empty.txt", ""}});
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
    Reports reports("Test_ZUnZip_Extract");
    const QString target = tmp.path() + "/out";
    ASSERT_TRUE(zip.UnZipFileToPath(target, "Test_ZUnZip_Extract"));
    reports.WaitDone();
    EXPECT_EQ(ReadFile(target + "/b.txt"), "B");
    EXPECT_EQ(ReadFile(target + "/sub/a.txt"), "A");
    EXPECT_TRUE(QFileInfo(target + "/dir").isDir());
    EXPECT_TRUE(QFileInfo(target + "/empty.txt").isFile());

    const QStringList items = {"b.txt", "sub/a.txt", "empty.txt", ""};
    ASSERT_EQ(reports.list.size(), size_t(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const sUnZipMsg m = sUnZipMsg::FromJson(reports.list[size_t(i)]);
        const bool last = i + 1 == items.size();
        EXPECT_EQ(m.strItemName, items[i]);
        EXPECT_EQ(m.nStatus, last ? 1 : 0);
        EXPECT_EQ(m.nCompleteRate, last ? 100u : 0u);
        EXPECT_EQ(m.strZipFile, "Form Memery");
        EXPECT_EQ(m.strUnZipToDir, target);
    }
}

TEST(ZUnZip, ExtractsFromFileWithoutReports)
{
    QTemporaryDir tmp;
    const QString zipFile = tmp.path() + "/a.zip";
    WriteFile(zipFile, Zip({{"x/y.txt", "Y"}}));
    Reports reports("Test_ZUnZip_Quiet");
    ASSERT_TRUE(ZUnZip::UnZipFileToPath(zipFile, tmp.path() + "/out", QString()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.list.empty());
    EXPECT_EQ(ReadFile(tmp.path() + "/out/x/y.txt"), "Y");
}

TEST(ZUnZip, RefusesEntriesThatLeaveTheFolder)
{
    QTemporaryDir tmp;
    const QString outside = tmp.path() + "/outside";
    QDir().mkpath(outside);
    struct Case { const char* label; Entry evil; };
    const Case cases[] = {
        {"parent", {"../x", "evil"}},
        {"parent inside", {"a/../../x", "evil"}},
        {"absolute", {outside + "/abs.txt", "evil"}},
        {"backslash", {"..\\x", "evil"}},
        {"link", {"lnk", outside.toUtf8(), Entry::Link}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& name : {QString(), QString("Test_ZUnZip_Evil")}) {
            const QString target = tmp.path() + "/t/target";
            QDir(tmp.path() + "/t").removeRecursively();
            const QByteArray data = Zip({{"ok.txt", "fine"}, c.evil});
            ZUnZip zip;
            ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
            Reports reports("Test_ZUnZip_Evil");
            EXPECT_FALSE(zip.UnZipFileToPath(target, name));
            EXPECT_EQ(FilesBelow(tmp.path()), QStringList()) << "nothing written anywhere";
            if (!name.isEmpty()) {
                reports.WaitDone();
                ASSERT_EQ(reports.list.size(), 1u);
                EXPECT_EQ(sUnZipMsg::FromJson(reports.list[0]).nStatus, 2);
            }
        }
    }
}

TEST(ZUnZip, LinkOnDiskDoesNotLeadOutside)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/target";
    QDir().mkpath(target);
    QDir().mkpath(tmp.path() + "/outside");
    ASSERT_TRUE(QFile::link(tmp.path() + "/outside", target + "/lnk"));
    const QByteArray data = Zip({{"lnk/f.txt", "evil"}});
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
    EXPECT_FALSE(zip.UnZipFileToPath(target, QString()));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/outside/f.txt"));
}

TEST(ZUnZip, FailuresStopWithStatusTwo)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/t";
    WriteFile(target + "/f", "a file where a folder should be");
    QDir().mkpath(target + "/d.txt");   // a folder where a file should be
    struct Case { const char* entry; QString err; };
    const Case cases[] = {
        {"f/g.txt", "CreateDirectory fail!    strFile:" + target + "/f/g.txt"},
        {"d.txt", "Write file fail!    strFile:" + target + "/d.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QByteArray data = Zip({{"a.txt", "A"}, {c.entry, "X"}, {"z.txt", "Z"}});
        ZUnZip zip;
        ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
        Reports reports("Test_ZUnZip_Fail");
        EXPECT_FALSE(zip.UnZipFileToPath(target, "Test_ZUnZip_Fail"));
        reports.WaitDone();
        ASSERT_EQ(reports.list.size(), 2u);
        const sUnZipMsg m = sUnZipMsg::FromJson(reports.list[1]);
        EXPECT_EQ(m.nStatus, 2);
        EXPECT_EQ(m.strErrMsg, c.err);
        EXPECT_EQ(m.strItemName, c.entry);
        EXPECT_FALSE(QFileInfo::exists(target + "/z.txt"));
        EXPECT_FALSE(zip.UnZipFileToPath(target, QString()));
    }
}
