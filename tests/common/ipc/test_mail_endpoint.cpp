// Mailbox endpoint: JSON mails, the queued sender and its order per box.
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "tests/common/ipc/IpcCleanup.h"
#include "tests/common/ipc/MailCollector.h"
#include "tests/common/ipc/MailFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"
#include "platform/ZShmAccess.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

Json::Value Seq(int n)
{
    Json::Value value;
    value["cmd"] = 1;
    value["seq"] = n;
    return value;
}

QStringList SeqLines(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QString("MAIL 666 seq=%1").arg(i);
    return lines;
}

// Takes the next mail out of a box that nobody else reads, within `timeoutMs`.
QString NextMail(ZLocalMail_QT& box, int timeoutMs = TestHelper::kWaitMs)
{
    int type = 0;
    ZMemery data;
    if (!TestHelper::WaitUntil([&] { return box.RecvMail(type, data) == "Success"; }, timeoutMs))
        return "timeout";
    return MailFixtures::Describe(type, data);
}

} // namespace

TEST(MailEndpoint, JsonMailsFromAnotherProcessArriveInOrder)
{
    const QString box = TestHelper::UniqueName("EndpointOrder");
    MailCollector collector;
    ZLocalMail own;
    ASSERT_EQ(own.CreateMail(box, &collector), "Success");
    EXPECT_EQ(own.MailName(), box);
    own.StartRecv();

    TestHelper::Process sender("mail_queue", {box, "3"});
    ASSERT_TRUE(sender.WaitForLine("QUEUED"));
    EXPECT_EQ(collector.WaitFor(3), SeqLines(1, 3));
    own.StopRecv();
}

TEST(MailEndpoint, BurstToASlowReceiverArrivesWholeAndInOrder)
{
    const QString box = TestHelper::UniqueName("EndpointBurst");
    IpcCleanup cleanup(ZLocalMail_QT::NameTransform(box));
    TestHelper::Process receiver("mail_own", {box, "30"});
    ASSERT_TRUE(receiver.WaitForLine("READY"));
    ASSERT_TRUE(receiver.Lines().contains("CREATE Success"));

    ZLocalMail mail;
    const int count = 15;
    for (int i = 1; i <= count; ++i)
        ASSERT_EQ(mail.PostMail(box, Seq(i)), "Success");

    ASSERT_TRUE(receiver.WaitForLine(QString("MAIL 666 seq=%1").arg(count)));
    QStringList got = receiver.Lines().filter("MAIL ");
    EXPECT_EQ(got, SeqLines(1, count));
}

TEST(MailEndpoint, FullBoxKeepsItsOrderAndDoesNotHoldUpOtherBoxes)
{
    const QString slow = TestHelper::UniqueName("EndpointSlow");
    const QString open = TestHelper::UniqueName("EndpointOpen");
    ZLocalMail_QT slowBox, openBox;
    ASSERT_EQ(slowBox.CreateMail(slow, nullptr), "Success");
    ASSERT_EQ(openBox.CreateMail(open, nullptr), "Success");
    ASSERT_EQ(ZLocalMail::SendMail(slow, Seq(0)), "Success");

    ZLocalMail mail;
    for (int i = 1; i <= 4; ++i)
        mail.PostMail(slow, Seq(i));
    mail.PostMail(open, Seq(100));

    EXPECT_EQ(NextMail(openBox), "MAIL 666 seq=100");
    // The slow box stays full until the sender has gone through its quick
    // retries and begun to wait longer between them.
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return mail.RetryPauseMs(slow) > ZLocalMail::kRetryMs; }));
    QStringList drained;
    for (int i = 0; i <= 4; ++i)
        drained << NextMail(slowBox);
    EXPECT_EQ(drained, SeqLines(0, 4));
}

TEST(MailEndpoint, UndeliverableMailsAreDroppedWithoutBlockingLaterOnes)
{
    const QString open = TestHelper::UniqueName("EndpointAfterMissing");
    ZLocalMail_QT openBox;
    ASSERT_EQ(openBox.CreateMail(open, nullptr), "Success");

    ZLocalMail mail;
    EXPECT_EQ(mail.PostMail(TestHelper::UniqueName("EndpointNoBox"), Seq(1)), "Success");
    ZMemery tooLong;
    MailFixtures::Pattern(ZLocalMail_QT::kMaxPayload + 1, tooLong);
    EXPECT_EQ(mail.PostMail(open, 7, tooLong), QString::fromLatin1(MailText::TooLong));
    mail.PostMail(open, Seq(2));

    EXPECT_EQ(NextMail(openBox), "MAIL 666 seq=2");
    // Once the sender has delivered or dropped every mail, nothing more can come.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return mail.PendingMails() == 0; }));
    EXPECT_EQ(NextMail(openBox, 0), "timeout");
}

