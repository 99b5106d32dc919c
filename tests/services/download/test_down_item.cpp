// One download item against the local HTTP server, driven on the test's thread.
#include "services/download/ZDownItem.h"
#include "tests/services/download/DownloadFixture.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

namespace {

// A slow body whose size the HEAD answer announces.
LocalHttpServer::Answer SlowFile(const QByteArray& body, int chunk = 512, int delayMs = 15)
{
    // At the default pace 20000 bytes make 40 chunks with 15 ms between them, about 0.6 seconds in
    // all, which leaves time to pause or cancel midway.
    LocalHttpServer::Answer a = LocalHttpServer::SlowChunked(body, chunk, delayMs);
    a.headers.emplace_back("Content-Length", QByteArray::number(body.size()));
    return a;
}

// Matches the sender number in the item's messages.
qint64 Id(const ZDownItem& item)
{
    return qint64(reinterpret_cast<quintptr>(&item));
}

class DownItem : public DownloadTest {
protected:
    // The ranges the GET requests of `path` asked for, in order.
    QList<QByteArray> Ranges(const QByteArray& path) const
    {
        QList<QByteArray> ranges;
        // The size probe is a HEAD request and is left out, so the list shows only real transfers.
        for (const auto& r : m_server.Log())
            if (r.method == "GET" && r.path == path)
                ranges << r.headers.value("range");
        return ranges;
    }
};

TEST_F(DownItem, DownloadWritesTheFileAndReportsEveryStep)
{
    const QByteArray body = Pattern(300000);
    m_server.SetFile("/pack.bin", body);
    const QString path = Path("sub/folder/pack.bin"); // folders are made
    DownFileInfo info(m_server.Url("/pack.bin"), path);
    info.nTime = 42;
    ZDownItem item;
    // Down asks for the size with a HEAD request first and starts the transfer only when it has
    // one; the item is already running when the call returns.
    ASSERT_EQ(item.Down(info), ZDownItem::Down_Started);
    EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_Running);
    item.WaitFinish();
    // The reports are posted to the bus, so they have to be delivered before they are counted.
    Deliver();

    EXPECT_EQ(ReadAll(path), body);
    // A range is sent even when starting from nothing.
    EXPECT_EQ(Ranges("/pack.bin"), QList<QByteArray>{ "bytes=0-" });
    EXPECT_EQ(m_server.Log().front().method, QByteArray("HEAD"));
    const auto progress = m_msgs.Of(MSG_ZDownItem_DownProgress);
    ASSERT_FALSE(progress.empty());
    qint64 last = 0;
    for (const DownMsg& m : progress) {
        EXPECT_EQ(m.sender, Id(item));
        EXPECT_EQ(m.info.nStatus, DownFileInfo::Status_Running);
        // The counts must grow strictly, so a repeated or empty progress report fails here, and
        // the last one must equal the full size.
        EXPECT_GT(m.info.nHadDownSize, last);
        last = m.info.nHadDownSize;
    }
    EXPECT_EQ(last, body.size());
    const auto finished = m_msgs.Of(MSG_ZDownItem_DownFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].info.nStatus, DownFileInfo::Status_Finished);
    EXPECT_EQ(finished[0].info.nFileSize, body.size());
    EXPECT_EQ(finished[0].info.nTime, 42); // the caller's stamp stays
    EXPECT_EQ(finished[0].second, 0);
    EXPECT_EQ(m_msgs.Count(MSG_ZDownItem_DownFail), 0);
}

