/*
 * Checks the ZDirObj functions for paths, copying, moving, deleting and listing, mostly on real
 * files in a temporary folder that each test makes for itself. Write lays out the files, the
 * ZDirObj call runs, and Read and Tree then look at the disk through Qt alone, so a wrong result
 * cannot hide behind a good return value. Copy and move calls answer with a text: kOk on success,
 * and on failure mostly the text of GetLastError(). Some paths are given with backslashes on
 * purpose, because both separators have to work. Later steps in a test often build on files left
 * by earlier ones, so their order matters.
 */
#include "common/files/ZDirObj.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kOk = QStringLiteral("SUCCESS");

// In the loops below only the first element spells out PathCase. That fixes the type of the braced
// list, and the bare pairs after it convert to it.
struct PathCase {
    const char* input;
    const char* expected;
};

// Opening for writing empties an existing file, so a second Write to a path replaces its text. The
// ASSERT leaves only this helper when it fails; the calling test runs on.
void Write(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// The marker text keeps a missing file apart from an empty one, which reads as an empty array.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Relative paths of everything below root, hidden entries included.
QStringList Tree(const QString& root)
{
    QStringList out;
    const QDir base(root);
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            // A folder ends in a slash, while a link to a folder is listed like a file and not
            // entered. A link back to a parent therefore cannot make this walk endless.
            out << base.relativeFilePath(fi.absoluteFilePath()) + (fi.isDir() && !fi.isSymLink() ? "/" : "");
            if (fi.isDir() && !fi.isSymLink())
                walk(fi.absoluteFilePath());
        }
    };
    walk(root);
    return out;
}

// Keeps the last progress report and every failed path. total starts at -1 and done at 0, so a
// test that expects them equal also fails when no progress was reported at all.
class Recorder : public ZDirNotify {
public:
    void OnDeleteProgress(int d, int t) override { done = d; total = t; }
    void OnDeleteFailed(QString path) override { failed << path; }
    int done = 0;
    int total = -1;
    QStringList failed;
};

// ctx comes back untyped from the walk and must be the QStringList handed to EnumAllFiles.
void CollectFile(QString path, void* ctx)
{
    static_cast<QStringList*>(ctx)->append(path);
}

} // namespace

TEST(ZDirObjPaths, QualifyPath)
{
    // The result ends in exactly one slash: "a\b" gains one and "a/" does not get a second. An
    // empty path stays empty, since a lone slash would mean the root.
    for (const PathCase& c : {PathCase{"", ""}, {"a\\b", "a/b/"}, {"a/", "a/"}, {"/x/y", "/x/y/"}, {"c:\\d\\", "c:/d/"}})
        EXPECT_EQ(ZDirObj::QualifyPath(c.input), QString(c.expected)) << c.input;
    EXPECT_EQ(ZDirObj::QualifyFile("a\\b\\c.txt"), QString("a/b/c.txt"));
}

TEST(ZDirObjPaths, GetFileName)
{
    // The name is what follows the last separator, so a path ending in one has an empty name.
    for (const PathCase& c : {PathCase{"a/b/c.txt", "c.txt"}, {"a\\b\\c.txt", "c.txt"}, {"name", "name"}, {"a/b/", ""}, {"", ""}})
        EXPECT_EQ(ZDirObj::GetFileName(c.input), QString(c.expected)) << c.input;
}

TEST(ZDirObjPaths, GetDirectoryName)
{
    // A slash at the end is dropped before the last part is cut off, so "/a/b/" and "/a/b" both
    // give "/a". A folder directly below the root gives an empty text, not "/".
    for (const PathCase& c : {PathCase{"/a/b/", "/a"}, {"/a/b", "/a"}, {"/a", ""}, {"name", ""}, {"a\\b\\c", "a/b"},
                              {"a/b/c.txt", "a/b"}, {"", ""}, {"/", ""}})
        EXPECT_EQ(ZDirObj::GetDirectoryName(c.input), QString(c.expected)) << c.input;
}