TEST(MailEndpoint, SendMailMakesOneAttempt)
{
    const QString box = TestHelper::UniqueName("EndpointSend");
    EXPECT_EQ(ZLocalMail::SendMail(box, Seq(1)), "The Mail is not exist");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    EXPECT_EQ(ZLocalMail::SendMail(box, Seq(1)), "Success");
    EXPECT_EQ(ZLocalMail::SendMail(box, Seq(2)), "The mail have full");
    EXPECT_EQ(NextMail(own), "MAIL 666 seq=1");
    // Both sends have returned: nothing of theirs is still on its way.
    EXPECT_EQ(NextMail(own, 0), "timeout");
}

TEST(MailEndpoint, SendMailWithATimeWaitsWhileTheBoxIsFull)
{
    const QString box = TestHelper::UniqueName("EndpointWait");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    ASSERT_EQ(ZLocalMail::SendMail(box, Seq(1)), "Success");
    // Nobody takes the first mail: the second gives up when its time is up.
    EXPECT_EQ(ZLocalMail::SendMail(box, Seq(2), 50), "The mail have full");
    // Taken while the sender waits: the second mail follows it.
    QString answer;
    std::unique_ptr<QThread> sender(QThread::create([&] { answer = ZLocalMail::SendMail(box, Seq(3), 10000); }));
    sender->start();
    EXPECT_EQ(NextMail(own), "MAIL 666 seq=1");
    EXPECT_EQ(NextMail(own), "MAIL 666 seq=3");
    ASSERT_TRUE(sender->wait(10000));
    EXPECT_EQ(answer, "Success");
    // A box that does not exist answers at once.
    EXPECT_EQ(ZLocalMail::SendMail(TestHelper::UniqueName("EndpointNone"), Seq(4), 10000), "The Mail is not exist");
}

TEST(MailEndpoint, JsonMailPayloadIsStyledTextAndReadsBackOnlyForType666)
{
    Json::Value value;
    value["cmd"] = 760000;
    value["SenderMailName"] = "Mail:Cfg";
    ZMemery data;
    ZLocalMail::JsonToMail(value, data);
    const std::string text = value.toStyledString();
    ASSERT_EQ(data.GetLength(), text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.GetData()), data.GetLength()), text);

    Json::Value back;
    EXPECT_TRUE(ZLocalMail::MailToJson(666, data, back));
    EXPECT_EQ(back, value);

    struct Case { int type; QByteArray payload; bool ok; };
    const Case cases[] = {
        {665, "{\"cmd\":1}", false},
        {666, "", false},
        {666, "[1, 2]", false},
        {666, "{\"cmd\":", false},
        {666, "{\"cmd\":1}}", false},                        // text after the object
        {666, "7{\"cmd\":1}", false},
        {666, QByteArray("{\"cmd\":1}\0garbage", 17), true},   // text ends at the first zero
        {666, QByteArray(5000, '['), false},                         // nested too deep
        {666, QByteArray("{\"a\":").repeated(2000) + "1" + QByteArray(2000, '}'), false},
    };
    for (const Case& c : cases) {
        ZMemery mailData;
        mailData.SetData(reinterpret_cast<const unsigned char*>(c.payload.constData()), c.payload.size());
        Json::Value out;
        EXPECT_EQ(ZLocalMail::MailToJson(c.type, mailData, out), c.ok) << c.payload.constData();
    }
}

TEST(MailEndpoint, DestroyedEndpointStillDeliversWhatItQueued)
{
    const QString box = TestHelper::UniqueName("EndpointLast");
    IpcCleanup cleanup(ZLocalMail_QT::NameTransform(box));
    TestHelper::Process receiver("mail_own", {box, "0"});
    ASSERT_TRUE(receiver.WaitForLine("READY"));
    ASSERT_TRUE(receiver.Lines().contains("CREATE Success"));
    const int count = 20;
    {
        ZLocalMail mail;
        for (int i = 1; i <= count; ++i)
            mail.PostMail(box, Seq(i));
    }
    ASSERT_TRUE(receiver.WaitForLine(QString("MAIL 666 seq=%1").arg(count)));
    EXPECT_EQ(receiver.Lines().filter("MAIL "), SeqLines(1, count));
}

