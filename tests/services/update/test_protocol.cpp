/*
 * Tests the parsing of update descriptions, their fetching over HTTP, the lifetime of the shared
 * ZProtocol object, and its plug-in and key calls. The parsing tests hand literal texts to
 * ParseVersionInfo. The fetch test goes through GetNewVersionInfo, whose address comes from the
 * process-wide ZTestCfg::m_vCfg, so it fills that value first and empties it again at the end. The
 * instance test releases the object the other tests also use; they are not disturbed because each
 * of them asks GetInstance anew.
 */
#include "common/res/ZTestCfg.h"
#include "services/update/ZProtocol.h"
#include "services/update/ZRSA.h"
#include "tests/support/LocalHttpServer.h"

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// One row of the table: the text for the parser and whether it must be taken. The note only labels
// a failure.
struct Described {
    const char* note;
    const char* text;
    bool accepted;
};

TEST(UpdateDescription, AcceptedAndRejectedTexts)
{
    // The rows draw a line between lists and other members. A list member that is no array is
    // tolerated, but an array with one element that is no text rejects the whole description, and
    // so does a size, type or lowest version of the wrong JSON type, although those members are
    // optional.
    const std::vector<Described> cases = {
        { "the two required members", R"({"Version": "2.0", "SetupPackURL": "http://h/p.pkg"})", true },
        { "comments allowed", "// release\n{\"Version\": \"2.0\", \"SetupPackURL\": \"u\"}", true },
        { "list members of another type count as empty",
          R"({"Version": "2", "SetupPackURL": "u", "ValidRegion": "CN", "UpdateDescribeList": {}})", true },
        { "no SetupPackURL", R"({"Version": "2.0"})", false },
        { "no Version", R"({"SetupPackURL": "u"})", false },
        { "not JSON", "<html>502</html>", false },
        { "cut short", R"({"Version": "2.0", "SetupPa)", false },
        { "array root", R"([{"Version": "2.0", "SetupPackURL": "u"}])", false },
        { "text root", R"("Version")", false },
        { "Version a number", R"({"Version": 2, "SetupPackURL": "u"})", false },
        { "SetupPackURL an object", R"({"Version": "2", "SetupPackURL": {}})", false },
        { "SetupPackSize a text", R"({"Version": "2", "SetupPackURL": "u", "SetupPackSize": "12"})", false },
        { "UpdateType an array", R"({"Version": "2", "SetupPackURL": "u", "UpdateType": [1]})", false },
        { "LowestVersion a number", R"({"Version": "2", "SetupPackURL": "u", "LowestVersion": 1})", false },
        { "region element not a text", R"({"Version": "2", "SetupPackURL": "u", "ValidRegion": ["CN", 1]})", false },
        { "line not a text", R"({"Version": "2", "SetupPackURL": "u", "UpdateDescribeList": [null]})", false },
    };
    for (const Described& c : cases) {
        sVersionInfo info;
        // The marker shows that a rejected text leaves the caller's record alone. A parser that
        // stored members as it met them would turn "kept" into "2.0" in the row without
        // SetupPackURL.
        info.Version = QStringLiteral("kept");
        EXPECT_EQ(ZProtocol::GetInstance()->ParseVersionInfo(c.text, info), c.accepted) << c.note;
        if (!c.accepted) {
            EXPECT_EQ(info.Version, QStringLiteral("kept")) << c.note;
        }
    }
}

TEST(UpdateDescription, EveryMemberIsRead)
{
    sVersionInfo info;
    ASSERT_TRUE(ZProtocol::GetInstance()->ParseVersionInfo(
        R"({"Version": "16.2.0.1", "LowestVersion": "15.0", "SetupPackURL": "http://h/新.pkg",
            "SetupPackSize": 1234, "UpdateType": 2, "UpdateDescribeList": ["b", "a", "b"],
            "ValidRegion": ["US", "CN", "US"], "InvalidRegion": ["JP"]})",
        info));
    EXPECT_EQ(info.Version, QStringLiteral("16.2.0.1"));
    EXPECT_EQ(info.LowestVersion, QStringLiteral("15.0"));
    EXPECT_EQ(info.SetupPackURL, QStringLiteral("http://h/新.pkg"));
    EXPECT_EQ(info.SetupPackSize, 1234);
    EXPECT_EQ(info.UpdateType, 2);
    // The description lines go into a vector, so their order and the repeated "b" survive. The
    // regions go into sets: US, CN, US becomes the two entries CN and US.
    EXPECT_EQ(info.UpdateDescribeList, (std::vector<QString>{ "b", "a", "b" }));
    EXPECT_EQ(info.ValidRegion, (std::set<QString>{ "CN", "US" }));
    EXPECT_EQ(info.InvalidRegion, (std::set<QString>{ "JP" }));

    // Only the required members: everything else empty or 0, also over a filled record.
    ASSERT_TRUE(ZProtocol::GetInstance()->ParseVersionInfo(R"({"Version": "3", "SetupPackURL": "u"})", info));
    EXPECT_TRUE(info.LowestVersion.isEmpty());
    EXPECT_TRUE(info.UpdateDescribeList.empty());
    EXPECT_TRUE(info.ValidRegion.empty());
    EXPECT_TRUE(info.InvalidRegion.empty());
    EXPECT_EQ(info.SetupPackSize, 0);
    EXPECT_EQ(info.UpdateType, 0);
}