TEST(ZDirObjPaths, GetFileTypeAndBareName)
{
    // Only a dot in the last part counts, so "a.d/b" has no type. A leading dot counts as well:
    // ".cfg" is all type, and its bare name below is empty.
    for (const PathCase& c : {PathCase{"x.tar.gz", "gz"}, {"a.d/b", ""}, {"b.", ""}, {"dir\\f.TXT", "TXT"}, {"noext", ""}, {".cfg", "cfg"}})
        EXPECT_EQ(ZDirObj::GetFileType(c.input), QString(c.expected)) << c.input;
    for (const PathCase& c : {PathCase{"x/.cfg", ""}, {"a.b.c", "a.b"}, {"d\\r.txt", "r"}, {"a.d/b", "b"}, {"dir/", ""}})
        EXPECT_EQ(ZDirObj::GetFileNameWithoutExtension(c.input), QString(c.expected)) << c.input;
}

TEST(ZDirObjPaths, TestPart)
{
    EXPECT_TRUE(ZDirObj::TestPart("plain name.txt"));
    for (const char* bad : {"c:", "a*", "?"})
        EXPECT_FALSE(ZDirObj::TestPart(bad)) << bad;
}

// GetOnlyFileName only proposes a free path and makes no file, so the test writes each answer
// itself before asking again. With r.txt and r(1).txt there, the next answer is r(2).txt; the
// number goes before the type, or at the end when there is none.
TEST(ZDirObjPaths, GetOnlyFileName)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    EXPECT_EQ(ZDirObj::GetOnlyFileName(d + "/r.txt"), d + "/r.txt");
    Write(d + "/r.txt");
    EXPECT_EQ(ZDirObj::GetOnlyFileName(d + "/r.txt"), d + "/r(1).txt");
    Write(d + "/r(1).txt");
    EXPECT_EQ(ZDirObj::GetOnlyFileName(d + "/r.txt"), d + "/r(2).txt");
    Write(d + "/r");
    EXPECT_EQ(ZDirObj::GetOnlyFileName(d + "/r"), d + "/r(1)");
}

TEST(ZDirObjQueries, ExistenceAndSize)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/f.bin", "12345");
    EXPECT_TRUE(ZDirObj::FileExists(d + "\\f.bin"));
    // FileExists accepts a folder too; DirectoryExists is the one that tells the two apart.
    EXPECT_TRUE(ZDirObj::FileExists(d));
    EXPECT_FALSE(ZDirObj::FileExists(d + "/none"));
    EXPECT_TRUE(ZDirObj::DirectoryExists(d));
    EXPECT_FALSE(ZDirObj::DirectoryExists(d + "/f.bin"));
    EXPECT_FALSE(ZDirObj::DirectoryExists(""));
    EXPECT_EQ(ZDirObj::GetFileSize(d + "/f.bin"), 5);
    // A folder and a missing path both give 0, so a size of 0 does not show that an empty file is
    // there.
    EXPECT_EQ(ZDirObj::GetFileSize(d), 0);
    EXPECT_EQ(ZDirObj::GetFileSize(d + "/none"), 0);
    EXPECT_FALSE(ZDirObj::FileHasOpen(d + "/f.bin"));
}

TEST(ZDirObjCreate, CreateDirAndNewFile)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    // A folder that already exists counts as success.
    EXPECT_TRUE(ZDirObj::CreateDir(d));
    EXPECT_TRUE(ZDirObj::CreateDir(d + "\\q\\r"));
    EXPECT_TRUE(QFileInfo(d + "/q/r").isDir());
    EXPECT_FALSE(ZDirObj::CreateDir(""));
    // The process id keeps the name from matching a folder that is already there, which would make
    // CreateDir answer true.
    EXPECT_FALSE(ZDirObj::CreateDir("/pellan-not-below-root-" + QString::number(QCoreApplication::applicationPid())));
    Write(d + "/file");
    EXPECT_FALSE(ZDirObj::CreateDir(d + "/file/sub"));

    EXPECT_TRUE(ZDirObj::CreateNewFile(d + "/q"));  // existing folder: nothing made
    EXPECT_TRUE(QFileInfo(d + "/q").isDir());
    EXPECT_TRUE(ZDirObj::CreateNewFile(d + "/new.txt"));
    EXPECT_EQ(QFileInfo(d + "/new.txt").size(), 0);
    // Unlike the copy calls, CreateNewFile does not make the missing parent folder.
    EXPECT_FALSE(ZDirObj::CreateNewFile(d + "/missing/new.txt"));
}

