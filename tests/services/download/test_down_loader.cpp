// The background downloader and the blocking download.
#include "services/download/ZDownItem.h"
#include "services/download/ZDownLoader.h"
#include "services/download/ZSynDownObj.h"
#include "tests/services/download/DownloadFixture.h"

#include <QFileInfo>
#include <memory>

namespace {

// Serves a body slowly enough for a test to act while it is still arriving. With the default of
// 256 bytes a piece, 30000 bytes make 118 pieces (117 full ones and a rest of 48), which leaves
// time to pause or remove the download midway.
LocalHttpServer::Answer SlowFile(const QByteArray& body, int chunk = 256, int delayMs = 15)
{
    LocalHttpServer::Answer a = LocalHttpServer::SlowChunked(body, chunk, delayMs);
    // States the full length up front, so the total is known although the body arrives in pieces.
    a.headers.emplace_back("Content-Length", QByteArray::number(body.size()));
    return a;
}

using DownLoader = DownloadTest;

// Counts any message for the address other than progress as the end, so a finish and a fail both
// satisfy it. It does not tell success from a short end; callers check nStatus afterwards.
bool HasEnded(const DownMessages& msgs, const QString& url)
{
    for (const DownMsg& m : msgs.list)
        if (m.info.strURL == url && m.name != QLatin1String(MSG_ZDownItem_DownProgress))
            return true;
    return false;
}

TEST_F(DownLoader, DownloadsInTheBackgroundAndKeepsTheItem)
{
    const QByteArray body = Pattern(50000);
    m_server.SetFile("/a.bin", body);
    const QString url = m_server.Url("/a.bin");
    ZDownLoader loader;
    EXPECT_TRUE(loader.StartDown(url, Path("a.bin")));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return HasEnded(m_msgs, url); }));
    EXPECT_EQ(ReadAll(Path("a.bin")), body);
    const auto finished = m_msgs.Of(MSG_ZDownItem_DownFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].info.nStatus, DownFileInfo::Status_Finished);
    // The sender is the item's own address written as a number. The comparison also shows that the
    // item can still be looked up after its download has ended.
    EXPECT_EQ(finished[0].sender, qint64(reinterpret_cast<quintptr>(loader.FindItemByUrl(url))));

    // The address keeps its item: a second start queues nothing.
    const int requests = int(m_server.Log().size());
    EXPECT_TRUE(loader.StartDown(url, Path("again.bin")));
    DownFileInfo info;
    // Preset so that the check below can tell whether GetDownInfo writes this field. It fills in
    // status and file name but leaves the caller's error text as it was.
    info.strErrMsg = QStringLiteral("caller's");
    ASSERT_TRUE(loader.GetDownInfo(url, info));
    EXPECT_EQ(info.nStatus, DownFileInfo::Status_Finished);
    // The path of the first start stays in force; the second call returned true without taking
    // over its own file name.
    EXPECT_EQ(info.strFileFullName, Path("a.bin"));
    EXPECT_EQ(info.strErrMsg, QStringLiteral("caller's"));
    Deliver();
    EXPECT_EQ(int(m_server.Log().size()), requests);
    EXPECT_FALSE(QFileInfo::exists(Path("again.bin")));
}

TEST_F(DownLoader, AddressesWithoutAnItemAreRefused)
{
    ZDownLoader loader;
    const QString url = m_server.Url("/none");
    // Filled with the caller's own values first, to show that a failed lookup leaves the record
    // untouched.
    DownFileInfo info(QStringLiteral("http://mine"), QStringLiteral("/mine"));
    EXPECT_FALSE(loader.GetDownInfo(url, info));
    EXPECT_EQ(info.strURL, QStringLiteral("http://mine"));
    EXPECT_FALSE(loader.Continue(url));
    EXPECT_FALSE(loader.Pause(url));
    EXPECT_FALSE(loader.Cancel(url));
    loader.RemoveTask(url); // nothing to do
    EXPECT_EQ(loader.FindItemByUrl(url), nullptr);
}

TEST_F(DownLoader, RefusedStartIsReportedAsEndedShort)
{
    ZDownLoader loader;
    const QString url = m_server.Url("/missing");
    loader.StartDown(url, Path("m.bin"));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return HasEnded(m_msgs, url); }));
    const auto finished = m_msgs.Of(MSG_ZDownItem_DownFinished);
    ASSERT_EQ(finished.size(), 1u);
    // A download that ends short still comes as the finished message, not as a fail. The status
    // makes the difference: Status_Paused here, Status_Finished for a complete file.
    EXPECT_EQ(finished[0].info.nStatus, DownFileInfo::Status_Paused);
    EXPECT_EQ(finished[0].info.strErrMsg, QStringLiteral("ErrCode=1"));
}

