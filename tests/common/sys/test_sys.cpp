/*
 * Checks the ZSys and ZSysMac services for windows, processes, icons, launching and commands, and
 * some ZQX text helpers. Window and foreground queries run against a simulated window list, which
 * is shared by the process and therefore emptied around each test that fills it. Launching and
 * killing use real processes: a script or a copied system program is placed in a temporary bundle,
 * started, and judged by the file it writes or by whether its id still has an executable path.
 * Parameters and command texts must reach the program without a shell reading them.
 */
#include "common/sys/ZSys.h"
#include "common/sys/ZSysMac.h"
#include "platform/PlatformLaunch.h"
#include "platform/ProcessPath.h"
#include "platform/sim/SimWindows.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace W = Platform::Windows;

namespace {

using TestHelper::WriteExecutable;

using TestHelper::WaitUntil;

} // namespace

class SysWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { W::Reset(); }
    void TearDown() override { W::Reset(); }
};

TEST_F(SysWindowsTest, RunningApplicationsOncePerProcessByAscendingId)
{
    const qint32 a = W::AddProcess("/Applications/A.app/Contents/MacOS/A");
    const qint32 b = W::AddProcess("/Applications/B.app/Contents/MacOS/B");
    const qint32 none = W::AddProcess("");
    W::AddProcess("/Applications/NoWindow.app/Contents/MacOS/NoWindow");
    W::AddWindow(b, 0, true);
    W::AddWindow(a, 0, false);
    W::AddWindow(b, 20, false);
    W::AddWindow(none, 0, true);
    W::AddWindow(a, 3, true);

    // The list starts with two stale elements to show that it is replaced. B's two windows give
    // one entry, A follows its lower id although B's window was added first, and the process
    // without a window is left out. The entry without a path stays, with its id.
    std::vector<ZQX::sProcesssInfo> list(2);
    ZSys::GetAllProcessInfo(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].pid, a);
    EXPECT_EQ(list[0].path, "/Applications/A.app/Contents/MacOS/A");
    EXPECT_EQ(list[1].pid, b);
    EXPECT_EQ(list[2].pid, none);
    EXPECT_TRUE(list[2].path.isEmpty());

    W::Reset();
    ZSys::GetAllProcessInfo(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(SysWindowsTest, ForegroundIsTheFrontmostNormalOnScreenWindow)
{
    EXPECT_TRUE(ZSys::GetAppPathOfForegroundWindow().isEmpty());
    const qint32 menu = W::AddProcess("/System/Menu.app/Contents/MacOS/Menu");
    const qint32 hidden = W::AddProcess("/Applications/Hidden.app/Contents/MacOS/Hidden");
    const qint32 winPath = W::AddProcess("C:\\Apps\\Paint\\paint.exe");
    // Of the three windows only this one qualifies: the hidden one is off screen, and the menu
    // lies in layer 25 instead of 0.
    W::AddWindow(winPath, 0, true);
    W::AddWindow(hidden, 0, false);
    W::AddWindow(menu, 25, true);
    EXPECT_EQ(ZSysMac::GetAppPathOfForegroundWindow(), "C:\\Apps\\Paint\\paint.exe");
    // ZSys turns the backslashes of the raw answer into slashes.
    EXPECT_EQ(ZSys::GetAppPathOfForegroundWindow(), "C:/Apps/Paint/paint.exe");

    const QString paint = "/Applications/Paint Pro.app/Contents/MacOS/Paint Pro";
    W::SetFrontApplication(paint);
    EXPECT_EQ(ZSys::GetAppPathOfForegroundWindow(), paint);

    // Both candidates have to go; the Windows-style process still has its window from above.
    W::RemoveProcess(winPath);
    W::RemoveProcessesByPath(paint);
    EXPECT_TRUE(ZSys::GetAppPathOfForegroundWindow().isEmpty());
}

TEST_F(SysWindowsTest, ProcessPathOfSimulatedAndRealProcesses)
{
    const qint32 pid = W::AddProcess("/Applications/A.app/Contents/MacOS/A");
    EXPECT_EQ(ZSys::GetProcessPathByPID(static_cast<unsigned>(pid)), "/Applications/A.app/Contents/MacOS/A");
    W::RemoveProcess(pid);
    EXPECT_TRUE(ZSys::GetProcessPathByPID(static_cast<unsigned>(pid)).isEmpty());
    // The test program was never added to the simulated list, so this answer has to come from the
    // real system.
    const auto self = static_cast<unsigned>(QCoreApplication::applicationPid());
    EXPECT_EQ(ZSys::GetProcessPathByPID(self), Platform::ProcessExecutablePath(self));
}

TEST(SysIcon, BundleIconOrNullIcon)
{
    QTemporaryDir dir;
    const QString exe = dir.path() + "/Foo.app/Contents/MacOS/Foo";
    ASSERT_TRUE(WriteExecutable(exe, "#!/bin/sh\n"));
    // A bundle without a picture of its own has a tile of its initial (not
    // a folder's picture); with one in its resources, that picture.
    EXPECT_FALSE(ZSys::GetAppIcon(exe).isNull());
    EXPECT_FALSE(ZSys::GetAppIcon(dir.path() + "/Foo.app").isNull());
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Foo.app/Contents/Resources"));
    // Saving fails if Qt has no ICNS writer, so the result is checked before the icon is asked
    // for.
    ASSERT_TRUE(picture.save(dir.path() + "/Foo.app/Contents/Resources/Foo.icns", "ICNS"));
    for (const QString& path : {exe, dir.path() + "/Foo.app"}) {
        const QImage shown = ZSys::GetAppIcon(path).pixmap(32, 32).toImage();
        ASSERT_FALSE(shown.isNull()) << path.toStdString();
        // The colour at the centre tells this picture from the generated tile.
        EXPECT_EQ(shown.pixelColor(16, 16), QColor(10, 200, 30)) << path.toStdString();
    }
    QFile plain(dir.path() + "/notes.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_TRUE(ZSys::GetAppIcon(plain.fileName()).isNull());
    EXPECT_TRUE(ZSys::GetAppIcon(dir.path() + "/Missing.app/Contents/MacOS/Missing").isNull());
}

TEST(SysFixedAnswers, ServicesOfOtherPlatforms)
{
    EXPECT_FALSE(ZSys::SetForegroundWindow(1));
    // The program path is a usual one, so the refusal is the service's own answer and not a matter
    // of a wrong path.
    EXPECT_FALSE(ZSys::RunAppAsAdmin("/bin/true", "", 1, true));
    EXPECT_FALSE(ZSys::IsAdmin());
    EXPECT_FALSE(ZSys::IsSupportInject());
    EXPECT_EQ(ZSys::GetSystemBits(), 64);
    EXPECT_TRUE(ZSysMac::ErrCodeToString(5).isNull());
    EXPECT_EQ(ZSys::GetSystemTempDir(), QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    EXPECT_EQ(ZSys::GetBestTopWindow(), WId(0));
}

class SysLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_out = m_dir.path() + "/args.out";
        // Set before a launch, since the child inherits the environment of this process.
        qputenv("PELLAN_TEST_ARGS_OUT", m_out.toUtf8());
        // The quotes, the blank, $(x) and the semicolon would break this path if a shell read it.
        m_bundle = m_dir.path() + "/My \"Tool\" $(x);.app";
        m_exe = m_bundle + "/Contents/MacOS/My \"Tool\" $(x);";
        // The script writes its own path and its arguments, each closed by a zero byte, so blanks
        // inside an argument survive. It writes to a second file and then renames it, so the
        // awaited file is complete as soon as it exists.
        ASSERT_TRUE(WriteExecutable(m_exe,
                                    "#!/bin/sh\n"
                                    "printf '%s\\0' \"$0\" \"$@\" > \"$PELLAN_TEST_ARGS_OUT.tmp\"\n"
                                    "mv \"$PELLAN_TEST_ARGS_OUT.tmp\" \"$PELLAN_TEST_ARGS_OUT\"\n"));
    }
    void TearDown() override { qunsetenv("PELLAN_TEST_ARGS_OUT"); }
    // Waits for the script's file and splits it at the zero bytes. The last zero leaves an empty
    // part, which is removed. Deleting the file makes the next call wait for the next launch. An
    // empty list means that no file came in time.
    QStringList Record()
    {
        QStringList out;
        if (!WaitUntil([this] { return QFileInfo::exists(m_out); }))
            return out;
        QFile f(m_out);
        f.open(QIODevice::ReadOnly);
        QList<QByteArray> parts = f.readAll().split('\0');
        parts.removeLast();
        for (const QByteArray& p : parts)
            out << QString::fromUtf8(p);
        QFile::remove(m_out);
        return out;
    }
    QTemporaryDir m_dir;
    QString m_out, m_bundle, m_exe;
};

TEST_F(SysLaunchTest, OpenAppHandsTheParameterAsOneArgument)
{
    const QString json = "Json={\"cmd\": \"a b\", \"x\": \"$(rm -rf ~) ; `id`\"}JsonEnd";
    ASSERT_TRUE(ZSys::OpenApp(m_bundle, json));
    EXPECT_EQ(Record(), (QStringList{m_exe, json}));
    // An empty parameter must add no argument at all; an empty argument would show up as a second,
    // empty entry.
    ASSERT_TRUE(ZSys::OpenApp(m_bundle, ""));
    EXPECT_EQ(Record(), QStringList{m_exe});
    EXPECT_FALSE(ZSys::OpenApp(m_dir.path() + "/Missing.app", ""));
}

TEST_F(SysLaunchTest, KillProcessByNameEndsExactlyThatProgram)
{
    const QString sleeper = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleeper.isEmpty());
    const QString bundle = m_dir.path() + "/Sleepy Driver.app";
    const QString exe = bundle + "/Contents/MacOS/Sleepy Driver";
    QDir().mkpath(QFileInfo(exe).absolutePath());
    // Copying keeps the permissions, so the copy can be started under its new name.
    ASSERT_TRUE(QFile::copy(sleeper, exe));
    auto running = [](qint64 pid) {
        return !Platform::ProcessExecutablePath(static_cast<unsigned>(pid)).isEmpty();
    };

    // A blank in the name keeps it one name; a prefix matches nothing.
    for (const QString& name : {QString("Sleepy Driver.app"), bundle, exe}) {
        qint64 pid = 0;
        // Thirty seconds of sleep are meant to outlast the checks, so that an early end is the
        // work of the kill.
        ASSERT_TRUE(Platform::Launch::Open(bundle, {"30"}, nullptr, &pid));
        ASSERT_TRUE(WaitUntil([&] { return running(pid); }));
        // The wrong names are tried while the process runs, so their failure comes from the
        // comparison and not from an absent target.
        EXPECT_FALSE(ZSys::KillProcessByName("Sleepy"));
        EXPECT_FALSE(ZSys::KillProcessByName("Sleepy Driver.app/x"));
        EXPECT_TRUE(ZSys::KillProcessByName(name)) << name.toStdString();
        EXPECT_TRUE(WaitUntil([&] { return !running(pid); })) << name.toStdString();
    }
    // Nothing by that name runs any more, and finding no process counts as failure.
    EXPECT_FALSE(ZSys::KillProcessByName("Sleepy Driver.app"));
    EXPECT_FALSE(ZSys::KillProcessByName(".app"));
}

