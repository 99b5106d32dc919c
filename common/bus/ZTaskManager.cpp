#include "common/bus/ZTaskManager.h"

#include "common/base/ZJsonRead.h"

#include <cstdint>

std::atomic<long long> ZTaskManager::m_nTaskBaiseID{100};

namespace {
const char kFunc[] = "Func";
const char kParam[] = "Param";
const char kTaskId[] = "TaskID";
const char kManager[] = "TaskManager";
const char kFinished[] = "Finished";
} // namespace

Json::Value sMsg_TaskFinish::ToJson() const
{
    Json::Value v(Json::objectValue);
    v["nTaskID"] = Json::Int64(nTaskID);
    return v;
}

void sMsg_TaskFinish::FromJson(const Json::Value& value)
{
    nTaskID = ZJson::ExactInt64(value, "nTaskID");
}

ZTaskThread::ZTaskThread(ZTaskManager* manager) : m_pManager(manager) {}

ZTaskThread::~ZTaskThread()
{
    EndWork();
}

void ZTaskThread::StartWork()
{
    m_bStop = false;
    start(QThread::InheritPriority);
}

void ZTaskThread::EndWork()
{
    m_bStop = true;
    // A worker inside a task is waited for: the object must outlive its thread.
    wait();
}

void ZTaskThread::run()
{
    if (!m_pManager)
        return;
    while (!m_bStop) {
        Json::Value task;
        if (m_pManager->WaitTask(task) == 2)
            break;
        const auto func = reinterpret_cast<ZTaskManager::TaskFunc>(static_cast<intptr_t>(ZJson::ExactInt64(task, kFunc)));
        if (!func)
            continue;  // woke to an empty queue
        Json::Value param = task[kParam];
        func(param);
        if (task.isMember(kFinished)) {
            task[kParam] = param;
            task[kFinished] = 1;
            m_pManager->TaskFinish(ZJson::ExactInt64(task, kTaskId), task);
        }
    }
}

ZTaskManager::ZTaskManager() = default;

ZTaskManager::~ZTaskManager()
{
    CloseAllTaskThread();
    RemoveAllTask();
}

void ZTaskManager::InitTaskManager(ITaskNotify* notify)
{
    QMutexLocker lock(&m_FinishMutex);
    m_pNotify = notify;
}

void ZTaskManager::SetWorkThreadCount(unsigned count)
{
    if (!m_Workers.empty() || m_bStop)
        return;
    for (unsigned i = 0; i < (count ? count : 1); ++i) {
        auto* worker = new ZTaskThread(this);
        m_Workers.push_back(worker);
        worker->StartWork();
    }
}

long long ZTaskManager::AddTask(TaskFunc func, Json::Value& param, bool waitable)
{
    if (!func)
        return 0;
    const long long id = m_nTaskBaiseID.fetch_add(1);
    Json::Value task(Json::objectValue);
    task[kFunc] = Json::Int64(reinterpret_cast<intptr_t>(func));
    task[kParam] = param;
    task[kTaskId] = Json::Int64(id);
    task[kManager] = Json::Int64(reinterpret_cast<intptr_t>(this));
    if (waitable) {
        task[kFinished] = 0;
        QMutexLocker lock(&m_FinishMutex);
        m_Finished[id] = task;
    }
    {
        QMutexLocker lock(&m_QueueMutex);
        m_Tasks.push_back(task);
    }
    m_TaskSem.release();
    return id;
}

void ZTaskManager::RemoveTask(long long taskId)
{
    QMutexLocker lock(&m_QueueMutex);
    for (auto it = m_Tasks.begin(); it != m_Tasks.end(); ++it) {
        if (ZJson::ExactInt64(*it, kTaskId) == taskId) {
            m_Tasks.erase(it);
            QMutexLocker finishLock(&m_FinishMutex);
            m_Finished.erase(taskId);
            m_FinishCond.wakeAll();
            return;
        }
    }
}

void ZTaskManager::RemoveAllTask()
{
    {
        QMutexLocker lock(&m_QueueMutex);
        m_Tasks.clear();
    }
    QMutexLocker lock(&m_FinishMutex);
    m_Finished.clear();
    m_FinishCond.wakeAll();
}

bool ZTaskManager::WaitTaskFinish(long long taskId, Json::Value& out, bool remove)
{
    QMutexLocker lock(&m_FinishMutex);
    for (;;) {
        auto it = m_Finished.find(taskId);
        if (it == m_Finished.end())
            return false;
        out = it->second;
        if (ZJson::ExactInt64(out, kFinished) == 1) {
            if (remove)
                m_Finished.erase(it);
            return true;
        }
        // Woken early by TaskFinish; rechecks at least once a second.
        m_FinishCond.wait(&m_FinishMutex, 1000);
    }
}

int ZTaskManager::WaitTask(Json::Value& out)
{
    m_TaskSem.acquire();
    if (m_bStop)
        return 2;
    QMutexLocker lock(&m_QueueMutex);
    if (!m_Tasks.empty()) {
        out = std::move(m_Tasks.front());
        m_Tasks.erase(m_Tasks.begin());
    }
    return 0;
}

void ZTaskManager::TaskFinish(long long taskId, Json::Value& task)
{
    QMutexLocker lock(&m_FinishMutex);
    m_Finished[taskId] = task;
    m_FinishCond.wakeAll();
    if (m_pNotify)
        m_pNotify->OnTaskFinish(taskId, task[kParam]);
}

void ZTaskManager::CloseAllTaskThread()
{
    m_bStop = true;
    m_TaskSem.release(int(m_Workers.size()) + 1);
    for (ZTaskThread* worker : m_Workers) {
        worker->EndWork();
        delete worker;
    }
    m_Workers.clear();
}
