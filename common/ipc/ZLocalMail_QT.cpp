#include "common/ipc/ZLocalMail_QT.h"

#include "common/base/ZMemery.h"
#include "common/base/ZShortenedMs.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZShmGuard.h"
#include "common/res/ZLogFile.h"
#include "platform/ProcessIdentity.h"
#include "platform/ZShmAccess.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <cstring>
#include <exception>

namespace MailText {
const char* const Success = "Success";
const char* const NotExist = "The Mail is not exist";
const char* const Full = "The mail have full";
const char* const Existed = "The Mail have existed";
const char* const NoMail = "Not Have Mail";
const char* const TooLong = "The mail is too long for a mailbox";
const char* const Damaged = "The mail in the box was damaged and has been discarded";
const char* const Busy = "The mailbox stayed locked; try again later";
const char* const Unusable = "The mailbox cannot be used: its files are not private to this user";
}

const char* const ZLocalMail_QT::kSalt = "ftve4cpk96Rft0JdPJb6hhNNU6KcHAl";

namespace {

struct Header {
    quint8 full;
    qint32 type;
    quint32 length;
};

Header ReadHeader(const unsigned char* box)
{
    Header h;
    h.full = box[0];
    std::memcpy(&h.type, box + 1, 4);
    std::memcpy(&h.length, box + 5, 4);
    return h;
}

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

// Shared, so that an empty poll allocates nothing.
const QString& NoMailText()
{
    static const QString text = Text(MailText::NoMail);
    return text;
}

// Answer for a guard that could not be taken: one that only stayed taken may
// be free later, one that was refused never will.
QString GuardFailure(const ZShmGuard& guard)
{
    return Text(guard.Error().isEmpty() ? MailText::Busy : MailText::Unusable);
}

// The start time the process that made the attached box has while it runs:
// the one its key file recorded at the making, so that a later process that
// got the maker's id is never taken for it. A box made without a record (by
// an earlier build) is taken for the one of whichever process has that id.
quint64 MakerStart(const ZShmSegment& shm, qint64 makerPid)
{
    const quint64 recorded = shm.MakerStart();
    return recorded ? recorded : Platform::ProcessStartTime(makerPid);
}

// Only a full-size segment private to our own user counts as a mailbox, and
// only while the process that made it runs and holds it: senders keep boxes
// attached, so the count of holders alone does not tell. An owner that gives
// its box up removes it.
bool IsLiveBox(const ZShmSegment& shm)
{
    if (!shm.Data() || shm.Size() < ZLocalMail_QT::kBoxSize)
        return false;
    ZShmAccess::SegmentInfo info;
    if (!ZShmAccess::Query(shm.NativeKey(), info) || info.ownerUid != ZShmAccess::CurrentUser()
        || (info.mode & 077) != 0 || info.attachCount < 2)
        return false;
    const quint64 start = Platform::ProcessStartTime(info.creatorPid);
    return start != 0 && start == MakerStart(shm, info.creatorPid);
}

// Under the box's guard: whether a live process holds the box. A box whose
// owner has ended is removed, even while senders still hold it.
bool ProbeBox(const QString& nativeKey)
{
    ZShmSegment shm(nativeKey);
    if (!shm.Attach())
        return false;
    const bool live = IsLiveBox(shm);
    if (live || shm.Size() < ZLocalMail_QT::kBoxSize)
        shm.Detach();
    else
        shm.Remove();
    return live;
}

// The start time of the process that made the attached box; 0 when it has
// ended.
quint64 OwnerStart(const ZShmSegment& shm)
{
    ZShmSegment::State state;
    return shm.GetState(state) ? Platform::ProcessStartTime(state.creatorPid) : 0;
}

// Whether a box a sender keeps attached is still the one its running owner
// holds (not removed since, the owner attached): `owner` watches the process
// seen when the box was attached, not a later one that got its id after the
// owner ended.
bool KeptIsLive(const ZShmSegment& shm, const Platform::ProcessWatch& owner)
{
    ZShmSegment::State state;
    return owner.IsRunning() && shm.GetState(state) && !state.removed && state.attachCount >= 2;
}

// Under the box's guard: the mail into the attached box.
QString Fill(unsigned char* box, int type, ZMemery& data)
{
    if (box[0] == 1)
        return Text(MailText::Full);
    const quint32 length = data.GetLength();
    if (length)
        std::memcpy(box + ZLocalMail_QT::kHeaderSize, data.GetData(), length);
    std::memcpy(box + 5, &length, 4);
    const qint32 type32 = type;
    std::memcpy(box + 1, &type32, 4);
    box[0] = 1;
    return Text(MailText::Success);
}

} // namespace

