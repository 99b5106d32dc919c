// The names of the programs' own files beside the user's: only a name of
// exactly that form is one.
#include "common/files/ZOwnNames.h"
#include "platform/FileWrite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

// Each row is asked twice: FileOf takes the name apart and gives the file it belongs to, and Is
// compares it with "vk.js". The genuine EKeySetting.dt rows must therefore pass the first check
// and still be refused by the second.
TEST(ZOwnNames, OnlyANameOfExactlyItsFormIsOurs)
{
    using Kind = ZOwnNames::Kind;
    const struct {
        const char* name;
        const char* file;   // the file it is of, empty when none
        // The kind asked for, which need not be the kind in the name: a write name asked about as
        // a Copy gives no file.
        Kind kind;
    } rows[] = {
        {"vk.js.~pellan-write-qWxyzA0b1C2d", "vk.js", Kind::Write},
        {"EKeySetting.dt.~pellan-copy-ZZZZZZZZZZZZ", "EKeySetting.dt", Kind::Copy},
        {"EKeySetting.dt.~pellan-landing-000000000000", "EKeySetting.dt", Kind::Landing},
        {"a.b.~pellan-write-c.~pellan-write-qWxyzA0b1C2d", "a.b.~pellan-write-c", Kind::Write},
        {"vk.js.~pellan-write-qWxyzA0b1C2d", "", Kind::Copy},
        {"vk.js.~pellan-write-qWxyzA0b1C2", "", Kind::Write},
        {"vk.js.~pellan-write-qWxyzA0b1C2d3", "", Kind::Write},
        {"vk.js.~pellan-write-qWxyzA0b1C2-", "", Kind::Write},
        {"vk.js.~pellan-write-qWxyzA0b1C2\xC3", "", Kind::Write},
        {".~pellan-write-qWxyzA0b1C2d", "", Kind::Write},
        {"vk.js~pellan-write-qWxyzA0b1C2d", "", Kind::Write},
        {"vk.js.BACKUP", "", Kind::Write},
        {"EKeySetting.dt.OLD001", "", Kind::Write},
        {"vk.js.bad-Ab12Cd", "", Kind::Copy},
        {"EKeySetting.dt.landing-Ab12Cd", "", Kind::Landing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ZOwnNames::FileOf(row.name, row.kind), QByteArray(row.file));
        EXPECT_EQ(ZOwnNames::Is(row.name, "vk.js", row.kind), QByteArray(row.file) == "vk.js");
    }
    for (const char* file : {"EKeySetting.dt", "vk.js", "Setting.json", "pen.json"})
        EXPECT_TRUE(ZOwnNames::IsLandingFile(file)) << file;
    // The match is on the whole bare name and minds case, so an added ending, a path in front or
    // vk.JS is refused.
    for (const char* file : {"EKeySetting.dt.bad", "notes", "", "../EKeySetting.dt", "vk.JS"})
        EXPECT_FALSE(ZOwnNames::IsLandingFile(file)) << file;
}

// Each new file has a name of its own of exactly that form.
TEST(ZOwnNames, NewFilesHaveNamesOfTheirOwnForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path()));
    std::set<QByteArray> names;
    for (int i = 0; i < 100; ++i) {
        Platform::WorkFile made;
        ASSERT_TRUE(ZOwnNames::Create(made, folder, "pen.json", ZOwnNames::Kind::Copy));
        EXPECT_TRUE(ZOwnNames::Is(made.Name(), "pen.json", ZOwnNames::Kind::Copy)) << made.Name().toStdString();
        names.insert(made.Name());
    }
    // The set drops repeats, so a size of 100 shows that no name was given out twice.
    EXPECT_EQ(names.size(), 100u);
}
