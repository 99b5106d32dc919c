// Mailboxes between two processes: round trip of a mail and its reply, and
// mails per second into one box. The program starts a copy of itself as the
// peer ("--peer <mode> <own box> <reply box>").
#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

QString BoxName(const char* role)
{
    return QString("BenchMail_%1_%2").arg(role).arg(QCoreApplication::applicationPid());
}

Json::Value Mail(int seq, bool last = false)
{
    Json::Value value;
    value["cmd"] = 2;
    value["seq"] = seq;
    if (last)
        value["last"] = true;
    return value;
}

// Posts from the transport of an endpoint (which keeps the box attached
// between posts, as the programs' endpoints do), retrying while it is full.
// The polls' pause: a sleep of no length rather than a yield, which on a
// busy machine leaves the processor to other programs for whole time slices.
// (On a machine shared with other work, run the program with a real-time
// priority, `chrt -f 1`, so that the figures measure the transport, not the
// scheduler.)
void PollPause()
{
    QThread::usleep(0);
}

QString PostRetrying(ZLocalMail_QT& from, const QString& box, int type, ZMemery& data)
{
    QString answer;
    while ((answer = from.Post(box, type, data)) == QLatin1String(MailText::Full))
        PollPause();
    return answer;
}

// ---- peer side ----------------------------------------------------------

class PeerReceiver : public ILocalMail {
public:
    PeerReceiver(bool echo, QString replyTo) : m_echo(echo), m_replyTo(std::move(replyTo)) {}
    void HandleMail(int type, ZMemery& data) override
    {
        ++m_count;
        if (m_echo) {
            m_out.PostMail(m_replyTo, type, data);
            return;
        }
        Json::Value mail;
        if (ZLocalMail::MailToJson(type, data, mail) && mail["last"].asBool()) {
            std::printf("DONE %d\n", m_count);
            std::fflush(stdout);
            m_count = 0;
        }
    }
private:
    bool m_echo;
    QString m_replyTo;
    int m_count = 0;
    ZLocalMail m_out;
};

// Raw transport peer: polls the own box without pause; echoes each mail, or
// with an empty reply box counts them and prints "DONE <n>" after a last one.
int SpinPeer(const QString& own, const QString& replyTo)
{
    ZLocalMail_QT box;
    if (box.CreateMail(own, nullptr) != QLatin1String(MailText::Success))
        return 1;
    std::printf("READY\n");
    std::fflush(stdout);
    std::atomic<bool> stop {false};
    QThread* watcher = QThread::create([&stop] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        stop = true;
    });
    watcher->start();
    int type = 0, count = 0;
    ZMemery data;
    while (!stop) {
        if (box.RecvMail(type, data) != QLatin1String(MailText::Success)) {
            PollPause();
            continue;
        }
        if (!replyTo.isEmpty()) {
            PostRetrying(box, replyTo, type, data);
            continue;
        }
        ++count;
        Json::Value mail;
        if (ZLocalMail::MailToJson(type, data, mail) && mail["last"].asBool()) {
            std::printf("DONE %d\n", count);
            std::fflush(stdout);
            count = 0;
        }
    }
    watcher->wait();
    delete watcher;
    return 0;
}

int RunPeer(const QString& mode, const QString& own, const QString& replyTo)
{
    if (mode == "spin")
        return SpinPeer(own, replyTo);
    if (mode == "spincount")
        return SpinPeer(own, QString());
    PeerReceiver receiver(mode == "echo", replyTo);
    ZLocalMail mail;
    if (mail.CreateMail(own, &receiver) != QLatin1String(MailText::Success))
        return 1;
    mail.StartRecv();
    std::printf("READY\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    mail.StopRecv();
    return 0;
}

// ---- benchmark side -----------------------------------------------------

class Peer {
public:
    Peer(const QString& mode, const QString& own, const QString& replyTo)
    {
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QCoreApplication::applicationFilePath(), {"--peer", mode, own, replyTo});
        m_ok = m_proc.waitForStarted(10000) && WaitLine("READY");
    }
    ~Peer()
    {
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(5000))
            m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    bool Ok() const { return m_ok; }
    bool WaitLine(const QString& prefix, int timeoutMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (m_proc.canReadLine())
                if (QString::fromUtf8(m_proc.readLine()).startsWith(prefix))
                    return true;
            if (m_proc.state() != QProcess::Running)
                return false;
            m_proc.waitForReadyRead(50);
        }
        return false;
    }
private:
    QProcess m_proc;
    bool m_ok = false;
};

