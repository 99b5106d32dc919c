/*
 * Runs ZLogFile against real files: the line format, opening, trimming of old logs, the marker
 * file that enables logging, and writes from several threads. Most tests work in a temporary
 * folder and pass true as the second argument of CreateLogFile; the marker test passes false,
 * which lets the presence of LogConfig.txt decide. Results are judged by reading the file or
 * folder back, not by asking the logger.
 */
#include "common/res/ZLogFile.h"
#include "tests/common/res/ResTestUtil.h"
#include "tests/support/BundleFixture.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <thread>

using namespace ResTest;

namespace {

// The stamp is 19 characters and the colon makes 20, which is the offset where a body starts. The
// closing \r belongs to the pattern because callers split the file at \n alone.
const QRegularExpression kLine("^\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}:(.*)\r$");

QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace

TEST(ZLogFile, LinesAreStampedGbkWithCrLf)
{
    QTemporaryDir tmp;
    ZLogFile log;
    EXPECT_FALSE(log.WriteLog(QString("closed")));
    // The folder "sub" does not exist yet, so CreateLogFile has to create it.
    ASSERT_TRUE(log.CreateLogFile(tmp.path() + "/sub/a.txt", true));
    EXPECT_EQ(log.FileName(), tmp.path() + "/sub/a.txt");
    EXPECT_TRUE(log.WriteLog(QString::fromUtf8("中文 ok")));
    // A std::string is written byte for byte: its three bytes E4 B8 AD stay as they are, while the
    // QString and the wide string are converted, turning the same character into D6 D0.
    EXPECT_TRUE(log.WriteLog(std::string("raw\xE4\xB8\xAD")));
    EXPECT_TRUE(log.WriteLog(std::wstring(L"wide\x4E2D")));
    EXPECT_TRUE(log.WriteLog(QString::fromUtf8("a\xF0\x9F\x98\x80z")));   // outside GBK

    // The log is still open here, so written lines must reach the file without a close.
    const QList<QByteArray> lines = ReadFile(log.FileName()).split('\n');
    // Four lines, each ended by \n, split into five pieces with an empty last one.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[4].isEmpty());
    const QByteArray bodies[] = {"\xD6\xD0\xCE\xC4 ok", "raw\xE4\xB8\xAD", "wide\xD6\xD0"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray& line = lines[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(kLine.match(QString::fromLatin1(line)).hasMatch()) << line.constData();
        EXPECT_TRUE(line.endsWith(bodies[i] + "\r")) << line.constData();
        // For the first line this is 20 for stamp and colon, 7 for the body (four GBK bytes and "
        // ok") and 1 for \r, 28 in all.
        EXPECT_EQ(line.size(), 20 + bodies[i].size() + 1);
    }
    // What stands in for the character outside GBK is left open; the text on both sides of it must
    // survive.
    EXPECT_TRUE(lines[3].mid(20).startsWith("a"));
    EXPECT_TRUE(lines[3].endsWith("z\r"));
}

TEST(ZLogFile, OpensOnceAndTruncates)
{
    QTemporaryDir tmp;
    WriteFile(tmp.path() + "/a.txt", "old content");
    ZLogFile log;
    ASSERT_TRUE(log.CreateLogFile(tmp.path() + "/a.txt", true));
    EXPECT_TRUE(ReadFile(tmp.path() + "/a.txt").isEmpty());
    // A second call on an open log returns true but keeps the first file and creates no other.
    EXPECT_TRUE(log.CreateLogFile(tmp.path() + "/b.txt", true));
    EXPECT_EQ(log.FileName(), tmp.path() + "/a.txt");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/b.txt"));
}

namespace {

// A log name of `program` for the given day offset; its file time follows
// `ageRank` (higher is older), against the order of the names.
QString OldLog(const QString& folder, const QString& program, int day, int ageRank)
{
    const QString name = program + QDateTime(QDate(2020, 1, 1).addDays(day), QTime(10, 0)).toString("yyyy-MM-dd-hh-mm-ss") + ".txt";
    WriteFile(folder + "/" + name, "x");
    QFile f(folder + "/" + name);
    f.open(QIODevice::ReadWrite);
    // Rank 0 is one hour old and each further rank a minute older, so these files are all older
    // than a log created now.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 - 60 * ageRank), QFileDevice::FileModificationTime);
    return name;
}

} // namespace

TEST(ZLogFile, TrimsOnlyItsOwnProgramsFilesOldestFirst)
{
    struct Case { int before; int kept; };
    // Up to 20 older logs stay beside the new one. With 25 before, ranks 20 to 24 go and 21 own
    // files remain, the fresh one included.
    const Case cases[] = {{25, 20}, {21, 20}, {20, 20}, {3, 3}};
    const QString app = QCoreApplication::applicationName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        QTemporaryDir tmp;
        QStringList own, expect;
        // Day i is the (before - 1 - i)-th oldest: names and times disagree.
        for (int i = 0; i < c.before; ++i)
            own << OldLog(tmp.path(), app, c.before - 1 - i, i);
        // Others' files of any age: another program, a longer name that
        // begins with ours, plain text files and a hidden one.
        for (int i = 0; i < 25; ++i) {
            // Ranks from 100 make these older than the program's own logs, so trimming by age
            // without checking the owner would remove them first.
            expect << OldLog(tmp.path(), "OtherProgram", i, 100 + i);
            expect << OldLog(tmp.path(), app + "Helper", i, 100 + i);
        }
        for (const char* name : {"notes.txt", "keep.log", "a.TXT"}) {
            WriteFile(tmp.path() + "/" + name, "x");
            expect << name;
        }
        WriteFile(tmp.path() + "/.hidden.txt", "x");
        const QString fresh = app + QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss") + ".txt";
        ZLogFile log;
        ASSERT_TRUE(log.CreateLogFile(tmp.path() + "/" + fresh, true));
        // own[i] is older the higher i: the newest are the first ones.
        expect << own.mid(0, c.kept) << fresh;
        // Names() sorts without regard to case, so the expected list needs the same order to
        // compare equal.
        expect.sort(Qt::CaseInsensitive);
        EXPECT_EQ(Names(tmp.path()), expect);
        EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/.hidden.txt"));
    }
}

TEST(ZLogFile, DefaultFileLiesInAFolderOfOurOwn)
{
    const QString folder = ZLogFile::DefaultFolder();
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Pellan/Log");
    ZLogFile log;
    ASSERT_TRUE(log.CreateLogFile(QString(), true));
    EXPECT_EQ(QFileInfo(log.FileName()).path(), folder);
    EXPECT_TRUE(QFileInfo(log.FileName()).fileName().startsWith(QCoreApplication::applicationName()));
    // This log lies in the shared data location and not in a temporary folder, so the test has to
    // remove it itself.
    QFile::remove(log.FileName());
}

TEST(ZLogFile, MarkerFileSwitchesTheLogOn)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    // Without the marker nothing is created and nothing trimmed.
    QTemporaryDir tmp;
    for (int i = 0; i < 22; ++i)
        WriteFile(QString("%1/old%2.txt").arg(tmp.path()).arg(i, 2, 10, QChar('0')), "x");
    ZLogFile log;
    EXPECT_FALSE(ZLogFile::IsEnableLog());
    EXPECT_FALSE(log.CreateLogFile(tmp.path() + "/new.txt", false));
    EXPECT_EQ(Names(tmp.path()).size(), 22);

