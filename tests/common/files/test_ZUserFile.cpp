// The one rule both programs follow for the user's files: when a file is
// damaged, when it may be written over, when a write landed.
#include "common/files/ZBadFile.h"
#include "common/files/ZLandingRecord.h"
#include "common/files/ZOwnNames.h"
#include "common/files/ZUserFile.h"
#include "platform/FileWrite.h"
#include "tests/common/files/LandingPair.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NoticeCapture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

using State = ZUserFile::State;

using Notices = TestHelper::NoticeCapture;
using LandingTest::Names;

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
        {"a comment, which a save drops", "{\"A\":1} // mine", State::Whole},
        {"a lone surrogate", "{\"A\":\"\\udc00\"}", State::Damaged},
        {"a bare minus", "{\"A\":-}", State::Damaged},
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
        EXPECT_EQ(read.comments, c.text.contains("//"));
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

// A text another program made of one the reader knew whole, by changes in
// place, reads whole by the object that holds them; any fault there, or in
// what that object does not hold, is judged as in the whole text.
TEST(ZUserFile, AChangeOfAKnownTextIsJudgedByTheObjectThatHoldsIt)
{
    const QByteArray known(R"({"D":{"M":{"C":0}},"E":1})");
    const struct {
        const char* what;
        QByteArray text;
        State state;
        bool changeOnly;
        const char* value;   // compact, when read by the change
    } cases[] = {
        {"a number", R"({"D":{"M":{"C":3}},"E":1})", State::Whole, true, R"({"C":3})"},
        {"a member added", R"({"D":{"M":{"C":0,"N":[1]}},"E":1})", State::Whole, true, R"({"C":0,"N":[1]})"},
        {"a name given twice", R"({"D":{"M":{"C":3,"C":4}},"E":1})", State::Damaged, false, nullptr},
        {"a bare minus", R"({"D":{"M":{"C":-}},"E":1})", State::Damaged, false, nullptr},
        {"a lone surrogate", R"({"D":{"M":{"C":"\udc00"}},"E":1})", State::Damaged, false, nullptr},
        {"not UTF-8", "{\"D\":{\"M\":{\"C\":\"\xFF\"}},\"E\":1}", State::Damaged, false, nullptr},
        {"a comment", R"({"D":{"M":{"C":3 /* mine */}},"E":1})", State::Whole, false, nullptr},
        {"a top name twice", R"({"D":{"M":{"C":0}},"E":1,"E":2})", State::Damaged, false, nullptr},
        {"text after it", R"({"D":{"M":{"C":0}},"E":1}{)", State::Damaged, false, nullptr},
        {"cut short", R"({"D":{"M":{"C":0}})", State::Damaged, false, nullptr},
        {"null", "null", State::Nothing, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ZUserFile::sRead read = ZUserFile::Judge(c.text, {}, known, ZUserFile::Judging::Change);
        EXPECT_EQ(read.state, c.state) << read.why.toStdString();
        EXPECT_EQ(read.changeOnly, c.changeOnly);
        EXPECT_FALSE(read.known);
        EXPECT_EQ(read.text, c.text);
        if (c.value) {
            EXPECT_EQ(Json::FastWriter().write(read.value), std::string(c.value) + "\n");
            ASSERT_EQ(read.at.size(), 2u);
            EXPECT_EQ(read.at[0].name + "/" + read.at[1].name, "D/M");
        } else if (c.state == State::Whole) {
            EXPECT_TRUE(read.value.isMember("D")) << "the whole object";
        }
    }
    // Judged whole: by default, with an owner's rule, or without a known text.
    const QByteArray changed(R"({"D":{"M":{"C":3}},"E":1})");
    const ZUserFile::Fits any = [](const Json::Value&, QString*) { return true; };
    for (const ZUserFile::sRead& read :
         {ZUserFile::Judge(changed, {}, known), ZUserFile::Judge(changed, any, known, ZUserFile::Judging::Change),
          ZUserFile::Judge(changed, {}, QByteArray(), ZUserFile::Judging::Change)}) {
        EXPECT_EQ(read.state, State::Whole);
        EXPECT_FALSE(read.changeOnly);
        EXPECT_EQ(read.value["D"]["M"]["C"].asInt(), 3);
    }
}

// Known texts a user edited (comments with every line end, a byte-order
// mark, deep nesting) and changes that close the changed object: the judge
// of a change takes only what the whole read takes, and reads it alike.
TEST(ZUserFile, AChangeIsTakenOnlyWhenTheWholeReadTakesIt)
{
    const std::string levels(995, '[');
    const std::string closing(995, ']');
    const QByteArray deep = QByteArray::fromStdString(R"({"D":{"M":{"C":0,"L":)" + levels + "{}" + closing + "}}}");
    const struct {
        const char* what;
        QByteArray known;
        QByteArray text;
        bool changeOnly;
    } cases[] = {
        {"after a comment ended by a lone CR", "{\"D\":{\"M\":{\"C\":0}},// c\r\"E\":{\"F\":1}}",
         "{\"D\":{\"M\":{\"C\":0}},// c\r\"E\":{\"F\":2}}", true},
        {"a comment ended by a lone CR over a brace", "{\"D\":{\"M\":{\"C\":0}},\"E\":{\"F\":1}}",
         "{\"D\":{\"M\":{\"C\":0}},\"E\":{\"F\":1 // c\r}}", false},
        {"a brace moved one member out", R"({"a":{"m":{"x":1},"n":{"y":2}}})", R"({"a":{"m":{"x":1}},"n":{"y":2}})",
         false},
        {"a name given twice across a moved brace", R"({"a":{"m":{"x":1},"n":2},"n":5})",
         R"({"a":{"m":{"x":1}},"n":2,"n":5})", false},
        {"an array left holding a comment", R"({"D":{"M":{"K":[1]}}})", "{\"D\":{\"M\":{\"K\":[ // c\n]}}}", false},
        {"a value 999 levels from the root", deep, QByteArray(deep).replace("{}", R"({"x":1})"), true},
        {"a value 1000 levels from the root", deep, QByteArray(deep).replace("{}", R"({"x":[1]})"), false},
        {"after a byte-order mark", "\xEF\xBB\xBF{\"D\":{\"M\":{\"C\":0}}}", "\xEF\xBB\xBF{\"D\":{\"M\":{\"C\":1}}}",
         true},
        {"the byte-order mark taken away", "\xEF\xBB\xBF{\"D\":{\"M\":{\"C\":0}}}", R"({"D":{"M":{"C":1}}})", false},
        {"CR LF in the known text", "{\r\n\"D\": {\r\n\"M\": {\"C\": 0}\r\n}\r\n}",
         "{\r\n\"D\": {\r\n\"M\": {\"C\": 7}\r\n}\r\n}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ZUserFile::Judge(c.known).state, State::Whole);
        const ZUserFile::sRead whole = ZUserFile::Judge(c.text);
        const ZUserFile::sRead read = ZUserFile::Judge(c.text, {}, c.known, ZUserFile::Judging::Change);
        EXPECT_EQ(read.changeOnly, c.changeOnly);
        EXPECT_EQ(read.state, whole.state) << whole.why.toStdString();
        if (read.changeOnly) {
            const Json::Value* at = &whole.value;
            for (const ZJson::sStep& step : read.at)
                at = step.index >= 0 ? &(*at)[Json::ArrayIndex(step.index)] : &(*at)[step.name];
            EXPECT_EQ(*at, read.value);
        }
    }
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

    // Never when it cannot be read at all: a link to nowhere, a folder
    // (told as one: no copy of it is kept, so the file waits for it to go).
    const QString folder = dir.filePath("vk.js");
    const QString link = dir.filePath("pen.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), link));
    const struct {
        QString path;
        sFileNotice::Kind kind;
        sFileNotice::Then then;
    } unreadable[] = {
        {link, sFileNotice::Unreadable, sFileNotice::NotWrittenOver},
        {folder, sFileNotice::FolderInPlace, sFileNotice::NotWritable},
    };
    for (const auto& u : unreadable) {
        EXPECT_FALSE(ZUserFile::MayReplace(u.path, {}, &read)) << u.path.toStdString();
        EXPECT_EQ(read.state, State::Unreadable);
        EXPECT_EQ(notices.told.back().kind, u.kind);
        EXPECT_EQ(notices.told.back().then, u.then);
        EXPECT_EQ(notices.told.back().file.toStdString(), u.path.toStdString());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
}

// A file with comments reads whole; the save that drops them writes over it
// once its text is kept aside, without a word to the user, and only once.
TEST(ZUserFile, ACommentedTextIsKeptAsideOnceBeforeASaveWritesOverIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Setting.json");
    const QByteArray commented("// the skin I like\n{\"Skin\": 0}\n");
    ASSERT_TRUE(TestHelper::WriteFile(path, commented));
    Notices notices;
    ZUserFile::sRead read;
    EXPECT_TRUE(ZUserFile::MayReplace(path, {}, &read));
    EXPECT_EQ(read.state, State::Whole);
    EXPECT_TRUE(read.comments);
    EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), commented);
    ASSERT_TRUE(ZUserFile::Write(path, "{\"Skin\": 1}"));
    ASSERT_TRUE(TestHelper::WriteFile(path, commented));
    EXPECT_TRUE(ZUserFile::MayReplace(path));
    EXPECT_EQ(Names(dir.path()), "Setting.json\nSetting.json.bad");
    EXPECT_TRUE(notices.told.empty());
    // Known to the caller, who kept it then: not read again.
    EXPECT_TRUE(ZUserFile::MayReplace(path, {}, &read, commented));
    EXPECT_TRUE(read.known);
}

using LandingTest::Pair;

// Files staged together land together: cut short at any step (as a killed
// writer leaves them), the next reader or writer of the folder finds them
// all old or all new, and nothing of the landing is left.
TEST(ZUserFile, FilesStagedTogetherLandTogetherAfterACrashAtAnyStep)
{
    LogCapture log;
    for (int step = 0; step <= 2; ++step) {
        SCOPED_TRACE(step);
        Pair pair;
        pair.CutAt(step);
        EXPECT_TRUE(pair.HasRecord()) << pair.Names();
        EXPECT_EQ(ZUserFile::Read(pair.b).text, Pair::NewB());
        EXPECT_EQ(pair.Texts(), "new a | new b");
        EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
    }
    EXPECT_EQ(log.Lines().filter("Finished a landing cut short").size(), 3);

    // Killed before the record of the landing was whole, or before it was
    // written: every file is as it was, and what was left goes.
    Pair pair;
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(pair.folder));
    std::vector<ZLandingRecord::sEntry> entries;
    for (const QByteArray file : {"EKeySetting.dt", "vk.js"}) {
        Platform::WorkFile left;
        ASSERT_TRUE(ZOwnNames::Create(left, folder, file, ZOwnNames::Kind::Write));
        ASSERT_TRUE(left.Write("{\"new\": 1}"));
        entries.push_back({left.Name(), file});
    }
    Platform::WorkFile record;
    ASSERT_TRUE(ZOwnNames::Create(record, folder, "EKeySetting.dt", ZOwnNames::Kind::Landing));
    const QByteArray whole = ZLandingRecord::Text(entries);
    ASSERT_TRUE(record.Write(whole.left(whole.size() / 2)));
    record.Close();
    EXPECT_EQ(ZUserFile::Read(pair.a).text, Pair::OldA());
    EXPECT_FALSE(pair.HasRecord());
    EXPECT_EQ(log.Lines().filter("Removed the record of a landing cut short before any file landed").size(), 1);
    EXPECT_TRUE(ZUserFile::Write(pair.b, Pair::NewB()));
    EXPECT_TRUE(ZUserFile::Write(pair.a, Pair::NewA()));
    EXPECT_EQ(pair.Texts(), "new a | new b");
    EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
}

// While a writer lands its files, their record is its own: a reader then
// neither finishes the landing nor waits for it.
TEST(ZUserFile, ALandingUnderWayIsLeftToItsWriter)
{
    Pair pair;
    std::string seen;
    ZUserFile::SetLandingHook([&](int step) {
        if (step == 1)
            seen = ZUserFile::Read(pair.b).text.toStdString() + " | " + pair.Texts();
        return true;
    });
    ZUserFile::Staged staged;
    ASSERT_TRUE(pair.Stage(staged));
    EXPECT_TRUE(staged.Land());
    EXPECT_EQ(seen, Pair::OldB().toStdString() + " | new a | old b");
    EXPECT_EQ(pair.Texts(), "new a | new b");
    EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
}

// A file of the landing that cannot take its place (a folder has its name):
// the landing fails, and the next reader gives up what is left of it.
TEST(ZUserFile, ALandingThatCannotBeFinishedIsGivenUp)
{
    Pair pair;
    LogCapture log;
    ZUserFile::Staged staged;
    ASSERT_TRUE(pair.Stage(staged));
    ASSERT_TRUE(QFile::remove(pair.b));
    ASSERT_TRUE(QDir().mkpath(pair.b + "/in-the-way"));
    EXPECT_FALSE(staged.Land());
    EXPECT_TRUE(ZUserFile::FinishLandings(pair.a));
    EXPECT_FALSE(ZUserFile::FinishLandings(pair.a));
    EXPECT_EQ(TestHelper::ReadFile(pair.a), Pair::NewA());
    EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
    EXPECT_EQ(log.Lines().filter("Gave up a landing cut short, not written: " + pair.b).size(), 1);
}

// What killed writes of a file left beside it goes with its next save; a
// write under way keeps its file, and every other name stays: the user's
// own beside the file ("vk.js.BACKUP"), what the previous version's writes
// left (which cannot be told from a user's), names near ours.
TEST(ZUserFile, TemporaryFilesOfKilledWritesGoWithTheNextSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("vk.js");
    const QStringList left = {"vk.js.~pellan-write-qWxyzA0b1C2d", "vk.js.~pellan-write-ZZZZZZZZZZZZ",
                              "vk.js.~pellan-copy-a1b2c3d4e5f6"};
    const QStringList kept = {"vk.js.BACKUP", "vk.js.Copy01", "vk.js.OLD001", "vk.js.qWxyzA", "vk.js.bad",
                              "vk.js.bad-Ab12Cd", "vk.js.backup", "vk.js.~pellan-write-short",
                              "vk.js.~pellan-write-qWxyzA0b1C2d3", "vk.js.~pellan-write-qWxyzA0b1C2-",
                              "vk.js.~pellan-landing-qWxyzA0b1C2d", "xvk.js.~pellan-write-qWxyzA0b1C2d",
                              "pen.json.~pellan-write-qWxyzA0b1C2d", "vk.js~pellan-write-qWxyzA0b1C2d"};
    for (const QString& name : left + kept)
        ASSERT_TRUE(TestHelper::WriteFile(dir.filePath(name), "{\"half\": "));
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path()));
    Platform::WorkFile running;
    ASSERT_TRUE(ZOwnNames::Create(running, folder, "vk.js", ZOwnNames::Kind::Write));
    const QString runningName = QFileInfo(running.Path()).fileName();
    ASSERT_TRUE(ZUserFile::Write(path, "{}"));
    QStringList expected = kept;
    expected << "vk.js" << runningName;
    expected.sort();
    EXPECT_EQ(Names(dir.path()), expected.join('\n').toStdString());
    running.Close();
    ASSERT_TRUE(ZUserFile::Write(path, "{}"));
    EXPECT_FALSE(QFile::exists(dir.filePath(runningName)));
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