TEST(MailEndpoint, FlushGivesUpOnABoxThatStaysFullAndDeliversTheRest)
{
    const QString stuck = TestHelper::UniqueName("EndpointStuck");
    const QString open = TestHelper::UniqueName("EndpointReads");
    IpcCleanup cleanup(ZLocalMail_QT::NameTransform(open));
    ZLocalMail_QT stuckBox;
    ASSERT_EQ(stuckBox.CreateMail(stuck, nullptr), "Success");
    TestHelper::Process reader("mail_own", {open, "0"});
    ASSERT_TRUE(reader.WaitForLine("READY"));
    ASSERT_EQ(ZLocalMail::SendMail(stuck, Seq(0)), "Success");   // nobody takes it

    ZLocalMail mail;
    EXPECT_TRUE(mail.Flush(100));   // nothing queued
    for (int i = 1; i <= 3; ++i) {
        mail.PostMail(stuck, Seq(i));
        mail.PostMail(open, Seq(i));
    }
    EXPECT_FALSE(mail.Flush());
    EXPECT_EQ(mail.PendingMails(), 0);
    ASSERT_TRUE(reader.WaitForLine("MAIL 666 seq=3"));
    EXPECT_EQ(reader.Lines().filter("MAIL "), SeqLines(1, 3));
    EXPECT_EQ(NextMail(stuckBox), "MAIL 666 seq=0");
    EXPECT_EQ(NextMail(stuckBox, 0), "timeout");   // the flush is over: the held mails were dropped

    mail.PostMail(stuck, Seq(4));   // the endpoint goes on working
    EXPECT_EQ(NextMail(stuckBox), "MAIL 666 seq=4");
}

TEST(MailEndpoint, ABoxNobodyEmptiesKeepsTheNewestMailsAndIsTriedLessAndLessOften)
{
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    const QString stuck = TestHelper::UniqueName("EndpointNobody");
    ZLocalMail_QT stuckBox;
    ASSERT_EQ(stuckBox.CreateMail(stuck, nullptr), "Success");
    ASSERT_EQ(ZLocalMail::SendMail(stuck, Seq(0)), "Success");   // nobody takes it

    ZLocalMail mail;
    const int posted = ZLocalMail::kMaxHeldMails + 50;
    for (int i = 1; i <= posted; ++i)
        ASSERT_EQ(mail.PostMail(stuck, Seq(i)), "Success");
    // No more than the bound waits; the oldest went, noted once.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return mail.PendingMails() == ZLocalMail::kMaxHeldMails; }));
    EXPECT_EQ(log.Lines().filter("oldest mails are dropped").size(), 1);
    // While the box stays full, the pause between attempts grows to its longest.
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return mail.RetryPauseMs(stuck) == ZLocalMail::kMaxRetryMs; }));
    // Its owner takes mails again: the newest ones come, in order.
    EXPECT_EQ(NextMail(stuckBox), "MAIL 666 seq=0");
    const int first = posted - ZLocalMail::kMaxHeldMails + 1;
    for (int i = first; i < first + 5; ++i)
        EXPECT_EQ(NextMail(stuckBox), QString("MAIL 666 seq=%1").arg(i));
    // A mail to another box is not held up by the pauses.
    const QString open = TestHelper::UniqueName("EndpointMeanwhile");
    ZLocalMail_QT openBox;
    ASSERT_EQ(openBox.CreateMail(open, nullptr), "Success");
    mail.PostMail(open, Seq(7));
    EXPECT_EQ(NextMail(openBox), "MAIL 666 seq=7");
}

TEST(MailEndpoint, QueuedMailsAreTakenWithoutWaitingForTheIdlePollEachTime)
{
    const QString box = TestHelper::UniqueName("EndpointDrain");
    MailCollector collector;
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, &collector), "Success");
    own.StartRecv();

    // The sender meets a full box after its first mail and retries shortly:
    // the receiver looks again soon after each mail instead of only at its
    // idle poll.
    TestHelper::Process sender("mail_queue", {box, "20"});
    ASSERT_TRUE(sender.WaitForLine("QUEUED"));
    EXPECT_EQ(collector.WaitFor(20), SeqLines(1, 20));
    EXPECT_GT(own.DrainedMails(), 0);
    own.StopRecv();
}

