/*
 * Carries one connection to a Bluetooth tablet on top of the Ble_ functions. ConnectBluetooth
 * registers two static callbacks with this object as user value; command answers land in
 * m_CmdAnswers under their command index, pen packets in m_PenDataQueue for ReadData. RequestInfo
 * sends a command and waits for its answer, while Ask, SetAnswerNotify and Answer do the same
 * without waiting. The callbacks run under the finder's lock and take m_stateLock and
 * m_PenDataMutex inside it, so no Ble_ function may be called while holding either.
 */
#include "driver/transport/ZBltObj.h"

#include "driver/transport/TabletProtocol.h"
#include "driver/transport/ZBleFinder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>

namespace {

std::atomic<int> g_timeoutMs{ZBltObj::kAnswerTimeoutMs};

bool OnMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void CBluToothDataBuffer::AddData(int key, const unsigned char* data, int length)
{
    QMutexLocker lock(&m_Mutex);
    // One answer is kept per command; a newer one replaces it.
    m_mapData[key] = QByteArray(reinterpret_cast<const char*>(data), length);
}

bool CBluToothDataBuffer::GetData(int key, unsigned char* dst, int size, int& length, bool remove)
{
    QMutexLocker lock(&m_Mutex);
    auto it = m_mapData.find(key);
    if (it == m_mapData.end())
        return false;
    // An answer longer than size is cut, and length tells how much was copied.
    length = qMin(size, int(it->size()));
    if (length > 0)
        memcpy(dst, it->constData(), size_t(length));
    if (remove)
        m_mapData.erase(it);
    return true;
}

void CBluToothDataBuffer::Remove(int key)
{
    QMutexLocker lock(&m_Mutex);
    m_mapData.remove(key);
}

void CBluToothDataBuffer::RemoveAllData()
{
    QMutexLocker lock(&m_Mutex);
    m_mapData.clear();
}

void ZBltObj::SetAnswerTimeout(int ms) { g_timeoutMs = ms; }

int ZBltObj::AnswerTimeout() { return g_timeoutMs; }

ZBltObj::ZBltObj(bool sendCloseCmd) : m_bSendCloseCmd(sendCloseCmd) {}

ZBltObj::~ZBltObj()
{
    // Detaching first waits for a running callback and lets no new one start, so the queue and the
    // answers can then be cleared.
    CloseBLE();
    QMutexLocker lock(&m_PenDataMutex);
    m_PenDataQueue.Clear();
    m_CmdAnswers.RemoveAllData();
}

bool ZBltObj::ConnectBluetooth(const QString& id)
{
    // The finder keeps a bare pointer to this object until CloseBLE or OnDisconnected detaches it.
    sDataHandle handle;
    handle.m_pHandleCommandData = &ZBltObj::CallBack_ReceiveBleCommandData;
    handle.m_pHandlePenData = &ZBltObj::CallBack_ReceiveBlePenData;
    handle.m_pUserParam = this;
    if (!Ble_SetDataHandle(id, handle))
        return false;
    QMutexLocker lock(&m_stateLock);
    m_strUUID = id;
    m_gone = false;
    return true;
}

bool ZBltObj::HasOpenedBLE() const
{
    QMutexLocker lock(&m_stateLock);
    return !m_strUUID.isEmpty();
}

QString ZBltObj::Id() const
{
    QMutexLocker lock(&m_stateLock);
    return m_strUUID;
}

bool ZBltObj::SendCmd(int index)
{
    // Id() locks only while copying, so m_stateLock is free again when the finder takes its own
    // lock.
    const QString id = Id();
    return !id.isEmpty() && Ble_SendCmd(id, index);
}

bool ZBltObj::SendData(const unsigned char* data, int length)
{
    const QString id = Id();
    return !id.isEmpty() && Ble_SendData(id, data, length);
}

bool ZBltObj::RequestInfo(int index, unsigned char* dst, int size, int& length)
{
    length = 0;
    const bool onMain = OnMainThread();
    if (onMain) {
        // The answer arrives on this thread: keep it running while another
        // thread's request finishes.
        while (!m_requestLock.tryLock(5))
            QCoreApplication::processEvents();
    } else {
        m_requestLock.lock();
    }
    // An answer left from an earlier request must not count for this one.
    m_CmdAnswers.Remove(index);
    {
        QMutexLocker lock(&m_stateLock);
        // Set before the command goes out, so that an answer coming at once is counted.
        m_waiting = index;
        m_answered = false;
    }
    bool answered = false;
    if (SendCmd(index)) {
        if (onMain) {
            QEventLoop loop;
            bool wait = false;
            {
                QMutexLocker lock(&m_stateLock);
                // If the answer came during the send, there was no loop to quit yet, and waiting
                // now would last until the time-out. The test and the setting of the pointer share
                // one lock, so nothing slips between them.
                wait = !m_answered && !m_gone;
                if (wait)
                    m_pEventLoop = &loop;
            }
            if (wait) {
                QTimer::singleShot(g_timeoutMs.load(), &loop, &QEventLoop::quit);
                loop.exec();
            }
            QMutexLocker lock(&m_stateLock);
            // loop dies at the end of this block, so the pointer is cleared before a callback can
            // use it again.
            m_pEventLoop = nullptr;
            answered = m_answered;
        } else {
            QMutexLocker lock(&m_stateLock);
            // One deadline covers the whole wait, so waking up for another reason does not extend
            // it.
            QDeadlineTimer deadline(g_timeoutMs.load());
            while (!m_answered && !m_gone && m_answer.wait(&m_stateLock, deadline)) {
            }
            answered = m_answered;
        }
    }
    {
        QMutexLocker lock(&m_stateLock);
        // An answer arriving after this is still stored but counts for no request; the next
        // request for the same index removes it first.
        m_waiting = -1;
    }
    const bool ok = answered && m_CmdAnswers.GetData(index, dst, size, length, false);
    m_requestLock.unlock();
    return ok;
}

bool ZBltObj::Ask(int index)
{
    // Without this, Answer could return the reply to an earlier command.
    m_CmdAnswers.Remove(index);
    return SendCmd(index);
}

bool ZBltObj::Answer(int index, QByteArray& out)
{
    unsigned char buf[128] = {};
    int length = 0;
    if (!m_CmdAnswers.GetData(index, buf, int(sizeof(buf)), length, false))
        return false;
    out = QByteArray(reinterpret_cast<const char*>(buf), length);
    return true;
}

void ZBltObj::SetAnswerNotify(std::function<void(int index)> notify)
{
    QMutexLocker lock(&m_stateLock);
    m_answerNotify = std::move(notify);
}

int ZBltObj::ReadData(unsigned char* dst, int size, unsigned& length)
{
    QMutexLocker lock(&m_PenDataMutex);
    QByteArray packet;
    // One packet is taken per call: the result is 0 when there was one, and 2 when the queue is
    // empty, with length left as it was.
    if (!m_PenDataQueue.Pop(packet))
        return 2;
    length = unsigned(qMin(size, int(packet.size())));
    if (length > 0)
        memcpy(dst, packet.constData(), length);
    return 0;
}

bool ZBltObj::GetTabletInfo(sTabletBaiseInfo& info)
{
    unsigned char buf[128] = {};
    int length = 0;
    if (!RequestInfo(TabletProtocol::IdxInfo, buf, sizeof(buf), length))
        return false;
    return TabletProtocol::ParseInfo_Ble(QByteArray(reinterpret_cast<const char*>(buf), length), info);
}

bool ZBltObj::GetTabletInfoEx(sTabletBaiseInfo& info)
{
    unsigned char buf[128] = {};
    int length = 0;
    if (!RequestInfo(TabletProtocol::IdxIdentity, buf, sizeof(buf), length))
        return false;
    return TabletProtocol::ParseIdentity_Ble(QByteArray(reinterpret_cast<const char*>(buf), length), info);
}

void ZBltObj::CloseBLE()
{
    QString id;
    bool sendClose = false;
    {
        QMutexLocker lock(&m_stateLock);
        id = m_strUUID;
        sendClose = m_bSendCloseCmd;
    }
    // Already closed or disconnected: a second call, such as the destructor's, does nothing.
    if (id.isEmpty())
        return;
    if (sendClose)
        Ble_SendCmd(id, TabletProtocol::IdxClose);
    // Only our own handlers: another connection may have attached since.
    Ble_ClearDataHandle(id, this);
    QMutexLocker lock(&m_stateLock);
    m_strUUID.clear();
}

void ZBltObj::OnDisconnected()
{
    Ble_ClearDataHandle(Id(), this);
    QMutexLocker lock(&m_stateLock);
    m_bSendCloseCmd = false;
    m_strUUID.clear();
    m_gone = true;
    // A request waiting for an answer gives up now.
    m_answer.wakeAll();
    // Queued, so that quit runs in the loop's own thread whichever thread reports the loss.
    if (m_pEventLoop)
        QMetaObject::invokeMethod(m_pEventLoop, "quit", Qt::QueuedConnection);
}

void ZBltObj::CallBack_ReceiveBleCommandData(const unsigned char* data, int length, void* user)
{
    auto* self = static_cast<ZBltObj*>(user);
    if (!self || length < 2)
        return;
    // Byte 1 holds the command index, 0xB5 for 181. The answer is stored before m_answered is set,
    // so a woken request finds it.
    const int key = data[1];
    self->m_CmdAnswers.AddData(key, data, length);
    std::function<void(int)> notify;
    {
        QMutexLocker lock(&self->m_stateLock);
        notify = self->m_answerNotify;
        if (key == self->m_waiting) {
            self->m_answered = true;
            self->m_answer.wakeAll();
            if (self->m_pEventLoop)
                self->m_pEventLoop->quit();
        }
    }
    // Called on a copy with m_stateLock released, so the notification may itself call Answer or
    // SetAnswerNotify.
    if (notify)
        notify(key);
}

void ZBltObj::CallBack_ReceiveBlePenData(const unsigned char* data, int length, void* user)
{
    auto* self = static_cast<ZBltObj*>(user);
    if (!self || length <= 0)
        return;
    std::function<void()> notify;
    {
        QMutexLocker lock(&self->m_PenDataMutex);
        self->m_PenDataQueue.Push(QByteArray(reinterpret_cast<const char*>(data), length));
        notify = self->m_penNotify;
    }
    // Runs after the packet is queued and the mutex released, so it may call ReadData at once.
    if (notify)
        notify();
}

void ZBltObj::SetPenDataNotify(std::function<void()> notify)
{
    QMutexLocker lock(&m_PenDataMutex);
    m_penNotify = std::move(notify);
}

bool BLE_GetBatteryValue(ZBltObj& obj, int& percent)
{
    unsigned char buf[128] = {};
    int length = 0;
    if (!obj.RequestInfo(TabletProtocol::IdxBattery, buf, sizeof(buf), length) || length < 3 || buf[2] == 0)
        return false;
    // Byte 2 is the full scale and byte 3 the value: 64 of 128 gives 50. A result above 100 is not
    // stored.
    const int value = buf[3] * 100 / buf[2];
    if (value <= 100)
        percent = value;
    return true;
}
