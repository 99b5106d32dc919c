// Keeping a damaged file aside as "<file>.bad".
#include "common/files/ZBadFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

} // namespace

TEST(ZBadFile, KeepsTheNewestCopyAndLeavesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cfg.json");
    EXPECT_EQ(ZBadFile::PathOf(path), path + ".bad");
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    const QByteArray texts[] = {QByteArray("{\"a\":1}\0x", 9), "second, longer text", ""};
    for (const QByteArray& text : texts) {
        ASSERT_TRUE(TestHelper::WriteFile(path, text));
        ASSERT_TRUE(ZBadFile::KeepAside(path, QStringLiteral("damaged")));
        EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), text);
        EXPECT_EQ(TestHelper::ReadFile(path), text);
    }
    // The text as read, whatever the file holds now.
    ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray("as read"), QStringLiteral("damaged")));
    EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), QByteArray("as read"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"cfg.json", "cfg.json.bad"}));
    EXPECT_EQ(log.Lines().filter("as " + path + ".bad: damaged").size(), 4);
}

TEST(ZBadFile, FalseAndALogLineWhenNothingCanBeKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cfg.json");
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    EXPECT_FALSE(ZBadFile::KeepAside(path, QStringLiteral("damaged")));   // no file to read
    ASSERT_TRUE(TestHelper::WriteFile(path, "text"));
    ASSERT_TRUE(QDir().mkpath(path + ".bad/in-the-way"));
    EXPECT_FALSE(ZBadFile::KeepAside(path, QStringLiteral("damaged")));
    EXPECT_EQ(TestHelper::ReadFile(path), QByteArray("text"));
    EXPECT_EQ(log.Lines().filter("Cannot keep " + path).size(), 2) << log.Lines().join('\n').toStdString();
}
