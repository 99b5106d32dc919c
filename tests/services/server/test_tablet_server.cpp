// Mails to the server program, read from a test box that stands in for it.
#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "common/sys/AppConfig.h"
#include "services/server/ITabletServer.h"
#include "tests/support/TestHelper.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>
#include <gtest/gtest.h>

// The application's endpoint g_Mail comes from the application's library,
// which this test program links.

namespace {

// Handler that keeps the received mails in order of arrival. The mutex guards m_mails between
// HandleMail and the waiting test.
class ServerBox : public ILocalMail {
public:
    void HandleMail(int type, ZMemery& data) override
    {
        Json::Value mail;
        QMutexLocker guard(&m_mutex);
        // A mail that cannot be converted still takes its place in the list, so the count stays
        // right and the comparison shows where it came.
        if (ZLocalMail::MailToJson(type, data, mail))
            m_mails.push_back(mail);
        else
            m_mails.push_back(Json::Value("not a JSON mail"));
        m_cond.wakeAll();
    }

    // Returns a copy as soon as count mails are there, or after the timeout whatever has arrived.
    // Waiting in slices of 50 ms lets the loop check the elapsed time even when no mail wakes it.
    std::vector<Json::Value> WaitFor(size_t count, int timeoutMs = TestHelper::kWaitMs)
    {
        QMutexLocker guard(&m_mutex);
        QElapsedTimer timer;
        timer.start();
        while (m_mails.size() < count && timer.elapsed() < timeoutMs)
            m_cond.wait(&m_mutex, 50);
        return m_mails;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_cond;
    std::vector<Json::Value> m_mails;
};

Json::Value Parse(const char* text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

TEST(TabletServer, MailsReachTheServerBoxInOrder)
{
    const QString name = TestHelper::UniqueName(QStringLiteral("Server"));
    Json::Value brand(Json::objectValue);
    brand["Mail_Server"] = ("  " + name + " ").toStdString(); // trimmed
    AppConfig::Init(brand);
    ASSERT_EQ(AppConfig::GetMail_Server(), name);

    // Declared before the server box, so it is destroyed after it and the handler pointer stays
    // valid for the box's whole life.
    ServerBox received;
    ZLocalMail server;
    ASSERT_EQ(server.CreateMail(name, &received), "Success");
    server.StartRecv();

    ITabletServer::StartServer(true); // the box exists: nothing is sent
    ITabletServer::StartServer(false);
    ITabletServer::EnableAdPush(true);
    ITabletServer::EnableAdPush(false);
    ITabletServer::UpdateLoopAdInfo();
    ITabletServer::EnableFeedback(true);
    ITabletServer::EnableFeedback(false);
    ITabletServer::DownNewVersion(QStringLiteral("http://h/新版本.pkg?a=1&b=\"2\""));

    // Seven of the eight calls send a mail. StartServer(true) is silent, so the first entry
    // belongs to StartServer(false) and the last to DownNewVersion, whose quotes and Chinese
    // characters must arrive unchanged.
    const std::vector<Json::Value> expected = {
        Parse(R"({"cmd": 761313})"),
        Parse(R"({"cmd": 761314})"),
        Parse(R"({"cmd": 761315})"),
        Parse(R"({"cmd": 761316})"),
        Parse(R"({"cmd": 761318})"),
        Parse(R"({"cmd": 761319})"),
        Parse(R"({"cmd": 761321, "Url": "http://h/新版本.pkg?a=1&b=\"2\""})"),
    };
    const std::vector<Json::Value> got = received.WaitFor(expected.size());
    // Stops here on a wrong count, because the loop indexes got by the size of expected.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i << ": " << got[i].toStyledString();
    server.StopRecv();
    // The configuration is shared by the whole process, so the box name is taken out again for
    // later tests.
    AppConfig::Init(Json::Value());
}

TEST(TabletServer, NoServerIsNoError)
{
    Json::Value brand(Json::objectValue);
    // A unique name ensures that no box exists under it, so these calls find nobody to receive
    // them and must simply return.
    brand["Mail_Server"] = TestHelper::UniqueName(QStringLiteral("NoServer")).toStdString();
    AppConfig::Init(brand);
    ITabletServer::StartServer(true);
    ITabletServer::DownNewVersion(QStringLiteral("http://h/p.pkg"));
    EXPECT_FALSE(ZLocalMail::IsExistMail(AppConfig::GetMail_Server())); // nothing was started
    AppConfig::Init(Json::Value());
}

} // namespace
