// Mailbox transport between two processes: answers, payload limits, box
// ownership and the layout the sender and owner share.
#include "common/ipc/ZLocalMail_QT.h"
#include "common/ipc/ZShmGuard.h"
#include "platform/ProcessIdentity.h"
#include "platform/ZShmAccess.h"
#include "platform/ZShmSegment.h"
#include "tests/common/ipc/MailCollector.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString Salt()
{
    return QString::fromLatin1(ZLocalMail_QT::kSalt);
}

// Header bytes 0..8 of a box as seen through a second handle.
QByteArray HeaderOf(const QString& name)
{
    ZShmSegment shm(ZLocalMail_QT::NativeKeyOf(name));
    ZShmGuard guard(shm.NativeKey());
    if (!guard.Lock() || !shm.Attach())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(shm.Data()), ZLocalMail_QT::kHeaderSize);
}

// The text of the key file of the box `name`.
QByteArray KeyFileOf(const QString& name)
{
    QFile key(ZLocalMail_QT::NativeKeyOf(name));
    return key.open(QIODevice::ReadOnly) ? key.readAll() : QByteArray();
}

// Runs the helper's mail_post and returns its "ANSWER ..." texts.
QStringList PostFromHelper(const QString& box, bool retry, const QStringList& specs)
{
    TestHelper::Process p("mail_post", QStringList{box, retry ? "1" : "0"} + specs);
    EXPECT_TRUE(p.WaitForLine("DONE"));
    QStringList answers;
    for (const QString& line : p.Lines())
        if (line.startsWith("ANSWER "))
            answers << line.mid(7);
    return answers;
}

} // namespace

TEST(MailTransport, NameTransformAddsAndRemovesTheSalt)
{
    EXPECT_EQ(Salt().size(), 31);
    struct Case { QString in; bool reverse; QString out; };
    const Case cases[] = {
        {"Mail_Driver", false, Salt() + "Mail_Driver"},
        {Salt() + "Mail_Driver", false, Salt() + "Mail_Driver"},   // already a key
        {Salt() + "Mail_Driver", true, "Mail_Driver"},
        {"Mail_Driver", true, "Mail_Driver"},                       // not a key
        {Salt().toLower() + "X", false, Salt() + Salt().toLower() + "X"},
        {"", false, Salt()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZLocalMail_QT::NameTransform(c.in, c.reverse), c.out) << c.in.toStdString();
}

TEST(MailTransport, SecondPostBeforeThePollFindsTheBoxFull)
{
    const QString box = TestHelper::UniqueName("MailFull");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");

    EXPECT_EQ(PostFromHelper(box, false, {"json:1", "json:2"}),
              (QStringList{"Success", "The mail have full"}));

    int type = 0;
    ZMemery data;
    ASSERT_EQ(own.RecvMail(type, data), "Success");
    EXPECT_EQ(MailFixtures::Describe(type, data), "MAIL 666 seq=1");
    EXPECT_EQ(HeaderOf(box), QByteArray(ZLocalMail_QT::kHeaderSize, '\0'));
    EXPECT_EQ(own.RecvMail(type, data), "Not Have Mail");

    EXPECT_EQ(PostFromHelper(box, false, {"json:3"}), QStringList{"Success"});
    ASSERT_EQ(own.RecvMail(type, data), "Success");
    EXPECT_EQ(MailFixtures::Describe(type, data), "MAIL 666 seq=3");
}

// The owner's poll of an empty box leaves the guard to senders: it answers
// while another process holds the guard, and waits for it only once a mail
// is in the box.
TEST(MailTransport, EmptyBoxIsPolledWithoutItsGuardAndAFullOneUnderIt)
{
    const QString box = TestHelper::UniqueName("MailPeek");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    int type = 0;
    ZMemery data;

    struct Case { QString posted; std::string answer; };
    const Case cases[] = {
        {QString(), "Not Have Mail"},
        {"json:1", MailText::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted.toStdString());
        if (!c.posted.isEmpty()) {
            ASSERT_EQ(PostFromHelper(box, false, {c.posted}), QStringList{"Success"});
        }
        TestHelper::Process holder("mail_take_guard", {box});
        ASSERT_TRUE(holder.WaitForLine("READY"));
        EXPECT_EQ(own.RecvMail(type, data).toStdString(), c.answer);
    }
    // The mail waited in the box for the guard.
    ASSERT_EQ(own.RecvMail(type, data), "Success");
    EXPECT_EQ(MailFixtures::Describe(type, data), "MAIL 666 seq=1");
    EXPECT_EQ(own.RecvMail(type, data), "Not Have Mail");
}

TEST(MailTransport, PostToMissingBoxIsRefused)
{
    const QString box = TestHelper::UniqueName("MailMissing");
    EXPECT_EQ(PostFromHelper(box, false, {"json:1"}), QStringList{"The Mail is not exist"});
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));

    // An unset address: refused without a key or guard file left behind.
    ZMemery mail;
    MailFixtures::Pattern(2, mail);
    for (const QString& name : {QString(), QStringLiteral("  ")}) {
        EXPECT_EQ(ZLocalMail_QT::PostMail(name, 7, mail), "The Mail is not exist");
        EXPECT_FALSE(ZLocalMail_QT::IsExistMail(name));
    }
    EXPECT_TRUE(QDir(ZShmSegment::KeyFolder()).entryList({"qipc_*"}, QDir::Files).isEmpty());
}