TEST(ZDirObjCopy, SingleFiles)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/src/a.txt", "new");
    Write(d + "/dst/a.txt", "old");

    // The last argument says whether a file of the same name may be replaced. A refusal here has a
    // text of its own, not that of GetLastError().
    EXPECT_EQ(ZDirObj::CopyFileToDir(d + "/src/a.txt", d + "/dst", false), QString("the file has exists"));
    EXPECT_EQ(Read(d + "/dst/a.txt"), QByteArray("old"));
    EXPECT_EQ(ZDirObj::CopyFileToDir(d + "/src/a.txt", d + "/dst", true), kOk);
    EXPECT_EQ(Read(d + "/dst/a.txt"), QByteArray("new"));
    EXPECT_EQ(ZDirObj::CopyFileToDir(d + "\\src\\a.txt", d + "\\made\\here", false), kOk);
    EXPECT_EQ(Read(d + "/made/here/a.txt"), QByteArray("new"));

    // With two arguments the second is the full path of the new file; with three it is the folder,
    // and the name follows. Missing folders are made in both forms.
    EXPECT_EQ(ZDirObj::CopyFileTo(d + "/src/a.txt", d + "/deep/er/b.txt"), kOk);
    EXPECT_EQ(Read(d + "/deep/er/b.txt"), QByteArray("new"));
    // The copy above has just made b.txt, and this form does not replace a file.
    EXPECT_EQ(ZDirObj::CopyFileTo(d + "/src/a.txt", d + "/deep/er/b.txt"), ZDirObj::GetLastError());
    EXPECT_EQ(ZDirObj::CopyFileTo(d + "/src/a.txt", d + "/named", "c.txt"), kOk);
    EXPECT_EQ(Read(d + "/named/c.txt"), QByteArray("new"));
    EXPECT_EQ(ZDirObj::CopyFileTo(d + "/src/none", d + "/named", "d.txt"), ZDirObj::GetLastError());
}

TEST(ZDirObjCopy, ErrorTextNamesNothing)
{
    // The text is fetched before anything has failed and still equals the one a later failure
    // returns, so it does not depend on the error. The other tests rely on this when they call
    // GetLastError() after the fact.
    const QString err = ZDirObj::GetLastError();
    EXPECT_FALSE(err.isEmpty());
    EXPECT_NE(err, kOk);
    EXPECT_EQ(ZDirObj::RemoveFile("/pellan/none/such"), err);
}

TEST(ZDirObjCopy, FolderFormOfCopyFiles)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/src/a.txt", "A");
    Write(d + "/src/b.txt", "B");
    Write(d + "/src/.hidden", "H");
    EXPECT_EQ(ZDirObj::CopyFiles(d + "/src", d + "/dst", false), kOk);
    EXPECT_EQ(Tree(d + "/dst"), QStringList({"a.txt", "b.txt"}));

    Write(d + "/src/a.txt", "A2");
    // An existing file ends the folder form with an error when replacing is off; the list form
    // below skips it and reports success.
    EXPECT_EQ(ZDirObj::CopyFiles(d + "/src", d + "/dst", false), ZDirObj::GetLastError());
    EXPECT_EQ(Read(d + "/dst/a.txt"), QByteArray("A"));
    EXPECT_EQ(ZDirObj::CopyFiles(d + "/src", d + "/dst", true), kOk);
    EXPECT_EQ(Read(d + "/dst/a.txt"), QByteArray("A2"));

    // Stops at the first entry whose copy fails: the folder a0 before b.txt.
    QDir().mkpath(d + "/src/a0");
    // Entries are taken by name and '.' sorts before '0', so the order is a.txt, a0, b.txt. Only
    // a.txt has arrived in the new folder when a0 fails.
    EXPECT_EQ(ZDirObj::CopyFiles(d + "/src", d + "/dst2", false), ZDirObj::GetLastError());
    EXPECT_EQ(Tree(d + "/dst2"), QStringList({"a.txt"}));
}

