// Records of files that land together, as hostile folders hold them: a
// record acts only on the files of its own folder that it proves its own,
// never reads more than a record can be, lands only whole texts, and keeps
// what it cannot finish yet.
#include "common/files/ZLandingRecord.h"
#include "common/files/ZUserFile.h"
#include "platform/FileWrite.h"
#include "tests/common/files/LandingPair.h"
#include "tests/support/DescriptorLimit.h"
#include "tests/support/FolderTree.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using LandingTest::Pair;
using TestHelper::Tree;

// A record of the previous version: "landing", "<temporary path>\t<path>"
// each, "end", the paths spelled through `folder`.
QByteArray OldRecord(const QString& folder, const std::vector<std::pair<const char*, const char*>>& files)
{
    QByteArray text = "landing\n";
    for (const auto& f : files)
        text += QFile::encodeName(folder + '/' + f.first) + '\t' + QFile::encodeName(folder + '/' + f.second) + '\n';
    return text + "end\n";
}

class SyncsFail {
public:
    SyncsFail() { Platform::SetFolderSyncsFail(true); }
    ~SyncsFail() { Platform::SetFolderSyncsFail(false); }
    SyncsFail(const SyncsFail&) = delete;
    SyncsFail& operator=(const SyncsFail&) = delete;
};

} // namespace

