/*
 * Runs ZFileCopy's JSON copy commands on real folders and checks two results: the returned report,
 * compared as exact text, and the files that end up in the target. ParseAndDoCfgItem takes one
 * parsed command, while ParseAndDoCfgCmd takes the text of a whole list. Small helpers rebuild the
 * expected report lines, and a fixture gives each tree test its own source folder. Copying never
 * replaces a file, so tests that copy repeatedly clear the target between runs.
 */
#include "common/files/ZFileCopy.h"

#include "common/files/ZDirObj.h"
#include "common/text/ZStrCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT_TRUE leaves only this helper, not the calling test, and it needs the void return
// type. The file is closed when f goes out of scope.
void Write(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// Relative paths of the files below root.
QStringList Files(const QString& root)
{
    QStringList out;
    std::vector<QString> files;
    // The order is the one the enumeration delivers and is not sorted here; the expected lists
    // rely on it, with folders and files mixed by name (cache/c.txt before noext).
    ZDirObj::EnumAllFilesWF("*", root, files);
    for (const QString& f : files)
        out << QDir(root).relativeFilePath(f);
    return out;
}

QString Ok(const QString& path)
{
    return QString::fromUtf8("同步成功:") + path + '\n';
}

QString Failed(const QString& path)
{
    // The error code is read at call time instead of being written into the tests. Passing both
    // values in one arg() call keeps a percent sign in the path from being taken as a placeholder.
    return QString::fromUtf8("同步失败 Err=%1:%2\n").arg(ZDirObj::GetLastError(), path);
}

// The report's last line, without a newline, so tests can match it with endsWith. The fixed words
// in front make the whole success count match: 12 copied files would not pass for 2.
QString Summary(int done, int failed)
{
    return QString::fromUtf8("同步完毕  成功:%1个  失败:%2").arg(done).arg(failed);
}

Json::Value Command(const QString& from, const QString& to)
{
    Json::Value c;
    c["FromDir"] = ZStrCoding::QStringToUTF8(from);
    c["ToDir"] = ZStrCoding::QStringToUTF8(to);
    return c;
}

// Two ordinary files at different depths plus a dot file. The target folder is not created here,
// so the copy has to make it.
class ZFileCopyTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        d = tmp.path();
        src = d + "/src";
        dst = d + "/dst";
        Write(src + "/a.txt");
        Write(src + "/x/y.txt");
        // No expected list or count includes this file: a plain copy of the tree reports 2 files,
        // not 3.
        Write(src + "/.hidden");
    }
    QTemporaryDir tmp;
    QString d, src, dst;
};

} // namespace

TEST(ZFileCopy, UnusableCommandTexts)
{
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgCmd("[]"), QString());
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgCmd("// none\n[]"), QString());
    for (const char* text : {"", "not json", "{\"ToDir\":\"/x\"}", "[1,"})
        EXPECT_EQ(ZFileCopy::ParseAndDoCfgCmd(text), QString::fromUtf8("解析命令失败")) << text;
}

TEST(ZFileCopy, MissingKeys)
{
    Json::Value noTarget;
    noTarget["FromDir"] = "/a";
    const QString noTargetText =
        QString::fromUtf8("命令格式错误,找不到[ToDir]项:\n") + ZStrCoding::JsonToString(noTarget) + "\n\n\n";
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgItem(noTarget), noTargetText);
    // The list version adds three newlines after each command's report, so this error, which
    // already ends in three, ends in six.
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgCmd("[{\"FromDir\":\"/a\"}]"), noTargetText + "\n\n\n");

    Json::Value noSource;
    noSource["ToDir"] = "/b";
    // The comma in this message is full-width, unlike the ASCII one in the ToDir message, and the
    // comparison is exact.
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgItem(noSource),
              QString::fromUtf8("命令格式错误，找不到[FromDir] 或 [SrcFiles]项:\n") + ZStrCoding::JsonToString(noSource)
                  + "\n\n\n");
}

TEST(ZFileCopy, ValuesOfTheWrongKindAreRejected)
{
    const QString prefix = QString::fromUtf8("命令格式错误:\n");
    // First come values that are not objects, then path entries that are not strings, then ignore
    // lists that are not an array or hold a nested array.
    const char* bad[] = {
        "5", "\"text\"", "[1]",
        "{\"ToDir\":{}, \"FromDir\":\"/a\"}",
        "{\"ToDir\":\"/b\", \"FromDir\":[1]}",
        "{\"ToDir\":\"/b\", \"SrcFiles\":[{}]}",
        "{\"ToDir\":\"/b\", \"FromDir\":\"/a\", \"IgnoreFolder\":\"/a\"}",
        "{\"ToDir\":\"/b\", \"FromDir\":\"/a\", \"IgnoreFileType\":[[\".x\"]]}",
    };
    for (const char* text : bad) {
        const Json::Value command = ZStrCoding::StringToJson(text);
        EXPECT_TRUE(ZFileCopy::ParseAndDoCfgItem(command).startsWith(prefix)) << text;
    }
}