TEST(ZDirObjCopy, ListFormOfCopyFiles)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/s/a.txt", "A");
    Write(d + "/s/b.txt", "B");
    Write(d + "/dst/a.txt", "old");
    std::vector<QString> files{d + "\\s\\a.txt", d + "/s/b.txt"};
    // The existing a.txt keeps its old text and b.txt is still copied, yet the answer is kOk.
    // Success therefore does not mean that every file was written.
    EXPECT_EQ(ZDirObj::CopyFiles(files, d + "/dst", false), kOk);
    EXPECT_EQ(Read(d + "/dst/a.txt"), QByteArray("old"));
    EXPECT_EQ(Read(d + "/dst/b.txt"), QByteArray("B"));
    EXPECT_EQ(ZDirObj::CopyFiles(files, d + "/dst", true), kOk);
    EXPECT_EQ(Read(d + "/dst/a.txt"), QByteArray("A"));

    std::vector<QString> missing{d + "/s/none.txt", d + "/s/b.txt"};
    // A missing source gives a text that names both paths, and the copy ends there: b.txt, next in
    // the list, is not copied.
    EXPECT_EQ(ZDirObj::CopyFiles(missing, d + "/dst3", false),
              QString("::CopyFile(%1, %2, FALSE) failed!").arg(d + "/s/none.txt", d + "/dst3/none.txt"));
    EXPECT_FALSE(QFile::exists(d + "/dst3/b.txt"));
}

TEST(ZDirObjCopy, CopyDirectoriesReplacesAndKeeps)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/src/a.txt", "A");
    Write(d + "/src/sub/b.txt", "B");
    Write(d + "/src/.hid", "H");
    Write(d + "/dst/a.txt", "old");
    Write(d + "/dst/extra.txt", "E");
    // The copy merges into the target: a.txt is replaced, extra.txt stays though the source lacks
    // it, and the hidden file is left out.
    EXPECT_EQ(ZDirObj::CopyDirectories(d + "\\src", d + "/dst"), kOk);
    EXPECT_EQ(Tree(d + "/dst"), QStringList({"a.txt", "extra.txt", "sub/", "sub/b.txt"}));
    EXPECT_EQ(Read(d + "/dst/a.txt"), QByteArray("A"));
}

TEST(ZDirObjCopy, CopyDirectoriesIntoItsOwnSubfolder)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/src/a.txt", "A");
    // The target lies inside the source, so a walk that picked up the new folder would copy it
    // into itself. No copy/copy/ may appear.
    EXPECT_EQ(ZDirObj::CopyDirectories(d + "/src", d + "/src/copy"), kOk);
    EXPECT_EQ(Tree(d + "/src"), QStringList({"a.txt", "copy/", "copy/a.txt"}));
}

TEST(ZDirObjMove, MoveRemoveRename)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/a.txt", "A");
    Write(d + "/b.txt", "B");
    // An existing target is not replaced, and the source must still be there after the refusal.
    EXPECT_EQ(ZDirObj::MoveFileTo(d + "/a.txt", d + "/b.txt"), ZDirObj::GetLastError());
    EXPECT_EQ(Read(d + "/a.txt"), QByteArray("A"));
    EXPECT_EQ(ZDirObj::MoveFileTo(d + "/a.txt", d + "/m/c.txt"), kOk);
    EXPECT_FALSE(QFile::exists(d + "/a.txt"));
    EXPECT_EQ(Read(d + "/m/c.txt"), QByteArray("A"));

    EXPECT_FALSE(ZDirObj::RenameFile(d + "/b.txt", d + "/m/c.txt"));
    EXPECT_TRUE(ZDirObj::RenameFile(d + "/b.txt", d + "/r.txt"));
    EXPECT_EQ(Read(d + "/r.txt"), QByteArray("B"));

    // Only the last part of the new name counts: the folder stays in its parent.
    EXPECT_TRUE(ZDirObj::RenameDirectory(d + "\\m", "elsewhere/n"));
    EXPECT_EQ(Read(d + "/n/c.txt"), QByteArray("A"));

    EXPECT_EQ(ZDirObj::RemoveFile(d + "/r.txt"), kOk);
    // RemoveFile takes files only; a folder is refused and stays.
    EXPECT_EQ(ZDirObj::RemoveFile(d + "/n"), ZDirObj::GetLastError());
    EXPECT_TRUE(QFileInfo(d + "/n").isDir());
}