TEST(MailTransport, PayloadsUpToTheBoxSizeArriveWholeAndLongerOnesAreRefused)
{
    const QString box = TestHelper::UniqueName("MailSizes");
    MailCollector collector;
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, &collector), "Success");
    own.StartRecv();

    const QStringList answers =
        PostFromHelper(box, true, {"size:0", "size:10232", "size:1", "size:10231"});
    EXPECT_EQ(answers, (QStringList{"Success", QString::fromLatin1(MailText::TooLong), "Success", "Success"}));

    EXPECT_EQ(collector.WaitFor(3), (QStringList{"MAIL 7 bytes=0 pattern=1",
                                                 "MAIL 7 bytes=1 pattern=1",
                                                 "MAIL 7 bytes=10231 pattern=1"}));
    // The transport keeps two zero bytes behind the payload.
    const ZMemery last = collector.Last();
    ASSERT_EQ(last.GetLength(), 10231u);
    EXPECT_EQ(last.GetData()[10231], 0);
    EXPECT_EQ(last.GetData()[10232], 0);
    own.StopRecv();
}

TEST(MailTransport, BoxOfAKilledOwnerIsGoneAndCanBeCreatedAgain)
{
    const QString box = TestHelper::UniqueName("MailKilled");
    TestHelper::Process owner("mail_own", {box, "-1"});
    ASSERT_TRUE(owner.WaitForLine("READY"));
    ASSERT_TRUE(owner.Lines().contains("CREATE Success"));

    ZLocalMail_QT own;
    EXPECT_TRUE(ZLocalMail_QT::IsExistMail(box));
    EXPECT_EQ(own.CreateMail(box, nullptr), "The Mail have existed");
    EXPECT_EQ(own.MailName(), QString());

    owner.Kill();
    ZMemery mail;
    MailFixtures::Pattern(3, mail);
    EXPECT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "The Mail is not exist");
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    EXPECT_EQ(own.MailName(), box);
    EXPECT_TRUE(ZLocalMail_QT::IsExistMail(box));
}

// The making of a box records its maker in the box's key file, "<pid>
// <start>", what tells the maker from a later process of its id: the box
// another process made names that process, the one made here this one.
TEST(MailTransport, AMadeBoxRecordsItsMaker)
{
    const auto record = [](qint64 pid) {
        return QByteArray::number(pid) + ' ' + QByteArray::number(Platform::ProcessStartTime(pid)) + '\n';
    };
    const QString theirs = TestHelper::UniqueName("MailMadeThere");
    TestHelper::Process owner("mail_own", {theirs, "-1"});
    ASSERT_TRUE(owner.WaitForLine("READY"));
    ASSERT_TRUE(owner.Lines().contains("CREATE Success"));
    ASSERT_GT(Platform::ProcessStartTime(owner.Pid()), 0u);
    const QString mine = TestHelper::UniqueName("MailMadeHere");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(mine, nullptr), "Success");
    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_EQ(KeyFileOf(theirs), record(owner.Pid()));
    EXPECT_EQ(KeyFileOf(mine), record(self));
    ZShmSegment attached(ZLocalMail_QT::NativeKeyOf(mine));
    ASSERT_TRUE(attached.Attach());
    EXPECT_EQ(attached.MakerStart(), Platform::ProcessStartTime(self));
    owner.Kill();
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(theirs));   // and the box its owner left goes
}

