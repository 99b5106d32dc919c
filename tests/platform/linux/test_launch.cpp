/*
 * Starts, inspects and ends real processes through the launch functions. Small shell scripts and a
 * helper program report through files what they were started with, and the tests poll for those
 * files because a started program runs on its own. Names and arguments are full of shell syntax,
 * so a shell anywhere on the way would change the record. Copies of the system's sleep serve as
 * processes to end by path or by name, and the last test covers runs that wait for a program and
 * collect its output.
 */
#include "platform/PlatformLaunch.h"
#include "platform/ProcessPath.h"
#include "platform/sim/SimWindows.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace L = Platform::Launch;

namespace {

using TestHelper::WriteExecutable;

// A program that writes its own path and arguments, zero-separated, to the
// file named by PELLAN_TEST_ARGS_OUT.
const char kRecorder[] =
    "#!/bin/sh\n"
    "printf '%s\\0' \"$0\" \"$@\" > \"$PELLAN_TEST_ARGS_OUT.tmp\"\n"
    "mv \"$PELLAN_TEST_ARGS_OUT.tmp\" \"$PELLAN_TEST_ARGS_OUT\"\n";

// Makes the parent folders first, as QFile::copy does not, and fails if the target exists already.
bool CopyExecutable(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
}

// Waits for the recorder's output; empty list on timeout.
QStringList WaitForRecord(const QString& file)
{
    QStringList out;
    // The recorder writes under another name and then renames, so a file that opens is complete. A
    // record left from an earlier start would be taken at once, so callers remove it first.
    TestHelper::WaitUntil([&] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QList<QByteArray> parts = f.readAll().split('\0');
        // Each item ends with a zero, so the split leaves one empty part too many: "a", zero, "b",
        // zero gives "a", "b" and "". Dropping just the last keeps a real empty argument.
        parts.removeLast();
        for (const QByteArray& p : parts)
            out << QString::fromUtf8(p);
        return true;
    });
    return out;
}

// An ended process is known by its executable path reading as empty. Gives false when the wait
// runs out.
bool WaitUntilEnded(qint64 pid)
{
    return TestHelper::WaitUntil(
        [pid] { return Platform::ProcessExecutablePath(static_cast<unsigned>(pid)).isEmpty(); });
}

// The process number keeps another test run's processes apart from ours:
// ending by name reaches every process of that name.
const QString kOddName = QStringLiteral("We \"ird\" $(touch pwned); a&b|c `id` 'q' * %1").arg(QCoreApplication::applicationPid());

// The pthread_atfork handlers this process has run (once registered).
std::atomic<int> g_forkHandlers{0};
// Runs inside fork(), so it does no more than raise an atomic counter.
void CountForkHandler() { ++g_forkHandlers; }

// "key value" lines of a file, once it exists; empty on timeout.
std::map<QString, QString> WaitForLines(const QString& file)
{
    std::map<QString, QString> lines;
    TestHelper::WaitUntil([&] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // The first word is the key and the rest its value: "ignored 10 12" gives "10 12" under
        // "ignored". A key without a value is kept with an empty one. The first successful open
        // ends the wait, so the file has to appear with its content in place.
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (!text.isEmpty())
                lines[text.section(' ', 0, 0)] = text.section(' ', 1);
        }
        return true;
    });
    return lines;
}

} // namespace

class PlatformLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_out = m_dir.path() + "/args.out";
        // Set in the test's own environment, from which the started scripts inherit it.
        qputenv("PELLAN_TEST_ARGS_OUT", m_out.toUtf8());
    }
    void TearDown() override { qunsetenv("PELLAN_TEST_ARGS_OUT"); }
    QTemporaryDir m_dir;
    QString m_out;
};

