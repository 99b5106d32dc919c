// Small thread pool that runs queued function calls with a JSON parameter.
#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <json/json.h>
#include <map>
#include <vector>

class ZTaskManager;

// Told on a worker thread, while the finish records are locked, when a
// waitable task has ended; must not call back into the same manager.
class ITaskNotify {
public:
    virtual void OnTaskFinish(long long taskId, Json::Value param) = 0;
    virtual ~ITaskNotify() = default;
};

struct sMsg_TaskFinish {
    long long nTaskID = 0;
    sMsg_TaskFinish() = default;
    explicit sMsg_TaskFinish(long long id) : nTaskID(id) {}
    Json::Value ToJson() const;
    void FromJson(const Json::Value& value);
};

class ZTaskThread : public QThread {
public:
    explicit ZTaskThread(ZTaskManager* manager);
    ~ZTaskThread() override;
    void StartWork();
    // Asks the worker to stop after its current task and waits until it has.
    void EndWork();
protected:
    void run() override;
private:
    ZTaskManager* m_pManager;
    std::atomic<bool> m_bStop{false};
};

class ZTaskManager {
public:
    using TaskFunc = void (*)(Json::Value& param);

    ZTaskManager();
    ~ZTaskManager();
    ZTaskManager(const ZTaskManager&) = delete;
    ZTaskManager& operator=(const ZTaskManager&) = delete;

    void InitTaskManager(ITaskNotify* notify);
    void SetWorkThreadCount(unsigned count);
    // Queues a task; returns its id, or 0 for a null function.
    long long AddTask(TaskFunc func, Json::Value& param, bool waitable);
    void RemoveTask(long long taskId);
    void RemoveAllTask();
    // Waits until the waitable task has run; false when there is no record of it.
    bool WaitTaskFinish(long long taskId, Json::Value& out, bool remove);
    // Workers' wait: 2 when stopping, else 0 with the front task (if any) in out.
    int WaitTask(Json::Value& out);
    void TaskFinish(long long taskId, Json::Value& task);
    void CloseAllTaskThread();

    static std::atomic<long long> m_nTaskBaiseID;

private:
    std::atomic<bool> m_bStop{false};
    QSemaphore m_TaskSem{0};
    QMutex m_QueueMutex;
    std::vector<Json::Value> m_Tasks;
    std::vector<ZTaskThread*> m_Workers;
    QMutex m_FinishMutex;
    QWaitCondition m_FinishCond;
    std::map<long long, Json::Value> m_Finished;
    ITaskNotify* m_pNotify = nullptr;
};