TEST_F(DownItem, FailedProbesRefuseTheStartAndWriteNothing)
{
    quint16 closedPort;
    {
        // Port 0 lets the system pick a free port. The listener closes at the end of this block,
        // so a connection to that port is then refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    m_server.SetAnswer("/chunked", LocalHttpServer::SlowChunked(Pattern(100), 50, 1)); // no size
    m_server.SetAnswer("/bad", LocalHttpServer::Text(400, "bad"));
    // A size of 0 is treated like an unknown size: the start is refused although the request
    // itself succeeded.
    m_server.SetFile("/empty", QByteArray());
    struct Case {
        QString url;
        // The value 0 stands for a request that got no HTTP answer at all.
        int loggedStatus; // -1: no log line
    } cases[] = {
        { m_server.Url("/chunked"), -1 },
        { m_server.Url("/empty"), -1 },
        { m_server.Url("/missing"), 404 },
        { m_server.Url("/bad"), 400 },
        { QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Made anew for each case, so only the lines of that case are compared.
        LogCapture log;
        ASSERT_TRUE(log.IsOpen());
        const QString path = Path("never.bin");
        ZDownItem item;
        EXPECT_EQ(item.Down(DownFileInfo(c.url, path)), ZDownItem::Down_NoSize);
        EXPECT_EQ(item.GetInfo().strErrMsg, QStringLiteral("ErrCode=1"));
        // A refused start leaves the status as it was and records the reason only in the error
        // text.
        EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_New);
        EXPECT_FALSE(QFileInfo::exists(path));
        const QStringList expected = c.loggedStatus < 0
            ? QStringList()
            : QStringList{ QStringLiteral("DownFileSize fail. Url=%1  HttpStatusCode=%2").arg(c.url).arg(c.loggedStatus) };
        EXPECT_EQ(log.Lines(), expected);

        // The end report of a refused start says "ended short".
        item.OnFinishedMsg();
        Deliver();
        ASSERT_FALSE(m_msgs.list.empty());
        // Messages from earlier cases are still in the list, so only the last one is looked at.
        EXPECT_EQ(m_msgs.list.back().name, QString(MSG_ZDownItem_DownFinished));
        EXPECT_EQ(m_msgs.list.back().info.nStatus, DownFileInfo::Status_Paused);
    }
}

TEST_F(DownItem, SizeProbeFollowsRelativeAndAbsoluteRedirects)
{
    m_server.SetFile("/pack.bin", Pattern(1000));
    m_server.SetAnswer("/rel", LocalHttpServer::Redirect("/pack.bin"));
    // Leads through two redirects: an absolute one to /rel, then a relative one to the file.
    m_server.SetAnswer("/abs", LocalHttpServer::Redirect(m_server.Url("/rel").toUtf8(), 301));
    m_server.SetAnswer("/loop", LocalHttpServer::Redirect("/loop"));
    EXPECT_EQ(ZDownItem::DownFileSize(m_server.Url("/rel")), 1000);
    EXPECT_EQ(ZDownItem::DownFileSize(m_server.Url("/abs")), 1000);
    EXPECT_EQ(ZDownItem::DownFileSize(m_server.Url("/loop")), 0); // bounded

    QString final;
    // Receives the address where the chain ended, not the first hop.
    EXPECT_TRUE(ZDownItem::IsDownUrl(m_server.Url("/abs"), final));
    EXPECT_EQ(final, m_server.Url("/pack.bin"));
    EXPECT_FALSE(ZDownItem::IsDownUrl(m_server.Url("/missing"), final));
}

// A transfer resumes only when the file on disk is exactly as long as the recorded count and some
// of it is still to come. With 1200 of 5000 bytes in both places it asks for "bytes=1200-"; with
// 700 on disk against a count of 1200 it starts over, as the bytes may belong to something else.
TEST_F(DownItem, ExistingFileIsResumedOnlyWhenItHoldsTheCountedBytes)
{
    const QByteArray body = Pattern(5000);
    m_server.SetFile("/pack.bin", body);
    struct Case {
        const char* what;
        int onDisk;       // -1: no file
        qint64 count;
        QByteArray range;
    } cases[] = {
        { "complete earlier download", 5000, 0, "bytes=0-" },
        { "complete, counted too", 5000, 5000, "bytes=0-" },
        { "counted part", 1200, 1200, "bytes=1200-" },
        { "foreign size", 700, 1200, "bytes=0-" },
        { "count without its file", -1, 1200, "bytes=0-" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path("pack.bin");
        // The case before left a complete file here.
        QFile::remove(path);
        if (c.onDisk >= 0) {
            ASSERT_TRUE(TestHelper::WriteFile(path, body.left(c.onDisk)));
        }
        // The server's log keeps growing across the cases, so only the requests after this point
        // belong to the current one.
        const int before = Ranges("/pack.bin").size();
        DownFileInfo info(m_server.Url("/pack.bin"), path);
        info.nHadDownSize = c.count;
        ZDownItem item;
        ASSERT_EQ(item.Down(info), ZDownItem::Down_Started);
        item.WaitFinish();
        EXPECT_EQ(Ranges("/pack.bin").mid(before), QList<QByteArray>{ c.range });
        // The full comparison shows that restarting from 0 replaces the old content and does not
        // append to it.
        EXPECT_EQ(ReadAll(path), body);
        EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_Finished);
        EXPECT_EQ(item.GetInfo().nHadDownSize, 5000);
    }
}

TEST_F(DownItem, ServerIgnoringTheRangeEndsWithMoreBytesThanTheTotal)
{
    const QByteArray body = Pattern(3000);
    // Answers with the whole body whatever range was asked for.
    m_server.SetAnswer("/whole", LocalHttpServer::Text(200, body, "application/octet-stream"));
    const QString path = Path("whole.bin");
    ASSERT_TRUE(TestHelper::WriteFile(path, body.left(1000)));
    DownFileInfo info(m_server.Url("/whole"), path);
    info.nHadDownSize = 1000;
    ZDownItem item;
    ASSERT_EQ(item.Down(info), ZDownItem::Down_Started);
    item.WaitFinish();
    Deliver();
    const auto finished = m_msgs.Of(MSG_ZDownItem_DownFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].info.nStatus, DownFileInfo::Status_Failed);
    // The 1000 bytes on disk plus the whole body of 3000 exceed the total of 3000. This is
    // reported through the finished message with a failed status, not through the fail message,
    // and the file stays. A receiver of the finished message therefore has to look at the status.
    EXPECT_EQ(finished[0].info.nHadDownSize, 4000);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(DownItem, NetworkErrorDeletesThePartAndTheErrorTextOutlivesALaterSuccess)
{
    const QByteArray body = Pattern(4000);
    // The connection ends partway through the body, after the size probe has succeeded.
    m_server.SetAnswer("/cut", LocalHttpServer::CutMidway(body));
    const QString path = Path("cut.bin");
    ZDownItem item;
    ASSERT_EQ(item.Down(DownFileInfo(m_server.Url("/cut"), path)), ZDownItem::Down_Started);
    item.WaitFinish();
    Deliver();
    const auto fails = m_msgs.Of(MSG_ZDownItem_DownFail);
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].info.nStatus, DownFileInfo::Status_Failed);
    EXPECT_FALSE(fails[0].info.strErrMsg.isEmpty());
    EXPECT_EQ(m_msgs.Count(MSG_ZDownItem_DownFinished), 0);
    // A network error removes the part, unlike a pause or a cancel, so the next try starts from
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(path));

    const QString error = item.GetInfo().strErrMsg;
    m_server.SetFile("/cut", body);
    // Continue uses the address and path the item kept from the failed try.
    ASSERT_EQ(item.Continue(), ZDownItem::Down_Started);
    item.WaitFinish();
    EXPECT_EQ(ReadAll(path), body);
    EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_Finished);
    // A later success does not clear the error text, so only the status tells how the last
    // transfer ended.
    EXPECT_EQ(item.GetInfo().strErrMsg, error);
}