TEST_F(PlatformLaunchTest, StartsExactlyThatProgramWithExactlyThoseArguments)
{
    const QString bundle = m_dir.path() + "/" + kOddName + ".app";
    const QString bundleExe = bundle + "/Contents/MacOS/" + kOddName;
    const QString plainExe = m_dir.path() + "/sub dir;$x/" + kOddName;
    ASSERT_TRUE(WriteExecutable(bundleExe, kRecorder));
    ASSERT_TRUE(WriteExecutable(plainExe, kRecorder));

    struct Case {
        QString path;
        QString program;
        QStringList args;
    };
    // A bundle is given by its folder, with and without a trailing slash, and must lead to the
    // program inside; a plain program is given by its own path. The arguments include an empty one
    // and one with a line break, which joining and splitting a command line would lose.
    const Case cases[] = {
        {bundle, bundleExe, {}},
        {bundle + "/", bundleExe, {"Json={\"cmd\": 1, \"p\": \"a b\"}JsonEnd"}},
        {plainExe, plainExe,
         {"a b", "\"quoted\"", "$(touch pwned)", "; rm -rf x", "`id`", "*", "", "x\ny", "100%"}},
    };
    for (const Case& c : cases) {
        // Otherwise the wait would return the record of the case before.
        QFile::remove(m_out);
        QString error;
        ASSERT_TRUE(L::Open(c.path, c.args, &error)) << error.toStdString();
        // The record begins with the script's own path, so this checks the program chosen as well
        // as its arguments.
        EXPECT_EQ(WaitForRecord(m_out), QStringList{c.program} + c.args) << c.path.toStdString();
    }
    // A shell that expanded the name or an argument would have run the touch and left this file in
    // its working folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(bundleExe).absolutePath() + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/pwned"));
}

