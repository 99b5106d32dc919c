// Second-process side of the mailbox and pressure channel tests.
#include "tests/support/TestHelper.h"

#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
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
        for (int tries = 0; retry && answer == MailText::Full && tries < 1000; ++tries) {
            QThread::msleep(10);
            answer = ZLocalMail_QT::PostMail(args[0], type, data);
        }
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
