// Background downloads by address: one download item per address, each
// download a task of a queue with one worker thread, so downloads run one
// after another. Progress and results go out as the items' bus messages.
//
// Items are created, driven and deleted on the worker; the calls below run on
// any thread and reach a running item through its Post* calls, an idle one
// through a task.
#pragma once

#include "common/bus/ZTaskManager.h"
#include "services/download/DownFileInfo.h"

#include <QRecursiveMutex>
#include <QString>
#include <map>
#include <vector>

class QThread;
class ZDownItem;

class ZDownLoader : public ITaskNotify {
public:
    ZDownLoader();
    // Ends the running download and deletes every item on the worker.
    ~ZDownLoader() override;
    ZDownLoader(const ZDownLoader&) = delete;
    ZDownLoader& operator=(const ZDownLoader&) = delete;

    // Queues a download unless the address has an item already; always true.
    bool StartDown(const QString& url, const QString& savePath);
    // The item of the address, made when there is none (worker side).
    ZDownItem* CreateDownItem(const QString& url);
    ZDownItem* FindItemByUrl(const QString& url);
    // False, `info` unchanged, for an address without an item; else its
    // record assigned (the caller's error text stays).
    bool GetDownInfo(const QString& url, DownFileInfo& info);
    // False for an address without an item; true whatever the item does.
    bool Continue(const QString& url);
    bool Pause(const QString& url);
    bool Cancel(const QString& url);
    // Forgets the address: its transfer ends without a report, its item goes.
    void RemoveTask(const QString& url);
    // Forgets every address.
    void RemoveAllDownloads();
    // The queue's word that a waitable task ended (only the destructor's
    // purge is one): nothing to do.
    void OnTaskFinish(long long, Json::Value) override {}

private:
    enum emControl { Control_Continue = 1, Control_Cancel = 2 };
    static void DownTask(Json::Value& param);
    static void ControlTask(Json::Value& param);
    static void PurgeTask(Json::Value& param);
    static ZDownLoader* Owner(const Json::Value& param);
    Json::Value TaskParam() const;
    void QueueControl(emControl control, const QString& url);
    // Under the lock: moves the item aside for deletion on the worker.
    void Discard(ZDownItem* item);
    void Drive(ZDownItem* item, int startResult);

    QRecursiveMutex m_Lock;
    std::map<QString, ZDownItem*> m_mapItems;
    std::vector<ZDownItem*> m_vRemoved;   // waiting for the worker to delete them
    ZDownItem* m_pBusy = nullptr;         // the item the worker drives now
    QThread* m_pWorker = nullptr;
    ZTaskManager m_TaskMng;               // last: its worker stops first
};
