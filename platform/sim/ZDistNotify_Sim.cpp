/*
 * Delivers named notifications to observers: Post records one, then hands a call for each observer
 * of that name to ZSimMainQueue. The observers sit in a map keyed by a growing token, so they are
 * served in the order they were added; g_mutex guards the map and the counter.
 */
#include "platform/events/ZDistNotify.h"

#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZSimMainQueue.h"

#include <QMap>
#include <QMutex>

namespace {

struct sObserver {
    QString name;
    ZDistNotify::Observer fn;
    ZSimGatePtr gate;
};

QMutex g_mutex;
QMap<int, sObserver> g_observers;
int g_nextToken = 1;

} // namespace

void ZDistNotify::Post(const QString& name, const Json::Value& info)
{
    sPostedEvent rec;
    rec.route = sPostedEvent::Notification;
    rec.name = name;
    rec.info = info;
    ZEventRecorder::Add(rec);
    QMutexLocker lock(&g_mutex);
    for (const sObserver& o : g_observers) {
        if (o.name != name)
            continue;
        // A copy, since the entry may be removed before the posted call runs.
        const Observer fn = o.fn;
        ZSimMainQueue::Post(o.gate, [fn, name, info]() { fn(name, info); });
    }
}

int ZDistNotify::AddObserver(const QString& name, Observer fn)
{
    QMutexLocker lock(&g_mutex);
    const int token = g_nextToken++;
    g_observers.insert(token, sObserver{name, std::move(fn), std::make_shared<ZSimGate>()});
    return token;
}

void ZDistNotify::RemoveObserver(int token)
{
    // Keeps the gate alive past the erase, to be closed once the lock is released. An unknown
    // token changes nothing.
    ZSimGatePtr gate;
    {
        QMutexLocker lock(&g_mutex);
        auto it = g_observers.find(token);
        if (it == g_observers.end())
            return;
        gate = it->gate;
        g_observers.erase(it);
    }
    gate->Close();
}
