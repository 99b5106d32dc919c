// The folders the file dialogs open in: the user's own when they exist,
// else the nearest folder above that does. Opening a dialog makes none.
#include "platform/PlatformFolders.h"

#include "tests/support/EnvScope.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every folder below `root`, hidden ones included, one a line.
std::string Tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size());
    out.sort();
    return out.join('\n').toStdString();
}

} // namespace

TEST(PlatformFolders, AreTheNearestThatExistAndNoneIsMade)
{
    struct Case {
        const char* what;
        const char* userDirs;        // the user's folders file, when there is one
        QStringList made;            // folders below the home that exist
        const char* documents;       // what each gives, below the home
        const char* applications;
    };
    const Case cases[] = {
        {"a fresh home", nullptr, {}, "", ""},
        {"both folders there", nullptr, {"Documents", "Applications"}, "/Documents", "/Applications"},
        {"a documents folder of the user's that is missing", "XDG_DOCUMENTS_DIR=\"$HOME/Papers/Mine\"\n",
         {"Papers", "Documents"}, "/Papers", ""},
        {"the user's documents folder there", "XDG_DOCUMENTS_DIR=\"$HOME/Papers/Mine\"\n", {"Papers/Mine"},
         "/Papers/Mine", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString home = root.path() + "/home";
        ASSERT_TRUE(QDir().mkpath(home + "/.config"));
        for (const QString& folder : c.made) {
            ASSERT_TRUE(QDir().mkpath(home + "/" + folder));
        }
        if (c.userDirs) {
            ASSERT_TRUE(TestHelper::WriteFile(home + "/.config/user-dirs.dirs", c.userDirs));
        }
        TestHelper::EnvScope env;
        env.Set("HOME", home.toUtf8());
        env.Set("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        const std::string before = Tree(home);

        EXPECT_EQ(Platform::Folders::Documents().toStdString(), (home + c.documents).toStdString());
        EXPECT_EQ(Platform::Folders::Applications().toStdString(), (home + c.applications).toStdString());
        EXPECT_EQ(Tree(home), before) << "nothing is made in the home";
    }
}

// A home that is not there (an account without one): the nearest folder
// above it, never a folder made for it.
TEST(PlatformFolders, AHomeThatIsMissingGivesTheFolderAboveIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.path() + "/gone/home";
    TestHelper::EnvScope env;
    env.Set("HOME", home.toUtf8());
    env.Set("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    EXPECT_EQ(Platform::Folders::Documents().toStdString(), root.path().toStdString());
    EXPECT_EQ(Platform::Folders::Applications().toStdString(), root.path().toStdString());
    EXPECT_FALSE(QDir(root.path() + "/gone").exists());
}