TEST_F(DownItem, PauseKeepsThePartAndContinueFetchesTheRest)
{
    const QByteArray body = Pattern(20000);
    m_server.SetAnswer("/slow", SlowFile(body));
    const QString path = Path("slow.bin");
    ZDownItem item;
    // Pausing an idle item must not mark it as paused.
    item.Pause(); // not running: nothing
    EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_New);
    ASSERT_EQ(item.Down(DownFileInfo(m_server.Url("/slow"), path)), ZDownItem::Down_Started);
    // Waits for the first bytes, so that the pause below has a part to keep.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return item.GetInfo().nHadDownSize > 0; }));

    const DownFileInfo running = item.GetInfo();
    // A busy item refuses both ways of starting and keeps its own address and path; the refused
    // record must not leak into it.
    EXPECT_EQ(item.Down(DownFileInfo(m_server.Url("/other"), Path("other.bin"))), ZDownItem::Down_Busy);
    EXPECT_EQ(item.Continue(), ZDownItem::Down_Busy);
    EXPECT_EQ(item.GetInfo().strURL, running.strURL);
    EXPECT_EQ(item.GetInfo().strFileFullName, path);

    item.Pause();
    // Pause has finished its work when it returns: the count is final and equals the bytes on
    // disk, which is what allows the later resume.
    const qint64 part = item.GetInfo().nHadDownSize;
    EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_Paused);
    EXPECT_FALSE(item.IsActive());
    EXPECT_LT(part, body.size());
    EXPECT_EQ(ReadAll(path), body.left(int(part)));
    Deliver();
    EXPECT_EQ(m_msgs.Count(MSG_ZDownItem_DownFail), 0);
    EXPECT_EQ(m_msgs.Count(MSG_ZDownItem_DownFinished), 0);

    m_server.SetFile("/slow", body); // now with ranges
    EXPECT_EQ(item.Continue(), ZDownItem::Down_Started);
    item.WaitFinish();
    EXPECT_EQ(ReadAll(path), body);
    // The continued transfer must ask from the first missing byte, and its GET is the last request
    // in the log.
    EXPECT_EQ(m_server.Log().back().headers.value("range"), "bytes=" + QByteArray::number(part) + "-");
    EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_Finished);
}