// A box this endpoint posts to: attached, and its guard's file open.
struct ZLocalMail_QT::KeptBox {
    explicit KeptBox(const QString& nativeKey) : shm(nativeKey), guard(nativeKey, true) {}
    bool IsLive() const { return KeptIsLive(shm, owner); }
    // The process that made the box just attached: its start time is read
    // here once, and every later look asks the watch.
    void WatchOwner()
    {
        ZShmSegment::State state;
        const qint64 pid = shm.GetState(state) ? state.creatorPid : 0;
        ownerStart = MakerStart(shm, pid);
        owner = Platform::ProcessWatch(pid, ownerStart);
    }
    ZShmSegment shm;
    ZShmGuard guard;
    quint64 ownerStart = 0;   // its owner's start time when it was attached
    Platform::ProcessWatch owner;
};

ZLocalMail_QT::ZLocalMail_QT()
{
    m_recvThread.InitWorkThread(this);
}

ZLocalMail_QT::~ZLocalMail_QT()
{
    m_pReceiver = nullptr;
    m_recvThread.EndWork();
    {
        QMutexLocker lock(&m_keptMutex);
        DropKeptBoxes();
    }
    QMutexLocker guard(&m_boxMutex);
    RemoveOwnBox();
}

// With m_boxMutex held: gives the own box up; senders that keep it attached
// find it gone at their next post.
void ZLocalMail_QT::RemoveOwnBox()
{
    m_ownGuard.reset();
    if (!m_shm.IsAttached())
        return;
    ZShmGuard guard(m_shm.NativeKey());
    guard.Lock();
    m_shm.Remove();
}

// With m_keptMutex held.
void ZLocalMail_QT::DropKeptBoxes()
{
    for (auto& kept : m_kept) {
        KeptBox& box = *kept.second;
        box.guard.Lock();
        box.shm.Detach();
        box.guard.Unlock();
    }
    m_kept.clear();
}

QString ZLocalMail_QT::NameTransform(const QString& name, bool reverse)
{
    const QString salt = QString::fromLatin1(kSalt);
    if (reverse)
        return name.startsWith(salt) ? name.mid(salt.size()) : name;
    return name.startsWith(salt) ? name : salt + name;
}

QString ZLocalMail_QT::NativeKeyOf(const QString& name)
{
    return ZShmSegment::NativeKeyOf(NameTransform(name));
}

bool ZLocalMail_QT::IsExistMail(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    const QString key = NativeKeyOf(name);
    // No segment under the key: no box, and no guard file made to find that.
    if (key.isEmpty() || !ZShmSegment(key).Exists())
        return false;
    ZShmGuard guard(key);
    return guard.Lock() && ProbeBox(key);
}

void ZLocalMail_QT::CheckMailAttach(const QString& label, const QString& name)
{
    const QString key = NameTransform(name);
    qDebug().noquote() << QStringLiteral("----NameTransform strKey:") + key + QStringLiteral(" strMailName:") + name;
    qDebug().noquote() << QStringLiteral("----") + label;
    const QString nativeKey = NativeKeyOf(name);
    bool attached = false;
    if (!nativeKey.isEmpty() && ZShmSegment(nativeKey).Exists()) {
        // Under the guard, as every touch of a box: a detach must not be the
        // last one of a box its owner is still making.
        ZShmGuard guard(nativeKey);
        ZShmSegment shm(nativeKey);
        attached = guard.Lock() && shm.Attach();
        shm.Detach();
    }
    qDebug().noquote() << (attached ? QStringLiteral("SUCCESS") : Text(MailText::NotExist));
}

QString ZLocalMail_QT::PostMail(const QString& name, int type, ZMemery& data)
{
    const quint32 length = data.GetLength();
    if (length > quint32(kMaxPayload))
        return Text(MailText::TooLong);
    // No box has an empty name (an unset address): nothing to look for.
    if (name.trimmed().isEmpty())
        return Text(MailText::NotExist);

    const QString key = NativeKeyOf(name);
    ZShmGuard guard(key);
    if (!guard.Lock())
        return GuardFailure(guard);
    ZShmSegment shm(key);
    // A box whose owner has ended takes no mail; detaching removes it.
    if (!shm.Attach() || !IsLiveBox(shm))
        return Text(MailText::NotExist);
    return Fill(shm.Data(), type, data);
}