TEST(ZDirObjMove, RemoveAllFiles)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/a.log");
    Write(d + "/B.LOG");
    Write(d + "/c.txt");
    QDir().mkpath(d + "/dir.log");
    // Here kOk means that nothing matched. The next call does remove files and answers with an
    // empty text, so the two results differ.
    EXPECT_EQ(ZDirObj::RemoveAllFiles(d, "*.none"), kOk);
    // The pattern ignores case, so B.LOG goes with a.log. The folder dir.log matches by name but
    // stays, as only files are removed.
    EXPECT_EQ(ZDirObj::RemoveAllFiles(d, "*.log"), QString());
    EXPECT_EQ(Tree(d), QStringList({"c.txt", "dir.log/"}));
}

TEST(ZDirObjDelete, RemovesTreeAndReportsProgress)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/x/y/z/a.txt");
    Write(d + "/x/y/z/b/c.txt");
    Write(d + "/x/keep.txt");
    Recorder rec;
    EXPECT_TRUE(ZDirObj::DeleteDirectory(d + "/x/y/z", &rec));
    // Progress counts files and not folders: a.txt and b/c.txt make 2, while b and z add nothing.
    EXPECT_EQ(rec.done, 2);
    EXPECT_EQ(rec.total, 2);
    EXPECT_TRUE(rec.failed.isEmpty());
    // Only the named tree goes; the emptied parent stays.
    EXPECT_EQ(Tree(d), QStringList({"x/", "x/keep.txt", "x/y/"}));
    EXPECT_FALSE(ZDirObj::DeleteDirectory(d + "/none", nullptr));
    EXPECT_FALSE(ZDirObj::DeleteDirectory("", nullptr));
    EXPECT_FALSE(ZDirObj::DeleteDirectory(d + "/x/keep.txt", nullptr));
}

TEST(ZDirObjDelete, HiddenFileKeepsItsFolder)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/t/a.txt");
    Write(d + "/t/h/.hidden");
    Write(d + "/t/h/v.txt");
    Write(d + "/t/e/f.txt");
    // Deleting goes on past what it cannot empty: a.txt, v.txt and the whole of e are gone. Only
    // h, which still holds the hidden file, and its parent t remain, and the answer is false.
    EXPECT_FALSE(ZDirObj::DeleteDirectory(d + "/t", nullptr));
    EXPECT_EQ(Tree(d), QStringList({"t/", "t/h/", "t/h/.hidden"}));
}

TEST(ZDirObjDelete, LinksAreRemovedNotFollowed)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/outside/precious.txt");
    Write(d + "/tree/a.txt");
    ASSERT_TRUE(QFile::link(d + "/outside", d + "/tree/link"));
    // This link points back at the tree that holds it, so a walk that followed it would not end.
    ASSERT_TRUE(QFile::link(d + "/tree", d + "/tree/loop"));
    Recorder rec;
    EXPECT_TRUE(ZDirObj::DeleteDirectory(d + "/tree", &rec));
    EXPECT_FALSE(QFileInfo::exists(d + "/tree"));
    EXPECT_EQ(Read(d + "/outside/precious.txt"), QByteArray("x"));
    EXPECT_EQ(rec.done, rec.total);

    // A link named as the tree itself is not walked through.
    ASSERT_TRUE(QFile::link(d + "/outside", d + "/alias"));
    // The answer is false, and the folder behind the link keeps its file.
    EXPECT_FALSE(ZDirObj::DeleteDirectory(d + "/alias", nullptr));
    EXPECT_EQ(Read(d + "/outside/precious.txt"), QByteArray("x"));
}