TEST(MailEndpoint, PostsKeepTheBoxAttachedAndReachItsOwnerAfterARestart)
{
    const QString box = TestHelper::UniqueName("EndpointKept");
    const QString key = ZLocalMail_QT::NativeKeyOf(box);
    IpcCleanup cleanup(ZLocalMail_QT::NameTransform(box));
    ZLocalMail_QT sender;
    ZMemery mail;
    MailFixtures::Pattern(3, mail);
    const QString arrived = "MAIL 7 bytes=3 pattern=1";
    ZShmAccess::SegmentInfo info;

    auto owner = std::make_unique<TestHelper::Process>("mail_own", QStringList{box, "0"});
    ASSERT_TRUE(owner->WaitForLine("READY"));
    ASSERT_EQ(sender.Post(box, 7, mail), "Success");
    ASSERT_TRUE(owner->WaitForLine(arrived));
    // Between posts the box is held by its owner and by the sender.
    ASSERT_TRUE(ZShmAccess::Query(key, info));
    EXPECT_EQ(info.attachCount, 2u);

    // Its owner dies; the sender still holds the old box, yet the box is
    // gone for everyone, and the restarted owner makes it anew.
    owner->Kill();
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));
    owner = std::make_unique<TestHelper::Process>("mail_own", QStringList{box, "0"});
    ASSERT_TRUE(owner->WaitForLine("READY"));
    EXPECT_TRUE(owner->Lines().contains("CREATE Success"));
    EXPECT_EQ(sender.Post(box, 7, mail), "Success");
    EXPECT_TRUE(owner->WaitForLine(arrived));

    // Made again while the sender holds the old box and before anyone
    // looked: the new owner is reached all the same.
    owner->Kill();
    owner = std::make_unique<TestHelper::Process>("mail_own", QStringList{box, "0"});
    ASSERT_TRUE(owner->WaitForLine("READY"));
    EXPECT_TRUE(owner->Lines().contains("CREATE Success"));
    EXPECT_EQ(sender.Post(box, 7, mail), "Success");
    EXPECT_TRUE(owner->WaitForLine(arrived));
    owner.reset();
}

// The owner of a box that senders keep attached ends without removing it
// (a crash), and a new process gets its id: the box is not taken for live,
// a mail to it is refused instead of vanishing.
TEST(MailEndpoint, AKeptBoxWhoseOwnerEndedIsGoneAlsoWhenItsIdIsTaken)
{
    if (!TestHelper::CanChoosePid())
        GTEST_SKIP() << "the next process id cannot be chosen here";
    // On a busy machine another process may take the ended owner's id
    // first: then the round is tried again with a new owner.
    const auto round = [] {
        const QString box = TestHelper::UniqueName("EndpointReused");
        IpcCleanup cleanup(ZLocalMail_QT::NameTransform(box));
        // The box of the process that gets the id, and of each one started
        // while trying for it, which ends without removing it.
        IpcCleanup cleanupLater(ZLocalMail_QT::NameTransform(box + "_x"));
        ZLocalMail_QT sender, other;
        ZMemery mail;
        MailFixtures::Pattern(3, mail);
        auto owner = std::make_unique<TestHelper::Process>("mail_own", QStringList{box, "0"});
        EXPECT_TRUE(owner->WaitForLine("READY"));
        EXPECT_EQ(sender.Post(box, 7, mail), "Success");
        EXPECT_TRUE(owner->WaitForLine("MAIL 7 bytes=3 pattern=1"));
        EXPECT_EQ(other.Post(box, 7, mail), "Success");
        EXPECT_TRUE(owner->WaitForLine("MAIL 7 bytes=3 pattern=1"));
        EXPECT_TRUE(sender.IsKeptLive(box));

        const qint64 id = owner->Pid();
        owner->Kill();
        const std::unique_ptr<TestHelper::Process> later =
            TestHelper::StartWithPid(id, "mail_own", {box + "_x", "0"});
        if (!later)
            return false;
        EXPECT_FALSE(sender.IsKeptLive(box));
        EXPECT_EQ(sender.Post(box, 7, mail), "The Mail is not exist");
        EXPECT_EQ(sender.Post(box, 7, mail), "The Mail is not exist") << "nor at the next look";
        EXPECT_EQ(other.Post(box, 7, mail), "The Mail is not exist");
        EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));
        return true;
    };
    bool done = false;
    for (int attempt = 0; attempt < 20 && !done && !HasFailure(); ++attempt)
        done = round();
    EXPECT_TRUE(done || HasFailure()) << "no new process got the ended owner's id in 20 rounds";
}

TEST(MailEndpoint, ABoxItsOwnerClosesIsGoneForASenderThatKeptIt)
{
    const QString box = TestHelper::UniqueName("EndpointClosed");
    ZLocalMail_QT own, sender;
    ZMemery mail;
    MailFixtures::Pattern(3, mail);
    int type = 0;
    ZMemery got;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
        ASSERT_EQ(sender.Post(box, 7, mail), "Success");
        ASSERT_EQ(own.RecvMail(type, got), "Success");
        own.CloseMail();
        EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));
        EXPECT_EQ(sender.Post(box, 7, mail), "The Mail is not exist");
        EXPECT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "The Mail is not exist");
    }
}

