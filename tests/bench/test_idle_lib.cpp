// bench/idle_lib.sh: the run time it gives a process over a window is what
// the process's threads ran in it, a thread that ended inside the window
// included, also for a process that ran for seconds before the window; the
// writes of a file its wait until idle counts are those that landed on it.
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct sIdleCase {
    const char* name;
    int beforeMs;   // run by the main thread before the window
    int windowMs;   // run in the window by a thread started in it
    bool ends;      // whether that thread ends inside the window
};

void PrintTo(const sIdleCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdleLib : public testing::TestWithParam<sIdleCase> {};

// The run time in ms of the line idle_end prints; -1 without one.
double RunMsOf(const QString& out)
{
    static const QRegularExpression ms(QStringLiteral(": run time [0-9.]+ % of a core \\(([0-9.]+) ms;"));
    const QRegularExpressionMatch m = ms.match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

TEST_P(IdleLib, CountsWhatTheThreadsRanInTheWindow)
{
    const sIdleCase c = GetParam();
    TestHelper::Process target("idle_burn", {QString::number(c.beforeMs), QString::number(c.windowMs),
                                             c.ends ? QStringLiteral("ends") : QStringLiteral("stays")});
    ASSERT_TRUE(target.WaitForLine("READY"));

    // The window opens, the thread runs (and ends), the window closes.
    QProcess sh;
    sh.setWorkingDirectory(QStringLiteral(PELLAN_SOURCE_DIR));
    sh.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sh.start(QStringLiteral("bash"),
             {QStringLiteral("-c"),
              QStringLiteral(". bench/idle_lib.sh && idle_begin \"$1\" && echo OPEN && read -r _ && idle_end window"),
              QStringLiteral("bash"), QString::number(target.Pid())});
    QByteArray out;
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        sh.waitForReadyRead(10);
        out += sh.readAllStandardOutput();
        return out.contains("OPEN\n") || sh.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(out.contains("OPEN\n")) << out.toStdString();
    target.Write("burn\n");
    ASSERT_TRUE(target.WaitForLine(c.ends ? "ENDED" : "BURNT"));
    sh.write("\n");
    ASSERT_TRUE(sh.waitForFinished(TestHelper::kWaitMs));
    out += sh.readAllStandardOutput();
    EXPECT_EQ(sh.exitCode(), 0) << out.toStdString();

    const double ms = RunMsOf(QString::fromUtf8(out));
    EXPECT_GE(ms, c.windowMs) << out.toStdString();
    if (c.beforeMs > c.windowMs) {
        EXPECT_LT(ms, c.beforeMs) << "what ran before the window is not counted: " << out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, IdleLib,
                         testing::Values(sIdleCase {"ThreadEndsInside", 0, 300, true},
                                         sIdleCase {"RanSecondsBefore", 2300, 300, false},
                                         sIdleCase {"RanSecondsBeforeAndAThreadEndsInside", 2300, 300, true}),
                         [](const testing::TestParamInfo<sIdleCase>& info) { return std::string(info.param.name); });

// A settings file written atomically (renamed onto), then in place, then
// renamed onto while its writer still holds it open (closed after the
// rename), beside a file of another name and a temporary file of the same
// stem: three writes.
TEST(IdleLibUntilQuiet, CountsTheWritesThatLandOnTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("EKeySetting.dt"));
    QProcess sh;
    sh.setWorkingDirectory(QStringLiteral(PELLAN_SOURCE_DIR));
    sh.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sh.start(QStringLiteral("bash"),
             {QStringLiteral("-c"),
              QStringLiteral(". bench/idle_lib.sh && idle_until_quiet \"$1\" \"$2\" -- sh -c "
                             "'echo device-1; echo a >\"$1.tmp1\"; mv \"$1.tmp1\" \"$1\"; echo b >\"$1\"; "
                             "exec 3>\"$1.tmp2\"; echo d >&3; mv \"$1.tmp2\" \"$1\"; exec 3>&-; "
                             "echo c >\"$1x\"' sh \"$1\""),
              QStringLiteral("bash"), file, QString::number(QCoreApplication::applicationPid())});
    ASSERT_TRUE(sh.waitForFinished(TestHelper::kWaitMs));
    const QString out = QString::fromUtf8(sh.readAllStandardOutput());
    EXPECT_EQ(sh.exitCode(), 0) << out.toStdString();
    static const QRegularExpression line(QStringLiteral("^device-1\nquiet [0-9]+ ([0-9]+) [0-9.]+\n$"));
    const QRegularExpressionMatch m = line.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), 3) << out.toStdString();
}

} // namespace
