// Update checks of the worker against the local test server: one answer per
// request, on the bus, carrying the requester's identity.
#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "common/res/ZTestCfg.h"
#include "common/sys/ZGlobal.h"
#include "services/update/ZHttpRequest.h"
#include "services/update/ZUpdateObj.h"
#include "services/plugins/ZNetPluginMng.h"
#include "services/update/ZUser.h"
#include "tests/support/ClockMoves.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QByteArray kPath = "/update/en/win/update.xml";

// Joins the halves around a single zero byte. A zero written inside one literal would not do, as
// the conversion from const char* stops at the first one.
QByteArray WithZero(const char* before, const char* after)
{
    return QByteArray(before) + QByteArray(1, '\0') + QByteArray(after);
}

// A message received from the bus. LocalHttpServer::Answer, used beside it below, is what the HTTP
// server sends.
struct Answer {
    QString name;
    Json::Value json;
};

// Keeps only the messages that conclude a check or a plug-in query, so other traffic on the bus
// does not disturb the counts. Name and parameters are stored, so a test can look at them after
// OnCmd has returned.
class AnswerLog : public ICmdMsgHandler {
public:
    void OnCmd(QString name, sCmdParam& param) override
    {
        if (name == "AppNeedUpdate" || name == "AppNotNeedUpdate" || name == "QUERY_PLUGINS_FINISH")
            answers.push_back({ name, param.vParam });
    }
    std::vector<Answer> answers;
};

// Points the update address at a local server and records the answers. The tests create their
// ZUser as a local variable, so it is destroyed before TearDown resets the settings and before the
// server and the log go away.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZCmd::InitCmdObj();
        // The region filter depends on the default locale. Fixing it to the United States makes
        // the rows with ValidRegion come out the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ZTestCfg::m_vCfg = Json::Value();
        ZTestCfg::m_vCfg["UpdateDescUrl"] = m_server.Url(kPath).toStdString();
    }
    void TearDown() override
    {
        ZTestCfg::m_vCfg = Json::Value();
        QLocale::setDefault(QLocale::system());
    }

    // Runs one check and returns its answer (the bus must bring exactly one).
    Answer Check(ZUser& user, qint64 sender)
    {
        // The log grows over the whole test, so a new answer is recognised by the count rising
        // above its value from before the request.
        const size_t before = m_log.answers.size();
        user.CheckUpdate(sender, QStringLiteral("SILENCE"));
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return m_log.answers.size() > before; }));
        // After a wait in vain, an empty answer makes the caller's name check fail. Reading back()
        // instead would return the previous row's answer or reach into an empty vector.
        if (m_log.answers.size() <= before)
            return {};
        return m_log.answers.back();
    }

    LocalHttpServer m_server;
    AnswerLog m_log;
};

// downUrl alone sets the expectation: it decides which message must come, whether DownURL is
// present and what it holds.
struct Variant {
    const char* note;
    LocalHttpServer::Answer answer;
    const char* downUrl; // null: no update
};