TEST_F(DownLoader, DownloadsRunOneAfterAnother)
{
    // The first answer is slow and the second quick, so if both ran at once, messages of /b would
    // fall between those of /a and the loop below would notice.
    m_server.SetAnswer("/a", SlowFile(Pattern(4000)));
    m_server.SetFile("/b", Pattern(4000));
    ZDownLoader loader;
    loader.StartDown(m_server.Url("/a"), Path("a"));
    loader.StartDown(m_server.Url("/b"), Path("b"));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return HasEnded(m_msgs, m_server.Url("/a")) && HasEnded(m_msgs, m_server.Url("/b")); }));
    bool bStarted = false;
    for (const DownMsg& m : m_msgs.list) {
        // Relies on the list being in order of arrival: once one message of /b has been seen, a
        // message with any other address is an overlap.
        if (m.info.strURL == m_server.Url("/b"))
            bStarted = true;
        else
            EXPECT_FALSE(bStarted) << "a message of the first download after the second began";
    }
    EXPECT_EQ(ReadAll(Path("a")), Pattern(4000));
    EXPECT_EQ(ReadAll(Path("b")), Pattern(4000));
}

TEST_F(DownLoader, PausedDownloadContinuesToItsEnd)
{
    const QByteArray body = Pattern(30000);
    m_server.SetAnswer("/p", SlowFile(body));
    const QString url = m_server.Url("/p");
    ZDownLoader loader;
    loader.StartDown(url, Path("p"));
    // A progress message proves that the transfer is under way, so the pause meets a running
    // download and not a queued one.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_msgs.Count(MSG_ZDownItem_DownProgress) > 0; }));
    EXPECT_TRUE(loader.Pause(url));
    DownFileInfo info;
    // Pause returns before the item has stopped, so the status is polled. GetDownInfo refreshes
    // the same record on every try.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return loader.GetDownInfo(url, info) && info.nStatus == DownFileInfo::Status_Paused; }));
    // A requested pause sends no end message. That sets it apart from a refused start, which has
    // the same status but does report a finish.
    EXPECT_FALSE(HasEnded(m_msgs, url));

    // The slow answer is replaced so that the remainder is not held back. Comparing the whole file
    // at the end would reveal bytes lost or written twice where the two parts meet.
    m_server.SetFile("/p", body);
    EXPECT_TRUE(loader.Continue(url));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return HasEnded(m_msgs, url); }));
    EXPECT_EQ(m_msgs.Of(MSG_ZDownItem_DownFinished).back().info.nStatus, DownFileInfo::Status_Finished);
    EXPECT_EQ(ReadAll(Path("p")), body);
}

TEST_F(DownLoader, CancelOfAnIdleItemTakesEffectOnTheWorker)
{
    m_server.SetFile("/c", Pattern(100));
    const QString url = m_server.Url("/c");
    ZDownLoader loader;
    loader.StartDown(url, Path("c"));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return HasEnded(m_msgs, url); }));
    // The download is over, but its item is still registered, so Cancel accepts the address. The
    // new status shows up later, hence the wait.
    EXPECT_TRUE(loader.Cancel(url));
    DownFileInfo info;
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return loader.GetDownInfo(url, info) && info.nStatus == DownFileInfo::Status_Cancelled; }));
}

TEST_F(DownLoader, RemovedDownloadEndsSilentlyAndCanStartAfresh)
{
    const QByteArray body = Pattern(30000);
    m_server.SetAnswer("/r", SlowFile(body));
    const QString url = m_server.Url("/r");
    ZDownLoader loader;
    loader.StartDown(url, Path("r"));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_msgs.Count(MSG_ZDownItem_DownProgress) > 0; }));
    loader.RemoveTask(url);
    // The lookup fails as soon as RemoveTask returns, although the transfer was still running when
    // it was called.
    EXPECT_EQ(loader.FindItemByUrl(url), nullptr);
    DownFileInfo info;
    EXPECT_FALSE(loader.GetDownInfo(url, info));

    m_server.SetFile("/r", body);
    // Emptied before the restart, so what is collected from here on comes from the new download or
    // is a late message of the removed one. One finish naming r2 and no fail rule out the latter.
    m_msgs.list.clear();
    loader.StartDown(url, Path("r2"));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return HasEnded(m_msgs, url); }));
    Deliver();
    // Only the fresh download reports its end.
    ASSERT_EQ(m_msgs.Of(MSG_ZDownItem_DownFinished).size(), 1u);
    EXPECT_EQ(m_msgs.Of(MSG_ZDownItem_DownFinished)[0].info.strFileFullName, Path("r2"));
    EXPECT_EQ(m_msgs.Count(MSG_ZDownItem_DownFail), 0);
    EXPECT_EQ(ReadAll(Path("r2")), body);
}

