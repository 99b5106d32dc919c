/*
 * Exercises a socket channel through which a client sends JSON commands to a running program and
 * reads back replies and pushed events. The fixture starts a driver process under a fresh name,
 * waits until it is ready and then connects one client, so its tests cross a real process
 * boundary. The remaining tests run commands directly on the hub in this process, open servers
 * here, or start a driver of their own. Replies and events are taken in the order they come, so a
 * test must read each one it causes before it judges the next.
 */
#include "platform/ZSimListener.h"
#include "simchannel/ZSimClient.h"
#include "simchannel/ZSimCommands.h"
#include "simchannel/ZSimProtocol.h"
#include "simchannel/ZSimServer.h"
#include "tests/platform/sim/SimTestUtil.h"
#include "tests/support/TestHelper.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// With no members this still gives an empty object, not null, so a request without "cmd" is
// refused for the missing member and not for its type. A name given twice keeps the last value.
Json::Value Args(std::initializer_list<std::pair<const char*, Json::Value>> members)
{
    Json::Value v(Json::objectValue);
    for (const auto& m : members)
        v[m.first] = m.second;
    return v;
}

// The coordinates are stored as doubles in a two-element array: Point(100, 200) becomes [100.0,
// 200.0].
Json::Value Point(double x, double y)
{
    Json::Value p(Json::arrayValue);
    p.append(x);
    p.append(y);
    return p;
}

// Waits for the next pushed event that satisfies `match`.
bool WaitEvent(ZSimClient& c, const std::function<bool(const Json::Value&)>& match, Json::Value* got = nullptr,
               int timeoutMs = TestHelper::kWaitMs)
{
    // One clock covers the whole wait: each read gets only the time still left, so a stream of
    // other events cannot stretch it. After 2 s of a 5 s limit, the next read may take 3 s.
    QElapsedTimer t;
    t.start();
    Json::Value ev;
    while (t.elapsed() < timeoutMs) {
        if (!c.NextEvent(ev, int(timeoutMs - t.elapsed())))
            return false;
        // An event that does not match is dropped for good. Callers must therefore wait for events
        // in the order they arrive; `got` is written only on success.
        if (match(ev)) {
            if (got)
                *got = ev;
            return true;
        }
    }
    return false;
}

// A plain socket connected to the channel, for a client that never reads.
int RawConnect(const QString& name)
{
    // The caller owns the descriptor and has to close it; a negative value means that no
    // connection was made.
    return ZSimListener::ConnectTo(ZSimProtocol::SocketPath(name, nullptr), 3000);
}

// A missing member reads as null and so as an empty text, which lets this be asked of an input
// event that has neither "route" nor "name".
bool IsNotification(const Json::Value& ev, const char* name)
{
    return ev["route"].asString() == "notification" && ev["name"].asString() == name;
}

// The client is declared after the driver and so destroyed before it: the connection closes first,
// then the process object goes.
class SimChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_name = TestHelper::UniqueName("sim");
        m_driver.reset(new TestHelper::Process("sim_driver", {m_name}));
        // The order matters: the driver prints READY before the client tries to connect, and its
        // output so far is shown if it never does.
        ASSERT_TRUE(m_driver->WaitForLine("READY")) << m_driver->Lines().join("\n").toStdString();
        ASSERT_TRUE(m_client.Connect(m_name)) << m_client.LastError().toStdString();
    }
    QString m_name;
    std::unique_ptr<TestHelper::Process> m_driver;
    ZSimClient m_client;
};

} // namespace

