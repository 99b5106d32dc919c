/*
 * Gives one tablet the same interface over USB HID and Bluetooth LE, with IsBle() choosing the
 * path in each call. HID reports arrive in AddData and wait in m_DataQueue; Bluetooth packets wait
 * inside m_pBltObj, whose notify only sets m_bWake. A reader alternates WaitForData and ReadData,
 * which hands out both sorts in one layout. Settings go through GetIndexedString, where asking for
 * an index is itself the command. m_connLock guards the Bluetooth object and the connected flag,
 * m_QueueMutex the queue and the wake state.
 */
#include "driver/transport/ZTabletConnectObj.h"

#include "driver/transport/TabletProtocol.h"
#include "driver/transport/ZBltObj.h"
#include "driver/transport/ZDevDetector.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <cstring>

using namespace TabletProtocol;

namespace {
// Atomic because SetBleStepPause may change it while a step loop is reading it.
std::atomic<int> g_stepPauseMs{100};
// Upper limit for the step loops, so a tablet whose answers never reach the wanted level cannot
// hold the caller forever.
constexpr int kMaxSteps = 11;
} // namespace

void ZTabletConnectObj::SetBleStepPause(int ms) { g_stepPauseMs = ms; }

ZTabletConnectObj::ZTabletConnectObj(const sDevItem& item) : m_DevItem(item) {}

// DisConnect comes first: the report callback captures this object and must be unregistered before
// the members go.
ZTabletConnectObj::~ZTabletConnectObj()
{
    DisConnect();
    QMutexLocker lock(&m_connLock);
    m_pBltObj.reset();
}

bool ZTabletConnectObj::Connect()
{
    if (IsBle()) {
        const bool ok = Connect_Ble();
        {
            QMutexLocker lock(&m_connLock);
            m_bConnected = ok;
        }
        qDebug() << (ok ? "Connect BLE OK" : "Connect BLE ERROR");
        return ok;
    }
    // The device may be gone already: its removal closes the transport.
    Connect_HID();
    {
        QMutexLocker lock(&m_connLock);
        m_bConnected = true;
    }
    qDebug() << "Connect HID OK";
    return true;
}

// The callback holds a bare pointer to this object, so it must not outlive it; CloseHID takes it
// back.
bool ZTabletConnectObj::Connect_HID()
{
    return ZHidManager::RegisterInputReportCallback(m_DevItem.hDevice, kReportSize,
                                                    [this](HidDeviceRef, const quint8* report, int length) {
                                                        AddData(report, length);
                                                    });
}

bool ZTabletConnectObj::Connect_Ble()
{
    QMutexLocker lock(&m_connLock);
    // Created once and reused by later connects. Closing keeps the object and only the destructor
    // frees it, which lets ReadData and GetIndexedString use the pointer after releasing
    // m_connLock.
    if (!m_pBltObj) {
        m_pBltObj = std::make_unique<ZBltObj>(true);
        m_pBltObj->SetPenDataNotify([this] {
            // Kept until the next wait, so a packet that comes just before it
            // is not waited past.
            QMutexLocker queue(&m_QueueMutex);
            m_bWake = true;
            m_dataArrived.wakeAll();
        });
    }
    return m_pBltObj->ConnectBluetooth(m_DevItem.strBleUUID);
}

bool ZTabletConnectObj::IsConnect() const
{
    QMutexLocker lock(&m_connLock);
    return m_bConnected;
}

void ZTabletConnectObj::AddData(const quint8* data, int length)
{
    if (!data || length <= 0)
        return;
    QMutexLocker lock(&m_QueueMutex);
    // Copies the bytes, since the queued report outlives this call. Push makes room itself when
    // the queue is full.
    m_DataQueue.Push(QByteArray(reinterpret_cast<const char*>(data), qMin(length, kReportSize)));
    if (m_waiting > 0)
        m_dataArrived.wakeAll();
}