TEST_F(DownLoader, DestructionEndsAStalledSizeProbe)
{
    m_server.SetAnswer("/stall", LocalHttpServer::Stall());
    auto loader = std::make_unique<ZDownLoader>();
    loader->StartDown(m_server.Url("/stall"), Path("s"));
    // The loader must have a request open at the server when it is destroyed, otherwise the test
    // would pass without meeting the stalled case.
    ASSERT_TRUE(m_server.WaitForRequests(1));
    loader.reset(); // must not wait for the server
    Deliver();
    EXPECT_FALSE(HasEnded(m_msgs, m_server.Url("/stall")));
}

// Records the callbacks in the order they come, each with its record, so the tests can check the
// sequence as well as the contents.
class Notes : public IDownNotify {
public:
    void OnDownProgress(DownFileInfo info) override { calls.push_back({ "progress", info }); }
    void OnDownFinished(DownFileInfo info) override { calls.push_back({ "finished", info }); }
    void OnDownFail(DownFileInfo info) override { calls.push_back({ "fail", info }); }
    std::vector<std::pair<std::string, DownFileInfo>> calls;
};

using SynDown = DownloadTest;

TEST_F(SynDown, ReturnsTheEndedRecordAndTellsOnlyItsOwnMessages)
{
    const QByteArray body = Pattern(40000);
    m_server.SetFile("/s.bin", body);
    const QString url = m_server.Url("/s.bin");
    Notes notes;
    ZSynDownObj down;
    const DownFileInfo result = down.DownUrl(url, Path("s.bin"), &notes);
    EXPECT_EQ(result.nStatus, DownFileInfo::Status_Finished);
    EXPECT_EQ(ReadAll(Path("s.bin")), body);
    // DownUrl has already returned the ended record, but callbacks may still be queued, so they
    // get their turn before the list is read.
    Deliver();
    ASSERT_FALSE(notes.calls.empty());
    EXPECT_EQ(notes.calls.back().first, "finished");
    EXPECT_EQ(notes.calls.back().second.nHadDownSize, body.size());
    // Covers all calls but the last, which is the finish. Writing i + 1 < size() avoids
    // subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < notes.calls.size(); ++i)
        EXPECT_EQ(notes.calls[i].first, "progress");

    // Another item's message for the same address is not ours.
    const size_t before = notes.calls.size();
    // Same address and same record, but a different sender number: the object goes by the item
    // that sent the message and not by the URL.
    sCmdParam foreign(down.ItemId() + 8, 0, result.ToJson());
    ZCmd::SendCmd(QString(MSG_ZDownItem_DownFail), foreign);
    sCmdParam own(down.ItemId(), 0, result.ToJson());
    ZCmd::SendCmd(QStringLiteral("msg_zdownitem_downfail"), own); // names match exactly
    EXPECT_EQ(notes.calls.size(), before);
    // With the exact name and its own sender number the message gets through, even after DownUrl
    // has returned. The object may therefore still call its notify target, which here outlives it
    // because notes is declared first.
    ZCmd::SendCmd(QString(MSG_ZDownItem_DownFail), own);
    ASSERT_EQ(notes.calls.size(), before + 1);
    EXPECT_EQ(notes.calls.back().first, "fail");
}

TEST_F(SynDown, RefusedStartEndsAtOnce)
{
    Notes notes;
    ZSynDownObj down;
    const DownFileInfo result = down.DownUrl(m_server.Url("/missing"), Path("x"), &notes);
    EXPECT_EQ(result.strErrMsg, QStringLiteral("ErrCode=1"));
    EXPECT_EQ(result.nStatus, DownFileInfo::Status_Paused);
    Deliver();
    // No progress precedes the end of a refused start, so the finish is the single call.
    ASSERT_EQ(notes.calls.size(), 1u);
    EXPECT_EQ(notes.calls[0].first, "finished");
}

} // namespace
