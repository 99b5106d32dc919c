// Copies aside of a damaged file: numbered, never replacing an earlier one,
// never written through a link, a bounded number kept.
#include "common/files/ZBadFile.h"
#include "common/files/ZOwnNames.h"
#include "platform/FileWrite.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The names in a folder, one line each (readable when a check fails).
std::string Names(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join('\n')
        .toStdString();
}

std::string Lines(const QStringList& list) { return list.join('\n').toStdString(); }

} // namespace

TEST(ZBadFile, EveryNewTextGetsACopyOfItsOwnAndTheFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cfg.json");
    EXPECT_EQ(ZBadFile::PathOf(path).toStdString(), (path + ".bad").toStdString());
    EXPECT_EQ(ZBadFile::PathOf(path, 3).toStdString(), (path + ".bad.3").toStdString());
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    const QByteArray texts[] = {QByteArray("{\"a\":1}\0x", 9), "second, longer text", ""};
    QStringList copies;
    for (const QByteArray& text : texts) {
        ASSERT_TRUE(TestHelper::WriteFile(path, text));
        QString copy;
        ASSERT_TRUE(ZBadFile::KeepAside(path, QStringLiteral("damaged"), &copy));
        copies << copy;
        EXPECT_EQ(TestHelper::ReadFile(copy), text);
        EXPECT_EQ(TestHelper::ReadFile(path), text);
    }
    EXPECT_EQ(Lines(copies), Lines({path + ".bad", path + ".bad.2", path + ".bad.3"}));
    // The text as read, whatever the file holds now; a text kept before is
    // not kept twice.
    QString copy;
    ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray("as read"), QStringLiteral("damaged"), &copy));
    EXPECT_EQ(copy.toStdString(), (path + ".bad.4").toStdString());
    ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray("second, longer text"), QStringLiteral("again"), &copy));
    EXPECT_EQ(copy.toStdString(), (path + ".bad.2").toStdString());
    EXPECT_EQ(Lines(ZBadFile::CopiesOf(path)),
              Lines({path + ".bad", path + ".bad.2", path + ".bad.3", path + ".bad.4"}));
    EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), QByteArray("{\"a\":1}\0x", 9));
    EXPECT_EQ(Names(dir.path()),
              Lines({"cfg.json", "cfg.json.bad", "cfg.json.bad.2", "cfg.json.bad.3", "cfg.json.bad.4"}));
    EXPECT_EQ(log.Lines().filter(": damaged").size(), 4);
    EXPECT_EQ(log.Lines().filter("kept as " + path + ".bad.2 already").size(), 1);
}

// Whatever has the next name stays as it is: a folder, a file someone put
// there, a link (to a file, or to nowhere, whose target is never made).
TEST(ZBadFile, ANameThatIsTakenIsPassedOverNeverWrittenThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("EKeySetting.dt");
    const QString target = dir.filePath("elsewhere");
    const QString nowhere = dir.filePath("nowhere");
    ASSERT_TRUE(TestHelper::WriteFile(target, "someone's file"));
    ASSERT_TRUE(QDir().mkpath(path + ".bad/in-the-way"));
    ASSERT_TRUE(QFile::link(target, path + ".bad.2"));
    ASSERT_TRUE(QFile::link(nowhere, path + ".bad.3"));
    ASSERT_TRUE(TestHelper::WriteFile(path + ".bad.4x", "not a copy's name"));

    QString copy;
    ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray("user text"), QStringLiteral("damaged"), &copy));
    EXPECT_EQ(copy.toStdString(), (path + ".bad.4").toStdString());
    EXPECT_EQ(TestHelper::ReadFile(copy), QByteArray("user text"));
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(TestHelper::ReadFile(target), QByteArray("someone's file"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(QFileInfo(path + ".bad").isDir());
    // Only the copies it made count as copies.
    EXPECT_EQ(Lines(ZBadFile::CopiesOf(path)), Lines({path + ".bad.4"}));
}

TEST(ZBadFile, TheNewestCopiesAreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("vk.js");
    ASSERT_TRUE(QDir().mkpath(path + ".bad"));   // not a copy: never removed
    const int made = ZBadFile::kKept + 3;
    for (int n = 1; n <= made; ++n)
        ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray::number(n), QStringLiteral("damaged")));
    QStringList kept;
    for (int n = made - ZBadFile::kKept + 1; n <= made; ++n)
        kept << ZBadFile::PathOf(path, n + 1);
    EXPECT_EQ(Lines(ZBadFile::CopiesOf(path)), Lines(kept));
    EXPECT_EQ(TestHelper::ReadFile(kept.last()), QByteArray::number(made));
    EXPECT_TRUE(QFileInfo(path + ".bad").isDir());
}