// A box is its maker's only while that very process runs. Here this test
// process made the box and holds it (as a driver that posted to it does),
// and the key file's record of the maker says who made it: this process, an
// earlier one that had its id (the maker ended, and this process got its
// id), or nobody (a box of a build that kept no record, whose maker's id
// alone decides). Every look at the box takes it for live or dead alike.
TEST(MailTransport, BoxIsLiveOnlyWhileTheProcessThatMadeItRuns)
{
    const qint64 self = QCoreApplication::applicationPid();
    const quint64 start = Platform::ProcessStartTime(self);
    ASSERT_GT(start, 1u);
    const struct {
        const char* maker;
        QByteArray record;   // null: as the box's making wrote it
        bool live;
    } records[] = {
        {"this process", QByteArray(), true},
        {"an earlier process with this id",
         QByteArray::number(self) + ' ' + QByteArray::number(start - 1) + '\n', false},
        {"not recorded", "", true},
    };
    ZMemery mail;
    MailFixtures::Pattern(3, mail);
    // Each look tells whether it took the box for live.
    const struct {
        const char* what;
        std::function<bool(const QString&)> live;
    } looks[] = {
        {"IsExistMail", [](const QString& box) { return ZLocalMail_QT::IsExistMail(box); }},
        {"PostMail", [&](const QString& box) { return ZLocalMail_QT::PostMail(box, 7, mail) == "Success"; }},
        {"an endpoint's Post",
         [&](const QString& box) {
             ZLocalMail_QT sender;
             return sender.Post(box, 7, mail) == "Success";
         }},
        {"CreateMail",
         [](const QString& box) {
             ZLocalMail_QT other;
             return other.CreateMail(box, nullptr) == "The Mail have existed";
         }},
    };
    for (const auto& r : records) {
        for (const auto& look : looks) {
            SCOPED_TRACE(std::string(r.maker) + ", " + look.what);
            const QString box = TestHelper::UniqueName("MailMaker");
            ZShmSegment made(ZLocalMail_QT::NativeKeyOf(box));
            {
                ZShmGuard guard(made.NativeKey());
                ASSERT_TRUE(guard.Lock());
                ASSERT_TRUE(made.Create(ZLocalMail_QT::kBoxSize));
            }
            if (!r.record.isNull()) {
                QFile key(made.NativeKey());
                ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(key.write(r.record), r.record.size());
            }
            EXPECT_EQ(look.live(box), r.live);
            ZShmGuard guard(made.NativeKey());
            ASSERT_TRUE(guard.Lock());
            made.Remove();
        }
    }
}