TEST_F(DownItem, CancelStopsWithoutAReportAndKeepsThePart)
{
    ZDownItem idle;
    // Unlike a pause, a cancel takes effect on an idle item and changes its status.
    idle.Cancel();
    EXPECT_EQ(idle.GetInfo().nStatus, DownFileInfo::Status_Cancelled);

    m_server.SetAnswer("/slow", SlowFile(Pattern(20000)));
    const QString path = Path("slow.bin");
    ZDownItem item;
    ASSERT_EQ(item.Down(DownFileInfo(m_server.Url("/slow"), path)), ZDownItem::Down_Started);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return item.GetInfo().nHadDownSize > 0; }));
    item.Cancel();
    item.WaitFinish(); // returns at once: idle
    Deliver();
    EXPECT_EQ(item.GetInfo().nStatus, DownFileInfo::Status_Cancelled);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The caller gets no message about the end of a cancelled transfer and has to read the status
    // from the item.
    EXPECT_EQ(m_msgs.Count(MSG_ZDownItem_DownFail) + m_msgs.Count(MSG_ZDownItem_DownFinished), 0);
}

TEST_F(DownItem, RedirectedTransferRestartsAtTheNewAddressWithoutTheRedirectBody)
{
    const QByteArray body = Pattern(6000);
    m_server.SetFile("/new/pack.bin", body);
    LocalHttpServer::Answer moved = LocalHttpServer::Redirect("/new/pack.bin");
    // Gives the redirect a body of its own, which must end up neither in the file nor in the
    // progress reports.
    moved.body = "this page moved";
    m_server.SetAnswer("/old", moved);
    const QString path = Path("pack.bin");
    ZDownItem item;
    // The size probe follows the redirect by itself; the GET is then sent to the old address,
    // meets the redirect again and starts anew at the new one.
    ASSERT_EQ(item.Down(DownFileInfo(m_server.Url("/old"), path)), ZDownItem::Down_Started);
    item.WaitFinish(); // through the restart
    Deliver();
    EXPECT_EQ(ReadAll(path), body);
    const auto finished = m_msgs.Of(MSG_ZDownItem_DownFinished);
    // The restart counts as part of the same download, so there is one finished message, and it
    // carries the new address.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].info.strURL, m_server.Url("/new/pack.bin"));
    EXPECT_EQ(finished[0].info.nStatus, DownFileInfo::Status_Finished);
    for (const DownMsg& m : m_msgs.Of(MSG_ZDownItem_DownProgress))
        EXPECT_EQ(m.info.strURL, m_server.Url("/new/pack.bin"));
}

