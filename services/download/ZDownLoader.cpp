/*
 * Turns calls from any thread into tasks for one worker, which runs them in order. DownTask makes
 * or finds the item of an address and blocks in Drive until its transfer has ended; ControlTask
 * continues or cancels an item, and PurgeTask deletes the removed ones. m_Lock guards the map, the
 * removed list and the busy item. It is not held while a transfer runs, so other threads can still
 * reach the item.
 */
#include "services/download/ZDownLoader.h"

#include "common/base/ZJsonRead.h"
#include "services/download/ZDownItem.h"
#include "services/update/ZHttpRequest.h"

#include <QMutexLocker>
#include <QThread>
#include <cstdint>

ZDownLoader::ZDownLoader()
{
    m_TaskMng.InitTaskManager(this);
    // With a single worker no two items are driven at once, so one m_pBusy is enough, and a purge
    // never runs while a transfer is being driven.
    m_TaskMng.SetWorkThreadCount(1);
}

ZDownLoader::~ZDownLoader()
{
    RemoveAllDownloads();
    // Items belong to the worker: it deletes them before it stops.
    Json::Value param = TaskParam();
    const long long id = m_TaskMng.AddTask(&ZDownLoader::PurgeTask, param, true);
    Json::Value out;
    // Tasks carry a raw pointer to this object, so the destructor must not go on before the last
    // one has finished.
    m_TaskMng.WaitTaskFinish(id, out, true);
}

Json::Value ZDownLoader::TaskParam() const
{
    Json::Value param(Json::objectValue);
    // The tasks are static functions, so the object travels as a number in their parameters; Owner
    // turns it back.
    param["DownLoader"] = Json::Int64(reinterpret_cast<intptr_t>(this));
    return param;
}

ZDownLoader* ZDownLoader::Owner(const Json::Value& param)
{
    return reinterpret_cast<ZDownLoader*>(static_cast<intptr_t>(ZJson::Int64(param, "DownLoader")));
}

bool ZDownLoader::StartDown(const QString& url, const QString& savePath)
{
    {
        QMutexLocker guard(&m_Lock);
        if (m_mapItems.count(url))
            return true;
    }
    Json::Value param = TaskParam();
    param["Url"] = url.toUtf8().toStdString();
    param["SaveFullPath"] = savePath.toUtf8().toStdString();
    m_TaskMng.AddTask(&ZDownLoader::DownTask, param, false);
    return true;
}

// Takes the lock a second time inside FindItemByUrl, which needs the recursive mutex.
ZDownItem* ZDownLoader::CreateDownItem(const QString& url)
{
    QMutexLocker guard(&m_Lock);
    ZDownItem* item = FindItemByUrl(url);
    if (!item) {
        item = new ZDownItem;
        m_mapItems[url] = item;
    }
    return item;
}

// Off the worker, use the returned pointer only while holding m_Lock: without the lock, RemoveTask
// could hand the item over for deletion.
ZDownItem* ZDownLoader::FindItemByUrl(const QString& url)
{
    QMutexLocker guard(&m_Lock);
    const auto it = m_mapItems.find(url);
    return it == m_mapItems.end() ? nullptr : it->second;
}

bool ZDownLoader::GetDownInfo(const QString& url, DownFileInfo& info)
{
    QMutexLocker guard(&m_Lock);
    ZDownItem* item = FindItemByUrl(url);
    if (!item)
        return false;
    info = item->GetInfo();
    return true;
}

bool ZDownLoader::Continue(const QString& url)
{
    QMutexLocker guard(&m_Lock);
    ZDownItem* item = FindItemByUrl(url);
    if (!item)
        return false;
    // A running transfer refuses: its request is active.
    if (!item->IsActive())
        QueueControl(Control_Continue, url);
    return true;
}

bool ZDownLoader::Pause(const QString& url)
{
    QMutexLocker guard(&m_Lock);
    ZDownItem* item = FindItemByUrl(url);
    // Only a running transfer can be paused.
    if (item && item->IsActive())
        item->PostPause();
    return item != nullptr;
}

bool ZDownLoader::Cancel(const QString& url)
{
    QMutexLocker guard(&m_Lock);
    ZDownItem* item = FindItemByUrl(url);
    if (!item)
        return false;
    // The running transfer stops now; the task also reaches a transfer that
    // is just ending, whose worker would run no loop for the post.
    if (item->IsActive())
        item->PostCancel();
    QueueControl(Control_Cancel, url);
    return true;
}