TEST(UpdateDescription, FetchedFromTheUpdateAddress)
{
    LocalHttpServer server;
    ZTestCfg::m_vCfg = Json::Value();
    ZTestCfg::m_vCfg["UpdateDescUrl"] = server.Url("/update/en/win/update.xml").toStdString();
    EXPECT_EQ(ZProtocol::UpdateDescUrl(), server.Url("/update/en/win/update.xml"));

    struct Fetch {
        const char* note;
        LocalHttpServer::Answer answer;
        bool filled;
    };
    // The row with the zero byte puts a complete, valid description behind it, so a fetch that
    // read past the zero would be noticed as a filled record.
    const std::vector<Fetch> cases = {
        { "valid", LocalHttpServer::Json(R"({"Version": "9.0", "SetupPackURL": "u"})"), true },
        { "empty body", LocalHttpServer::Json(""), false },
        { "zero byte first", LocalHttpServer::Json(QByteArray(1, '\0') + R"({"Version":"9","SetupPackURL":"u"})"), false },
        { "404 page", LocalHttpServer::Text(404, "<html>gone</html>", "text/html"), false },
        { "wrong types", LocalHttpServer::Json(R"({"Version": ["9"], "SetupPackURL": "u"})"), false },
    };
    for (const Fetch& c : cases) {
        server.SetAnswer("/update/en/win/update.xml", c.answer);
        // A new record for each row: after a failed fetch Version must still be empty, not left
        // over from the valid row.
        sVersionInfo info;
        EXPECT_EQ(ZProtocol::GetInstance()->GetNewVersionInfo(info), c.filled) << c.note;
        EXPECT_EQ(info.Version, c.filled ? QStringLiteral("9.0") : QString()) << c.note;
    }
    // One request per row, so a failed fetch is not tried again, and asking for the address alone
    // sends nothing.
    EXPECT_EQ(server.CountRequests("/update/en/win/update.xml"), int(cases.size()));
    ZTestCfg::m_vCfg = Json::Value();
    // With the setting gone the address changes at once: it is looked up at each call and not
    // remembered.
    EXPECT_NE(ZProtocol::UpdateDescUrl(), server.Url("/update/en/win/update.xml"));
}

// Callers that ask at once, from several threads, share one instance; a
// released one is made anew when asked for again, and serves.
TEST(UpdateDescription, OneProtocolObjectForEveryCallerUntilReleased)
{
    // An earlier test may have left an instance behind. It has to go, or the threads below would
    // only find it ready and never compete to create it.
    ZProtocol::ReleaseInstance();
    ZProtocol::ReleaseInstance();   // none to release
    std::vector<ZProtocol*> got(8, nullptr);
    std::promise<void> start;
    // The threads wait here for a common start. Without it the first could have made the object
    // before the last was even launched.
    const std::shared_future<void> go = start.get_future().share();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
            go.wait();
            // Each thread writes its own element of a vector that already has its full size, so no
            // lock is needed; the joins come before the first read.
            got[i] = ZProtocol::GetInstance();
        });
    start.set_value();
    for (std::thread& t : threads)
        t.join();
    // Checked first, because eight null pointers would also be equal to each other.
    ASSERT_NE(got[0], nullptr);
    for (ZProtocol* p : got)
        EXPECT_EQ(p, got[0]);
    EXPECT_EQ(ZProtocol::GetInstance(), got[0]);

    // Released: the next one is another. The released one's memory is
    // taken first, so that the new one cannot be given its address.
    ZProtocol* const released = got[0];
    ZProtocol::ReleaseInstance();
    const std::unique_ptr<char> taken(new char('x'));
    EXPECT_NE(ZProtocol::GetInstance(), released);
    sVersionInfo info;
    ASSERT_NE(ZProtocol::GetInstance(), nullptr);
    EXPECT_TRUE(ZProtocol::GetInstance()->ParseVersionInfo(R"({"Version": "3", "SetupPackURL": "u"})", info));
    EXPECT_EQ(info.Version, "3");
}

TEST(UpdateDescription, StoreSampleAndReports)
{
    // The list starts with two entries to show that GetPlugins appends: 2 + 1 + 1 makes 4, and the
    // two added ones carry the same ID.
    std::vector<sNetPluginInfo> list(2);
    EXPECT_TRUE(ZProtocol::GetInstance()->GetPlugins(list));
    EXPECT_TRUE(ZProtocol::GetInstance()->GetPlugins(list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].PluginID, list[3].PluginID);
    EXPECT_EQ(list[2].PluginID.size(), 16);
    EXPECT_TRUE(list[2].PluginURL.endsWith(QStringLiteral(".exe")));
    EXPECT_EQ(list[2].Version.split('.').size(), 4);
    EXPECT_EQ(ZProtocol::GetInstance()->PluginDownCount(QStringLiteral("x"), true), QStringLiteral("success"));

    // No key pair is built in.
    EXPECT_TRUE(ZRSA::PEM_GetPrivateKey().isEmpty());
    // Both directions must report failure and leave the output empty, so that a caller cannot take
    // the input bytes for a result.
    ZMemery out;
    const unsigned char data[] = { 1, 2 };
    EXPECT_FALSE(ZRSA::RSA_Encode(data, 2, out));
    EXPECT_FALSE(ZRSA::RSA_Decode(data, 2, out));
    EXPECT_TRUE(out.IsEmpty());
}

} // namespace
