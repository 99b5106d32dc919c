// The blocking GET and its reply watcher against the local test server.
#include "services/update/ZHttpRequest.h"
#include "services/update/ZProtocol.h"
#include "platform/sim/ZPlatClock.h"
#include "tests/support/ClockMoves.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QByteArray Get(const QString& url)
{
    return ZProtocol::GetHttpUseWinHttp(url);
}

class TimeoutScope {
public:
    explicit TimeoutScope(int ms) : m_old(ZHttpRequest::DefaultTimeout()) { ZHttpRequest::SetDefaultTimeout(ms); }
    ~TimeoutScope() { ZHttpRequest::SetDefaultTimeout(m_old); }

private:
    int m_old;
};

TEST(HttpRequest, BodiesAsTheyArrive)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsListening());
    QByteArray big;
    for (int i = 0; i < 300; ++i)
        big += QByteArray::number(i) + ",";
    server.SetAnswer("/plain", LocalHttpServer::Json(R"({"Version": "1.2"})"));
    server.SetAnswer("/pieces", LocalHttpServer::SlowChunked(big, 97, 5));
    server.SetAnswer("/zero", LocalHttpServer::Json(QByteArray("{\"a\":1}\0tail", 12)));
    server.SetAnswer("/moved", LocalHttpServer::Redirect("/plain"));
    server.SetAnswer("/cut", LocalHttpServer::CutMidway("0123456789"));

    EXPECT_EQ(Get(server.Url("/plain")), QByteArray(R"({"Version": "1.2"})"));
    EXPECT_EQ(Get(server.Url("/pieces")), big); // many pieces, joined in order
    EXPECT_EQ(Get(server.Url("/zero")), QByteArray("{\"a\":1}"));
    EXPECT_TRUE(Get(server.Url("/nothing-here")).contains("404 Not Found")); // the error page is the body
    EXPECT_EQ(Get(server.Url("/moved")), QByteArray()); // redirects are not followed
    EXPECT_EQ(server.CountRequests("/plain"), 1);
    EXPECT_EQ(Get(server.Url("/cut")), QByteArray("01234")); // what arrived before the close
}

TEST(HttpRequest, RefusedConnectionEndsWithAnEmptyBody)
{
    quint16 port;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    } // closed again: nobody listens there now
    EXPECT_EQ(Get(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), QByteArray());
}

// The silence of a transfer is measured by the program's clock, held still
// here and moved by hand: the silence timer, which runs in real time, only
// looks at it, so the machine's speed plays no part.
using TestHelper::HeldClock;

// A server that reads the request and never answers: the request ends with
// an empty body once the time-out has passed by the program's clock, held
// until the server has the request however long that takes.
TEST(HttpRequest, StalledServerEndsAfterTheTimeout)
{
    constexpr int kTimeoutMs = 300;
    TimeoutScope timeout(kTimeoutMs);
    HeldClock clock;
    LocalHttpServer server;
    server.SetAnswer("/stall", LocalHttpServer::Stall());
    bool passed = false;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (!passed && server.CountRequests("/stall") > 0) {
            ZPlatClock::Advance(kTimeoutMs);
            passed = true;
        }
    });
    pace.start(10);
    EXPECT_EQ(Get(server.Url("/stall")), QByteArray());
    EXPECT_TRUE(passed) << "ended before the server had the request";
    EXPECT_EQ(server.CountRequests("/stall"), 1);
}

// A body that keeps arriving is not cut by the time-out: each piece comes
// before the time-out has passed since the one before, the whole body long
// after it.
TEST(HttpRequest, ABodyThatKeepsArrivingIsNotCutByTheTimeout)
{
    constexpr int kTimeoutMs = 4000, kPieces = 5, kPiece = 8;
    HeldClock clock;
    LocalHttpServer server;
    server.SetAnswer("/slow", LocalHttpServer::Paced(QByteArray(kPieces * kPiece, 'x'), kPiece));
    QNetworkAccessManager manager;
    ZHttpRequest request(manager.get(QNetworkRequest(QUrl(server.Url("/slow")))));
    request.SetTimeout(kTimeoutMs);
    int sent = 0;
    // In the request's wait: once the piece before has arrived, most of the
    // time-out passes and the silence timer ends, then the next piece goes.
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (sent < kPieces && server.CountRequests("/slow") > 0 && request.Body().size() == sent * kPiece) {
            ZPlatClock::Advance(kTimeoutMs * 3 / 4);
            request.SilenceEnded();
            server.SendNextPiece();
            ++sent;
        }
    });
    pace.start(10);
    request.Wait();
    pace.stop();
    EXPECT_FALSE(request.IsCancelled());
    EXPECT_EQ(request.Body(), QByteArray(kPieces * kPiece, 'x'));
    EXPECT_EQ(sent, kPieces);
}