// Returns on data, on a wake or after `ms`, without saying which, so the caller has to try
// ReadData afterwards.
void ZTabletConnectObj::WaitForData(int ms)
{
    QMutexLocker lock(&m_QueueMutex);
    // Bluetooth packets never enter m_DataQueue, so for them m_bWake alone prevents a sleep past
    // waiting data.
    if (m_DataQueue.Empty() && !m_bWake) {
        ++m_waiting;
        m_dataArrived.wait(&m_QueueMutex, ulong(ms));
        --m_waiting;
    }
    // One flag stands for any number of wakes: three packets before this point leave nothing set
    // for the next wait. Read until ReadData returns false before waiting again.
    m_bWake = false;
}

void ZTabletConnectObj::Wake()
{
    QMutexLocker lock(&m_QueueMutex);
    m_bWake = true;
    m_dataArrived.wakeAll();
}

// True with a length of 0 means a packet was used up without yielding a report; the reader should
// carry on, as more may be queued.
bool ZTabletConnectObj::ReadData(quint8* dst, int size, int& length)
{
    length = 0;
    if (IsBle()) {
        ZBltObj* ble = nullptr;
        {
            QMutexLocker lock(&m_connLock);
            ble = m_pBltObj && m_pBltObj->HasOpenedBLE() ? m_pBltObj.get() : nullptr;
        }
        if (!ble)
            return false;
        unsigned char packet[kBlePacketSize] = {};
        unsigned got = 0;
        if (ble->ReadData(packet, kBlePacketSize, got) != 0 || got < unsigned(kReportSize))
            return false;
        if (packet[2] == 0xD1)
            return true;   // dropped: no report
        // The report starts after the packet's leading byte. Its first byte is then set to 8, the
        // same value ZReportQueue puts there before it decodes a Bluetooth packet.
        const int n = qMin(size, kBleReportSize);
        memcpy(dst, packet + 1, size_t(n));
        if (n > 0)
            dst[0] = 8;
        length = n;
        return true;
    }
    QMutexLocker lock(&m_QueueMutex);
    QByteArray report;
    if (!m_DataQueue.Pop(report))
        return false;
    length = qMin(size, int(report.size()));
    if (length > 0)
        memcpy(dst, report.constData(), size_t(length));
    return true;
}

// Whatever the result, `answer` holds `size` bytes, with zeros where nothing was received, so
// callers may index it even after a failure. The two header bytes are gone on both paths.
bool ZTabletConnectObj::GetIndexedString(int index, QByteArray& answer, int size)
{
    answer = QByteArray(size, '\0');
    if (IsBle()) {
        QMutexLocker lock(&m_connLock);
        if (!m_pBltObj || !m_pBltObj->HasOpenedBLE())
            return false;
        QByteArray buf(size, '\0');
        int length = 0;
        // The connection is kept while the request waits; removal only
        // marks it gone, which ends the wait.
        ZBltObj* ble = m_pBltObj.get();
        // The wait can last the whole answer time-out. OnBleDisconnected needs m_connLock to mark
        // the connection gone, so holding it here would keep a removal from ending the wait.
        lock.unlock();
        if (!ble->RequestInfo(index, reinterpret_cast<unsigned char*>(buf.data()), size, length))
            return false;
        answer = buf.mid(2);
        answer.append(QByteArray(size - answer.size(), '\0'));
        return true;
    }
    QByteArray payload;
    if (!ZDevDetector::USB_GetString(m_DevItem.nLocationID, index, payload, size))
        return false;
    // The payload is shorter than `answer`, so this overwrites the front and leaves the zero tail
    // and the size as they were.
    answer.replace(0, payload.size(), payload);
    return true;
}

QString ZTabletConnectObj::PrintFeatureReport(int reportId)
{
    QByteArray report;
    if (IsBle() || !ZHidManager::GetFeatureReport(m_DevItem.hDevice, reportId, report, kFeatureReportSize))
        return QString();
    // The bytes after the id up to the first zero (a QByteArray's data
    // always ends with one).
    const QByteArray data = report.mid(1);
    const QString line = QString::asprintf("String Descriptor %d: %s", reportId, data.constData());
    qDebug().noquote() << line;
    return line;
}

