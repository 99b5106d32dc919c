// The mail tool against real mailboxes: it sends, listens and talks like
// either program would.
#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kTool = QStringLiteral(PELLAN_BINARY_DIR "/tools/mailtool/mailtool");

// An exit code of -1 stays when the tool timed out or crashed, so it matches none of the codes the
// tests expect.
struct Result {
    int exitCode = -1;
    QString out;
};

// Returns void because ASSERT_TRUE needs that; a failed start ends only this function, and the
// caller goes on.
void StartTool(QProcess& proc, const QStringList& args)
{
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start(kTool, args);
    ASSERT_TRUE(proc.waitForStarted(TestHelper::kWaitMs)) << kTool.toStdString();
}

Result Finish(QProcess& proc, int timeoutMs = 2 * TestHelper::kWaitMs)
{
    Result r;
    // A tool that overruns is killed and waited for, so no process outlives its QProcess; the
    // result keeps -1 and no output.
    if (!proc.waitForFinished(timeoutMs)) {
        proc.kill();
        proc.waitForFinished(10000);
        return r;
    }
    // After a crash exitCode() means nothing, so it is replaced by -1.
    r.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    r.out = QString::fromUtf8(proc.readAllStandardOutput());
    return r;
}

Result RunTool(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess proc;
    StartTool(proc, args);
    if (!input.isEmpty())
        proc.write(input);
    // Closing comes after the write: data already queued still goes out, then the tool sees the
    // end of its input. Without it a tool reading to the end of stdin would go on waiting.
    proc.closeWriteChannel();
    return Finish(proc);
}

// A started process has not necessarily created its mailbox yet, so a test waits for the box
// itself before it sends.
bool WaitForBox(const QString& box)
{
    return TestHelper::WaitUntil([&] { return ZLocalMail::IsExistMail(box); });
}

// Stands in for the driver: answers every JSON mail to its "SenderMailName".
class EchoPeer : public ILocalMail {
public:
    void HandleMail(int type, ZMemery& data) override
    {
        Json::Value mail;
        // Mail that is not JSON, or names no sender as a string, gets no answer.
        if (!ZLocalMail::MailToJson(type, data, mail) || !mail["SenderMailName"].isString())
            return;
        Json::Value reply;
        reply["cmd"] = 257;
        // Carries the received command back, so the test can tell that its own mail arrived: cmd 2
        // is answered with cmd 257 and echo 2.
        reply["echo"] = mail["cmd"];
        m_out.PostMail(QString::fromStdString(mail["SenderMailName"].asString()), reply);
    }
    ZLocalMail m_out;
};

} // namespace

TEST(MailTool, UsageErrorsExitWithTwo)
{
    const QString box = TestHelper::UniqueName("ToolUsage");
    // In order: no command, an unknown one, no mail to send, JSON cut short, an array instead of
    // an object, nesting 5000 deep, a count that is no number and an unknown option.
    const QStringList cases[] = {
        {},
        {"frob"},
        {"send", box},
        {"send", box, "{\"cmd\":"},
        {"send", box, "[1]"},
        {"send", box, QString(5000, '[')},
        {"listen", box, "-n", "many"},
        {"talk", box, box, "{}", "--colour"},
    };
    for (const QStringList& args : cases)
        EXPECT_EQ(RunTool(args).exitCode, 2) << args.join(' ').toStdString();
    // The refused listen and talk calls must not have left a mailbox behind.
    EXPECT_FALSE(ZLocalMail::IsExistMail(box));
}

TEST(MailTool, MissingBoxIsReported)
{
    const QString box = TestHelper::UniqueName("ToolMissing");
    Result exists = RunTool({"exists", box});
    EXPECT_EQ(exists.exitCode, 1);
    EXPECT_EQ(exists.out, "no\n");
    Result send = RunTool({"send", box, "{\"cmd\":1}"});
    // A missing box gives 1, apart from the 2 of a wrong command line.
    EXPECT_EQ(send.exitCode, 1);
    EXPECT_EQ(send.out, "The Mail is not exist\n");
}

TEST(MailTool, ListenPrintsEveryMailThatArrives)
{
    const QString box = TestHelper::UniqueName("ToolListen");
    QProcess listener;
    // Three mails end the listener: one given as an argument, one through stdin and one raw,
    // posted by the test itself.
    StartTool(listener, {"listen", box, "-n", "3", "-t", QString::number(TestHelper::kWaitMs)});
    ASSERT_TRUE(WaitForBox(box));
    EXPECT_EQ(RunTool({"exists", box}).out, "yes\n");

    Result first = RunTool({"send", box, "{\"cmd\": 5, \"text\": \"\xe4\xb8\xad\"}"});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, "Success\n");
    EXPECT_EQ(RunTool({"send", box, "-"}, "{\"cmd\": 6}").exitCode, 0);
    ZMemery raw;
    raw.SetData(reinterpret_cast<const unsigned char*>("abc"), 3);
    QString answer;
    // Posts again only while the box is full; any other answer ends the wait and is checked on the
    // next line.
    TestHelper::WaitUntil([&] { return (answer = ZLocalMail_QT::PostMail(box, 7, raw)) != "The mail have full"; });
    EXPECT_EQ(answer, "Success");

    Result r = Finish(listener);
    EXPECT_EQ(r.exitCode, 0);
    // Mails come out in the order sent, JSON without the spaces it was typed with and raw bytes in
    // hex: "abc" is 61 62 63.
    EXPECT_EQ(r.out, QString::fromUtf8("{\"cmd\":5,\"text\":\"\xe4\xb8\xad\"}\n"
                                       "{\"cmd\":6}\n"
                                       "type 7, 3 bytes: 616263\n"));
}

TEST(MailTool, TalkSendsWithItsBoxAndPrintsTheReply)
{
    const QString own = TestHelper::UniqueName("ToolOwn");
    const QString peerBox = TestHelper::UniqueName("ToolPeer");
    // Declared before peerMail and so destroyed after it: the mailbox holds a pointer to this
    // handler.
    EchoPeer peer;
    ZLocalMail peerMail;
    // The peer's box must exist and receive before the tool starts, since talk sends to it.
    ASSERT_EQ(peerMail.CreateMail(peerBox, &peer), "Success");
    peerMail.StartRecv();

    Result r = RunTool({"talk", own, peerBox, "{\"cmd\": 2}", "-n", "1", "-t", QString::number(TestHelper::kWaitMs)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "{\"cmd\":257,\"echo\":2}\n");
    peerMail.StopRecv();
}

TEST(MailTool, ListenGivesUpAfterItsTimeout)
{
    const QString box = TestHelper::UniqueName("ToolQuiet");
    // Nothing is ever sent, so the 300 ms run out: exit code 1 and no output.
    Result r = RunTool({"listen", box, "-n", "1", "-t", "300"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
}