QString ZLocalMail_QT::Post(const QString& name, int type, ZMemery& data, int guardWaitMs)
{
    if (data.GetLength() > quint32(kMaxPayload))
        return Text(MailText::TooLong);
    if (name.trimmed().isEmpty())
        return Text(MailText::NotExist);
    const QString id = KeptId(name);
    QMutexLocker lock(&m_keptMutex);
    auto kept = m_kept.find(id);
    if (kept == m_kept.end()) {
        const QString key = NativeKeyOf(name);
        if (key.isEmpty())
            return Text(MailText::Unusable);
        if (int(m_kept.size()) >= kMaxKeptBoxes)
            DropKeptBoxes();
        kept = m_kept.emplace(id, std::make_unique<KeptBox>(key)).first;
    }
    KeptBox& box = *kept->second;
    // The box attached before is used while its owner runs and holds it;
    // one removed meanwhile (its owner closed it, or made it again after a
    // restart) is left for the one the key names now.
    auto same = [&] { return box.IsLive(); };
    // A full box is seen without its guard, which its owner then finds free
    // to empty it (the owner's read of the flag works the same way).
    if (box.shm.IsAttached() && __atomic_load_n(box.shm.Data(), __ATOMIC_ACQUIRE) == 1 && same())
        return Text(MailText::Full);
    if (!box.guard.Lock(guardWaitMs < 0 ? ZShmGuard::kWaitMs : guardWaitMs))
        return GuardFailure(box.guard);
    if (!same()) {
        const int before = box.shm.Id();
        box.shm.Detach();   // the last one to leave a dead box removes it
        const bool attached = box.shm.Attach();
        // The same box again, its owner's id now another process's: its
        // owner has ended, and nobody is to take it for live.
        const bool reused = attached && box.shm.Id() == before && OwnerStart(box.shm) != box.ownerStart;
        if (!attached || reused || !IsLiveBox(box.shm)) {
            if (reused)
                box.shm.Remove();
            box.shm.Detach();
            box.guard.Unlock();
            m_kept.erase(kept);
            return Text(MailText::NotExist);
        }
        box.WatchOwner();
    }
    const QString answer = Fill(box.shm.Data(), type, data);
    box.guard.UnlockInUse();
    return answer;
}

QString ZLocalMail_QT::KeptId(const QString& name)
{
    return name + QLatin1Char('\n') + QString::fromLocal8Bit(qgetenv("PELLAN_IPC_DIR")) + QLatin1Char('\n')
        + QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QLatin1Char('\n')
        + QString::fromLocal8Bit(qgetenv("TMPDIR"));
}

bool ZLocalMail_QT::IsKeptLive(const QString& name)
{
    const QString id = KeptId(name);
    QMutexLocker lock(&m_keptMutex);
    const auto kept = m_kept.find(id);
    return kept != m_kept.end() && kept->second->shm.IsAttached() && kept->second->IsLive();
}

QString ZLocalMail_QT::CreateMail(const QString& name, ILocalMail* receiver)
{
    const QString key = NativeKeyOf(name);
    QMutexLocker lock(&m_boxMutex);
    if (m_shm.IsAttached() && m_shm.NativeKey() == key)
        return Text(MailText::Existed);
    RemoveOwnBox();

    ZShmGuard guard(key);
    if (!guard.Lock())
        return GuardFailure(guard);
    if (ProbeBox(key))
        return Text(MailText::Existed);
    m_shm.SetNativeKey(key);
    if (!m_shm.Create(kBoxSize)) {
        const QString error = m_shm.ErrorString();
        m_shm.SetNativeKey(QString());
        return error;
    }
    // Gone with this process however it ends, as RemoveOwnBox does.
    m_shm.RemoveWithThisProcess();
    m_strMailName = NameTransform(name, true);
    m_pMailReceiver = receiver;
    m_pReceiver = receiver;
    return Text(MailText::Success);
}

QString ZLocalMail_QT::MailName() const
{
    QMutexLocker guard(&m_boxMutex);
    return m_strMailName;
}

QString ZLocalMail_QT::NativeKey() const
{
    QMutexLocker guard(&m_boxMutex);
    return m_shm.IsAttached() ? m_shm.NativeKey() : QString();
}