// Copies numbered up to the last number a copy's name may carry: the
// copies are numbered again from the first, in their order, so that a new
// copy is seen, is not made twice, and counts against the limit.
TEST(ZBadFile, TheNumberingNeverRunsPastTheNamesOfCopies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("EKeySetting.dt");
    ASSERT_TRUE(TestHelper::WriteFile(path + ".bad.999999990", "older"));
    ASSERT_TRUE(TestHelper::WriteFile(path + ".bad.999999999", "old"));
    QString copy;
    ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray("new"), QStringLiteral("damaged"), &copy));
    EXPECT_EQ(Lines(ZBadFile::CopiesOf(path)), Lines({path + ".bad", path + ".bad.2", path + ".bad.3"}));
    EXPECT_EQ(copy.toStdString(), (path + ".bad.3").toStdString());
    EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), QByteArray("older"));
    EXPECT_EQ(TestHelper::ReadFile(path + ".bad.2"), QByteArray("old"));
    EXPECT_EQ(TestHelper::ReadFile(copy), QByteArray("new"));
    ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray("new"), QStringLiteral("again"), &copy));
    EXPECT_EQ(copy.toStdString(), (path + ".bad.3").toStdString());
    for (int n = 1; n <= ZBadFile::kKept; ++n)
        ASSERT_TRUE(ZBadFile::KeepAside(path, QByteArray::number(n), QStringLiteral("damaged")));
    EXPECT_EQ(ZBadFile::CopiesOf(path).size(), ZBadFile::kKept);
    EXPECT_EQ(Names(dir.path()).find("999999999"), std::string::npos);
}

TEST(ZBadFile, FalseAndNothingLeftWhenNoCopyCanBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cfg.json");
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    EXPECT_FALSE(ZBadFile::KeepAside(path, QStringLiteral("damaged")));   // no file to read
    EXPECT_EQ(log.Lines().filter("Cannot keep " + path).size(), 1) << log.Lines().join('\n').toStdString();
    const QByteArray text(64 * 1024, 'x');
    ASSERT_TRUE(TestHelper::WriteFile(path, text));
    {
        TestHelper::FileSizeLimit full(4096);
        QString copy = "untouched";
        EXPECT_FALSE(ZBadFile::KeepAside(path, QStringLiteral("damaged"), &copy));
        EXPECT_EQ(copy.toStdString(), "untouched");
    }
    EXPECT_EQ(TestHelper::ReadFile(path), text);
    EXPECT_EQ(Names(dir.path()), "cfg.json");
    // Once there is room, the copy is made.
    EXPECT_TRUE(ZBadFile::KeepAside(path, QStringLiteral("damaged")));
    EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), text);
}

// A copy killed midway (its writer ended by a full disk) leaves its
// temporary file: the next copy of that file removes it, while a copy under
// way keeps its own. The user's files beside the file stay.
TEST(ZBadFile, WhatAKilledCopyLeftGoesWithTheNextCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("vk.js");
    ASSERT_TRUE(TestHelper::WriteFile(path, "{\"half\": "));
    const QStringList users = {"vk.js.bad-Mine01", "vk.js.BAD", "vk.js.bad.old", "vk.js.Copy01"};
    for (const QString& name : users)
        ASSERT_TRUE(TestHelper::WriteFile(dir.filePath(name), "mine"));
    TestHelper::Process killed(QStringLiteral("keep_aside_killed"), {path, QString::number(64 * 1024)});
    ASSERT_TRUE(killed.Started());
    killed.WaitExit();
    ASSERT_TRUE(killed.Crashed());
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : users + QStringList{"vk.js"})
        left.removeAll(name);
    ASSERT_EQ(left.size(), 1) << Names(dir.path());

    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path()));
    Platform::WorkFile running;
    ASSERT_TRUE(ZOwnNames::Create(running, folder, "vk.js", ZOwnNames::Kind::Copy));
    ASSERT_TRUE(ZBadFile::KeepAside(path, QStringLiteral("damaged")));
    QStringList expected = users;
    expected << "vk.js" << "vk.js.bad" << QString::fromLatin1(running.Name());
    expected.sort();
    EXPECT_EQ(Names(dir.path()), Lines(expected));
    for (const QString& name : users)
        EXPECT_EQ(TestHelper::ReadFile(dir.filePath(name)), QByteArray("mine"));
}