// One session walks through a tablet on USB, a stroke, a key, a notification, the front
// application, the displays and a tablet on BLE. The steps share one client and one device list,
// so each unplug is needed for the empty list at the end.
TEST_F(SimChannelTest, DrivesARunningProgramEndToEnd)
{
    ASSERT_TRUE(ZSimClient::IsOk(m_client.Call("watch")));

    Json::Value r = m_client.Call("plug_usb", Args({{"model", "CUS31_V633"}, {"version", "3.0.01"}}));
    ASSERT_TRUE(ZSimClient::IsOk(r)) << r.toStyledString();
    const Json::Value device = r["device"];
    Json::Value ev;
    ASSERT_TRUE(WaitEvent(m_client, [](const Json::Value& e) { return IsNotification(e, "identified"); }, &ev));
    EXPECT_EQ(ev["info"]["identity"].asString(), "CUS31 V633 3.0.01");

    r = m_client.Call("stroke", Args({{"device", device}, {"from", Point(100, 200)}, {"to", Point(500, 200)},
                                      {"steps", 4}, {"pressure", 8000}}));
    ASSERT_TRUE(ZSimClient::IsOk(r)) << r.toStyledString();
    EXPECT_EQ(r["reports"].asInt(), 8);
    QVector<double> xs;
    // Four steps from x = 100 to x = 500 are 100 apart and include both ends, hence five drags:
    // 100, 200, 300, 400, 500. The pressure is a fraction of 16383, here about 0.4883, the same at
    // each point.
    while (xs.size() < 5) {
        ASSERT_TRUE(WaitEvent(m_client, [](const Json::Value& e) { return e["type"].asInt() == EvLeftDragged; }, &ev));
        xs.append(ev["x"].asDouble());
        EXPECT_NEAR(ev["fields"]["tablet_pressure"].asDouble(), 8000 / 16383.0, 1e-9);
    }
    EXPECT_EQ(xs, (QVector<double>{100, 200, 300, 400, 500}));

    ASSERT_TRUE(ZSimClient::IsOk(m_client.Call("key", Args({{"device", device}, {"key", 3}}))));
    // Since the wait drops what does not match, finding the key-up after the key-down also proves
    // their order.
    ASSERT_TRUE(WaitEvent(m_client, [](const Json::Value& e) { return e["type"].asInt() == EvKeyDown; }, &ev));
    EXPECT_EQ(ev["fields"]["key_code"].asInt(), 3);
    ASSERT_TRUE(WaitEvent(m_client, [](const Json::Value& e) { return e["type"].asInt() == EvKeyUp; }));

    Json::Value info(Json::objectValue);
    info["eventFlags"] = Json::Int64(0x20000);
    ASSERT_TRUE(ZSimClient::IsOk(m_client.Call("notify", Args({{"name", "FlagChanged"}, {"info", info}}))));
    ASSERT_TRUE(WaitEvent(m_client, [](const Json::Value& e) { return IsNotification(e, "mflags"); }, &ev));
    EXPECT_EQ(ev["info"]["eventFlags"].asInt64(), 0x20000);

    r = m_client.Call("front_app", Args({{"path", "/Applications/Sketch Pad.app/Contents/MacOS/Sketch Pad"}}));
    ASSERT_TRUE(ZSimClient::IsOk(r)) << r.toStyledString();
    EXPECT_GT(r["pid"].asInt64(), 0);
    // The second display starts at x = 1920, where the first one ends. The reply keeps the order
    // of the spec, so index 1 is the one 2560 wide.
    r = m_client.Call("displays", Args({{"spec", "0,0,1920,1080,Left;1920,0,2560,1440,Right"}}));
    ASSERT_TRUE(ZSimClient::IsOk(r)) << r.toStyledString();
    ASSERT_EQ(r["displays"].size(), 2u);
    EXPECT_EQ(r["displays"][1]["width"].asInt(), 2560);

    r = m_client.Call("state", Args({{"device", device}}));
    ASSERT_TRUE(ZSimClient::IsOk(r));
    ASSERT_GE(r["requests"].size(), 1u);
    EXPECT_EQ(r["requests"][0]["index"].asInt(), 181);

    ASSERT_TRUE(ZSimClient::IsOk(m_client.Call("unplug", Args({{"device", device}}))));
    // This line comes from the driver's own output, not over the channel: it shows that the
    // program itself noticed the removal.
    EXPECT_TRUE(m_driver->WaitForLine("REMOVED"));

    r = m_client.Call("plug_ble", Args({{"model", "CUS31_V633"}, {"peripheral", "a1b2c3d4-0000-4000-8000-000000000001"}}));
    ASSERT_TRUE(ZSimClient::IsOk(r)) << r.toStyledString();
    // The identifier was sent in lower case and comes back in upper case behind "ble:". The second
    // plug below uses the upper-case spelling and is still refused, so case does not make another
    // peripheral.
    EXPECT_EQ(r["device"].asString(), "ble:A1B2C3D4-0000-4000-8000-000000000001");
    EXPECT_EQ(r["info"]["route"].asString(), "ble");
    EXPECT_FALSE(ZSimClient::IsOk(m_client.Call("plug_ble", Args({{"peripheral", "A1B2C3D4-0000-4000-8000-000000000001"}}))))
        << "one peripheral is connected once";
    ASSERT_TRUE(ZSimClient::IsOk(m_client.Call("unplug", Args({{"device", r["device"]}}))));
    r = m_client.Call("list");
    EXPECT_EQ(r["devices"].size(), 0u);
}

