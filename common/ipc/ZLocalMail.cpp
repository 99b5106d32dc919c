/*
 * Posted mails are counted in m_pending, copied into m_dicData and handed to the send thread as
 * requests, which HandlePack posts through the transport. A box that answers Full gets an entry in
 * m_held; its later mails line up there while one retry request for that box circulates between
 * QueueRetry and RetryHeld until the entry is gone. A mail leaves the count through MailDone,
 * whether delivered or dropped, and Flush waits for that count to reach zero. Creating the box and
 * receiving from it are passed straight to the transport.
 */
#include "common/ipc/ZLocalMail.h"

#include "common/base/ZMemery.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/res/ZLogFile.h"
#include "common/text/ZStrCoding.h"

#include <QMutexLocker>
#include <QThread>
#include <cstring>

ZLocalMail::ZLocalMail() : m_pTransport(new ZLocalMail_QT)
{
    m_sendThread.InitWorkThread(this);
}

ZLocalMail::~ZLocalMail()
{
    // Receiving stops first, so no receiver is called during the flush. The transport is deleted
    // only after EndWork, because HandlePack posts through it on the send thread.
    m_pTransport->StopRecv();
    Flush(kShutdownFlushMs);
    // Cuts short a pause in QueueRetry, which could otherwise last up to kMaxRetryMs.
    WakeSender();
    m_sendThread.EndWork();
    delete m_pTransport;
    m_pTransport = nullptr;
    QMutexLocker lock(&m_heldLock);
    m_held.clear();
}

bool ZLocalMail::Flush(int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    QMutexLocker lock(&m_doneMutex);
    // Restarted here so that the stall is measured from this call, not from some earlier delivery.
    // With the default 10000 ms and one box that stays full, the first wait ends after about 2000
    // ms.
    m_lastDone.start();
    while (m_pending.load() > 0 && total.elapsed() < timeoutMs && m_lastDone.elapsed() < kStallMs)
        m_doneCond.wait(&m_doneMutex, 50);
    if (m_pending.load() <= 0)
        return true;

    // Give up: every mail still queued gets one more attempt, and a box
    // that is still full loses its mails (noted in the log).
    m_dropAll = true;
    WakeSender();
    total.restart();
    // The second wait has its own limit of kStallMs, so a call can last about timeoutMs + 2000 ms.
    // The answer is false even if this last round delivers everything.
    while (m_pending.load() > 0 && total.elapsed() < kStallMs)
        m_doneCond.wait(&m_doneMutex, 50);
    m_dropAll = false;
    return false;
}

void ZLocalMail::MailDone(int count)
{
    // Lowered before the lock is taken: Flush tests the count while holding m_doneMutex, so it
    // either sees the new value or is already waiting when wakeAll comes.
    m_pending -= count;
    QMutexLocker lock(&m_doneMutex);
    m_lastDone.start();
    m_doneCond.wakeAll();
}

QString ZLocalMail::CreateMail(const QString& name, ILocalMail* receiver)
{
    return m_pTransport->CreateMail(name, receiver);
}

QString ZLocalMail::StartRecv()
{
    return m_pTransport->StartRecv();
}

void ZLocalMail::StopRecv()
{
    m_pTransport->StopRecv();
}

void ZLocalMail::CloseMail()
{
    m_pTransport->CloseMail();
}

QString ZLocalMail::MailName() const
{
    return m_pTransport->MailName();
}

bool ZLocalMail::IsExistMail(const QString& name)
{
    return ZLocalMail_QT::IsExistMail(name);
}

bool ZLocalMail::IsLiveMail(const QString& name)
{
    return m_pTransport->IsKeptLive(name) || ZLocalMail_QT::IsExistMail(name);
}

QString ZLocalMail::PostMail(const QString& name, int type, ZMemery& data)
{
    if (data.GetLength() > unsigned(ZLocalMail_QT::kMaxPayload))
        return QString::fromLatin1(MailText::TooLong);
    {
        QMutexLocker guard(&m_postMutex);
        Queue(name, type, data);
    }
    WakeSender();   // a pause for a full box does not hold this mail up
    return QString::fromLatin1(MailText::Success);
}

void ZLocalMail::Queue(const QString& name, int type, ZMemery& data)
{
    auto copy = std::make_shared<ZMemery>(data);
    const unsigned id = m_dicData.Add(copy);
    CReqPack pack(kSendRequest, type, id, 0);
    pack.strParam = name;
    // Counted before the request is handed over; otherwise the send thread could finish the mail
    // first and take the count below zero, and PostMailNow could see 0 with a mail on its way.
    ++m_pending;
    m_sendThread.StartWork();
    m_sendThread.AddReqPack(pack);
}