    // An empty marker is enough: its existence counts, not its content.
    ASSERT_TRUE(bundle.WriteRes("LogConfig.txt", ""));
    EXPECT_TRUE(ZLogFile::IsEnableLog());
    const QString file = bundle.TabletRes() + "/Pellan/Log/run.txt";
    ASSERT_TRUE(log.CreateLogFile(file, false));
    EXPECT_TRUE(log.WriteLog(QString("hello")));
    EXPECT_TRUE(ReadFile(file).endsWith(":hello\r\n"));
}

TEST(ZLogFile, ThreadsNeverInterleaveLines)
{
    QTemporaryDir tmp;
    ZLogFile log;
    ASSERT_TRUE(log.CreateLogFile(tmp.path() + "/t.txt", true));
    const QString text(200, QChar('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                log.WriteLog(text);
        });
    for (auto& th : threads)
        th.join();
    const QList<QByteArray> lines = ReadFile(log.FileName()).split('\n');
    // Four threads with 100 lines each give 400 lines, plus the empty piece after the last \n.
    ASSERT_EQ(lines.size(), 401);
    // The body must be exactly the 200 characters written; a mixed line would be longer, shorter
    // or fail the pattern.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(kLine.match(QString::fromLatin1(lines[i])).captured(1), text) << i;
}
