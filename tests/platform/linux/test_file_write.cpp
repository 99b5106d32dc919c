// The file operations the writes of the user's files rely on: a new name
// that never replaces what has it, files of writes under way held by their
// writers, and every name reached through its folder's descriptor.
#include "platform/FileWrite.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

namespace {

using Take = Platform::WorkFile::Take;

std::string Names(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join(',')
        .toStdString();
}

} // namespace

// Whatever has the name stays as it is, a link (even one to nowhere)
// included, and nothing is written through it.
TEST(FileWrite, ANewNameIsGivenOnlyWhenNothingHasIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elsewhere = dir.filePath("elsewhere");
    const QString nowhere = dir.filePath("nowhere");
    ASSERT_TRUE(TestHelper::WriteFile(elsewhere, "someone's"));
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path()));
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
        Platform::NewName named;
    } rows[] = {
        {"nothing", [](const QString&) { return true; }, Platform::NewName::Given},
        {"a file", [](const QString& t) { return TestHelper::WriteFile(t, "theirs"); }, Platform::NewName::Taken},
        {"a folder", [](const QString& t) { return QDir().mkpath(t); }, Platform::NewName::Taken},
        {"an empty file", [](const QString& t) { return TestHelper::WriteFile(t, ""); }, Platform::NewName::Taken},
        {"a link to a file", [&](const QString& t) { return QFile::link(elsewhere, t); }, Platform::NewName::Taken},
        {"a link to nowhere", [&](const QString& t) { return QFile::link(nowhere, t); }, Platform::NewName::Taken},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray from = "mine" + QByteArray::number(n);
        const QByteArray toName = "name" + QByteArray::number(n++);
        const QString to = dir.filePath(QString::fromLatin1(toName));
        ASSERT_TRUE(TestHelper::WriteFile(dir.filePath(QString::fromLatin1(from)), "mine"));
        ASSERT_TRUE(row.make(to));
        const QFileInfo before(to);
        const QByteArray held = before.isFile() ? TestHelper::ReadFile(to) : QByteArray();
        EXPECT_EQ(folder.GiveNewName(from, toName), row.named);
        if (row.named == Platform::NewName::Given) {
            EXPECT_EQ(TestHelper::ReadFile(to), QByteArray("mine"));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(from))));
            continue;
        }
        EXPECT_EQ(TestHelper::ReadFile(dir.filePath(QString::fromLatin1(from))), QByteArray("mine"));
        const QFileInfo after(to);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        if (after.isFile() && !after.isSymLink()) {
            EXPECT_EQ(TestHelper::ReadFile(to), held);
        }
    }
    EXPECT_EQ(TestHelper::ReadFile(elsewhere), QByteArray("someone's"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(folder.GiveNewName("missing", "other"), Platform::NewName::Failed);
}

// A folder's names are bare names of its own entries: a path, "." or ".."
// is refused, a link among them is never followed, and once the folder is
// open neither a rename of it nor a link in its place changes what its
// names lead to. Its path is recognised however it is spelled.
TEST(FileWrite, AFoldersNamesLeadIntoItAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath("data");
    const QString other = dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(data + "/sub") && QDir().mkpath(other));
    ASSERT_TRUE(TestHelper::WriteFile(data + "/mine", "mine"));
    ASSERT_TRUE(TestHelper::WriteFile(other + "/theirs", "theirs"));
    ASSERT_TRUE(TestHelper::WriteFile(dir.filePath("beside"), "beside"));
    ASSERT_TRUE(QFile::link(other + "/theirs", data + "/link"));
    ASSERT_TRUE(QFile::link(other, data + "/lnk"));
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(data));

    for (const QByteArray& name : {QByteArray("../beside"), QByteArray(".."), QByteArray("."), QByteArray("lnk/theirs"),
                                   QByteArray(), QByteArray("sub/../mine")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(Platform::Folder::IsBareName(name));
        EXPECT_FALSE(folder.Remove(name));
        EXPECT_EQ(folder.GiveNewName("mine", name), Platform::NewName::Failed);
        EXPECT_EQ(folder.GiveNewName(name, "moved"), Platform::NewName::Failed);
        EXPECT_FALSE(folder.IsFile(name));
        Platform::WorkFile file;
        EXPECT_EQ(file.TakeOver(folder, name), Take::Failed);
        EXPECT_EQ(file.Create(folder, name), Platform::NewName::Failed);
    }
    // A link is removed itself, never what it leads to, and never taken.
    EXPECT_FALSE(folder.IsFile("link"));
    Platform::WorkFile file;
    EXPECT_EQ(file.TakeOver(folder, "link"), Take::Failed);
    EXPECT_EQ(file.TakeOver(folder, "sub"), Take::Failed);
    EXPECT_TRUE(folder.Remove("link"));
    EXPECT_FALSE(folder.Remove("sub"));
    EXPECT_EQ(TestHelper::ReadFile(other + "/theirs"), QByteArray("theirs"));

    EXPECT_TRUE(folder.IsSame(data));
    EXPECT_TRUE(folder.IsSame(data + "/sub/.."));
    EXPECT_TRUE(folder.IsSame(dir.filePath("data/../data/")));
    EXPECT_FALSE(folder.IsSame(data + "/lnk/.."));   // the kernel follows the link first
    EXPECT_FALSE(folder.IsSame(other));
    EXPECT_FALSE(folder.IsSame(data + "/mine"));
    EXPECT_FALSE(folder.IsSame(QString()));

    // Moved away, a link to another folder in its place: the names still
    // lead into the folder that was opened.
    ASSERT_TRUE(QDir().rename(data, dir.filePath("moved")));
    ASSERT_TRUE(QFile::link(other, data));
    EXPECT_TRUE(folder.IsFile("mine"));
    EXPECT_FALSE(folder.IsFile("theirs"));
    EXPECT_FALSE(folder.IsSame(data));
    EXPECT_TRUE(folder.IsSame(dir.filePath("moved")));
    EXPECT_TRUE(folder.Remove("mine"));
    EXPECT_EQ(Names(other), "theirs");
    EXPECT_EQ(Names(dir.filePath("moved")), "lnk,sub");
    std::vector<QByteArray> names;
    ASSERT_TRUE(folder.Names(names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<QByteArray>{"lnk", "sub"}));
}

