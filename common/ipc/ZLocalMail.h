// Mailbox endpoint: owns the program's box and its receive loop, and sends
// mails to other boxes from a send thread of its own, retrying every 10 ms
// while a peer's box is full; once it has stayed full for a second, the
// pauses double up to kMaxRetryMs. The boxes it posts to stay attached
// while it lives (see ZLocalMail_QT::Post). Mails to one box leave in the
// order posted; at most kMaxHeldMails wait for one box, the oldest going
// first. Destroying it first delivers what is still queued, for a bounded
// time.
#pragma once

#include "common/bus/ZSafeDic.h"
#include "common/bus/ZWorkThread.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <json/json.h>
#include <map>
#include <memory>

class ILocalMail;
class ZLocalMail_QT;
class ZMemery;

class ZLocalMail : public CPackHandle {
public:
    static constexpr int kJsonMailType = 666;
    static constexpr long kSendRequest = 101;
    static constexpr long kRetryRequest = 102;   // retry the held mails of one box
    // Flush gives up on mails no box has taken for this long...
    static constexpr int kStallMs = 2000;
    // ...and the destructor waits at most this long for its queued mails.
    static constexpr int kShutdownFlushMs = 10000;
    // A box that stays full this long is noted in the log.
    static constexpr int kFullLogMs = 5000;
    // Pauses between attempts at a full box, and the mails kept for it.
    static constexpr int kRetryMs = 10;
    static constexpr int kBackOffAfterMs = 1000;
    static constexpr int kMaxRetryMs = 500;
    static constexpr int kMaxHeldMails = 1000;

    ZLocalMail();
    ~ZLocalMail() override;

    ZLocalMail(const ZLocalMail&) = delete;
    ZLocalMail& operator=(const ZLocalMail&) = delete;

    QString CreateMail(const QString& name, ILocalMail* receiver);
    QString StartRecv();
    void StopRecv();
    // Stops receiving and gives the box up; CreateMail may follow.
    void CloseMail();
    QString MailName() const;
    static bool IsExistMail(const QString& name);
    // The same answer, cheaply while this endpoint keeps the box attached
    // from an earlier post and its owner still holds it.
    bool IsLiveMail(const QString& name);

    // Queue a mail for the box `name`; "Success" means queued. A payload
    // that cannot fit a box is refused at once and nothing is queued.
    QString PostMail(const QString& name, int type, ZMemery& data);
    QString PostMail(const QString& name, const Json::Value& value);
    // The same, but delivered on the caller's thread while no mail of this
    // endpoint waits to go (none is overtaken) and the box takes it at once;
    // otherwise queued as PostMail does. Answers the delivery's text, or
    // "Success" when queued. Spares a thread that beats the send thread's
    // wake-up.
    QString PostMailNow(const QString& name, const Json::Value& value);

    // Waits until every queued mail has been delivered (or dropped because
    // its box is gone). Gives up once `timeoutMs` have passed or no mail has
    // left for kStallMs; then the mails still queued are dropped, each full
    // box noted in the log, and the answer is false. A program calls it as
    // it shuts down, so that its last mail arrives.
    bool Flush(int timeoutMs = kShutdownFlushMs);
    // Mails posted and not yet delivered or dropped.
    int PendingMails() const { return m_pending.load(); }
    // The pause before the next attempt at the full box `name`; 0 while no
    // mail waits for it (tests).
    int RetryPauseMs(const QString& name) const;

    // Sends on the caller's thread: one attempt, then another every 10 ms
    // while the box is full or its guard taken, until `timeoutMs` have
    // passed; answers the last attempt's text.
    static QString SendMail(const QString& name, const Json::Value& value, int timeoutMs = 0);

    // Payload of a JSON mail: the styled text, UTF-8, without a final zero.
    static void JsonToMail(const Json::Value& value, ZMemery& data);
    // Reads a mail of type 666 as a JSON object; false for anything else.
    static bool MailToJson(int type, const ZMemery& data, Json::Value& value);

    void HandlePack(CReqPack& pack) override;

private:
    struct HeldMail {
        int type;
        std::shared_ptr<ZMemery> data;
    };
    struct HeldBox {
        std::deque<HeldMail> mails;
        QElapsedTimer fullSince;
        bool logged = false;
        QElapsedTimer lastTry;
        int pauseMs = kRetryMs;
        qint64 dropped = 0;   // oldest mails let go while it stayed full
    };
    void RetryHeld(const QString& name);
    void QueueRetry(const QString& name);
    void Hold(const QString& name, HeldBox& box, const HeldMail& mail);
    void WakeSender();
    void MailDone(int count = 1);
    // With m_postMutex held: hands one mail to the send thread.
    void Queue(const QString& name, int type, ZMemery& data);

    ZLocalMail_QT* m_pTransport;
    ZWorkThread m_sendThread;
    ZSafeDic<std::shared_ptr<ZMemery>> m_dicData;
    QMutex m_postMutex;
    // Mails that met a full box, per box, oldest first; send thread only,
    // but for the pauses that m_heldLock lets tests read.
    std::map<QString, HeldBox> m_held;
    mutable QMutex m_heldLock;
    // Wakes the send thread from a pause when a mail is posted or a flush gives up.
    QMutex m_wakeMutex;
    QWaitCondition m_wakeCond;
    bool m_wake = false;
    std::atomic<bool> m_dropAll {false};   // set when a flush gives up

    std::atomic<int> m_pending {0};
    QMutex m_doneMutex;   // guards m_lastDone; m_doneCond waits on it
    QWaitCondition m_doneCond;
    QElapsedTimer m_lastDone;
};

// The configuration application's endpoint; defined by that program.
extern ZLocalMail g_Mail;