TEST_F(ZFileCopyTree, CopiesTheTreeWithItsLayout)
{
    const QString report = ZFileCopy::ParseAndDoCfgItem(Command(src, dst));
    EXPECT_EQ(report, Ok(src + "/a.txt") + Ok(src + "/x/y.txt") + Summary(2, 0));
    EXPECT_EQ(Files(dst), QStringList({"a.txt", "x/y.txt"}));

    // Nothing is replaced: a second run fails on every file.
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgItem(Command(src, dst)),
              Failed(src + "/a.txt") + Failed(src + "/x/y.txt") + Summary(0, 2));
}

TEST_F(ZFileCopyTree, TrailingSlashesStayInsideTheTarget)
{
    for (const QString& from : {src + "/", "  " + src + "  "}) {
        // Without this the second round would find the files of the first and fail on both.
        QDir(dst).removeRecursively();
        const QString report = ZFileCopy::ParseAndDoCfgItem(Command(from, dst + "/"));
        EXPECT_TRUE(report.endsWith(Summary(2, 0))) << report.toStdString();
        EXPECT_EQ(Files(dst), QStringList({"a.txt", "x/y.txt"}));
        // This is the name that joining target and file without a separator would give.
        EXPECT_FALSE(QFile::exists(d + "/dsta.txt"));
    }
}

// A file from SrcFiles keeps only its name, so x/y.txt arrives as y.txt. A missing source is
// counted as failed and gets its own line.
TEST_F(ZFileCopyTree, SingleFilesGoStraightIntoTheTarget)
{
    Json::Value c;
    c["ToDir"] = ZStrCoding::QStringToUTF8(dst);
    c["SrcFiles"].append(ZStrCoding::QStringToUTF8(src + "/x/y.txt"));
    c["SrcFiles"].append(ZStrCoding::QStringToUTF8(src + "/missing.txt"));
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgItem(c), Ok(src + "/x/y.txt") + Failed(src + "/missing.txt") + Summary(1, 1));
    EXPECT_EQ(Files(dst), QStringList({"y.txt"}));
}

TEST_F(ZFileCopyTree, Exclusions)
{
    Write(src + "/cache/c.txt");
    Write(src + "/cache2/k.txt");
    Write(src + "/y.log");
    Write(src + "/z.LOG");
    Write(src + "/noext");
    struct Case {
        const char* types;
        QStringList folders;
        QStringList copied;
    };
    // Extensions match case-sensitively (.log leaves z.LOG in), and "." stands for files without
    // an extension. Ignoring cache must not drop cache2, with or without a trailing slash.
    const Case cases[] = {
        {"[\".log\"]", {}, {"a.txt", "cache/c.txt", "cache2/k.txt", "noext", "x/y.txt", "z.LOG"}},
        {"[\".\"]", {}, {"a.txt", "cache/c.txt", "cache2/k.txt", "x/y.txt", "y.log", "z.LOG"}},
        {"[]", {src + "/cache"}, {"a.txt", "cache2/k.txt", "noext", "x/y.txt", "y.log", "z.LOG"}},
        {"[]", {src + "/cache/"}, {"a.txt", "cache2/k.txt", "noext", "x/y.txt", "y.log", "z.LOG"}},
        {"[]", {""}, {}},
    };
    for (const Case& k : cases) {
        QDir(dst).removeRecursively();
        Json::Value c = Command(src, dst);
        c["IgnoreFileType"] = ZStrCoding::StringToJson(k.types);
        // Set explicitly so that a case without folders still sends an empty array.
        c["IgnoreFolder"] = Json::Value(Json::arrayValue);
        for (const QString& f : k.folders)
            c["IgnoreFolder"].append(ZStrCoding::QStringToUTF8(f));
        const QString report = ZFileCopy::ParseAndDoCfgItem(c);
        EXPECT_TRUE(report.endsWith(Summary(k.copied.size(), 0))) << report.toStdString();
        EXPECT_EQ(Files(dst), k.copied) << k.types;
    }
}

TEST_F(ZFileCopyTree, CommandListRunsInOrder)
{
    const std::string text = "[{\"FromDir\":\"" + ZStrCoding::QStringToUTF8(src + "/x") + "\",\"ToDir\":\""
                             + ZStrCoding::QStringToUTF8(dst) + "\"}, {\"FromDir\":\"" + ZStrCoding::QStringToUTF8(d + "/none")
                             + "\",\"ToDir\":\"" + ZStrCoding::QStringToUTF8(dst) + "\"}]";
    // Reports follow the order of the commands. A source folder that does not exist gives a
    // summary of zero counts, not an error.
    EXPECT_EQ(ZFileCopy::ParseAndDoCfgCmd(text), Ok(src + "/x/y.txt") + Summary(1, 0) + "\n\n\n" + Summary(0, 0) + "\n\n\n");
    EXPECT_EQ(Files(dst), QStringList({"y.txt"}));
}