// The bad inputs go from mild to fatal on one connection. The oversized length has to come last,
// because the server ends the connection after it.
TEST_F(SimChannelTest, BadInputGetsAClearErrorAndNeverStopsTheProgram)
{
    Json::Value r = m_client.Call("no_such_command");
    EXPECT_FALSE(ZSimClient::IsOk(r));
    EXPECT_NE(r["error"].asString().find("unknown command"), std::string::npos);

    struct Case {
        const char* what;
        QByteArray body;
        const char* error;
    } frames[] = {
        {"not JSON", "{\"cmd\": ", "malformed JSON"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"deep nesting", QByteArray(5000, '['), "malformed JSON"},
        {"no command", "{\"id\": 1}", "missing \"cmd\""},
    };
    for (const Case& c : frames) {
        SCOPED_TRACE(c.what);
        // A frame starts with its body length in four bytes, highest first. The upper two stay
        // zero, which is enough for bodies under 65536 bytes: 5000 is 0x1388, so the last two
        // bytes are 0x13 and 0x88.
        QByteArray frame(4, '\0');
        frame[2] = char(c.body.size() >> 8);
        frame[3] = char(c.body.size());
        ASSERT_TRUE(m_client.SendRaw(frame + c.body));
        Json::Value reply;
        // The reply must be read in each round; one left behind would be taken for the answer to
        // the next case.
        ASSERT_TRUE(m_client.ReadFrame(reply, 5000));
        EXPECT_FALSE(reply["ok"].asBool());
        EXPECT_NE(reply["error"].asString().find(c.error), std::string::npos) << reply["error"].asString();
    }
    EXPECT_TRUE(ZSimClient::IsOk(m_client.Call("hello"))) << "the connection survives bad frames";

    r = m_client.Call("plug_usb");
    const Json::Value device = r["device"];
    // 130 hexadecimal digits are valid text and make 65 bytes, so it is the length that is
    // refused, not the digits.
    r = m_client.Call("report", Args({{"device", device}, {"hex", std::string(2 * 65, 'a')}}));
    EXPECT_NE(r["error"].asString().find("too long"), std::string::npos) << r.toStyledString();

    // A length that the server will not take: it answers and hangs up.
    ASSERT_TRUE(m_client.SendRaw(QByteArray("\x7f\xff\xff\xff", 4)));
    // The header announces 2147483647 bytes and no body follows, so this answer can rest on the
    // length alone.
    Json::Value reply;
    ASSERT_TRUE(m_client.ReadFrame(reply, 5000));
    EXPECT_NE(reply["error"].asString().find("frame too large"), std::string::npos);
    EXPECT_FALSE(m_client.ReadFrame(reply, 2000));

    // The first connection is gone, so a new client asks. The tablet plugged over the old one is
    // still listed: devices belong to the program, not to the connection that plugged them.
    ZSimClient again;
    ASSERT_TRUE(again.Connect(m_name));
    r = again.Call("list");
    ASSERT_TRUE(ZSimClient::IsOk(r));
    EXPECT_EQ(r["devices"].size(), 1u);
    EXPECT_TRUE(m_driver->Started());
}