// The diagnostic's three lines: the key and the name, the label, and
// whether a box of the key can be attached; the box stays its owner's.
TEST(MailTransport, CheckMailAttachSaysWhetherTheBoxCanBeAttached)
{
    const QString box = TestHelper::UniqueName("MailChecked");
    TestHelper::Process owner("mail_own", {box, "-1"});
    ASSERT_TRUE(owner.WaitForLine("READY"));
    ASSERT_TRUE(owner.Lines().contains("CREATE Success"));
    const QString none = TestHelper::UniqueName("MailUnmade");
    const struct {
        const char* what;
        QString name;
        QString key;
        const char* found;
    } cases[] = {
        {"a box another process holds", box, Salt() + box, "SUCCESS"},
        {"the same box by its key", Salt() + box, Salt() + box, "SUCCESS"},
        {"no box", none, Salt() + none, "The Mail is not exist"},
    };
    const auto check = [](const char* what, const QString& name, const QString& key, const char* found) {
        DebugCapture debug;
        ZLocalMail_QT::CheckMailAttach(QStringLiteral("label ") + what, name);
        EXPECT_EQ(debug.Lines(), (QStringList{"----NameTransform strKey:" + key + " strMailName:" + name,
                                              QStringLiteral("----label ") + what, found}))
            << what;
    };
    for (const auto& c : cases)
        check(c.what, c.name, c.key, c.found);
    EXPECT_TRUE(ZLocalMail_QT::IsExistMail(box));
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(none));

    // A box that is there but cannot be attached: a folder stands where its
    // guard belongs, under which every touch of the box happens.
    const QString guarded = TestHelper::UniqueName("MailUnguarded");
    ZShmSegment made(ZLocalMail_QT::NativeKeyOf(guarded));
    {
        ZShmGuard guard(made.NativeKey());
        ASSERT_TRUE(guard.Lock());
        ASSERT_TRUE(made.Create(ZLocalMail_QT::kBoxSize));
    }
    const QString guardPath = ZShmGuard::GuardPath(made.NativeKey());
    QFile::remove(guardPath);
    ASSERT_TRUE(QDir().mkpath(guardPath));
    EXPECT_TRUE(made.Exists());
    check("a box whose guard cannot be taken", guarded, Salt() + guarded, "The Mail is not exist");
    ASSERT_TRUE(QDir().rmdir(guardPath));
    {
        ZShmGuard guard(made.NativeKey());
        ASSERT_TRUE(guard.Lock());
        made.Remove();
    }
    owner.Kill();
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));   // and the box its owner left goes
}

TEST(MailTransport, BoxWithAnImpossibleLengthIsEmptiedWithoutReading)
{
    const QString box = TestHelper::UniqueName("MailDamaged");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    {
        ZShmSegment raw(ZLocalMail_QT::NativeKeyOf(box));
        ZShmGuard guard(raw.NativeKey());
        ASSERT_TRUE(guard.Lock());
        ASSERT_TRUE(raw.Attach());
        unsigned char* bytes = raw.Data();
        const qint32 type = 666;
        const quint32 length = ZLocalMail_QT::kMaxPayload + 1;
        bytes[0] = 1;
        std::memcpy(bytes + 1, &type, 4);
        std::memcpy(bytes + 5, &length, 4);
    }
    int type = -1;
    ZMemery data;
    EXPECT_NE(own.RecvMail(type, data), "Success");
    EXPECT_EQ(type, -1);
    EXPECT_EQ(data.GetLength(), 0u);
    EXPECT_EQ(HeaderOf(box), QByteArray(ZLocalMail_QT::kHeaderSize, '\0'));

    ZMemery next;
    MailFixtures::Pattern(4, next);
    EXPECT_EQ(ZLocalMail_QT::PostMail(box, 7, next), "Success");
    EXPECT_EQ(own.RecvMail(type, data), "Success");
    EXPECT_EQ(data.GetLength(), 4u);
}

TEST(MailTransport, BoxIsPrivateToItsUser)
{
    const QString box = TestHelper::UniqueName("MailPrivate");
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    ZShmAccess::SegmentInfo info;
    ASSERT_TRUE(ZShmAccess::Query(own.NativeKey(), info));
    EXPECT_EQ(info.ownerUid, ZShmAccess::CurrentUser());
    EXPECT_EQ(info.mode, 0600u);
}

// Another user who made a segment under our box's key (ready to take a
// mail) neither stops us from making the box nor gets our mail.
TEST(MailTransport, BoxOfAnotherUserUnderOurKeyIsNeverUsed)
{
    const QString box = TestHelper::UniqueName("MailTheirs");
    TestHelper::ForeignSegment theirs(ZLocalMail_QT::NativeKeyOf(box), ZLocalMail_QT::kBoxSize);
    if (theirs.Result() != 0) {
        ASSERT_EQ(theirs.Result(), TestHelper::OtherUser::kNoUser);
        GTEST_SKIP() << theirs.Why();
    }
    ZMemery mail;
    MailFixtures::Pattern(4, mail);
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));
    EXPECT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "The Mail is not exist");
    {
        DebugCapture debug;
        ZLocalMail_QT::CheckMailAttach(QString(), box);
        EXPECT_EQ(debug.Lines().value(2), "The Mail is not exist");
    }

    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
    EXPECT_TRUE(ZLocalMail_QT::IsExistMail(box));
    ASSERT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "Success");
    int type = 0;
    ZMemery data;
    ASSERT_EQ(own.RecvMail(type, data), "Success");
    EXPECT_EQ(data.GetLength(), 4u);
    EXPECT_EQ(theirs.Bytes(ZLocalMail_QT::kHeaderSize + 4), QByteArray(ZLocalMail_QT::kHeaderSize + 4, '\0'));
}