TEST_F(UpdateCheck, EachDescriptionGetsItsAnswer)
{
    constexpr int kTimeoutMs = 300;
    const int oldTimeout = ZHttpRequest::DefaultTimeout();
    // Set before the first check, because the requests are made later, in the course of each
    // check.
    ZHttpRequest::SetDefaultTimeout(kTimeoutMs);
    // The silence is measured by the program's clock, held still: only the
    // stalled answer's time-out passes, once the server has its request,
    // however slow the machine.
    TestHelper::HeldClock clock;
    const auto json = [](const char* text) { return LocalHttpServer::Json(text); };
    const std::vector<Variant> variants = {
        { "newer", json(R"({"Version": "16.2", "SetupPackURL": "http://h/new.pkg"})"), "http://h/new.pkg" },
        { "forced by the lowest version",
          json(R"({"Version": "17", "LowestVersion": "16.5", "SetupPackURL": "http://h/f.pkg"})"), "http://h/f.pkg" },
        { "the running version", json(R"({"Version": "16.1.0.53", "SetupPackURL": "u"})"), nullptr },
        { "older", json(R"({"Version": "16.1.0.9", "SetupPackURL": "u"})"), nullptr },
        { "invalid version", json(R"({"Version": "16.x", "SetupPackURL": "u"})"), nullptr },
        { "missing SetupPackURL", json(R"({"Version": "99"})"), nullptr },
        { "empty body", json(""), nullptr },
        { "404 page", LocalHttpServer::Text(404, "<html>Not here</html>", "text/html"), nullptr },
        { "zero byte inside", json(WithZero("{\"Version\": \"99\",", " \"SetupPackURL\": \"u\"}")), nullptr },
        { "wrong types", json(R"({"Version": 99, "SetupPackURL": ["u"]})"), nullptr },
        { "array root", json(R"([{"Version": "99", "SetupPackURL": "u"}])"), nullptr },
        { "stall", LocalHttpServer::Stall(), nullptr },
        { "redirect (not followed)", LocalHttpServer::Redirect("/elsewhere"), nullptr },
        { "offered in our region", json(R"({"Version": "99", "SetupPackURL": "r", "ValidRegion": ["US"]})"), "r" },
        { "not offered in our region", json(R"({"Version": "99", "SetupPackURL": "r", "ValidRegion": ["CN"]})"), nullptr },
    };
    // The redirect's target holds a valid, newer offer. Following it would show twice: as
    // AppNeedUpdate for that row and as a request counted here.
    m_server.SetAnswer("/elsewhere", json(R"({"Version": "99", "SetupPackURL": "u"})"));
    ZUser user;
    // At this size neighbouring doubles are 1024 apart, so an identity that passed through a
    // double would come back changed, and the consecutive ones used here could not be told apart.
    qint64 sender = 0x7ffe123456789abcLL; // needs all 64 bits
    int asked = 0;
    bool stalled = false;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // The server's count runs on over all rows, so it is compared with the number of checks
        // begun. The stalled row is the twelfth: the clock moves once the count goes from 11 to
        // 12, not while the request is still on its way.
        if (stalled && m_server.CountRequests(kPath) == asked) {
            ZPlatClock::Advance(kTimeoutMs);
            // Cleared so that the clock moves once for the stalled row and not again at each tick
            // of the timer.
            stalled = false;
        }
    });
    pace.start(10);
    for (const Variant& v : variants) {
        m_server.SetAnswer(kPath, v.answer);
        // No event is handled between this line and the raising of asked, so the timer cannot see
        // the flag together with the old count, find 11 equal to 11 and let the time-out pass too
        // early.
        stalled = v.answer.kind == LocalHttpServer::Answer::Stall;
        ++asked;
        const Answer a = Check(user, ++sender);
        EXPECT_EQ(a.name, v.downUrl ? "AppNeedUpdate" : "AppNotNeedUpdate") << v.note;
        EXPECT_EQ(a.json["SenderID"].asInt64(), sender) << v.note;
        EXPECT_EQ(a.json["ControlParam"].asString(), "SILENCE") << v.note;
        // An answer without an update must lack the member altogether; an empty DownURL would not
        // do.
        EXPECT_EQ(a.json.isMember("DownURL"), v.downUrl != nullptr) << v.note;
        if (v.downUrl) {
            EXPECT_EQ(a.json["DownURL"].asString(), v.downUrl) << v.note;
        }
    }
    user.Stop();
    QCoreApplication::processEvents();
    // Check is content with one new answer or more, so a second answer to the same request shows
    // only in this total, taken after the worker was stopped and pending events were handled.
    EXPECT_EQ(m_log.answers.size(), variants.size()); // exactly one answer per request
    EXPECT_EQ(m_server.CountRequests(kPath), int(variants.size()));
    EXPECT_EQ(m_server.CountRequests("/elsewhere"), 0);
    ZHttpRequest::SetDefaultTimeout(oldTimeout);
}

TEST_F(UpdateCheck, TestSwitchForcesAnOffer)
{
    // Version 1.0 is far below the running one, so the offer can come only from the test switch.
    m_server.SetAnswer(kPath, LocalHttpServer::Json(R"({"Version": "1.0", "SetupPackURL": "http://h/old.pkg"})"));
    ZTestCfg::m_vCfg["EnableAppUpdateTest"] = true;
    ZUser user;
    Answer a = Check(user, 1);
    EXPECT_EQ(a.name, "AppNeedUpdate");
    EXPECT_EQ(a.json["DownURL"].asString(), "http://h/old.pkg");

    // The worker stays the same: the setting is read again for the next check and takes the place
    // of the description's own address.
    ZTestCfg::m_vCfg["TestFileUrl"] = "http://h/test.pkg";
    a = Check(user, 2);
    EXPECT_EQ(a.json["DownURL"].asString(), "http://h/test.pkg");

    // No description at all: no update, switch or not.
    m_server.SetAnswer(kPath, LocalHttpServer::Json(""));
    EXPECT_EQ(Check(user, 3).name, "AppNotNeedUpdate");
}

TEST_F(UpdateCheck, TwoRequestsInARowGetTwoAnswers)
{
    m_server.SetAnswer(kPath, LocalHttpServer::Json(R"({"Version": "20", "SetupPackURL": "u"})"));
    ZUser user;
    // A negative identity and one above 32 bits: cut to 32 bits, 2^40 would become 0.
    const qint64 first = -5, second = qint64(1) << 40;
    user.CheckUpdate(first, QString());
    user.CheckUpdate(second, QStringLiteral("中"));
    // The second request is made without waiting for the first answer. Both must be served, in the
    // order asked and each with a fetch of its own, not merged into one.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_log.answers.size() >= 2; }));
    EXPECT_EQ(m_log.answers[0].json["SenderID"].asInt64(), first);
    EXPECT_EQ(m_log.answers[1].json["SenderID"].asInt64(), second);
    EXPECT_EQ(m_log.answers[1].json["ControlParam"].asString(), "中");
    EXPECT_EQ(m_server.CountRequests(kPath), 2);
}

TEST_F(UpdateCheck, FailedFetchWritesOnlyTheTwoFetchLines)
{
    // Opened before the worker exists, so that no line of the check is missed.
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    m_server.SetAnswer(kPath, LocalHttpServer::Json(""));
    ZUser user;
    EXPECT_EQ(Check(user, 9).name, "AppNotNeedUpdate");
    // The whole list is compared, so any further line, for instance one about the text that could
    // not be parsed, fails the test.
    EXPECT_EQ(log.Lines(), (QStringList{ QStringLiteral("获取最新版本信息:") + m_server.Url(kPath),
                                         QStringLiteral("获取最新版本信息Json:") }));
}

TEST_F(UpdateCheck, StopDuringAStalledFetchEndsIt)
{
    const int oldTimeout = ZHttpRequest::DefaultTimeout();
    ZHttpRequest::SetDefaultTimeout(10 * 60 * 1000); // far beyond the test's own limit
    m_server.SetAnswer(kPath, LocalHttpServer::Stall());
    {
        ZUser user;
        user.CheckUpdate(77, QString());
        // From here on the worker is inside the fetch. Without this wait the destructor might meet
        // a check that has not started, and the jobs below might not stay in the queue.
        ASSERT_TRUE(m_server.WaitForRequests(1));
        // While the worker hangs on the fetch, the diagnosis job queues once.
        user.OpenDiagnose();
        user.OpenDiagnose();
        // Two calls leave one entry: the second finds the job already waiting. The check being
        // worked on is not counted.
        EXPECT_EQ(user.WorkThread().GetReqListSize(), 1);
    } // the destructor aborts the fetch instead of waiting for the server
    // The aborted check still gets its answer, and it arrives although the ZUser that was asked is
    // already gone.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_log.answers.empty(); }));
    EXPECT_EQ(m_log.answers[0].name, "AppNotNeedUpdate");
    EXPECT_EQ(m_log.answers[0].json["SenderID"].asInt64(), 77);
    ZHttpRequest::SetDefaultTimeout(oldTimeout);

    // A later worker fetches normally again.
    m_server.SetAnswer(kPath, LocalHttpServer::Json(R"({"Version": "20", "SetupPackURL": "u"})"));
    // If the abort outlived the first worker, this fetch would end early as well and the answer
    // would be AppNotNeedUpdate.
    ZUser next;
    EXPECT_EQ(Check(next, 78).name, "AppNeedUpdate");
}

TEST_F(UpdateCheck, PluginQueryRefreshesTheStoreListBeforeItIsAnswered)
{
    // Three old entries tell the outcomes apart: 3 would mean that the answer came before the
    // refresh, 4 that the sample was appended, and 1 that the list was replaced in time.
    ZNetPluginMng::m_vectInfo.assign(3, sNetPluginInfo());
    ZUser user;
    user.QueryPlugins();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_log.answers.empty(); }));
    EXPECT_EQ(m_log.answers[0].name, "QUERY_PLUGINS_FINISH");
    std::vector<sNetPluginInfo> store;
    ZNetPluginMng::GetPlugins(store);
    ASSERT_EQ(store.size(), 1u); // the protocol's one sample entry
    EXPECT_FALSE(store[0].PluginURL.isEmpty());
    // The message only says that the list is ready. It carries no data, and receivers read the
    // list through GetPlugins.
    EXPECT_TRUE(m_log.answers[0].json.isNull());
    EXPECT_EQ(m_server.Log().size(), 0u);
}

struct Versions {
    const char* current;
    const char* offered;
    const char* lowest;
    int updateType;
    int expected;
};

TEST(UpdateType, VersionComparison)
{
    const std::vector<Versions> cases = {
        { "16.1.0.53", "16.1.0.54", "", 0, UPDATE_TYPE_NORMAL },
        { "16.1.0.53", "16.2", "", 0, UPDATE_TYPE_NORMAL },           // missing parts are 0
        { "16.1.0.53", "16.1.0.53", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1", "16.1.0.0", "", 0, UPDATE_TYPE_NOT_NEED },          // equal
        { "16.1.0.53", "16.1.0.9", "", 0, UPDATE_TYPE_NOT_NEED },     // numbers, not texts
        { "9.9", "10.0", "", 0, UPDATE_TYPE_NORMAL },
        { "16.1.0.53", "17", "16.5", 0, UPDATE_TYPE_FORCE },          // below the lowest
        { "16.1.0.53", "17", "16.1.0.53", 0, UPDATE_TYPE_NORMAL },    // at the lowest
        { "16.1.0.53", "17", "junk", 0, UPDATE_TYPE_NORMAL },         // invalid lowest ignored
        { "16.1.0.53", "17", "", 2, UPDATE_TYPE_FORCE },              // the description forces
        { "16.1.0.53", "16.0", "17", 2, UPDATE_TYPE_NOT_NEED },       // never backwards
        { "", "17", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1.0.53", "", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1.0.53", "17.0.0.0.1", "", 0, UPDATE_TYPE_NOT_NEED },   // five parts
        { "16.1.0.53", "17..1", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1.0.53", "v17", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1.0.53", " 17", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1.0.53", "17.-1", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1.0.53", "17.", "", 0, UPDATE_TYPE_NOT_NEED },
        { "16.1.0.53", "99999999999", "", 0, UPDATE_TYPE_NOT_NEED },  // too large a number
        { "16.1.0.53", "999999999", "", 0, UPDATE_TYPE_NORMAL },
        { "16.x", "17", "", 0, UPDATE_TYPE_NOT_NEED },
    };
    for (const Versions& c : cases) {
        sVersionInfo info;
        info.Version = QString::fromLatin1(c.offered);
        info.LowestVersion = QString::fromLatin1(c.lowest);
        info.UpdateType = c.updateType;
        EXPECT_EQ(ZUpdateObj::GetUpdateType(info, QString::fromLatin1(c.current)), c.expected)
            << c.current << " -> " << c.offered << " lowest " << c.lowest;
    }
}

struct Regions {
    std::set<QString> valid, invalid;
    const char* region;
    bool offered;
};

// A valid list that is not empty decides alone, by ALL or by the exact code. Otherwise the invalid
// list excludes its codes, and with both lists empty every region is offered the update.
TEST(UpdateType, RegionFilter)
{
    const std::vector<Regions> cases = {
        { {}, {}, "CN", true },
        { { "ALL" }, { "CN" }, "CN", true },      // ALL wins over the invalid list
        { { "US" }, {}, "CN", false },
        { { "US", "CN" }, {}, "CN", true },
        { { "cn" }, {}, "CN", false },            // exact codes
        { { "all" }, {}, "CN", false },
        { {}, { "CN" }, "CN", false },
        { {}, { "CN" }, "US", true },
        { { "US" }, { "US" }, "US", true },       // the invalid list counts only without a valid one
    };
    for (const Regions& c : cases) {
        sVersionInfo info;
        info.ValidRegion = c.valid;
        info.InvalidRegion = c.invalid;
        EXPECT_EQ(ZUpdateObj::IsOfferedInRegion(info, QString::fromLatin1(c.region)), c.offered)
            << c.region << " valid " << c.valid.size() << " invalid " << c.invalid.size();
    }
}

// The program's one worker ends when the process does, after the statics
// that its run made: ending it must not reach the requests' registry, made
// during the run. A request still registered at exit makes a registry that
// has gone before the worker visible.
TEST(UpdateWorkerAtExit, EndsAfterTheRequestsRegistryWithoutReachingIt)
{
    // In this style the child starts the test binary anew and runs only this test, instead of
    // going on from a fork that lacks the parent's other threads. The static request and the
    // stopped worker exist in the child alone, so other tests are not affected.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ZHttpRequest* const left = new ZHttpRequest(nullptr);
            g_User.Stop();
            std::exit(left ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