TEST(ZDirObjEnum, WalksInListingOrder)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    QDir().mkpath(d + "/a/b.plugin");
    QDir().mkpath(d + "/a/A");
    Write(d + "/a/z.txt");
    std::vector<QString> names;
    EXPECT_EQ(ZDirObj::EnumFolders(d + "/a", names), kOk);
    // EnumFolders gives names without their ending, so b.plugin is listed as b, and the file z.txt
    // is not listed.
    EXPECT_EQ(names, (std::vector<QString>{"A", "b"}));

    QDir().mkpath(d + "/r/b/c");
    // The entry already there shows that EnumAllDirs adds to the list and does not clear it. Each
    // folder comes before its subfolders, as a full path with a slash at the end.
    std::vector<QString> dirs{"kept"};
    EXPECT_EQ(ZDirObj::EnumAllDirs(d + "/r", dirs), kOk);
    EXPECT_EQ(dirs, (std::vector<QString>{"kept", d + "/r/b/", d + "/r/b/c/"}));

    // Only z.txt counts, not the two folders; a missing folder gives 0 and no error.
    EXPECT_EQ(ZDirObj::FilesCountOfDirectory(d + "/a"), 1);
    EXPECT_EQ(ZDirObj::FilesCountOfDirectory(d + "/none"), 0);
}

TEST(ZDirObjEnum, FilesByExtension)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    for (const char* f : {"/w/a.txt", "/w/B/c.txt", "/w/B/d.log", "/w/c.TXT", "/w/e.txt", "/w/.h.txt", "/w/ntxt"})
        Write(d + f);
    struct Case { const char* pattern; QStringList expected; };
    const QStringList all{"/w/a.txt", "/w/B/c.txt", "/w/B/d.log", "/w/c.TXT", "/w/e.txt", "/w/ntxt"};
    // The dot of the pattern is not part of the match: "*.txt" compares the ending "txt", so ntxt
    // is found too. Case matters here, unlike in RemoveAllFiles, so c.TXT is not. The hidden
    // .h.txt is missing even from the full list. The files of B come between a.txt and c.TXT
    // because a folder is walked at its own place in the listing.
    for (const Case& c : {Case{"*.txt", {"/w/a.txt", "/w/B/c.txt", "/w/e.txt", "/w/ntxt"}}, Case{".txt", {"/w/a.txt", "/w/B/c.txt", "/w/e.txt", "/w/ntxt"}},
                          Case{"*.*", all}, Case{"*", all}, Case{"", all}}) {
        std::vector<QString> files;
        EXPECT_EQ(ZDirObj::EnumAllFilesWF(c.pattern, d + "/w", files), kOk);
        QStringList rel;
        // Cuts off the temporary folder, whose name changes with each run.
        for (const QString& f : files)
            rel << f.mid(d.length());
        EXPECT_EQ(rel, c.expected) << c.pattern;
    }

    QStringList seen;
    ZDirObj::EnumAllFiles(d + "/w", &CollectFile, &seen);
    EXPECT_EQ(seen.size(), all.size());
    // Without a callback the walk has nothing to report to; the call just has to return.
    ZDirObj::EnumAllFiles(d + "/w", nullptr, nullptr);
}

TEST(ZDirObjEnum, WalksStayInsideTheTree)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    Write(d + "/outside/o.txt");
    Write(d + "/t/in/i.txt");
    ASSERT_TRUE(QFile::link(d + "/outside", d + "/t/away"));
    // The link up leads back to a folder above it, and away leads out of the tree. Listing,
    // counting and copying must each pass over both, which leaves i.txt as the one file.
    ASSERT_TRUE(QFile::link(d + "/t", d + "/t/in/up"));
    std::vector<QString> files;
    ZDirObj::EnumAllFilesWF("*", d + "/t", files);
    EXPECT_EQ(files, std::vector<QString>{d + "/t/in/i.txt"});
    EXPECT_EQ(ZDirObj::FilesCountOfDirectory(d + "/t"), 1);
    EXPECT_EQ(ZDirObj::CopyDirectories(d + "/t", d + "/copy"), kOk);
    EXPECT_EQ(Tree(d + "/copy"), QStringList({"in/", "in/i.txt"}));
}