// Names of any length get boxes that work; names that only differ past
// what a file name keeps stay apart.
TEST(MailTransport, LongNamesWorkLikeShortOnes)
{
    ZMemery mail;
    MailFixtures::Pattern(3, mail);
    for (const int length : {165, 300, 2000}) {
        SCOPED_TRACE(length);
        const QString box = TestHelper::UniqueName("MailLong") + QString(length, 'n');
        ZLocalMail_QT own;
        ASSERT_EQ(own.CreateMail(box, nullptr), "Success");
        EXPECT_EQ(ZLocalMail_QT::PostMail(box + "x", 7, mail), "The Mail is not exist");
        ASSERT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "Success");
        int type = 0;
        ZMemery data;
        ASSERT_EQ(own.RecvMail(type, data), "Success");
        EXPECT_EQ(data.GetLength(), 3u);
    }
}

TEST(MailTransport, RestartedReceiverDeliversAgain)
{
    const QString box = TestHelper::UniqueName("MailRestart");
    MailCollector collector;
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, &collector), "Success");
    ZMemery mail;
    MailFixtures::Pattern(2, mail);
    for (int round = 1; round <= 3; ++round) {
        own.StartRecv();
        ASSERT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "Success");
        EXPECT_EQ(collector.WaitFor(round).size(), round) << "after start " << round;
        own.StopRecv();
    }
}

TEST(MailTransport, ClosedBoxIsGoneAndCanBeMadeAgain)
{
    const QString box = TestHelper::UniqueName("MailClosed");
    MailCollector collector;
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, &collector), "Success");
    own.StartRecv();
    own.CloseMail();
    EXPECT_FALSE(ZLocalMail_QT::IsExistMail(box));
    EXPECT_EQ(own.MailName(), QString());
    ZMemery mail;
    MailFixtures::Pattern(2, mail);
    EXPECT_NE(ZLocalMail_QT::PostMail(box, 7, mail), "Success");

    ASSERT_EQ(own.CreateMail(box, &collector), "Success");
    own.StartRecv();
    ASSERT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "Success");
    EXPECT_EQ(collector.WaitFor(1).size(), 1);
    own.CloseMail();
}

namespace {

// Throws on every mail whose payload starts with '!', records the others.
class ThrowingReceiver : public MailCollector {
public:
    void HandleMail(int type, ZMemery& data) override
    {
        if (data.GetLength() > 0 && data.GetData()[0] == '!')
            throw std::runtime_error("receiver failed");
        MailCollector::HandleMail(type, data);
    }
};

} // namespace

TEST(MailTransport, MailThatMakesTheReceiverThrowIsDroppedAndReceivingGoesOn)
{
    const QString box = TestHelper::UniqueName("MailThrow");
    ThrowingReceiver receiver;
    ZLocalMail_QT own;
    ASSERT_EQ(own.CreateMail(box, &receiver), "Success");
    own.StartRecv();
    ZMemery bad, good;
    bad.SetData(reinterpret_cast<const unsigned char*>("!x"), 2);
    MailFixtures::Pattern(3, good);
    for (ZMemery* mail : {&bad, &good}) {
        QString answer;
        TestHelper::WaitUntil([&] { return (answer = ZLocalMail_QT::PostMail(box, 7, *mail)) != MailText::Full; });
        ASSERT_EQ(answer, "Success");
    }
    EXPECT_EQ(receiver.WaitFor(1), QStringList{"MAIL 7 bytes=3 pattern=1"});
    own.StopRecv();
}
