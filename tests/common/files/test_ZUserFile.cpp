// The one rule both programs follow for the user's files: when a file is
// damaged, when it may be written over, when a write landed.
#include "common/files/ZBadFile.h"
#include "common/files/ZUserFile.h"
#include "tests/support/NoticeCapture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

using State = ZUserFile::State;

using Notices = TestHelper::NoticeCapture;

// The names in a folder, one line each.
std::string Names(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join('\n')
        .toStdString();
}

} // namespace

TEST(ZUserFile, WhatATextHolds)
{
    const struct {
        const char* name;
        QByteArray text;
        State state;
    } cases[] = {
        {"empty", "", State::Nothing},
        {"blanks and zero bytes", QByteArray(" \n\0\0", 4), State::Nothing},
        {"null, as an empty store writes it", QByteArray("null\0", 5), State::Nothing},
        {"an object", "{\"A\": {\"k\": 1}}", State::Whole},
        {"an object, a zero byte", QByteArray("{\"A\":1}\0", 8), State::Whole},
        {"a byte-order mark first", "\xEF\xBB\xBF{\"A\":1}", State::Whole},
        {"text after a zero byte", QByteArray("{\"A\":1}\0{", 9), State::Damaged},
        {"a name given twice", "{\"A\":1,\"A\":2}", State::Damaged},
        {"a comment", "{\"A\":1} // mine", State::Damaged},
        {"cut short", "{\"A\":", State::Damaged},
        {"an array", "[1]", State::Damaged},
        {"a number", "7", State::Damaged},
        {"not UTF-8", "{\"A\":\"\xFF\"}", State::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZUserFile::sRead read = ZUserFile::Judge(c.text);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.value.isObject(), c.state == State::Whole);
        EXPECT_EQ(read.why.isEmpty(), c.state != State::Damaged) << read.why.toStdString();
    }
    // An owner's own rule on top; a text the owner knows is whole as it is.
    const ZUserFile::Fits noB = [](const Json::Value& v, QString* why) {
        *why = QStringLiteral("B is not kept");
        return !v.isMember("B");
    };
    EXPECT_EQ(ZUserFile::Judge("{\"A\":1}", noB).state, State::Whole);
    const ZUserFile::sRead unfit = ZUserFile::Judge("{\"B\":1}", noB);
    EXPECT_EQ(unfit.state, State::Damaged);
    EXPECT_EQ(unfit.why.toStdString(), "B is not kept");
    EXPECT_TRUE(unfit.value.isObject());
    const ZUserFile::sRead known = ZUserFile::Judge("{\"B\":1}", noB, "{\"B\":1}");
    EXPECT_EQ(known.state, State::Whole);
    EXPECT_TRUE(known.known);
}

TEST(ZUserFile, AFileIsWrittenOverOnlyWhenNothingOfTheUsersIsLost)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Setting.json");
    Notices notices;

    // Nothing there, or a whole text: written over at once, nothing told.
    EXPECT_TRUE(ZUserFile::MayReplace(path));
    ASSERT_TRUE(TestHelper::WriteFile(path, "{\"Skin\": 1}"));
    ZUserFile::sRead read;
    EXPECT_TRUE(ZUserFile::MayReplace(path, {}, &read));
    EXPECT_EQ(read.state, State::Whole);
    EXPECT_TRUE(notices.told.empty());

    // A damaged text once it is kept aside, and the user is told so.
    ASSERT_TRUE(TestHelper::WriteFile(path, "{\"Skin\": 1, \"Skin\": 0}"));
    EXPECT_TRUE(ZUserFile::MayReplace(path, {}, &read));
    EXPECT_EQ(read.state, State::Damaged);
    EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), QByteArray("{\"Skin\": 1, \"Skin\": 0}"));
    ASSERT_EQ(notices.told.size(), 1u);
    EXPECT_EQ(notices.told[0].kind, sFileNotice::Damaged);
    EXPECT_EQ(notices.told[0].copy.toStdString(), (path + ".bad").toStdString());
    EXPECT_EQ(notices.told[0].then, sFileNotice::SettingsWritten);
    // The same text again: the copy is there, told once.
    EXPECT_TRUE(ZUserFile::MayReplace(path));
    EXPECT_EQ(notices.told.size(), 1u);

    // Never when no copy can be kept: told each time.
    ASSERT_TRUE(TestHelper::WriteFile(path, QByteArray(8192, '{')));
    {
        TestHelper::FileSizeLimit full(1024);
        EXPECT_FALSE(ZUserFile::MayReplace(path));
    }
    ASSERT_EQ(notices.told.size(), 2u);
    EXPECT_EQ(notices.told[1].kind, sFileNotice::Damaged);
    EXPECT_TRUE(notices.told[1].copy.isEmpty());
    EXPECT_EQ(notices.told[1].then, sFileNotice::NotWrittenOver);
    EXPECT_EQ(ZBadFile::CopiesOf(path).join('\n').toStdString(), (path + ".bad").toStdString());

    // Never when it cannot be read at all: a folder, a link to nowhere.
    const QString folder = dir.filePath("vk.js");
    const QString link = dir.filePath("pen.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), link));
    for (const QString& p : {folder, link}) {
        EXPECT_FALSE(ZUserFile::MayReplace(p, {}, &read)) << p.toStdString();
        EXPECT_EQ(read.state, State::Unreadable);
        EXPECT_EQ(notices.told.back().kind, sFileNotice::Unreadable);
        EXPECT_EQ(notices.told.back().file.toStdString(), p.toStdString());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
}

// A write lands whole or not at all; several staged files land together.
TEST(ZUserFile, AWriteLandsWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("data/EKeySetting.dt");
    const QString b = dir.filePath("data/vk.js");
    ASSERT_TRUE(ZUserFile::Write(a, "old a"));
    ASSERT_TRUE(ZUserFile::Write(b, "old b"));
    const QByteArray big(64 * 1024, 'n');
    {
        // A full disk: nothing of the file changes, nothing is left beside it.
        TestHelper::FileSizeLimit full(4096);
        EXPECT_FALSE(ZUserFile::Write(a, big));
        ZUserFile::Staged first;
        ZUserFile::Staged second;
        EXPECT_TRUE(first.Stage(a, "new a"));
        EXPECT_FALSE(second.Stage(b, big));
    }
    EXPECT_EQ(TestHelper::ReadFile(a), QByteArray("old a"));
    EXPECT_EQ(TestHelper::ReadFile(b), QByteArray("old b"));
    EXPECT_EQ(Names(dir.filePath("data")), "EKeySetting.dt\nvk.js");

    ZUserFile::Staged first;
    ZUserFile::Staged second;
    ASSERT_TRUE(first.Stage(a, big));
    ASSERT_TRUE(second.Stage(b, "new b"));
    EXPECT_EQ(TestHelper::ReadFile(a), QByteArray("old a"));   // staged, not landed
    EXPECT_TRUE(second.Land());
    EXPECT_TRUE(first.Land());
    EXPECT_FALSE(first.Land());   // nothing staged
    EXPECT_EQ(TestHelper::ReadFile(a), big);
    EXPECT_EQ(TestHelper::ReadFile(b), QByteArray("new b"));
    EXPECT_EQ(Names(dir.filePath("data")), "EKeySetting.dt\nvk.js");
}