QString ZLocalMail::PostMailNow(const QString& name, const Json::Value& value)
{
    ZMemery data;
    JsonToMail(value, data);
    if (data.GetLength() > unsigned(ZLocalMail_QT::kMaxPayload))
        return QString::fromLatin1(MailText::TooLong);
    {
        QMutexLocker guard(&m_postMutex);
        // Nothing queued, held or on its way: the send thread is idle and
        // a later post waits for this lock. One try at the box's guard, so
        // that no other poster waits for a box long.
        if (m_pending.load() == 0) {
            const QString answer = m_pTransport->Post(name, kJsonMailType, data, 0);
            if (answer != QLatin1String(MailText::Full) && answer != QLatin1String(MailText::Busy))
                return answer;
        }
        // Still under m_postMutex, so no other post can get in front of this mail between the
        // failed attempt and its queueing.
        Queue(name, kJsonMailType, data);
    }
    WakeSender();
    return QString::fromLatin1(MailText::Success);
}

void ZLocalMail::WakeSender()
{
    QMutexLocker lock(&m_wakeMutex);
    // The flag keeps a wake that comes while the send thread is not waiting; QueueRetry then skips
    // its next sleep.
    m_wake = true;
    m_wakeCond.wakeAll();
}

int ZLocalMail::RetryPauseMs(const QString& name) const
{
    QMutexLocker lock(&m_heldLock);
    auto held = m_held.find(name);
    return held == m_held.end() ? 0 : held->second.pauseMs;
}

QString ZLocalMail::PostMail(const QString& name, const Json::Value& value)
{
    ZMemery data;
    JsonToMail(value, data);
    return PostMail(name, kJsonMailType, data);
}

QString ZLocalMail::SendMail(const QString& name, const Json::Value& value, int timeoutMs)
{
    ZMemery data;
    JsonToMail(value, data);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QString answer = ZLocalMail_QT::PostMail(name, kJsonMailType, data);
        const bool transient = answer == QLatin1String(MailText::Full) || answer == QLatin1String(MailText::Busy);
        // A timeout of 0 gives exactly one attempt. With 25 ms and attempts that answer at once,
        // they fall at about 0, 10, 20 and 30 ms, so the last one can come after the limit.
        if (!transient || timer.elapsed() >= timeoutMs)
            return answer;
        QThread::msleep(10);
    }
}

void ZLocalMail::JsonToMail(const Json::Value& value, ZMemery& data)
{
    const std::string text = value.toStyledString();
    data.SetData(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()));
}

bool ZLocalMail::MailToJson(int type, const ZMemery& data, Json::Value& value)
{
    if (type != kJsonMailType || data.GetLength() == 0)
        return false;
    const char* text = reinterpret_cast<const char*>(data.GetData());
    // The payload need not end in a zero, so the search is bounded by its length; text after an
    // embedded zero is ignored.
    const size_t length = strnlen(text, data.GetLength());
    if (!ZStrCoding::ParseJsonObject(text, text + length, value)) {
        g_Log.WriteLog(QStringLiteral("Mail of %1 bytes is no JSON object; dropped").arg(data.GetLength()));
        return false;
    }
    return true;
}

void ZLocalMail::HandlePack(CReqPack& pack)
{
    if (pack.nType == kRetryRequest) {
        RetryHeld(pack.strParam);
        return;
    }
    if (pack.nType != kSendRequest)
        return;
    std::shared_ptr<ZMemery> data;
    if (!m_dicData.Get(unsigned(pack.nParam2), data, true) || !data) {
        MailDone();
        return;
    }
    const int type = int(pack.nParam1);
    auto held = m_held.find(pack.strParam);
    if (held != m_held.end()) {
        // Earlier mails to this box are waiting: keep the order.
        Hold(pack.strParam, held->second, {type, data});
        return;
    }
    const QString answer = m_pTransport->Post(pack.strParam, type, *data);
    if (answer == QLatin1String(MailText::Full)) {
        HeldBox* box = nullptr;
        {
            QMutexLocker lock(&m_heldLock);
            // The lock covers the insertion against RetryPauseMs on another thread. The pointer
            // stays valid after it, since map entries do not move and only the send thread adds or
            // erases them while it runs.
            box = &m_held[pack.strParam];
        }
        box->fullSince.start();
        // Must be running before QueueRetry, which works out the remaining pause from it.
        box->lastTry.start();
        box->mails.push_back({type, data});
        // Starts the box's single retry request. Mails that arrive later only join the deque
        // through Hold, so they add no second one.
        QueueRetry(pack.strParam);
        return;
    }
    // Any other answer: delivered, or dropped.
    MailDone();
}

