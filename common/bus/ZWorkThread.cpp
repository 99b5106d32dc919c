#include "common/bus/ZWorkThread.h"

#include <QMutexLocker>
#include <algorithm>

ZWorkThread::ZWorkThread() = default;

ZWorkThread::~ZWorkThread()
{
    EndWork();
    EmptyReqList();
}

void ZWorkThread::InitWorkThread(CPackHandle* handler)
{
    QMutexLocker guard(&m_handlerMutex);
    if (!m_handler)
        m_handler = handler;
}

bool ZWorkThread::StartWork()
{
    if (isRunning())
        return true;
    m_stop = false;
    start(QThread::InheritPriority);
    return true;
}

void ZWorkThread::EndWork()
{
    m_stop = true;
    m_wake.release();
    wait();
}

bool ZWorkThread::IsWorking() const
{
    return isRunning();
}

bool ZWorkThread::AddReqPack(const CReqPack& pack)
{
    if (!isRunning())
        return false;
    {
        QMutexLocker guard(&m_queueMutex);
        m_queue.push_back(pack);
    }
    m_wake.release();
    return true;
}

bool ZWorkThread::AddReqPack_Remove(CReqPack& pack, RemovePred pred)
{
    if (!isRunning())
        return false;
    {
        QMutexLocker guard(&m_queueMutex);
        if (pred)
            m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                         [&](const CReqPack& queued) { return pred(pack, queued); }),
                          m_queue.end());
        const bool sameTypeWaiting = std::any_of(m_queue.begin(), m_queue.end(),
                                                 [&](const CReqPack& queued) { return queued.nType == pack.nType; });
        if (sameTypeWaiting)
            return true;
        m_queue.push_back(pack);
    }
    m_wake.release();
    return true;
}

int ZWorkThread::WaitReqPack(CReqPack& out)
{
    if (m_stop)
        return 2;
    m_wake.acquire();
    if (m_stop)
        return 2;
    QMutexLocker guard(&m_queueMutex);
    if (m_queue.empty())
        return 1;
    out = std::move(m_queue.front());
    m_queue.erase(m_queue.begin());
    return 0;
}

void ZWorkThread::run()
{
    CReqPack pack;
    while (!m_stop) {
        const int result = WaitReqPack(pack);
        if (result == 2)
            break;
        if (result == 1)
            continue;
        {
            QMutexLocker guard(&m_curMutex);
            m_cur = pack;
        }
        CPackHandle* handler;
        {
            QMutexLocker guard(&m_handlerMutex);
            handler = m_handler;
        }
        if (handler)
            handler->HandlePack(pack);
        QMutexLocker guard(&m_curMutex);
        m_cur.nType = -1;
    }
}

void ZWorkThread::EmptyReqList()
{
    QMutexLocker guard(&m_queueMutex);
    m_queue.clear();
}

bool ZWorkThread::IsEmptyReqList()
{
    QMutexLocker guard(&m_queueMutex);
    return m_queue.empty();
}

int ZWorkThread::GetReqListSize()
{
    QMutexLocker guard(&m_queueMutex);
    return static_cast<int>(m_queue.size());
}

bool ZWorkThread::GetCurReqPack(CReqPack& out)
{
    QMutexLocker guard(&m_curMutex);
    out = m_cur;
    return true;
}

bool ZWorkThread::IsExistReqPack(CReqPack& pack)
{
    {
        QMutexLocker guard(&m_queueMutex);
        if (std::find(m_queue.begin(), m_queue.end(), pack) != m_queue.end())
            return true;
    }
    QMutexLocker guard(&m_curMutex);
    return m_cur == pack;
}