QString ZLocalMail_QT::StartRecv()
{
    m_pReceiver = m_pMailReceiver.load();
    m_recvThread.StartWork();
    // One loop request at a time: a second start must not double the polling.
    CReqPack pack(kRecvRequest, 0, 0, 0);
    if (!m_recvThread.IsExistReqPack(pack))
        m_recvThread.AddReqPack(pack);
    return Text(MailText::Success);
}

void ZLocalMail_QT::StopRecv()
{
    m_pReceiver = nullptr;
    m_recvThread.EndWork();
    // The loop re-queues itself; drop that request so a restart runs one loop.
    m_recvThread.EmptyReqList();
}

void ZLocalMail_QT::CloseMail()
{
    StopRecv();
    QMutexLocker guard(&m_boxMutex);
    RemoveOwnBox();
    m_strMailName.clear();
}

QString ZLocalMail_QT::RecvMail(int& type, ZMemery& data)
{
    QMutexLocker lock(&m_boxMutex);
    unsigned char* box = m_shm.Data();
    if (!box || m_shm.Size() < kBoxSize)
        return Text(MailText::NotExist);
    // Idle poll: senders fill the box under its guard, so a clear full flag
    // means no mail yet (one being posted shows at the next poll); the guard
    // is taken only once the flag is set.
    if (__atomic_load_n(box, __ATOMIC_ACQUIRE) == 0)
        return NoMailText();
    if (!m_ownGuard)
        m_ownGuard = std::make_unique<ZShmGuard>(m_shm.NativeKey(), true);
    ZShmGuard& guard = *m_ownGuard;
    if (!guard.Lock())
        return GuardFailure(guard);

    const Header h = ReadHeader(box);
    QString answer = Text(MailText::Success);
    if (h.full == 0) {
        answer = NoMailText();
    } else {
        std::memset(box, 0, kHeaderSize);
        if (h.length > quint32(kMaxPayload)) {
            answer = Text(MailText::Damaged);
        } else {
            type = h.type;
            data.SetData(box + kHeaderSize, h.length);
        }
    }
    // The own box exists while attached.
    guard.UnlockInUse();
    return answer;
}

int ZLocalMail_QT::IdlePauseMs()
{
    static const int ms = ShortenedMs("PELLAN_MAIL_IDLE_MS", kIdlePauseMs);
    return ms;
}

int ZLocalMail_QT::DrainPauseMs()
{
    return qMin(int(kDrainPauseMs), IdlePauseMs());
}

void ZLocalMail_QT::Deliver(int type, ZMemery& data)
{
    ILocalMail* receiver = m_pReceiver.load();
    if (!receiver)
        return;
    // A mail must never end the program: whatever a receiver throws drops
    // that mail only.
    try {
        receiver->HandleMail(type, data);
    } catch (const std::exception& e) {
        g_Log.WriteLog(QStringLiteral("Mailbox %1: mail of type %2 (%3 bytes) dropped: %4")
                           .arg(MailName())
                           .arg(type)
                           .arg(data.GetLength())
                           .arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        g_Log.WriteLog(QStringLiteral("Mailbox %1: mail of type %2 (%3 bytes) dropped")
                           .arg(MailName())
                           .arg(type)
                           .arg(data.GetLength()));
    }
}

QString ZLocalMail_QT::ReceiveOne()
{
    int type = 0;
    ZMemery data;
    const QString answer = RecvMail(type, data);
    if (answer == QLatin1String(MailText::Success))
        Deliver(type, data);
    return answer;
}

void ZLocalMail_QT::HandlePack(CReqPack& pack)
{
    if (pack.nType != kRecvRequest)
        return;
    // The box is emptied while mails come: after a mail it is looked at
    // again at once, and while it is empty after short pauses until
    // kDrainPauseMs have passed since the mail (a sender that found it full
    // retries within that); the idle pause once nothing came.
    if (ReceiveOne() == QLatin1String(MailText::Success)) {
        if (m_afterDrainPause)
            ++m_drainedMails;
        m_afterDrainPause = false;
        m_lastMail.start();
    } else if (m_lastMail.isValid() && m_lastMail.elapsed() < kDrainPauseMs) {
        m_afterDrainPause = true;
        QThread::msleep(static_cast<unsigned long>(DrainPauseMs()));
    } else {
        m_afterDrainPause = false;
        QThread::msleep(static_cast<unsigned long>(IdlePauseMs()));
    }
    m_recvThread.AddReqPack(pack);
}
