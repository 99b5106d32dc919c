#include "common/ipc/ZLocalMail_QT.h"

#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "platform/ZShmAccess.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <cstring>

namespace MailText {
const char* const Success = "Success";
const char* const NotExist = "The Mail is not exist";
const char* const Full = "The mail have full";
const char* const Existed = "The Mail have existed";
const char* const NoMail = "Not Have Mail";
const char* const TooLong = "The mail is too long for a mailbox";
const char* const Damaged = "The mail in the box was damaged and has been discarded";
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

QString ErrorText(const QSharedMemory& shm, const char* fallback)
{
    const QString text = shm.errorString();
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// Only a full-size segment private to our own user counts as a mailbox.
// With `needOwner`, some other process must hold it besides this handle.
bool IsUsableBox(const QSharedMemory& shm, bool needOwner)
{
    if (!shm.data() || shm.size() < ZLocalMail_QT::kBoxSize)
        return false;
    ZShmAccess::SegmentInfo info;
    if (!ZShmAccess::Query(shm.nativeKey(), info) || info.ownerUid != ZShmAccess::CurrentUser()
        || (info.mode & 077) != 0)
        return false;
    return !needOwner || info.attachCount >= 2;
}

} // namespace

ZLocalMail_QT::ZLocalMail_QT()
{
    m_recvThread.InitWorkThread(this);
}

ZLocalMail_QT::~ZLocalMail_QT()
{
    m_pReceiver = nullptr;
    m_recvThread.EndWork();
    QMutexLocker guard(&m_boxMutex);
    if (m_shm.isAttached())
        m_shm.detach();
}

QString ZLocalMail_QT::NameTransform(const QString& name, bool reverse)
{
    const QString salt = QString::fromLatin1(kSalt);
    if (reverse)
        return name.startsWith(salt) ? name.mid(salt.size()) : name;
    return name.startsWith(salt) ? name : salt + name;
}

bool ZLocalMail_QT::IsExistMail(const QString& name)
{
    const QString key = NameTransform(name);
    {
        // Detaching the last attachment removes a box whose owner has ended.
        QSharedMemory probe(key);
        if (probe.attach(QSharedMemory::ReadWrite))
            probe.detach();
    }
    QSharedMemory shm(key);
    if (!shm.attach(QSharedMemory::ReadWrite))
        return false;
    return IsUsableBox(shm, false);
}

QString ZLocalMail_QT::PostMail(const QString& name, int type, ZMemery& data)
{
    const quint32 length = data.GetLength();
    if (length > quint32(kMaxPayload))
        return QString::fromLatin1(MailText::TooLong);

    QSharedMemory shm(NameTransform(name));
    // A box whose owner has ended takes no mail; detaching removes it.
    if (!shm.attach(QSharedMemory::ReadWrite) || !IsUsableBox(shm, true))
        return QString::fromLatin1(MailText::NotExist);
    if (!shm.lock())
        return ErrorText(shm, "The mailbox cannot be locked");

    auto* box = static_cast<unsigned char*>(shm.data());
    QString answer;
    if (box[0] == 1) {
        answer = QString::fromLatin1(MailText::Full);
    } else {
        if (length)
            std::memcpy(box + kHeaderSize, data.GetData(), length);
        std::memcpy(box + 5, &length, 4);
        const qint32 type32 = type;
        std::memcpy(box + 1, &type32, 4);
        box[0] = 1;
        answer = QString::fromLatin1(MailText::Success);
    }
    shm.unlock();
    return answer;
}

void ZLocalMail_QT::CheckMailAttach(const QString& label, const QString& name)
{
    const QString key = NameTransform(name);
    qDebug() << "----NameTransform strKey:" << key << " strMailName:" << name;
    qDebug() << "----" << label;
    QSharedMemory shm(key);
    if (shm.attach(QSharedMemory::ReadWrite)) {
        shm.detach();
        qDebug() << "SUCCESS";
    } else {
        qDebug() << MailText::NotExist;
    }
}

QString ZLocalMail_QT::CreateMail(const QString& name, ILocalMail* receiver)
{
    if (IsExistMail(name))
        return QString::fromLatin1(MailText::Existed);

    QMutexLocker guard(&m_boxMutex);
    m_shm.setKey(NameTransform(name));
    if (!m_shm.create(kBoxSize, QSharedMemory::ReadWrite))
        return ErrorText(m_shm, "The mailbox cannot be created");
    m_strMailName = NameTransform(name, true);
    m_pReceiver = receiver;
    return QString::fromLatin1(MailText::Success);
}

QString ZLocalMail_QT::MailName() const
{
    QMutexLocker guard(&m_boxMutex);
    return m_strMailName;
}

QString ZLocalMail_QT::NativeKey() const
{
    QMutexLocker guard(&m_boxMutex);
    return m_shm.isAttached() ? m_shm.nativeKey() : QString();
}

QString ZLocalMail_QT::StartRecv()
{
    m_recvThread.StartWork();
    // One loop request at a time: a second start must not double the polling.
    CReqPack pack(kRecvRequest, 0, 0, 0);
    if (!m_recvThread.IsExistReqPack(pack))
        m_recvThread.AddReqPack(pack);
    return QString::fromLatin1(MailText::Success);
}

void ZLocalMail_QT::StopRecv()
{
    m_pReceiver = nullptr;
    m_recvThread.EndWork();
    // The loop re-queues itself; drop that request so a restart runs one loop.
    m_recvThread.EmptyReqList();
}

QString ZLocalMail_QT::RecvMail(int& type, ZMemery& data)
{
    QMutexLocker guard(&m_boxMutex);
    auto* box = static_cast<unsigned char*>(m_shm.data());
    if (!box || m_shm.size() < kBoxSize)
        return ErrorText(m_shm, MailText::NotExist);
    if (!m_shm.lock())
        return ErrorText(m_shm, "The mailbox cannot be locked");

    QString answer;
    const Header h = ReadHeader(box);
    if (h.full == 0) {
        answer = QString::fromLatin1(MailText::NoMail);
    } else if (h.length > quint32(kMaxPayload)) {
        std::memset(box, 0, kHeaderSize);
        answer = QString::fromLatin1(MailText::Damaged);
    } else {
        type = h.type;
        data.SetData(box + kHeaderSize, h.length);
        std::memset(box, 0, kHeaderSize);
        answer = QString::fromLatin1(MailText::Success);
    }
    m_shm.unlock();
    return answer;
}

void ZLocalMail_QT::HandlePack(CReqPack& pack)
{
    if (pack.nType != kRecvRequest)
        return;
    int type = 0;
    ZMemery data;
    if (RecvMail(type, data) != QLatin1String(MailText::Success)) {
        QThread::msleep(200);
    } else if (ILocalMail* receiver = m_pReceiver.load()) {
        receiver->HandleMail(type, data);
    }
    m_recvThread.AddReqPack(pack);
}