// A mail posted now leaves on the caller's thread when nothing of the
// endpoint waits to go; otherwise it queues behind what waits and never
// overtakes it.
TEST(MailEndpoint, PostNowDeliversAtOnceUnlessMailsWaitAndKeepsTheOrder)
{
    const QString box = TestHelper::UniqueName("EndpointNow");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    ZLocalMail sender;
    int type = 0;
    ZMemery got;

    // Nothing waits: in the box when the call returns.
    EXPECT_EQ(sender.PostMailNow(box, Seq(1)), "Success");
    ASSERT_EQ(own.RecvMail(type, got), "Success");
    EXPECT_EQ(MailFixtures::Describe(type, got), "MAIL 666 seq=1");
    EXPECT_EQ(sender.PostMailNow(box, Seq(2)), "Success");
    // The box is full: queued, and so is every later mail until it is taken.
    EXPECT_EQ(sender.PostMailNow(box, Seq(3)), "Success");
    EXPECT_EQ(sender.PostMail(box, Seq(4)), "Success");
    EXPECT_EQ(sender.PostMailNow(box, Seq(5)), "Success");
    for (int seq = 2; seq <= 5; ++seq)
        EXPECT_EQ(NextMail(own), QString("MAIL 666 seq=%1").arg(seq));
    EXPECT_TRUE(sender.Flush());

    // A box that is not there, or a mail no box can hold: answered at once.
    EXPECT_EQ(sender.PostMailNow(TestHelper::UniqueName("EndpointNowNone"), Seq(1)), "The Mail is not exist");
    Json::Value huge = Seq(6);
    huge["pad"] = std::string(size_t(ZLocalMail_QT::kMaxPayload), 'x');
    EXPECT_EQ(sender.PostMailNow(box, huge), QString::fromLatin1(MailText::TooLong));
    EXPECT_TRUE(sender.Flush());
    EXPECT_EQ(NextMail(own, 0), "timeout");
}

// A guard another process holds makes the mail queue (one try, nothing
// logged about a guard that stayed taken); it arrives once the guard is free.
TEST(MailEndpoint, PostNowQueuesWhileTheBoxsGuardIsTaken)
{
    const QString box = TestHelper::UniqueName("EndpointNowBusy");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    ZLocalMail sender;
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    {
        TestHelper::Process holder("mail_take_guard", {box});
        ASSERT_TRUE(holder.WaitForLine("READY"));
        EXPECT_EQ(sender.PostMailNow(box, Seq(1)), "Success");
        for (const QString& line : log.Lines())
            EXPECT_FALSE(line.contains("stayed taken")) << line.toStdString();
    }
    EXPECT_EQ(NextMail(own), "MAIL 666 seq=1");
    EXPECT_TRUE(sender.Flush());
}

// Whether a box is there, answered from the box a sender keeps attached
// while its owner holds it, and by a look at the key otherwise.
TEST(MailEndpoint, LiveMailFollowsTheKeptBoxItsOwnerClosesAndMakesAgain)
{
    const QString box = TestHelper::UniqueName("EndpointLive");
    ZLocalMail sender;
    EXPECT_FALSE(sender.IsLiveMail(box));
    auto owner = std::make_unique<TestHelper::Process>("mail_own", QStringList{box, "0"});
    ASSERT_TRUE(owner->WaitForLine("READY"));
    EXPECT_TRUE(sender.IsLiveMail(box));
    EXPECT_EQ(sender.PostMailNow(box, Seq(1)), "Success");
    ASSERT_TRUE(owner->WaitForLine("MAIL 666 seq=1"));
    EXPECT_TRUE(sender.IsLiveMail(box));

    owner->Kill();
    EXPECT_FALSE(sender.IsLiveMail(box));
    EXPECT_EQ(ZLocalMail::IsExistMail(box), sender.IsLiveMail(box));

    owner = std::make_unique<TestHelper::Process>("mail_own", QStringList{box, "0"});
    ASSERT_TRUE(owner->WaitForLine("READY"));
    EXPECT_TRUE(sender.IsLiveMail(box));
    EXPECT_EQ(sender.PostMailNow(box, Seq(2)), "Success");
    EXPECT_TRUE(owner->WaitForLine("MAIL 666 seq=2"));
    owner.reset();
    ZLocalMail_QT own;   // closed by its owner, in this process
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    EXPECT_EQ(sender.PostMailNow(box, Seq(3)), "Success");
    EXPECT_TRUE(sender.IsLiveMail(box));
    own.CloseMail();
    EXPECT_FALSE(sender.IsLiveMail(box));
}
