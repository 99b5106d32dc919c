// One Bluetooth LE connection to a tablet: commands with their answers, data
// records, and the queue of pen-data packets.
#pragma once

#include "driver/dev/sTabletBaiseInfo.h"
#include "driver/transport/ZReportQueue.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>
#include <functional>

class QEventLoop;

// The latest answer per command index.
class CBluToothDataBuffer {
public:
    void AddData(int key, const unsigned char* data, int length);
    bool GetData(int key, unsigned char* dst, int size, int& length, bool remove);
    void Remove(int key);
    void RemoveAllData();

private:
    QMutex m_Mutex;
    QMap<int, QByteArray> m_mapData;
};

class ZBltObj : public QObject {
public:
    static constexpr int kAnswerTimeoutMs = 5000;
    // How long a request waits for its answer (tests shorten it).
    static void SetAnswerTimeout(int ms);

    // A probe sends no close command when it lets the tablet go.
    explicit ZBltObj(bool sendCloseCmd);
    ~ZBltObj() override;

    bool ConnectBluetooth(const QString& id);
    bool HasOpenedBLE() const;
    QString Id() const;
    bool SendCmd(int index);
    bool SendData(const unsigned char* data, int length);
    // One command and its answer (header included). An answer must arrive
    // after the command was sent: a time-out is a failure.
    bool RequestInfo(int index, unsigned char* dst, int size, int& length);
    // The same without waiting: forgets the stored answer of `index` and
    // sends the command; the answer notify tells when one arrives.
    bool Ask(int index);
    // The answer stored for `index` (header included); false when none.
    bool Answer(int index, QByteArray& out);
    // Called (main thread, inside the answer callback) with the index of
    // every answer stored.
    void SetAnswerNotify(std::function<void(int index)> notify);
    static int AnswerTimeout();
    // 0 when a pen packet was taken, 2 when none is queued.
    int ReadData(unsigned char* dst, int size, unsigned& length);
    bool GetTabletInfo(sTabletBaiseInfo& info);
    bool GetTabletInfoEx(sTabletBaiseInfo& info);
    // Sends the close command when asked to, detaches this connection's
    // handlers and forgets the peripheral.
    void CloseBLE();
    // The peripheral is gone: no close command.
    void OnDisconnected();

    // Called (main thread) after each pen packet was queued.
    void SetPenDataNotify(std::function<void()> notify);

    static void CallBack_ReceiveBleCommandData(const unsigned char* data, int length, void* user);
    static void CallBack_ReceiveBlePenData(const unsigned char* data, int length, void* user);

private:
    mutable QMutex m_stateLock;       // m_strUUID, m_bSendCloseCmd, m_pEventLoop, m_waiting
    QString m_strUUID;
    bool m_bSendCloseCmd;
    QEventLoop* m_pEventLoop = nullptr;
    int m_waiting = -1;               // index whose answer a request waits for
    bool m_answered = false;
    bool m_gone = false;
    QWaitCondition m_answer;
    QMutex m_requestLock;             // one request at a time
    ZReportQueue m_PenDataQueue{4096, 1};   // packets: the report after one byte
    std::function<void()> m_penNotify;
    std::function<void(int)> m_answerNotify;   // guarded by m_stateLock
    QMutex m_PenDataMutex;
    CBluToothDataBuffer m_CmdAnswers;
};

// Battery percent from answer 189 (value × 100 / scale); false without an answer.
bool BLE_GetBatteryValue(ZBltObj& obj, int& percent);