void ZLocalMail::Hold(const QString& name, HeldBox& box, const HeldMail& mail)
{
    // With 1000 mails held, the next one pushes out the oldest, which is reported done at once so
    // that Flush does not wait for it. Only the first drop is logged here; RetryHeld logs the
    // total.
    if (box.mails.size() >= size_t(kMaxHeldMails)) {
        box.mails.pop_front();
        MailDone();
        if (++box.dropped == 1)
            g_Log.WriteLog(QStringLiteral("Mailbox %1 stays full: its oldest mails are dropped, the newest %2 kept")
                               .arg(name)
                               .arg(kMaxHeldMails));
    }
    box.mails.push_back(mail);
}

void ZLocalMail::RetryHeld(const QString& name)
{
    auto held = m_held.find(name);
    if (held == m_held.end())
        return;
    HeldBox& box = held->second;
    // A flush that gives up skips the pause, so that the held mails get their last attempt at
    // once.
    if (!m_dropAll && box.lastTry.elapsed() < box.pauseMs) {
        QueueRetry(name);   // woken early: the pause is not over
        return;
    }
    while (!box.mails.empty()) {
        const HeldMail& mail = box.mails.front();
        const QString answer = m_pTransport->Post(name, mail.type, *mail.data);
        box.lastTry.start();
        if (answer == QLatin1String(MailText::Full)) {
            if (m_dropAll) {
                g_Log.WriteLog(QStringLiteral("Mailbox %1 stayed full: %2 mails to it dropped")
                                   .arg(name)
                                   .arg(box.mails.size()));
                // The whole backlog is counted as done in one step; the mails themselves go when
                // the entry is erased below.
                MailDone(int(box.mails.size()));
                break;
            }
            if (!box.logged && box.fullSince.elapsed() >= kFullLogMs) {
                box.logged = true;
                g_Log.WriteLog(QStringLiteral("Mailbox %1 has stayed full for %2 ms; %3 mails wait for it")
                                   .arg(name)
                                   .arg(box.fullSince.elapsed())
                                   .arg(box.mails.size()));
            }
            // After a second without a mail taken, the pause grows with each failed attempt: 10,
            // 20, 40, 80, 160, 320, then 500 instead of 640.
            if (box.fullSince.elapsed() >= kBackOffAfterMs) {
                QMutexLocker lock(&m_heldLock);
                box.pauseMs = qMin(box.pauseMs * 2, int(kMaxRetryMs));
            }
            QueueRetry(name);
            return;
        }
        box.mails.pop_front();
        // One mail taken ends the full spell: the back-off and log limits count from here, and the
        // pause returns to kRetryMs.
        box.fullSince.start();
        {
            QMutexLocker lock(&m_heldLock);
            box.pauseMs = kRetryMs;
        }
        MailDone();
    }
    if (box.dropped > 0)
        g_Log.WriteLog(QStringLiteral("Mailbox %1 takes mails again; %2 of its mails were dropped while it was full")
                           .arg(name)
                           .arg(box.dropped));
    QMutexLocker lock(&m_heldLock);
    m_held.erase(held);
}

void ZLocalMail::QueueRetry(const QString& name)
{
    // Sleeps out the box's pause, unless a new mail or a flush that gives up
    // wakes the thread first; the retry then looks at the pause again.
    auto held = m_held.find(name);
    // What is left of the pause since the last attempt: a pause of 80 ms with 30 ms gone sleeps 50
    // ms. Zero or less means no sleep.
    const qint64 rest = held == m_held.end() ? 0 : held->second.pauseMs - held->second.lastTry.elapsed();
    {
        QMutexLocker lock(&m_wakeMutex);
        if (rest > 0 && !m_wake && !m_dropAll)
            m_wakeCond.wait(&m_wakeMutex, ulong(rest));
        // Cleared so that one wake ends one sleep; left set, it would turn the following retries
        // into a busy loop.
        m_wake = false;
    }
    CReqPack pack(kRetryRequest, 0, 0, 0);
    pack.strParam = name;
    m_sendThread.AddReqPack(pack);
}