// A file of a write under way is its writer's while the writer has it
// open: nobody else takes it over, and once its writer let go (ended,
// killed), anyone may. What cannot be opened says why, apart from a name
// nothing has.
TEST(FileWrite, AWorkFileIsHeldWhileItsWriterHasItOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path()));
    ASSERT_TRUE(TestHelper::WriteFile(dir.filePath("vk.js"), "old"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("vk.js"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Platform::WorkFile writer;
    ASSERT_EQ(writer.Create(folder, "vk.js.part", "vk.js"), Platform::NewName::Given);
    EXPECT_EQ(writer.Path().toStdString(), dir.filePath("vk.js.part").toStdString());
    EXPECT_EQ(QFileInfo(dir.filePath("vk.js.part")).permissions(), QFileInfo(dir.filePath("vk.js")).permissions());
    Platform::WorkFile twice;
    EXPECT_EQ(twice.Create(folder, "vk.js.part"), Platform::NewName::Taken);
    ASSERT_TRUE(writer.Write("half of it"));
    ASSERT_TRUE(writer.Sync());
    EXPECT_EQ(writer.Size(), 10);

    Platform::WorkFile other;
    EXPECT_EQ(other.TakeOver(folder, "vk.js.part"), Take::Busy);
    writer.Close();
    ASSERT_EQ(other.TakeOver(folder, "vk.js.part"), Take::Held);
    QByteArray text;
    EXPECT_FALSE(other.ReadAll(text, 9));   // more than that: never read whole
    ASSERT_TRUE(other.ReadAll(text, 10));
    EXPECT_EQ(text, QByteArray("half of it"));
    EXPECT_EQ(writer.TakeOver(folder, "vk.js.part"), Take::Busy);
    ASSERT_TRUE(other.Rename("vk.js"));
    EXPECT_EQ(other.Name(), QByteArray("vk.js"));
    EXPECT_EQ(TestHelper::ReadFile(dir.filePath("vk.js")), QByteArray("half of it"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("vk.js.part")));
    ASSERT_TRUE(other.Remove());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("vk.js")));
    EXPECT_EQ(other.TakeOver(folder, "vk.js"), Take::Absent);

    // A held file whose name went to another file meanwhile: that one stays.
    ASSERT_EQ(writer.Create(folder, "pen.json.part"), Platform::NewName::Given);
    ASSERT_TRUE(QFile::remove(dir.filePath("pen.json.part")));
    ASSERT_TRUE(TestHelper::WriteFile(dir.filePath("pen.json.part"), "someone's"));
    EXPECT_FALSE(writer.Remove());
    EXPECT_EQ(TestHelper::ReadFile(dir.filePath("pen.json.part")), QByteArray("someone's"));

    ASSERT_TRUE(TestHelper::WriteFile(dir.filePath("target"), "x"));
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath("link")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
    for (const char* name : {"link", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(other.TakeOver(folder, name), Take::Failed);
        EXPECT_FALSE(other.Error().isEmpty());
    }
}

TEST(FileWrite, AFolderSyncFailsWhileTestsSaySo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Platform::Folder folder;
    EXPECT_FALSE(folder.Open(dir.filePath("no-folder")));
    EXPECT_FALSE(folder.Sync());
    ASSERT_TRUE(folder.Open(dir.path()));
    EXPECT_TRUE(folder.Sync());
    Platform::SetFolderSyncsFail(true);
    EXPECT_FALSE(folder.Sync());
    Platform::SetFolderSyncsFail(false);
    EXPECT_TRUE(folder.Sync());
}
