// Second-process side of the mailbox and pressure channel tests.
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/ipc/ZShmGuard.h"
#include "tests/common/ipc/MailFixtures.h"

#include <QThread>
#include <iostream>
#include <string>

namespace {

void WaitForStdinEnd()
{
    std::string line;
    while (std::getline(std::cin, line) && line != "exit") {
    }
}

// Prints "MAIL <type> <compact JSON>" or "MAIL <type> bytes=<n>" per mail.
class PrintingReceiver : public ILocalMail {
public:
    explicit PrintingReceiver(int delayMs) : m_delayMs(delayMs) {}
    void HandleMail(int type, ZMemery& data) override
    {
        // A slow receiver is what this one plays: the pause orders nothing.
        if (m_delayMs > 0)
            QThread::msleep(m_delayMs);
        TestHelper::Say(MailFixtures::Describe(type, data));
    }
private:
    int m_delayMs;
};

} // namespace

// mail_own <box> <delayMs>: owns the box and prints each mail, handling each
// one `delayMs` long; a delay below 0 means the box is never read.
PELLAN_HELPER_COMMAND(mail_own)
{
    if (args.size() < 2)
        return 2;
    const int delay = args[1].toInt();
    PrintingReceiver receiver(delay);
    ZLocalMail mail;
    const QString answer = mail.CreateMail(args[0], &receiver);
    TestHelper::Say("CREATE " + answer);
    if (delay >= 0)
        mail.StartRecv();
    TestHelper::Say("READY");
    WaitForStdinEnd();
    return 0;
}

// mail_post <box> <retry 0|1> <spec>...: one static post per spec, printing
// "ANSWER <text>"; with retry set, a full box is retried for up to 10 s.
PELLAN_HELPER_COMMAND(mail_post)
{
    if (args.size() < 2)
        return 2;
    const bool retry = args[1] == "1";
    for (int i = 2; i < args.size(); ++i) {
        int type = 0;
        ZMemery data;
        if (!MailFixtures::FromSpec(args[i], type, data))
            return 2;
        QString answer = ZLocalMail_QT::PostMail(args[0], type, data);
        if (retry && answer == MailText::Full)
            TestHelper::WaitUntil([&] {
                return (answer = ZLocalMail_QT::PostMail(args[0], type, data)) != MailText::Full;
            });
        TestHelper::Say("ANSWER " + answer);
    }
    TestHelper::Say("DONE");
    return 0;
}

// mail_queue <box> <count>: queues `count` JSON mails {"seq": i} on an
// endpoint and stays alive for its send thread until stdin ends.
PELLAN_HELPER_COMMAND(mail_queue)
{
    if (args.size() < 2)
        return 2;
    ZLocalMail mail;
    const int count = args[1].toInt();
    for (int i = 1; i <= count; ++i) {
        Json::Value value;
        value["seq"] = i;
        mail.PostMail(args[0], value);
    }
    TestHelper::Say("QUEUED");
    WaitForStdinEnd();
    return 0;
}

// mail_churn <box> <cycles>: creates and destroys the box over and over,
// taking any mail found in it.
PELLAN_HELPER_COMMAND(mail_churn)
{
    if (args.size() < 2)
        return 2;
    const int cycles = args[1].toInt();
    int created = 0;
    for (int i = 0; i < cycles; ++i) {
        ZLocalMail_QT box;
        if (box.CreateMail(args[0], nullptr) == MailText::Success) {
            ++created;
            int type = 0;
            ZMemery data;
            box.RecvMail(type, data);
        }
    }
    TestHelper::Say(QString("CREATED %1").arg(created));
    TestHelper::Say("DONE");
    return 0;
}

// mail_probe <box> <cycles>: asks whether the box exists and posts to it,
// over and over.
PELLAN_HELPER_COMMAND(mail_probe)
{
    if (args.size() < 2)
        return 2;
    const int cycles = args[1].toInt();
    ZMemery data;
    MailFixtures::Pattern(16, data);
    for (int i = 0; i < cycles; ++i) {
        ZLocalMail_QT::IsExistMail(args[0]);
        ZLocalMail_QT::PostMail(args[0], 7, data);
    }
    TestHelper::Say("DONE");
    return 0;
}

// mail_roundtrip <box>: creates the box, posts one mail to it and takes it out.
PELLAN_HELPER_COMMAND(mail_roundtrip)
{
    if (args.isEmpty())
        return 2;
    ZLocalMail_QT box;
    TestHelper::Say("CREATE " + box.CreateMail(args[0], nullptr));
    ZMemery data;
    MailFixtures::Pattern(5, data);
    TestHelper::Say("POST " + ZLocalMail_QT::PostMail(args[0], 7, data));
    int type = 0;
    ZMemery got;
    TestHelper::Say("RECV " + box.RecvMail(type, got));
    TestHelper::Say("DONE");
    return 0;
}

// mail_take_guard <box>: takes the guard of another process's box and keeps
// it until its input ends.
PELLAN_HELPER_COMMAND(mail_take_guard)
{
    if (args.isEmpty())
        return 2;
    ZShmGuard guard(ZLocalMail_QT::NativeKeyOf(args[0]));
    if (!guard.Lock())
        return 1;
    TestHelper::Say("READY");
    WaitForStdinEnd();
    return 0;
}

// mail_hold_guard <box>: owns the box and keeps its guard taken until killed.
PELLAN_HELPER_COMMAND(mail_hold_guard)
{
    if (args.isEmpty())
        return 2;
    ZLocalMail_QT box;
    if (box.CreateMail(args[0], nullptr) != MailText::Success)
        return 1;
    ZShmGuard guard(ZLocalMail_QT::NativeKeyOf(args[0]));
    if (!guard.Lock())
        return 1;
    TestHelper::Say("READY");
    WaitForStdinEnd();
    return 0;
}