// Records that would land files outside their folder, or files that are not
// the programs': through a link and "..", by absolute paths, by bare names
// with no folder, by names that hold a path or are no file of ours. Read
// and written again, nothing outside the folder changes, the files keep
// their texts and the record stays as it is. The same folder spelled
// another way (through a link to it, through a folder within it) is the
// record's own.
TEST(ZLandingRecord, ARecordLandsOnlyFilesOfItsOwnFolder)
{
    const QByteArray intruder = R"({"intruder": 1})";
    const char* const newName = "EKeySetting.dt.~pellan-landing-RRRRRRRRRRRR";
    const char* const oldName = "EKeySetting.dt.landing-Ab1234";
    const struct {
        const char* what;
        const char* record;
        std::function<QByteArray(const QString& data, const QString& elsewhere)> text;
    } rows[] = {
        {"through a link and \"..\"", oldName,
         [](const QString& data, const QString&) {
             return OldRecord(data + "/lnk/..", {{"EKeySetting.dt.Ab1234", "EKeySetting.dt"}});
         }},
        {"absolute paths elsewhere", oldName,
         [](const QString&, const QString& elsewhere) {
             return OldRecord(elsewhere, {{"EKeySetting.dt.Ab1234", "EKeySetting.dt"}});
         }},
        {"a temporary file elsewhere", oldName,
         [](const QString& data, const QString& elsewhere) {
             return "landing\n" + QFile::encodeName(elsewhere + "/EKeySetting.dt.Ab1234\t" + data + "/EKeySetting.dt")
                 + "\nend\n";
         }},
        {"bare names, no folder", oldName,
         [](const QString&, const QString&) {
             return QByteArray("landing\nEKeySetting.dt.Ab1234\tEKeySetting.dt\nend\n");
         }},
        {"no file of ours", "notes.landing-Ab1234",
         [](const QString& data, const QString&) { return OldRecord(data, {{"notes.Ab1234", "notes"}}); }},
        {"a temporary file of no form of ours", oldName,
         [](const QString& data, const QString&) { return OldRecord(data, {{"notes", "EKeySetting.dt"}}); }},
        {"names that hold a path", newName,
         [](const QString&, const QString&) {
             return QByteArray("landing 2\n..%2Felsewhere%2FEKeySetting.dt.~pellan-write-AAAAAAAAAAAA "
                               "..%2Felsewhere%2FEKeySetting.dt\nend\n");
         }},
        {"a name that is \"..\"", newName,
         [](const QString&, const QString&) {
             return QByteArray("landing 2\nEKeySetting.dt.~pellan-write-AAAAAAAAAAAA ..\nend\n");
         }},
        {"a temporary file of another file", newName,
         [](const QString&, const QString&) {
             return QByteArray("landing 2\nvk.js.~pellan-write-AAAAAAAAAAAA EKeySetting.dt\nend\n");
         }},
        {"a file named twice", newName,
         [](const QString&, const QString&) {
             return QByteArray("landing 2\nEKeySetting.dt.~pellan-write-AAAAAAAAAAAA EKeySetting.dt\n"
                               "EKeySetting.dt.~pellan-write-BBBBBBBBBBBB EKeySetting.dt\nend\n");
         }},
        {"named after a file it does not land first", "vk.js.~pellan-landing-RRRRRRRRRRRR",
         [](const QString&, const QString&) {
             return QByteArray("landing 2\nEKeySetting.dt.~pellan-write-AAAAAAAAAAAA EKeySetting.dt\nend\n");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Pair pair;
        const QString elsewhere = pair.dir.filePath("elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere + "/inner"));
        ASSERT_TRUE(QFile::link(elsewhere + "/inner", pair.folder + "/lnk"));
        for (const QString& name : QStringList{"EKeySetting.dt", "notes"}) {
            ASSERT_TRUE(TestHelper::WriteFile(elsewhere + '/' + name, "theirs"));
            ASSERT_TRUE(TestHelper::WriteFile(pair.folder + '/' + name, name == "notes" ? "mine" : Pair::OldA()));
        }
        for (const QString& temp : QStringList{"EKeySetting.dt.Ab1234", "EKeySetting.dt.~pellan-write-AAAAAAAAAAAA",
                                    "EKeySetting.dt.~pellan-write-BBBBBBBBBBBB", "vk.js.~pellan-write-AAAAAAAAAAAA",
                                    "notes.Ab1234"}) {
            ASSERT_TRUE(TestHelper::WriteFile(elsewhere + '/' + temp, intruder));
            ASSERT_TRUE(TestHelper::WriteFile(pair.folder + '/' + temp, intruder));
        }
        const QByteArray record = row.text(pair.folder, elsewhere);
        ASSERT_TRUE(TestHelper::WriteFile(pair.folder + '/' + row.record, record));
        const std::string before = Tree(elsewhere);

        EXPECT_EQ(ZUserFile::Read(pair.a).text, Pair::OldA());
        EXPECT_TRUE(ZUserFile::Write(pair.b, Pair::NewB()));
        EXPECT_EQ(Tree(elsewhere), before);
        EXPECT_EQ(pair.Texts(), "old a | new b");
        EXPECT_EQ(TestHelper::ReadFile(pair.folder + "/notes"), QByteArray("mine"));
        EXPECT_EQ(TestHelper::ReadFile(pair.folder + '/' + row.record), record);
    }

    // The folder spelled through a link to it, or through a folder in it.
    for (const char* spelling : {"data", "alias", "data/sub/.."}) {
        SCOPED_TRACE(spelling);
        Pair pair;
        ASSERT_TRUE(QDir().mkpath(pair.folder + "/sub"));
        ASSERT_TRUE(QFile::link(pair.folder, pair.dir.filePath("alias")));
        ASSERT_TRUE(TestHelper::WriteFile(pair.folder + "/EKeySetting.dt.Ab12Cd", Pair::NewA()));
        ASSERT_TRUE(TestHelper::WriteFile(pair.folder + "/vk.js.Qw12Er", Pair::NewB()));
        ASSERT_TRUE(TestHelper::WriteFile(
            pair.folder + '/' + oldName,
            OldRecord(pair.dir.filePath(spelling),
                      {{"EKeySetting.dt.Ab12Cd", "EKeySetting.dt"}, {"vk.js.Qw12Er", "vk.js"}})));
        EXPECT_EQ(ZUserFile::Read(pair.b).text, Pair::NewB());
        EXPECT_EQ(pair.Texts(), "new a | new b");
        EXPECT_EQ(pair.Names(), "EKeySetting.dt\nsub\nvk.js");
    }
}

// Only a file named exactly after a file of the programs and a record's
// own part is taken for a record; a user's "notes.landing-draft" and the
// like stay as they are, a folder or a link of a record's name too.
TEST(ZLandingRecord, OnlyAFileOfARecordsOwnNameIsOne)
{
    Pair pair;
    const QStringList names = {"notes.landing-draft", "vk.js.landing-draft", "EKeySetting.dt.landing-",
                               "EKeySetting.dt.landing-Ab12345", "Setting.json.landing-abcdef", "mine.landing-Ab1234",
                               "mine.~pellan-landing-AAAAAAAAAAAA", "EKeySetting.dt.~pellan-landing-short",
                               "pen.json.~pellan-landing-AAAAAAAAAAA!"};
    for (const QString& name : names)
        ASSERT_TRUE(TestHelper::WriteFile(pair.folder + '/' + name, "my notes"));
    ASSERT_TRUE(QDir().mkpath(pair.folder + "/vk.js.~pellan-landing-AAAAAAAAAAAA"));
    ASSERT_TRUE(QFile::link(pair.folder + "/notes.landing-draft", pair.folder + "/vk.js.landing-Ab1234"));
    const std::string before = Tree(pair.folder);
    EXPECT_EQ(ZUserFile::Read(pair.a).text, Pair::OldA());
    EXPECT_TRUE(ZUserFile::Write(pair.a, Pair::OldA()));
    EXPECT_EQ(Tree(pair.folder), before);
}

// A file of a record's name larger than any record (a sparse one costs no
// disk) is never read: it is named in the log once, and stays.
TEST(ZLandingRecord, AFileLargerThanARecordCanBeIsNeverRead)
{
    Pair pair;
    LogCapture log;
    const qint64 size = 3LL << 30;
    const QStringList names = {pair.folder + "/EKeySetting.dt.landing-Big001",
                               pair.folder + "/vk.js.~pellan-landing-AAAAAAAAAAAA"};
    for (const QString& name : names) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
    }
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ(ZUserFile::Read(pair.a).text, Pair::OldA());
    for (const QString& name : names) {
        EXPECT_EQ(QFileInfo(name).size(), size);
        EXPECT_EQ(log.Lines().filter(name + " (larger than a record can be)").size(), 1)
            << log.Lines().join('\n').toStdString();
    }
}

// A landing cut short whose temporary file does not read whole (damaged,
// empty, zero bytes, as a damaged disk leaves it) is given up: no file
// gets such a text, the files keep theirs, and the log names the file.
TEST(ZLandingRecord, ATemporaryFileLandsOnlyWhenItReadsWhole)
{
    const struct {
        const char* what;
        int cut;            // the files that landed before the writer was killed
        const char* file;   // whose temporary file holds `text`
        QByteArray text;
        QByteArray a;
        QByteArray b;
    } rows[] = {
        {"damaged, before any file landed", 0, "EKeySetting.dt", R"({"a": "ne)", Pair::OldA(), Pair::OldB()},
        {"zero bytes, before any file landed", 0, "vk.js", QByteArray(16, '\0'), Pair::OldA(), Pair::OldB()},
        {"empty, after the first landed", 1, "vk.js", "", Pair::NewA(), Pair::OldB()},
        {"a name given twice, after the first landed", 1, "vk.js", R"({"b": "new", "b": 1})", Pair::NewA(),
         Pair::OldB()},
        {"what an empty store writes", 1, "vk.js", QByteArray("null\0", 5), Pair::NewA(), QByteArray("null\0", 5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LogCapture log;
        Pair pair;
        pair.CutAt(row.cut);
        const QString temp = pair.TempOf(QString::fromLatin1(row.file));
        ASSERT_FALSE(temp.isEmpty()) << pair.Names();
        ASSERT_TRUE(TestHelper::WriteFile(temp, row.text));
        EXPECT_TRUE(ZUserFile::FinishLandings(pair.b));
        EXPECT_EQ(TestHelper::ReadFile(pair.a), row.a);
        EXPECT_EQ(TestHelper::ReadFile(pair.b), row.b);
        EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
        const bool lands = row.b != Pair::OldB();
        EXPECT_EQ(log.Lines().filter("Gave up a landing cut short, " + temp + " (").size(), lands ? 0 : 1)
            << log.Lines().join('\n').toStdString();
    }
}

// A temporary file that cannot be opened, for another reason than that it
// is gone (out of file descriptors at any point of the reader's work, a
// folder in its place), keeps the record and the landing is finished by a
// later reader: never taken for landed.
TEST(ZLandingRecord, ATemporaryFileThatCannotBeOpenedKeepsTheRecord)
{
    TestHelper::MeetUserFileCalls();
    LogCapture log;
    {
        Pair pair;
        pair.CutAt(1);
        for (int spare = 0; spare <= 8; ++spare) {
            SCOPED_TRACE(spare);
            {
                TestHelper::DescriptorLimit limit(spare);
                ZUserFile::FinishLandings(pair.a);
            }
            if (pair.HasRecord()) {
                EXPECT_EQ(pair.Texts(), "new a | old b");
                EXPECT_FALSE(pair.TempOf("vk.js").isEmpty());
            } else {
                EXPECT_EQ(pair.Texts(), "new a | new b");
            }
        }
        ZUserFile::FinishLandings(pair.a);
        EXPECT_EQ(pair.Texts(), "new a | new b");
        EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
    }
    Pair pair;
    pair.CutAt(1);
    const QString temp = pair.TempOf("vk.js");
    ASSERT_TRUE(QFile::remove(temp));
    ASSERT_TRUE(QDir().mkpath(temp));
    EXPECT_FALSE(ZUserFile::FinishLandings(pair.a));
    EXPECT_TRUE(pair.HasRecord());
    EXPECT_EQ(pair.Texts(), "new a | old b");
    EXPECT_EQ(log.Lines().filter("Kept the record of a landing cut short, " + temp + " cannot be opened").size(), 1);
}

// A write whose folder cannot be made durable has not landed: the writer
// says so (and its caller announces nothing), and a landing of several
// files keeps its record for the next reader.
TEST(ZLandingRecord, AWriteWhoseFolderCannotBeSyncedHasNotLanded)
{
    Pair pair;
    {
        SyncsFail failing;
        EXPECT_FALSE(ZUserFile::Write(pair.a, Pair::NewA()));
        ZUserFile::Staged staged;
        ASSERT_TRUE(pair.Stage(staged));
        EXPECT_FALSE(staged.Land());
    }
    EXPECT_EQ(pair.Texts(), "new a | old b");
    // Failing once the files took their places.
    ZUserFile::SetLandingHook([](int step) {
        if (step == 1)
            Platform::SetFolderSyncsFail(true);
        return true;
    });
    {
        ZUserFile::Staged staged;
        ASSERT_TRUE(pair.Stage(staged));
        EXPECT_FALSE(staged.Land());
        Platform::SetFolderSyncsFail(false);
    }
    ZUserFile::SetLandingHook(nullptr);
    EXPECT_TRUE(pair.HasRecord());
    EXPECT_TRUE(ZUserFile::FinishLandings(pair.a));
    EXPECT_EQ(pair.Texts(), "new a | new b");
    EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
}

// A landing cut short, finished in a folder that cannot be synced: the
// files take their places, but the record stays until that is durable; the
// next reader whose sync works finds nothing left to land and removes it.
TEST(ZLandingRecord, AFinishedLandingKeepsItsRecordUntilTheFolderIsSynced)
{
    LogCapture log;
    Pair pair;
    pair.CutAt(1);
    {
        SyncsFail failing;
        EXPECT_TRUE(ZUserFile::FinishLandings(pair.a));
    }
    EXPECT_EQ(pair.Texts(), "new a | new b");
    EXPECT_TRUE(pair.HasRecord());
    EXPECT_EQ(log.Lines().filter("Kept the record of a landing cut short, the folder cannot be synced").size(), 1);
    EXPECT_TRUE(ZUserFile::FinishLandings(pair.a));
    EXPECT_EQ(pair.Texts(), "new a | new b");
    EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
    EXPECT_EQ(log.Lines().filter("Finished a landing cut short").size(), 1);
}

// A record names its files whatever the folder's path holds (a line feed,
// a tab, what percent-encoding uses): a landing cut short there is
// finished.
TEST(ZLandingRecord, ALandingInAFolderOfAnyNameIsFinished)
{
    for (const char* name : {"da\nta", "da\tta", "landing\nend", "da ta %41", "da\\ta", "da\x01ta", "данные"}) {
        SCOPED_TRACE(name);
        Pair pair(QString::fromUtf8(name));
        pair.CutAt(1);
        EXPECT_EQ(ZUserFile::Read(pair.b).text, Pair::NewB());
        EXPECT_EQ(pair.Texts(), "new a | new b");
        EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
    }
}

// Landings the previous version cut short are finished, also when the
// reader spells the folder otherwise than the writer did (the driver
// resolves links, the application does not), and so are this version's.
// What it left that no record proves its own (a record cut short, the
// temporary files of its writes and of its copies) stays: it cannot be
// told from a user's file.
TEST(ZLandingRecord, WhatThePreviousVersionLeftIsFinishedOrLeftAsItIs)
{
    LogCapture log;
    {
        Pair pair;
        ASSERT_TRUE(QFile::link(pair.folder, pair.dir.filePath("alias")));
        ASSERT_TRUE(TestHelper::WriteFile(pair.a, Pair::NewA()));
        ASSERT_TRUE(TestHelper::WriteFile(pair.folder + "/vk.js.Qw12Er", Pair::NewB()));
        ASSERT_TRUE(TestHelper::WriteFile(
            pair.folder + "/EKeySetting.dt.landing-Ab12Cd",
            OldRecord(pair.dir.filePath("alias"),
                      {{"EKeySetting.dt.Xy34Zw", "EKeySetting.dt"}, {"vk.js.Qw12Er", "vk.js"}})));
        EXPECT_EQ(ZUserFile::Read(QFileInfo(pair.a).canonicalFilePath()).text, Pair::NewA());
        EXPECT_EQ(pair.Texts(), "new a | new b");
        EXPECT_EQ(pair.Names(), "EKeySetting.dt\nvk.js");
    }
    {
        Pair pair;
        const QString alias = pair.dir.filePath("alias");
        ASSERT_TRUE(QFile::link(pair.folder, alias));
        ZUserFile::SetLandingHook([](int step) { return step != 1; });
        ZUserFile::Staged staged;
        ASSERT_TRUE(staged.Stage(alias + "/EKeySetting.dt", Pair::NewA()));
        ASSERT_TRUE(staged.Stage(alias + "/vk.js", Pair::NewB()));
        EXPECT_FALSE(staged.Land());
        ZUserFile::SetLandingHook(nullptr);
        EXPECT_EQ(ZUserFile::Read(QFileInfo(pair.b).canonicalFilePath()).text, Pair::NewB());
        EXPECT_EQ(pair.Texts(), "new a | new b");
    }
    EXPECT_EQ(log.Lines().filter("Finished a landing cut short").size(), 2);

    Pair pair;
    const QStringList left = {"EKeySetting.dt.landing-Ab12Cd", "EKeySetting.dt.Xy34Zw", "vk.js.Qw12Er",
                              "vk.js.bad-Ab12Cd"};
    ASSERT_TRUE(TestHelper::WriteFile(pair.folder + '/' + left[0],
                                      OldRecord(pair.folder, {{"EKeySetting.dt.Xy34Zw", "EKeySetting.dt"}}).left(30)));
    for (const QString& name : left.mid(1))
        ASSERT_TRUE(TestHelper::WriteFile(pair.folder + '/' + name, "{\"half\": "));
    const std::string before = Tree(pair.folder);
    for (int save = 0; save < 2; ++save) {
        EXPECT_EQ(ZUserFile::Read(pair.a).text, Pair::OldA());
        EXPECT_TRUE(ZUserFile::Write(pair.a, Pair::OldA()));
        EXPECT_TRUE(ZUserFile::Write(pair.b, Pair::OldB()));
    }
    EXPECT_EQ(Tree(pair.folder), before);
    EXPECT_EQ(log.Lines().filter("Left as it is, not read as a record of a landing: " + pair.folder + '/' + left[0]).size(),
              1);
}
