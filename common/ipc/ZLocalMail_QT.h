// Mailbox transport: one shared-memory box per receiving program, holding at
// most one mail. Layout: byte 0 full flag, bytes 1-4 type (int32), bytes 5-8
// payload length (uint32), payload from byte 9. Every touch of a box happens
// under its guard (ZShmGuard), which no process can leave taken for good.
#pragma once

#include "common/bus/ZWorkThread.h"
#include "platform/ZShmSegment.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <atomic>
#include <map>
#include <memory>

class ILocalMail;
class ZMemery;
class ZShmGuard;

namespace MailText {
extern const char* const Success;        // "Success"
extern const char* const NotExist;       // "The Mail is not exist"
extern const char* const Full;           // "The mail have full"
extern const char* const Existed;        // "The Mail have existed"
extern const char* const NoMail;         // "Not Have Mail"
extern const char* const TooLong;        // payload does not fit a box
extern const char* const Damaged;        // box recorded an impossible length
extern const char* const Busy;           // the box's guard stayed taken
extern const char* const Unusable;       // the box's files cannot be ours (see the log)
}

class ZLocalMail_QT : public CPackHandle {
public:
    static constexpr int kBoxSize = 10240;
    static constexpr int kHeaderSize = 9;
    static constexpr int kMaxPayload = kBoxSize - kHeaderSize;   // 10231
    static constexpr long kRecvRequest = 1024;
    static const char* const kSalt;                          // 31 letters and digits
    // Pause of the receive loop while the box is empty: kIdlePauseMs unless
    // PELLAN_MAIL_IDLE_MS shortens it (tests do, for the programs they start too).
    static constexpr int kIdlePauseMs = 200;
    static int IdlePauseMs();
    // While mails come, the box is looked at again at once after each, and
    // while it is empty, after this pause until kDrainPauseMs have passed
    // since the last mail (a little longer than a sender's 10 ms retry at a
    // full box); then the idle pause. DrainPauseMs() is the shorter of the
    // two pauses.
    static constexpr int kDrainPauseMs = 15;
    static int DrainPauseMs();
    // Mails the receive loop found after a short pause instead of the idle one.
    qint64 DrainedMails() const { return m_drainedMails.load(); }
    // Peer boxes an endpoint keeps attached between its posts.
    static constexpr int kMaxKeptBoxes = 16;

    ZLocalMail_QT();
    ~ZLocalMail_QT() override;

    ZLocalMail_QT(const ZLocalMail_QT&) = delete;
    ZLocalMail_QT& operator=(const ZLocalMail_QT&) = delete;

    static QString NameTransform(const QString& name, bool reverse = false);
    // Native key of the segment of the box `name` (also QSharedMemory's).
    static QString NativeKeyOf(const QString& name);
    static bool IsExistMail(const QString& name);
    // A diagnostic for a developer looking into a box (no program calls
    // it): three debug lines, the key and name, "----" and `label`, then
    // whether a segment of the key can be attached ("SUCCESS" or "The Mail
    // is not exist").
    static void CheckMailAttach(const QString& label, const QString& name);
    // One post to the box `name`, attaching and detaching it.
    static QString PostMail(const QString& name, int type, ZMemery& data);
    // The same, from this endpoint: the box stays attached for the next
    // post, and is attached anew once its owner has made it again. The box's
    // guard is waited for at most `guardWaitMs` (0: one try, Busy when taken).
    QString Post(const QString& name, int type, ZMemery& data, int guardWaitMs = -1);
    // Whether the box `name` that Post keeps attached is still its running
    // owner's (a few system calls, no guard, no files); false when no box of
    // that name is kept.
    bool IsKeptLive(const QString& name);

    QString CreateMail(const QString& name, ILocalMail* receiver);
    QString MailName() const;
    // Receives until StopRecv; after a stop it delivers again to the
    // receiver given to CreateMail.
    QString StartRecv();
    void StopRecv();
    // Stops receiving and gives the box up (the last user removes it).
    void CloseMail();
    QString RecvMail(int& type, ZMemery& data);
    // Takes one mail out of the box and hands it to the receiver (what the
    // receive loop does each round); the answer of RecvMail.
    QString ReceiveOne();

    // Native key of the own box (empty before CreateMail succeeded).
    QString NativeKey() const;

    void HandlePack(CReqPack& pack) override;

private:
    void Deliver(int type, ZMemery& data);
    void RemoveOwnBox();
    struct KeptBox;
    void DropKeptBoxes();
    // The name's entry of m_kept: the key file's folder follows the
    // environment (tests change it).
    static QString KeptId(const QString& name);

    // Boxes posted to, by name and key folder; each touched under its guard.
    std::map<QString, std::unique_ptr<KeptBox>> m_kept;
    QMutex m_keptMutex;   // held through a post
    std::unique_ptr<ZShmGuard> m_ownGuard;   // of the own box, kept open
    // Receive thread only, but for the count.
    QElapsedTimer m_lastMail;
    bool m_afterDrainPause = false;
    std::atomic<qint64> m_drainedMails {0};

    QString m_strMailName;
    ZShmSegment m_shm;
    ZWorkThread m_recvThread;
    std::atomic<ILocalMail*> m_pReceiver {nullptr};   // null while stopped
    std::atomic<ILocalMail*> m_pMailReceiver {nullptr};   // given to CreateMail
    mutable QMutex m_boxMutex;   // guards m_shm and m_strMailName across threads
};
