// Background thread handing the packets of its FIFO queue, one at a time, to
// its owner's HandlePack.
#pragma once

#include "common/bus/CReqPack.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <vector>

class ZWorkThread : public QThread {
public:
    // (new packet, queued packet) -> true when the queued one is to go.
    typedef bool (*RemovePred)(const CReqPack& newPack, const CReqPack& queued);

    ZWorkThread();
    ~ZWorkThread() override;   // stops like EndWork, then drops the queue

    // Sets the handler once; later calls keep the first.
    void InitWorkThread(CPackHandle* handler);
    bool StartWork();
    // Stops after the packet in hand and waits for the thread; packets still
    // queued stay for a later StartWork. Never call it on the worker itself.
    void EndWork();
    bool IsWorking() const;
    // True from EndWork (or construction) until the next StartWork.
    bool IsStopRequested() const { return m_stop; }

    // False, queuing nothing, when the thread is not running.
    bool AddReqPack(const CReqPack& pack);
    // Removes queued packets that `pred` matches, then queues `pack` unless a
    // packet of its type is still queued. False when the thread is not running.
    bool AddReqPack_Remove(CReqPack& pack, RemovePred pred);

    // 0: a packet was taken, 1: woke to an empty queue, 2: stop.
    int WaitReqPack(CReqPack& out);

    void EmptyReqList();
    bool IsEmptyReqList();
    int GetReqListSize();
    // The packet in hand; its type is -1 between packets (0 before the first).
    bool GetCurReqPack(CReqPack& out);
    // Whether an equal packet is queued or in hand.
    bool IsExistReqPack(CReqPack& pack);

    QString m_strName;   // for the owner's use

protected:
    void run() override;

private:
    CPackHandle* m_handler = nullptr;
    std::vector<CReqPack> m_queue;
    QMutex m_queueMutex;
    QSemaphore m_wake;
    QMutex m_curMutex;
    CReqPack m_cur;
    std::atomic<bool> m_stop{true};
    QMutex m_handlerMutex;
};
