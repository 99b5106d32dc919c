// The file operations the writes of the user's files rely on: a new name
// that never replaces what has it, and files of writes under way held by
// their writers.
#include "platform/FileWrite.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

// Whatever has the name stays as it is, a link (even one to nowhere)
// included, and nothing is written through it.
TEST(FileWrite, ANewNameIsGivenOnlyWhenNothingHasIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elsewhere = dir.filePath("elsewhere");
    const QString nowhere = dir.filePath("nowhere");
    ASSERT_TRUE(TestHelper::WriteFile(elsewhere, "someone's"));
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
        const QString from = dir.filePath(QStringLiteral("mine%1").arg(n));
        const QString to = dir.filePath(QStringLiteral("name%1").arg(n++));
        ASSERT_TRUE(TestHelper::WriteFile(from, "mine"));
        ASSERT_TRUE(row.make(to));
        const QFileInfo before(to);
        const QByteArray held = before.isFile() ? TestHelper::ReadFile(to) : QByteArray();
        EXPECT_EQ(Platform::GiveNewName(from, to), row.named);
        if (row.named == Platform::NewName::Given) {
            EXPECT_EQ(TestHelper::ReadFile(to), QByteArray("mine"));
            EXPECT_FALSE(QFileInfo::exists(from));
            continue;
        }
        EXPECT_EQ(TestHelper::ReadFile(from), QByteArray("mine"));
        const QFileInfo after(to);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        if (after.isFile() && !after.isSymLink()) {
            EXPECT_EQ(TestHelper::ReadFile(to), held);
        }
    }
    EXPECT_EQ(TestHelper::ReadFile(elsewhere), QByteArray("someone's"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(Platform::GiveNewName(dir.filePath("missing"), dir.filePath("other")), Platform::NewName::Failed);
}

// A file of a write under way is its writer's while the writer has it
// open: nobody else takes it over, and once its writer let go (ended,
// killed), anyone may. A link is never taken over.
TEST(FileWrite, AWorkFileIsHeldWhileItsWriterHasItOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.filePath("vk.js.");
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + "(?=[a-z]*[A-Z0-9])[A-Za-z0-9]{6}"));
    Platform::WorkFile writer;
    ASSERT_TRUE(writer.Create(prefix));
    EXPECT_TRUE(name.match(writer.Path()).hasMatch()) << writer.Path().toStdString();
    ASSERT_TRUE(writer.Write("half of it"));
    ASSERT_TRUE(writer.Sync());
    const QString path = writer.Path();

    Platform::WorkFile other;
    EXPECT_FALSE(other.TakeOver(path));
    writer.Close();
    ASSERT_TRUE(other.TakeOver(path));
    QByteArray text;
    ASSERT_TRUE(other.ReadAll(text));
    EXPECT_EQ(text, QByteArray("half of it"));
    EXPECT_FALSE(writer.TakeOver(path));
    ASSERT_TRUE(other.Rename(dir.filePath("vk.js")));
    EXPECT_EQ(other.Path(), dir.filePath("vk.js"));
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(other.Remove());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("vk.js")));
    EXPECT_FALSE(other.TakeOver(dir.filePath("vk.js")));

    ASSERT_TRUE(TestHelper::WriteFile(dir.filePath("target"), "x"));
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath("link")));
    EXPECT_FALSE(other.TakeOver(dir.filePath("link")));
    EXPECT_FALSE(Platform::SyncFolder(dir.filePath("no-folder")));
    EXPECT_TRUE(Platform::SyncFolder(dir.path()));

    // Never a name of small letters alone, which may be someone's own.
    for (int i = 0; i < 200; ++i) {
        Platform::WorkFile made;
        ASSERT_TRUE(made.Create(prefix));
        ASSERT_TRUE(name.match(made.Path()).hasMatch()) << made.Path().toStdString();
        made.Remove();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).join(',').toStdString(), "link,target");
}