TEST_F(PlatformLaunchTest, ReportsWhatCannotBeStarted)
{
    const QString empty = m_dir.path() + "/Empty.app";
    ASSERT_TRUE(QDir().mkpath(empty + "/Contents/MacOS"));
    const QString dir = m_dir.path() + "/plain";
    ASSERT_TRUE(QDir().mkpath(dir));
    // In order: a bundle that does not exist, an empty path, a bundle without a program, and a
    // folder that is no bundle.
    for (const QString& path : {m_dir.path() + "/missing.app", QString(), empty, dir}) {
        QString error;
        EXPECT_FALSE(L::Open(path, {}, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(PlatformLaunchTest, ReportsEveryStartThatFailsAndRunsInTheFolderGiven)
{
    const QString bin = m_dir.path() + "/bin";
    const QString recorder = bin + "/recorder";
    const QString noFormat = bin + "/no format";
    const QString noInterpreter = bin + "/no interpreter";
    const QString notExecutable = bin + "/not executable";
    // Writes its working folder as the recorder writes its arguments.
    ASSERT_TRUE(WriteExecutable(recorder, "#!/bin/sh\nprintf '%s\\0' \"$(pwd -P)\" > \"$PELLAN_TEST_ARGS_OUT.tmp\"\n"
                                          "mv \"$PELLAN_TEST_ARGS_OUT.tmp\" \"$PELLAN_TEST_ARGS_OUT\"\n"));
    // Executable, but neither a binary nor a script with an interpreter line. The kernel refuses
    // it, while a shell or execvp would run it as a shell script; here it must count as a failure.
    ASSERT_TRUE(WriteExecutable(noFormat, "this is no program\n"));
    // The file exists, yet the kernel reports "no such file" because of its interpreter.
    ASSERT_TRUE(WriteExecutable(noInterpreter, "#!/nonexistent/interpreter\n"));
    QFile plain(notExecutable);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly) && plain.write("#!/bin/sh\n") > 0);
    plain.close();

    const struct {
        const char* what;
        QString program;
        QString folder;
    } cases[] = {
        {"no program", bin + "/missing", QString()},
        {"no working folder", recorder, m_dir.path() + "/gone"},
        {"a file as working folder", recorder, noFormat},
        {"no program format", noFormat, QString()},
        {"no interpreter", noInterpreter, QString()},
        {"not executable", notExecutable, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // A value no process has, to show that a failed start leaves the caller's number as it
        // was.
        qint64 pid = -5;
        EXPECT_FALSE(L::StartDetached(c.program, {}, c.folder, &error, &pid));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(pid, -5);
    }
    // Through Open, an executable file that cannot run.
    for (const QString& program : {noFormat, noInterpreter}) {
        QString error;
        EXPECT_FALSE(L::Open(program, {}, &error)) << program.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }

    // The folder given, else the program's own.
    for (const QString& folder : {m_dir.path(), QString()}) {
        QFile::remove(m_out);
        QString error;
        ASSERT_TRUE(L::StartDetached(recorder, {}, folder, &error)) << error.toStdString();
        // The script prints its folder with links resolved, so the expected path is resolved too.
        // Without a folder given, that is the program's own, bin.
        EXPECT_EQ(WaitForRecord(m_out), QStringList{QFileInfo(folder.isEmpty() ? bin : folder).canonicalFilePath()});
    }
}

TEST_F(PlatformLaunchTest, StartedProgramIsNoChildOfOursAndInheritsNoSignalState)
{
    // Handlers cannot be unregistered, so a repeated run of this test must not add them again.
    // They are registered for before the fork and for the parent after it, so one plain fork()
    // would raise the count by 2.
    static const bool registered = ::pthread_atfork(CountForkHandler, CountForkHandler, nullptr) == 0;
    ASSERT_TRUE(registered);
    const QString state = m_dir.path() + "/state";

    // The caller ignores SIGUSR1 and blocks SIGUSR2 while it starts the program.
    struct sigaction ignore {}, before {};
    // Ignored signals and the signal mask both survive an exec, so the program would inherit them
    // unless the start resets them.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &before), 0);
    sigset_t usr2, mask;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &usr2, &mask);
    const int handlersBefore = g_forkHandlers;
    QString error;
    qint64 pid = 0;
    const bool started = L::Open(QStringLiteral(PELLAN_TEST_HELPER), {"launch_state", state}, &error, &pid);
    const int handlers = g_forkHandlers - handlersBefore;
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(SIGUSR1, &before, nullptr);
    // Checked only after the mask and the signal's handling are restored, so a failure here does
    // not leave them changed for later tests.
    ASSERT_TRUE(started) << error.toStdString();

    EXPECT_EQ(handlers, 0) << "the process's fork handlers ran";
    // For a running child this would give 0, and for an ended one its number. Being no child, the
    // program never needs to be waited for by us.
    EXPECT_EQ(::waitpid(pid_t(pid), nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    const std::map<QString, QString> lines = WaitForLines(state);
    ASSERT_EQ(lines.count("pid"), 1u);
    // The number handed back is that of the program itself, not of a process in between that
    // started it.
    EXPECT_EQ(lines.at("pid").toLongLong(), pid);
    EXPECT_NE(lines.at("parent").toLongLong(), qint64(::getpid()));
    // A session apart from ours, which it does not lead.
    EXPECT_NE(lines.at("session").toLongLong(), qint64(::getsid(0)));
    // On Linux a process that does not lead its session cannot gain a controlling terminal by
    // opening one.
    EXPECT_NE(lines.at("session").toLongLong(), pid);
    EXPECT_EQ(lines.at("blocked"), "");
    EXPECT_FALSE(lines.at("ignored").split(' ').contains(QString::number(SIGUSR1))) << lines.at("ignored").toStdString();
}

TEST_F(PlatformLaunchTest, BundleExecutableFallsBackToTheOnlyProgram)
{
    const QString bundle = m_dir.path() + "/Named.app";
    ASSERT_TRUE(WriteExecutable(bundle + "/Contents/MacOS/Other", kRecorder));
    // No program has the bundle's name, but there is just one, so it is taken.
    EXPECT_EQ(L::BundleExecutable(bundle), bundle + "/Contents/MacOS/Other");
    ASSERT_TRUE(WriteExecutable(bundle + "/Contents/MacOS/Third", kRecorder));
    // With two and neither named after the bundle, the choice would be a guess, so there is none.
    EXPECT_TRUE(L::BundleExecutable(bundle).isEmpty());
    ASSERT_TRUE(WriteExecutable(bundle + "/Contents/MacOS/Named", kRecorder));
    // The program named after the bundle wins, however many others lie beside it.
    EXPECT_EQ(L::BundleExecutable(bundle), bundle + "/Contents/MacOS/Named");
}

TEST_F(PlatformLaunchTest, EndsOnlyProcessesOfExactlyThatPath)
{
    // A real binary is needed: the executable of a running script is its interpreter, so a script
    // could not be found by its own path.
    const QString sleeper = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleeper.isEmpty());
    const QString bundle = m_dir.path() + "/" + kOddName + ".app";
    const QString target = bundle + "/Contents/MacOS/" + kOddName;
    // The same file name in another folder: ending by path must spare it, ending by plain name
    // must reach it.
    const QString twin = m_dir.path() + "/twin/" + kOddName;
    ASSERT_TRUE(CopyExecutable(sleeper, target));
    ASSERT_TRUE(CopyExecutable(sleeper, twin));
    qint64 pidTarget = 0, pidTwin = 0;
    ASSERT_TRUE(L::Open(bundle, {"30"}, nullptr, &pidTarget));
    ASSERT_TRUE(L::Open(twin, {"30"}, nullptr, &pidTwin));
    // A simulated process with the same path, which has to be ended and counted along with the
    // real one.
    const qint32 simulated = Platform::Windows::AddProcess(target);

    EXPECT_EQ(L::EndByExecutablePath(bundle), 2);   // the real one and the simulated one
    EXPECT_TRUE(WaitUntilEnded(pidTarget));
    bool known = true;
    Platform::Windows::SimulatedProcessPath(simulated, &known);
    EXPECT_FALSE(known);
    EXPECT_EQ(Platform::ProcessExecutablePath(static_cast<unsigned>(pidTwin)), twin);
    // Both are gone by now, so the program's path finds nothing and the twin is still not counted.
    EXPECT_EQ(L::EndByExecutablePath(target), 0);

    // By name: exactly the file name; "X.app" only the executable of such a bundle.
    ASSERT_TRUE(L::Open(bundle, {"30"}, nullptr, &pidTarget));
    // The first five characters of the name: a beginning that fits is no match.
    EXPECT_EQ(L::EndByExecutableName(kOddName.left(5)), 0);
    EXPECT_EQ(L::EndByExecutableName(kOddName + ".app"), 1);
    EXPECT_TRUE(WaitUntilEnded(pidTarget));
    EXPECT_FALSE(Platform::ProcessExecutablePath(static_cast<unsigned>(pidTwin)).isEmpty());
    // The bundle's process has ended already, so the twin is the one left to count.
    EXPECT_EQ(L::EndByExecutableName(kOddName), 1);
    EXPECT_TRUE(WaitUntilEnded(pidTwin));
}

TEST(PlatformLaunchRun, CapturesOutputAndReportsFailures)
{
    const L::RunResult echo = L::Run("printf", {"%s|", "a b", "$(x)", "\"q\""}, 10000);
    EXPECT_TRUE(echo.Ok());
    // printf repeats its format for each argument, so the bars show where one ends and the next
    // begins. The dollar expression comes back unexpanded.
    EXPECT_EQ(echo.out, "a b|$(x)|\"q\"|");

    const L::RunResult err = L::Run("sh", {"-c", "echo oops >&2; exit 3"}, 10000);
    // A program that ran and exited with 3 counts as started and finished, but not as Ok.
    EXPECT_TRUE(err.started && err.finished);
    EXPECT_EQ(err.exitCode, 3);
    EXPECT_EQ(err.err, "oops\n");
    EXPECT_FALSE(err.Ok());

    const L::RunResult missing = L::Run("/nonexistent/program", {}, 10000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.isEmpty());

    // The limit of 300 ms ends the wait long before the 20 seconds are over: started, but not
    // finished.
    const L::RunResult slow = L::Run("sleep", {"20"}, 300);
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);

    // A macOS command, which here must still give success and no output.
    const L::RunResult tcc = L::Run("tccutil", {"reset", "Accessibility", "com.x"}, 10000);
    EXPECT_TRUE(tcc.Ok());
    EXPECT_TRUE(tcc.out.isEmpty());
}