TEST(SysCommand, CommandTextSplitsWithoutAShell)
{
    QString err = "stale";
    bool ok = false;
    // Double quotes group words, while $(x) and single quotes are ordinary characters. printf
    // repeats its format for each argument, so the output shows that three arguments arrived.
    EXPECT_EQ(ZSys::ExecuteTerminalCommand("printf \"%s|\" \"a b\" $(x) ';'", err, &ok), "a b|$(x)|';'|");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(err.isNull());

    // The output is returned even though exit code 2 makes ok false. The error text ends at its
    // zero byte, so "tail" is dropped.
    EXPECT_EQ(ZSys::ExecuteCommand("sh", {"-c", "printf out; printf 'bad\\0tail' >&2; exit 2"}, err, &ok), "out");
    EXPECT_EQ(err, "bad");
    EXPECT_FALSE(ok);

    // A program that cannot be started and an empty command both give empty output and a false ok.
    EXPECT_TRUE(ZSys::ExecuteTerminalCommand("/no/such/program", err, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ZSys::ExecuteTerminalCommand("", err, &ok).isEmpty());
    EXPECT_FALSE(ok);

    // Resetting the accessibility permission is a logged no-op here.
    EXPECT_TRUE(ZSys::ExecuteTerminalCommand("tccutil reset Accessibility com.pellan.x", err, &ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST(ZQXHelpers, TrimAndPathTexts)
{
    EXPECT_EQ(ZQX::OSystemType(), 2);
    // Only the ends are trimmed: xxaxbxx keeps its inner x, and a text of nothing but x becomes
    // empty.
    const std::pair<std::wstring, std::wstring> trims[] = {
        {L"xxaxbxx", L"axb"}, {L"xxx", L""}, {L"", L""}, {L"a", L"a"}, {L"xa", L"a"}, {L"ax", L"a"}};
    for (const auto& t : trims)
        EXPECT_EQ(ZQX::WStrTrim(t.first, L'x'), t.second);
    EXPECT_EQ(ZQX::GetFileName("a\\b\\c.txt"), "c.txt");
    EXPECT_EQ(ZQX::GetFileName("plain"), "plain");
    // A closing slash does not count as an empty last name, so b is still the part cut off.
    // Backslashes also separate, and they come back as slashes.
    EXPECT_EQ(ZQX::GetDirectoryName("a/b/"), "a");
    EXPECT_EQ(ZQX::GetDirectoryName("a\\b\\c"), "a/b");
    EXPECT_TRUE(ZQX::GetDirectoryName("a").isEmpty());
}