void ZDownLoader::QueueControl(emControl control, const QString& url)
{
    Json::Value param = TaskParam();
    param["Url"] = url.toUtf8().toStdString();
    param["Control"] = int(control);
    m_TaskMng.AddTask(&ZDownLoader::ControlTask, param, false);
}

void ZDownLoader::RemoveTask(const QString& url)
{
    QMutexLocker guard(&m_Lock);
    const auto it = m_mapItems.find(url);
    if (it == m_mapItems.end())
        return;
    ZDownItem* item = it->second;
    m_mapItems.erase(it);
    // The item is only set aside here, as the worker may still be inside one of its methods; the
    // purge comes after that task.
    Discard(item);
    Json::Value param = TaskParam();
    m_TaskMng.AddTask(&ZDownLoader::PurgeTask, param, false);
}

void ZDownLoader::RemoveAllDownloads()
{
    // This may also drop a purge that was waiting. Nothing is lost, since its items remain in
    // m_vRemoved for the purge added below.
    m_TaskMng.RemoveAllTask();
    QMutexLocker guard(&m_Lock);
    for (auto& entry : m_mapItems)
        Discard(entry.second);
    m_mapItems.clear();
    Json::Value param = TaskParam();
    m_TaskMng.AddTask(&ZDownLoader::PurgeTask, param, false);
}

void ZDownLoader::Discard(ZDownItem* item)
{
    // Marked as discarded before the probe is broken off, so that DownAndSaveAs finds the flag
    // when the probe returns and starts no transfer.
    item->PostEnd();
    if (item == m_pBusy && m_pWorker) {
        // A size probe in progress ends too.
        ZHttpRequest::AbortThread(m_pWorker);
        // The same thread also probes for the remaining addresses.
        ZHttpRequest::ReopenThread(m_pWorker);
    }
    m_vRemoved.push_back(item);
}

void ZDownLoader::Drive(ZDownItem* item, int startResult)
{
    if (startResult == ZDownItem::Down_Started)
        item->WaitFinish();
    else
        item->OnFinishedMsg(); // reports the refused start
    QMutexLocker guard(&m_Lock);
    m_pBusy = nullptr;
}

void ZDownLoader::DownTask(Json::Value& param)
{
    ZDownLoader* self = Owner(param);
    const QString url = ZJson::String(param, "Url");
    const QString path = ZJson::String(param, "SaveFullPath");
    ZDownItem* item = nullptr;
    {
        QMutexLocker guard(&self->m_Lock);
        item = self->CreateDownItem(url);
        // Set in the same locked step that enters the item in the map, so RemoveTask cannot find a
        // new item without seeing that it is busy.
        self->m_pBusy = item;
        self->m_pWorker = QThread::currentThread();
    }
    self->Drive(item, item->Down(DownFileInfo(url, path)));
}

void ZDownLoader::ControlTask(Json::Value& param)
{
    ZDownLoader* self = Owner(param);
    ZDownItem* item = nullptr;
    {
        QMutexLocker guard(&self->m_Lock);
        item = self->FindItemByUrl(ZJson::String(param, "Url"));
        // The address was removed while this task waited in the queue.
        if (!item)
            return;
        self->m_pBusy = item;
        self->m_pWorker = QThread::currentThread();
    }
    if (ZJson::Int(param, "Control") == Control_Continue) {
        item->Continue();
        // Any result other than Down_Started would do: Drive only tells started from refused.
        self->Drive(item, item->IsActive() ? ZDownItem::Down_Started : ZDownItem::Down_NoSize);
        return;
    }
    item->Cancel();
    QMutexLocker guard(&self->m_Lock);
    self->m_pBusy = nullptr;
}

void ZDownLoader::PurgeTask(Json::Value& param)
{
    ZDownLoader* self = Owner(param);
    std::vector<ZDownItem*> removed;
    {
        QMutexLocker guard(&self->m_Lock);
        // Taken over under the lock but deleted outside it, so callers do not wait for the
        // destructors.
        removed.swap(self->m_vRemoved);
    }
    for (ZDownItem* item : removed)
        delete item;
}