class Replies : public ILocalMail {
public:
    void HandleMail(int, ZMemery&) override { m_arrived.release(); }
    bool Wait(int ms = 10000) { return m_arrived.tryAcquire(1, ms); }
private:
    QSemaphore m_arrived;
};

// Endpoint to endpoint, as the programs talk: each side polls its box every
// 200 ms while it is empty, so this is dominated by the poll interval.
void BM_RoundTrip_Endpoint(benchmark::State& state)
{
    const QString own = BoxName("rt_own"), peerBox = BoxName("rt_peer");
    Replies replies;
    ZLocalMail mail;
    mail.CreateMail(own, &replies);
    mail.StartRecv();
    Peer peer("echo", peerBox, own);
    if (!peer.Ok()) {
        state.SkipWithError("peer did not start");
        return;
    }
    int seq = 0;
    for (auto _ : state) {
        mail.PostMail(peerBox, Mail(++seq));
        if (!replies.Wait()) {
            state.SkipWithError("no reply");
            break;
        }
    }
    mail.StopRecv();
}
BENCHMARK(BM_RoundTrip_Endpoint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Transport alone: both sides poll without pause.
void BM_RoundTrip_Transport(benchmark::State& state)
{
    const QString own = BoxName("spin_own"), peerBox = BoxName("spin_peer");
    ZLocalMail_QT box;
    box.CreateMail(own, nullptr);
    Peer peer("spin", peerBox, own);
    if (!peer.Ok()) {
        state.SkipWithError("peer did not start");
        return;
    }
    ZMemery data;
    ZLocalMail::JsonToMail(Mail(1), data);
    ZMemery reply;
    int type = 0;
    for (auto _ : state) {
        PostRetrying(box, peerBox, ZLocalMail::kJsonMailType, data);
        while (box.RecvMail(type, reply) != QLatin1String(MailText::Success))
            PollPause();
    }
}
BENCHMARK(BM_RoundTrip_Transport)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One post from an endpoint's transport into a box it keeps attached, and
// its owner's take of it, on one thread (the owner is this process, so every
// post finds the box empty): the processor time of a post and a take.
void BM_PostAndTake_Transport(benchmark::State& state)
{
    const QString own = BoxName("post_own");
    ZLocalMail_QT box, sender;
    if (box.CreateMail(own, nullptr) != QLatin1String(MailText::Success)) {
        state.SkipWithError("no box");
        return;
    }
    ZMemery data, got;
    ZLocalMail::JsonToMail(Mail(1), data);
    int type = 0;
    for (auto _ : state) {
        if (sender.Post(own, ZLocalMail::kJsonMailType, data) != QLatin1String(MailText::Success)
            || box.RecvMail(type, got) != QLatin1String(MailText::Success)) {
            state.SkipWithError("the mail did not go through");
            break;
        }
    }
}
BENCHMARK(BM_PostAndTake_Transport)->Unit(benchmark::kMicrosecond);

// Queued endpoint into a box read by the owner's receive loop: the sender
// retries every 10 ms while the box is full (argument: mails queued at once).
void BM_MailsPerSecond_Endpoint(benchmark::State& state)
{
    const QString peerBox = BoxName("rate_peer");
    Peer peer("count", peerBox, QString());
    if (!peer.Ok()) {
        state.SkipWithError("peer did not start");
        return;
    }
    ZLocalMail mail;
    const int batch = int(state.range(0));
    for (auto _ : state) {
        for (int i = 1; i <= batch; ++i)
            mail.PostMail(peerBox, Mail(i, i == batch));
        if (!peer.WaitLine("DONE")) {
            state.SkipWithError("peer did not receive the batch");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MailsPerSecond_Endpoint)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Transport alone into a box whose owner polls without pause.
void BM_MailsPerSecond_Transport(benchmark::State& state)
{
    const QString peerBox = BoxName("tput_peer");
    Peer peer("spincount", peerBox, QString());
    if (!peer.Ok()) {
        state.SkipWithError("peer did not start");
        return;
    }
    ZLocalMail_QT sender;
    ZMemery data, last;
    ZLocalMail::JsonToMail(Mail(1), data);
    ZLocalMail::JsonToMail(Mail(2, true), last);
    const int batch = int(state.range(0));
    for (auto _ : state) {
        for (int i = 1; i < batch; ++i)
            PostRetrying(sender, peerBox, ZLocalMail::kJsonMailType, data);
        PostRetrying(sender, peerBox, ZLocalMail::kJsonMailType, last);
        if (!peer.WaitLine("DONE")) {
            state.SkipWithError("peer did not receive the batch");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MailsPerSecond_Transport)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 5 && std::string(argv[1]) == "--peer")
        return RunPeer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