// Bluetooth sends the command without waiting for an answer; over USB the string request is the
// command, and its answer is discarded.
void ZTabletConnectObj::SendCloseCmd(int index)
{
    if (IsBle()) {
        QMutexLocker lock(&m_connLock);
        if (m_pBltObj && m_pBltObj->HasOpenedBLE())
            m_pBltObj->SendCmd(index);
        return;
    }
    QByteArray answer;
    GetIndexedString(index, answer);
}

// Gives 0 both for a failed request and for a real zero byte; callers that must tell them apart
// use GetIndexedString.
quint8 ZTabletConnectObj::Byte(int index, int at)
{
    QByteArray answer;
    GetIndexedString(index, answer);
    return at < answer.size() ? quint8(answer[at]) : 0;
}

void ZTabletConnectObj::EnableTouchMonitor(bool on)
{
    // The second command flips the state, so it is sent only when the state differs: with touch on
    // and `on` true nothing goes out.
    if ((Byte(IdxTouchState, 2) != 0) != on)
        Byte(IdxTouchToggle, 0);
}

void ZTabletConnectObj::EnableMultimedia(bool on)
{
    if ((Byte(IdxMultimedia, 2) != 0) != on)
        Byte(IdxMultimedia, 0);
}

// On and off are separate commands here, chosen by customer and RD code, so no state is read
// first.
void ZTabletConnectObj::OpenWindowsWheel(bool on)
{
    int onIndex = 0, offIndex = 0;
    WheelIndices(m_DevItem.info.strCustomerCode, m_DevItem.info.strRDCode, onIndex, offIndex);
    Byte(on ? onIndex : offIndex, 0);
}

int ZTabletConnectObj::QueryBattery()
{
    QByteArray answer;
    if (!GetIndexedString(IdxBattery, answer))
        return 0;   // unknown, not a level
    return BatteryLevel(quint8(answer[0]), quint8(answer[1]));
}

int ZTabletConnectObj::QueryCurKeyGroupIndex()
{
    QByteArray answer;
    // Needs its own failure value, because 0 can be a real answer byte.
    if (!GetIndexedString(IdxKeyGroup, answer))
        return -1;   // unknown
    return quint8(answer[0]);
}

bool ZTabletConnectObj::Brightness_Up() { return Byte(IdxBrightUp, 0) == 1; }
bool ZTabletConnectObj::Brightness_Down() { return Byte(IdxBrightDown, 0) == 1; }
bool ZTabletConnectObj::DormantTime_Up() { return Byte(IdxSleepUp, 0) == 1; }
bool ZTabletConnectObj::DormantTime_Down() { return Byte(IdxSleepDown, 0) == 1; }

int ZTabletConnectObj::QueryBrightness() { return BrightnessLevel(Byte(IdxBrightState, 0)); }

int ZTabletConnectObj::QueryDormantTime()
{
    const int code = Byte(IdxSleepState, 0);
    // Codes 90 and 120 are mapped here, the others by SleepLevel.
    return code == 90 ? 4 : (code == 120 ? 5 : SleepLevel(code));
}

// The level is reached by single steps, and each step is followed by a fresh reading that decides
// whether to go on. Over Bluetooth a pause comes before that reading. Levels outside 1 to 5 are
// clamped.
void ZTabletConnectObj::SetBrightness(int level)
{
    const int want = qBound(1, level, 5);
    const auto pause = [this] {
        if (IsBle())
            QThread::msleep(ulong(g_stepPauseMs.load()));
    };
    int code = Byte(IdxBrightState, 0);
    int current = BrightnessLevel(code);
    if (current == want)
        return;
    if (current > want) {
        for (int i = 0; i < kMaxSteps; ++i) {
            Brightness_Down();
            pause();
            code = Byte(IdxBrightState, 0);
            current = BrightnessLevel(code);
            // Besides reaching the level, any code other than 2, 4, 8 or 16 ends the descent; a
            // failed read gives 0 and so stops it too.
            if (current <= want || current == 1 || (code != 2 && code != 4 && code != 8 && code != 16))
                break;
        }
        return;
    }
    for (int i = 0; i < kMaxSteps; ++i) {
        Brightness_Up();
        pause();
        code = Byte(IdxBrightState, 0);
        // Code 16 ends the climb whatever level was asked for.
        if (BrightnessLevel(code) >= want || code == 16)
            break;
    }
}

