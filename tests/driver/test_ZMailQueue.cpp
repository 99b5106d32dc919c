// The driver's mails on a thread of their own: in the order they came,
// reloads that wait joined, and the end of the queue.
#include "driver/mail/DrvMailCmd.h"
#include "driver/mail/ZMailQueue.h"
#include "tests/support/WaitUntil.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

Json::Value Mail(int cmd, const char* tag)
{
    Json::Value mail(Json::objectValue);
    mail["cmd"] = cmd;
    mail["param"]["tag"] = tag;
    return mail;
}

// Handles the mails of a queue, noting "<cmd>:<tag>" for each; the first one
// is held until Release, so that those after it wait.
class Held {
public:
    Held() : queue([this](const Json::Value& mail) { Handle(mail); }) {}
    ~Held()
    {
        Release();
        queue.Stop();
    }

    // Pushes the held mail and waits until its handling began.
    bool Begin(const Json::Value& mail)
    {
        return queue.Push(mail) && m_entered.Wait();
    }
    void Release() { m_release.CountDown(); }
    std::vector<std::string> Handled()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handled;
    }

private:
    void Handle(const Json::Value& mail)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_handled.push_back(std::to_string(mail["cmd"].asInt()) + ":" + mail["param"]["tag"].asString());
        }
        if (m_first.exchange(false)) {
            m_entered.CountDown();
            m_release.Wait();
        }
    }

    std::atomic<bool> m_first {true};
    TestHelper::Latch m_entered;
    TestHelper::Latch m_release;
    std::mutex m_mutex;
    std::vector<std::string> m_handled;

public:
    Drv::ZMailQueue queue;   // last: its thread ends before what it uses goes
};

} // namespace

// While a reload runs, the mails that come wait in their order; reload mails
// among them make one reload in the place of the first, with the newest
// parameters, a change (4) when any of them was one.
TEST(ZMailQueue, ReloadsThatWaitAreOneAndOtherMailsKeepTheirOrder)
{
    using DrvMail::ConfigChanged;
    using DrvMail::SetAppCfg;
    const struct {
        const char* what;
        std::vector<Json::Value> mails;   // pushed while the first reload runs
        std::vector<std::string> after;   // handled after it
    } cases[] = {
        {"one", {Mail(ConfigChanged, "a")}, {"4:a"}},
        {"several: one more", {Mail(ConfigChanged, "a"), Mail(ConfigChanged, "b"), Mail(ConfigChanged, "c")},
         {"4:c"}},
        {"an open, then a change", {Mail(SetAppCfg, "a"), Mail(ConfigChanged, "b")}, {"4:b"}},
        {"a change, then an open", {Mail(ConfigChanged, "a"), Mail(SetAppCfg, "b")}, {"4:b"}},
        {"two opens", {Mail(SetAppCfg, "a"), Mail(SetAppCfg, "b")}, {"1:b"}},
        {"among other mails",
         {Mail(DrvMail::GetTabletNum, "x"), Mail(ConfigChanged, "a"), Mail(DrvMail::GetTabletInfo, "y"),
          Mail(ConfigChanged, "b"), Mail(DrvMail::DoEKeyCfg, "z")},
         {"2:x", "4:b", "3:y", "32:z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Held held;
        ASSERT_TRUE(held.Begin(Mail(ConfigChanged, "running")));
        for (const Json::Value& mail : c.mails)
            EXPECT_TRUE(held.queue.Push(mail));
        EXPECT_EQ(held.Handled(), std::vector<std::string>{"4:running"});
        held.Release();
        ASSERT_TRUE(held.queue.WaitIdle(TestHelper::kWaitMs));
        std::vector<std::string> expected {"4:running"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(held.Handled(), expected);
    }
}

// The driver's end: the reloads that wait are dropped, the other mails and
// the one under way run on. Stopped: every mail that waits goes, the stop
// waits for the one under way, and no mail is taken any more.
TEST(ZMailQueue, AtTheEndTheMailUnderWayEnds)
{
    {
        Held held;
        ASSERT_TRUE(held.Begin(Mail(DrvMail::ConfigChanged, "running")));
        held.queue.Push(Mail(DrvMail::SetAppCfg, "dropped"));
        held.queue.Push(Mail(DrvMail::GetTabletInfo, "kept"));
        held.queue.DropReloads();
        held.Release();
        ASSERT_TRUE(held.queue.WaitIdle(TestHelper::kWaitMs));
        EXPECT_EQ(held.Handled(), (std::vector<std::string>{"4:running", "3:kept"}));
    }
    Held held;
    ASSERT_TRUE(held.Begin(Mail(DrvMail::ConfigChanged, "running")));
    held.queue.Push(Mail(DrvMail::GetTabletInfo, "dropped"));
    std::atomic<bool> stopped {false};
    std::thread stopper([&] {
        held.queue.Stop();
        stopped = true;
    });
    TestHelper::Finally join([&] {
        held.Release();
        stopper.join();
    });
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return !held.queue.Push(Mail(DrvMail::GetTabletInfo, "refused")); }));
    EXPECT_FALSE(stopped.load()) << "the stop did not wait for the mail under way";
    held.Release();
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return stopped.load(); }));
    EXPECT_EQ(held.Handled(), std::vector<std::string>{"4:running"});
}