TEST_F(DownItem, RefusedRestartAfterARedirectIsReported)
{
    m_server.SetFile("/pack.bin", Pattern(100));
    // HEAD follows to the file; the GET's target has gone when it is asked.
    m_server.SetAnswer("/old", LocalHttpServer::Redirect("/pack.bin"));
    ZDownItem item;
    ASSERT_EQ(item.Down(DownFileInfo(m_server.Url("/old"), Path("p.bin"))), ZDownItem::Down_Started);
    // The size is known by now, so the start has succeeded; the restart makes a new size probe,
    // and that one gets the 404.
    m_server.SetAnswer("/pack.bin", LocalHttpServer::Text(404, "gone"));
    item.WaitFinish();
    Deliver();
    EXPECT_EQ(m_msgs.Count(MSG_ZDownItem_DownFinished), 0);
    const auto fails = m_msgs.Of(MSG_ZDownItem_DownFail);
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].info.nStatus, DownFileInfo::Status_Failed);
    // The same text as for a refused start, but here it comes with a fail message, because the
    // caller was already told that the download had started.
    EXPECT_EQ(fails[0].info.strErrMsg, QStringLiteral("ErrCode=1"));
    EXPECT_FALSE(item.IsActive());
}

TEST_F(DownItem, FolderDownloadNamesTheFileAfterTheAddress)
{
    m_server.SetFile("/dir/my%20pack.zip", Pattern(10));
    // An address without a file name, for the fallback name index.html.
    m_server.SetFile("/", Pattern(5));
    ZDownItem first, second, third;
    // The second argument is a folder; the name comes from the address, with %20 decoded to a
    // blank.
    ASSERT_EQ(first.Down(m_server.Url("/dir/my%20pack.zip"), m_dir.path()), 0);
    first.WaitFinish();
    // Asked for after the first has finished, so the name is taken and "(1)" is put before the
    // extension.
    ASSERT_EQ(second.Down(m_server.Url("/dir/my%20pack.zip"), m_dir.path()), 0);
    second.WaitFinish();
    ASSERT_EQ(third.Down(m_server.Url("/"), m_dir.path()), 0);
    third.WaitFinish();
    EXPECT_EQ(first.GetInfo().strFileFullName, Path("my pack.zip"));
    EXPECT_EQ(second.GetInfo().strFileFullName, Path("my pack(1).zip"));
    EXPECT_EQ(third.GetInfo().strFileFullName, Path("index.html"));
    EXPECT_EQ(ReadAll(Path("my pack(1).zip")), Pattern(10));
}

TEST_F(DownItem, UnwritableTargetsRefuseTheStart)
{
    m_server.SetFile("/pack.bin", Pattern(10));
    ASSERT_TRUE(TestHelper::WriteFile(Path("plain-file"), "x"));
    // One item serves both tries: a refused start leaves it idle and ready for another.
    ZDownItem item;
    // A folder that cannot be made: its parent is a file.
    EXPECT_EQ(item.DownAndSaveAs(m_server.Url("/pack.bin"), Path("plain-file/sub/pack.bin")), ZDownItem::Down_NoFolder);
    // A file that cannot be opened: the path is a folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("taken"));
    // The parent folder exists this time, so the failure comes from opening the file and has its
    // own code.
    EXPECT_EQ(item.DownAndSaveAs(m_server.Url("/pack.bin"), Path("taken")), ZDownItem::Down_NoFile);
    EXPECT_FALSE(item.IsActive());
}

} // namespace