// Commands are run here without a socket or a driver. The hub is one shared instance, so it is
// reset first for a known state and again at the end to leave no tablet to later tests in this
// process.
TEST(SimCommands, MalformedArgumentsAreRefused)
{
    ZSimHub::Instance().Reset();
    const std::string dev = ZSimHub::Instance().PlugUsb(sSimTabletSpec()).toStdString();
    struct Case {
        const char* what;
        Json::Value request;
        const char* error;
    } cases[] = {
        {"no command", Args({}), "missing \"cmd\""},
        {"command not a text", Args({{"cmd", 5}}), "missing \"cmd\""},
        {"unknown device", Args({{"cmd", "unplug"}, {"device", "usb:1"}}), "no such device"},
        {"device not a text", Args({{"cmd", "key"}, {"device", 7}, {"key", 1}}), "missing \"device\""},
        {"key out of range", Args({{"cmd", "key"}, {"device", dev}, {"key", 32}}), "\"key\""},
        {"odd hex", Args({{"cmd", "report"}, {"device", dev}, {"hex", "081"}}), "hexadecimal"},
        {"stroke without points", Args({{"cmd", "stroke"}, {"device", dev}}), "\"from\""},
        {"stroke with too many steps",
         Args({{"cmd", "stroke"}, {"device", dev}, {"from", Point(0, 0)}, {"to", Point(1, 1)}, {"steps", 1000000}}),
         "\"steps\""},
        {"location taken", Args({{"cmd", "plug_usb"}, {"location", 0}}), "\"location\""},
        {"power not a flag", Args({{"cmd", "ble_power"}, {"on", "yes"}}), "\"on\""},
        {"relative application", Args({{"cmd", "front_app"}, {"path", "Sketch"}}), "absolute"},
        {"bad display spec", Args({{"cmd", "displays"}, {"spec", "1,2"}}), "\"spec\""},
        {"half a cursor", Args({{"cmd", "cursor"}, {"x", 3}}), "both"},
        {"notification without name", Args({{"cmd", "notify"}}), "\"name\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json::Value r = ZSimCommands::Run(c.request);
        EXPECT_FALSE(r["ok"].asBool());
        // Only a fragment is looked for, mostly the name of the argument at fault, so the rest of
        // the wording can change freely. It also shows that the request failed for the intended
        // reason.
        EXPECT_NE(r["error"].asString().find(c.error), std::string::npos) << r["error"].asString();
    }
    ZSimHub::Instance().Reset();
}

TEST(SimChannel, OnlyOneListenerAndOnlyPrivateFolders)
{
    const QString name = TestHelper::UniqueName("sim");
    ZSimServer first, second;
    QString why;
    ASSERT_TRUE(first.Listen(name, &why)) << why.toStdString();
    EXPECT_FALSE(second.Listen(name, &why));
    EXPECT_TRUE(why.contains("another program"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(first.SocketPath()).path()).constData(), &st), 0);
    // The mask picks the rights of group and others: a folder with 0700 gives 0, one with 0750
    // would give 0050 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // A name becomes part of a path, so separators and ".." are refused before they could lead out
    // of the channel's folder.
    for (const char* bad : {"../x", "a/b", "with space", ".."}) {
        EXPECT_FALSE(second.Listen(bad, &why)) << bad;
        EXPECT_TRUE(why.contains("invalid")) << bad;
    }

    // The channel's folder is the "sim" folder of the private folder, with
    // the same rules; a folder deeper than a socket address holds serves too.
    EXPECT_EQ(QFileInfo(first.SocketPath()).path(), qEnvironmentVariable("PELLAN_IPC_DIR") + "/sim");
    QTemporaryDir other, elsewhere;
    ASSERT_TRUE(other.isValid() && elsewhere.isValid());
    // "sim" is here a link to a temporary folder that only its owner may enter. The refusal is
    // thus due to the link, not to the rights of its target.
    ASSERT_TRUE(QFile::link(elsewhere.path(), other.path() + "/sim"));
    const QByteArray saved = qgetenv("PELLAN_IPC_DIR");
    // The variable is read anew by Listen, so it must be set before the call. The first server
    // keeps the socket it already has.
    qputenv("PELLAN_IPC_DIR", QFile::encodeName(other.path()));
    EXPECT_FALSE(second.Listen(name, &why));
    EXPECT_TRUE(why.contains("not a folder private")) << why.toStdString();
    const QString deep = elsewhere.path() + "/" + QString(100, 'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    // A new folder takes its rights from the process's umask; they are narrowed to the owner so
    // that the server accepts it.
    ASSERT_TRUE(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PELLAN_IPC_DIR", QFile::encodeName(deep));
    ZSimServer third;
    EXPECT_TRUE(second.Listen(name, &why)) << why.toStdString();
    // 108 bytes is the room for a path in a Linux socket address. This makes sure the path really
    // exceeds it; the lines after it check that exclusion and connecting work there as well.
    EXPECT_GT(QFile::encodeName(second.SocketPath()).size(), 108);
    EXPECT_FALSE(third.Listen(name, &why));
    EXPECT_TRUE(why.contains("another program")) << why.toStdString();
    ZSimClient client;
    EXPECT_TRUE(client.Connect(name)) << client.LastError().toStdString();
    second.Close();
    EXPECT_FALSE(QFileInfo::exists(deep + "/sim/" + name + ".sock"));
    qputenv("PELLAN_IPC_DIR", saved);
}

TEST_F(SimChannelTest, AClientThatDoesNotReadIsClosedWhileOthersAreServed)
{
    // Every reply carries the request's id back: a long one makes long replies.
    const QByteArray request = ZSimProtocol::Frame(Args({{"cmd", "hello"}, {"id", std::string(32 * 1024, 'i')}}));
    // Replies for these requests would be more than the server keeps for one client.
    const qint64 count = 3 * ZSimServer::kMaxBacklog / 2 / request.size() + 1;

    // The division rounds down and one is added, so the requests together exceed one and a half
    // times the backlog limit. Each reply repeats the 32768-character id, so unread replies grow
    // at about the same rate.
    const int fd = RawConnect(m_name);
    ASSERT_GE(fd, 0);
    std::atomic<bool> done{false}, hungUp{false};
    // The send blocks when the server stops taking data, which is why it has its own thread.
    // MSG_NOSIGNAL turns a closed connection into an error, where SIGPIPE would end the whole test
    // program. A short or failed send counts as a hang-up.
    std::thread flood([&] {
        for (qint64 i = 0; i < count && !hungUp; ++i)
            hungUp = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size();
        done = true;
    });
    int served = 0;
    QDeadlineTimer limit(60000);
    while (!done && !limit.hasExpired()) {
        const bool ok = ZSimClient::IsOk(m_client.Call("hello"));
        EXPECT_TRUE(ok) << "another client is served meanwhile";
        if (!ok)
            break;
        ++served;
    }
    EXPECT_FALSE(limit.hasExpired()) << "the flood never ended";
    // This has to come before the join, which would otherwise wait forever on a blocked send.
    if (!done)
        ::shutdown(fd, SHUT_RDWR);   // a send the server never takes ends here
    flood.join();
    if (!hungUp) {
        // All requests may have been sent before the server closed. Then the hang-up is awaited
        // here; readable data is not asked for, so unread replies do not end the wait.
        pollfd p = {fd, POLLRDHUP, 0};
        hungUp = ::poll(&p, 1, TestHelper::kWaitMs) == 1 && (p.revents & (POLLHUP | POLLRDHUP));
    }
    ::close(fd);
    EXPECT_TRUE(hungUp) << "the server hangs up on a client that does not read its replies";
    EXPECT_GT(served, 0);
    EXPECT_TRUE(ZSimClient::IsOk(m_client.Call("hello")));
}

// A connection made while the driver has no free descriptor must be kept waiting and served later,
// not lost.
TEST(SimChannel, ServesAgainOnceDescriptorsAreFree)
{
    const QString name = TestHelper::UniqueName("sim");
    TestHelper::Process driver("sim_driver", {name, "4"});
    ASSERT_TRUE(driver.WaitForLine("READY")) << driver.Lines().join("\n").toStdString();

    // Connect until the driver has no descriptor left for a connection.
    std::vector<std::unique_ptr<ZSimClient>> answered;
    std::unique_ptr<ZSimClient> waiting;
    // Connecting succeeds even then, because the system completes it before the server accepts.
    // Only a "hello" unanswered for a second tells that a client was not taken. The loop stops at
    // the first such client, or after 32.
    for (int n = 0; n < 32 && !waiting; ++n) {
        auto c = std::make_unique<ZSimClient>();
        ASSERT_TRUE(c->Connect(name)) << "connection " << n << ": " << c->LastError().toStdString();
        if (ZSimClient::IsOk(c->Call("hello", Json::Value(Json::objectValue), 1000)))
            answered.push_back(std::move(c));
        else
            waiting = std::move(c);
    }
    ASSERT_TRUE(waiting) << "the driver ran out of descriptors";

    // Destroying the answered clients closes their connections, which lets the driver free its
    // descriptors.
    answered.clear();
    Json::Value reply;
    // Nothing is sent again: this is the answer to the "hello" that timed out above and stayed
    // queued in the socket.
    ASSERT_TRUE(waiting->ReadFrame(reply, 10000)) << "the waiting connection is taken once descriptors are free";
    EXPECT_TRUE(ZSimClient::IsOk(reply));
    ZSimClient fresh;
    ASSERT_TRUE(fresh.Connect(name));
    EXPECT_TRUE(ZSimClient::IsOk(fresh.Call("hello")));
    EXPECT_TRUE(driver.Started());
}