// Silent for the time-out, a transfer under way is cancelled and what had
// arrived is dropped; a moment sooner, it goes on.
TEST(HttpRequest, ATransferSilentForTheTimeoutIsCancelled)
{
    constexpr int kTimeoutMs = 4000, kPiece = 8;
    HeldClock clock;
    LocalHttpServer server;
    server.SetAnswer("/slow", LocalHttpServer::Paced(QByteArray(3 * kPiece, 'x'), kPiece));
    QNetworkAccessManager manager;
    ZHttpRequest request(manager.get(QNetworkRequest(QUrl(server.Url("/slow")))));
    request.SetTimeout(kTimeoutMs);
    bool sent = false, checked = false, wentOn = false;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (!sent && server.CountRequests("/slow") > 0) {
            server.SendNextPiece();
            sent = true;
        } else if (sent && !checked && request.Body().size() == kPiece) {
            ZPlatClock::Advance(kTimeoutMs - 1);
            request.SilenceEnded();
            wentOn = !request.IsCancelled();
            ZPlatClock::Advance(1);
            request.SilenceEnded();
            checked = true;
        }
    });
    pace.start(10);
    request.Wait();
    pace.stop();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(wentOn);
    EXPECT_TRUE(request.IsCancelled());
    EXPECT_TRUE(request.Body().isEmpty());
}

TEST(HttpRequest, CancelDuringWaitEndsWithAnEmptyBodyAndOneSignal)
{
    LocalHttpServer server;
    server.SetAnswer("/stall", LocalHttpServer::Stall());
    QNetworkAccessManager manager;
    ZHttpRequest request(manager.get(QNetworkRequest(QUrl(server.Url("/stall")))));
    int finished = 0;
    QObject::connect(&request, &ZHttpRequest::RequestFinished, [&](ZHttpRequest* r) {
        EXPECT_EQ(r, &request);
        ++finished;
    });
    // Cancel from an event that the nested loop handles once the server has the request.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (server.CountRequests("/stall") > 0)
            request.Cancel();
    });
    poll.start(10);
    request.Wait();
    poll.stop();
    EXPECT_TRUE(request.IsCancelled());
    EXPECT_TRUE(request.Body().isEmpty());
    EXPECT_EQ(finished, 1);
    request.Cancel(); // after the end: nothing
    request.Wait();   // returns at once
    EXPECT_EQ(finished, 1);
}

TEST(HttpRequest, DestroyedInFlightEmitsNothing)
{
    LocalHttpServer server;
    server.SetAnswer("/stall", LocalHttpServer::Stall());
    QNetworkAccessManager manager;
    int finished = 0;
    QPointer<QNetworkReply> reply = manager.get(QNetworkRequest(QUrl(server.Url("/stall"))));
    {
        ZHttpRequest request(reply);
        QObject::connect(&request, &ZHttpRequest::RequestFinished, [&] { ++finished; });
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return server.CountRequests("/stall") > 0; }));
    }
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->isRunning());
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
}

// The test server's file and redirect answers, which the download code relies on.
struct Fetched {
    int status;
    QByteArray body;
    QNetworkReply::NetworkError error;
    QByteArray contentRange;
    QByteArray contentLength;
};

Fetched Fetch(const QByteArray& verb, const QString& url, const QByteArray& range = QByteArray(),
              bool follow = false)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{ QUrl(url) };
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         follow ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // A custom "HEAD" would wait for the body its length announces.
    QNetworkReply* reply = verb == "HEAD" ? manager.head(request) : manager.sendCustomRequest(request, verb);
    TestHelper::WaitUntil([&] { return reply->isFinished(); });
    Fetched f{ reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error(),
               reply->rawHeader("Content-Range"), reply->rawHeader("Content-Length") };
    delete reply;
    return f;
}

TEST(LocalHttpServer, FilesAndRedirects)
{
    LocalHttpServer server;
    const QByteArray file = "0123456789abcdef";
    server.SetFile("/f.bin", file);
    server.SetAnswer("/rel", LocalHttpServer::Redirect("f.bin"));
    server.SetAnswer("/abs", LocalHttpServer::Redirect(server.Url("/f.bin").toUtf8(), 301));
    server.SetAnswer("/loop", LocalHttpServer::Redirect("/loop"));

    Fetched f = Fetch("HEAD", server.Url("/f.bin"));
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.contentLength, "16");
    EXPECT_TRUE(f.body.isEmpty());

    f = Fetch("GET", server.Url("/f.bin"), "bytes=10-");
    EXPECT_EQ(f.status, 206);
    EXPECT_EQ(f.body, "abcdef");
    EXPECT_EQ(f.contentRange, "bytes 10-15/16");
    f = Fetch("GET", server.Url("/f.bin"), "bytes=2-4");
    EXPECT_EQ(f.body, "234");
    f = Fetch("GET", server.Url("/f.bin"), "bytes=16-");
    EXPECT_EQ(f.status, 416);
    EXPECT_EQ(f.contentRange, "bytes */16");

    EXPECT_EQ(Fetch("GET", server.Url("/rel"), {}, true).body, file);
    EXPECT_EQ(Fetch("GET", server.Url("/abs"), {}, true).body, file);
    EXPECT_EQ(Fetch("GET", server.Url("/loop"), {}, true).error, QNetworkReply::TooManyRedirectsError);

    const std::vector<LocalHttpServer::Request> log = server.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].method, "HEAD");
    EXPECT_EQ(log[1].headers.value("range"), "bytes=10-");
}

} // namespace