// Steps and re-reads like SetBrightness, with levels clamped to 0 to 4.
void ZTabletConnectObj::SetDormantTime(int level)
{
    const int want = qBound(0, level, 4);
    const auto pause = [this] {
        if (IsBle())
            QThread::msleep(ulong(g_stepPauseMs.load()));
    };
    const auto levelOf = [](int code) {
        switch (code) {
        case 15: return 1;
        case 30: return 2;
        case 60: return 3;
        case 90: return 4;
        default: return 0;
        }
    };
    int code = Byte(IdxSleepState, 0);
    const int current = levelOf(code);
    // levelOf turns 120 into 0, so without the separate test a tablet at 120 would seem to be at
    // level 0 already.
    if (code != 120 && current == want)
        return;
    if (code == 120 || current > want) {
        for (int i = 0; i < kMaxSteps; ++i) {
            DormantTime_Down();
            pause();
            code = Byte(IdxSleepState, 0);
            // With level 2 wanted and answers of 90, 60 and 30, the loop goes on at 90 (4 > 2) and
            // 60 (3 > 2) and stops at 30. Code 15 continues only towards level 0, and unlisted
            // codes stop it.
            const bool more = code == 120 || ((code == 30 || code == 60 || code == 90) && levelOf(code) > want)
                || (code == 15 && want == 0);
            if (!more)
                break;
        }
        return;
    }
    for (int i = 0; i < kMaxSteps; ++i) {
        DormantTime_Up();
        pause();
        code = Byte(IdxSleepState, 0);
        if (code == 90 || code == 120 || SleepLevel(code) >= want)
            break;
    }
}

void ZTabletConnectObj::WriteRecord(const QByteArray& record, bool& ok)
{
    if (IsBle()) {
        QMutexLocker lock(&m_connLock);
        // Sent under m_connLock, so the connection cannot be closed through this object halfway.
        ok = m_pBltObj && m_pBltObj->HasOpenedBLE()
            && m_pBltObj->SendData(reinterpret_cast<const unsigned char*>(record.constData()), record.size());
        return;
    }
    ok = ZDevDetector::USB_SendData(m_DevItem.nLocationID, record);
}

bool ZTabletConnectObj::R79_SetGroupName(int group, const QString& name)
{
    bool ok = false;
    WriteRecord(R79_GroupNameRecord(group, name), ok);
    return ok;
}

bool ZTabletConnectObj::R79_SetEKeyName(int group, int key, const QString& name)
{
    bool ok = false;
    WriteRecord(R79_KeyNameRecord(group, key, name), ok);
    return ok;
}

void ZTabletConnectObj::CloseHID()
{
    if (!IsBle() && !m_DevItem.hDevice.IsNull())
        ZHidManager::UnregisterInputReportCallback(m_DevItem.hDevice);
}

void ZTabletConnectObj::CloseBle()
{
    QMutexLocker lock(&m_connLock);
    if (m_pBltObj)
        m_pBltObj->CloseBLE();
}

void ZTabletConnectObj::OnBleDisconnected()
{
    QMutexLocker lock(&m_connLock);
    if (m_pBltObj)
        m_pBltObj->OnDisconnected();
}

// Both sources are closed before the queue is cleared; the other way round, a late report could be
// left in it for the next connection.
void ZTabletConnectObj::DisConnect()
{
    CloseHID();
    CloseBle();
    {
        QMutexLocker lock(&m_connLock);
        m_bConnected = false;
    }
    QMutexLocker lock(&m_QueueMutex);
    m_DataQueue.Clear();
}

void ZTabletConnectObj::OnDisconnected()
{
    OnHidDisconnected();
    // The peripheral has already gone, so unlike CloseBle this path sends no close command.
    OnBleDisconnected();
    {
        QMutexLocker lock(&m_connLock);
        m_bConnected = false;
    }
    QMutexLocker lock(&m_QueueMutex);
    m_DataQueue.Clear();
}

// Counts HID reports only; Bluetooth packets wait in the queue of ZBltObj.
int ZTabletConnectObj::QueuedReports() const
{
    QMutexLocker lock(&m_QueueMutex);
    return m_DataQueue.Size();
}
