/*
 * Keeps posted events in one process-wide store and passes them on in two ways: readers poll or
 * wait by sequence number, and listeners are called directly by Add. Two mutexes split the work,
 * one for the records and their counter, one for the listeners, so a listener may read the records
 * while it is being called.
 */
#include "platform/sim/ZEventRecorder.h"

#include "platform/sim/ZPlatClock.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QMutex>
#include <QWaitCondition>
#include <deque>

namespace {

struct Store {
    QMutex mutex;
    QWaitCondition grown;
    std::deque<sPostedEvent> records;
    quint64 lastSeq = 0;
    QMutex listenMutex;
    QMap<int, std::function<void(const sPostedEvent&)>> listeners;
    int nextToken = 1;
};

Store& Recorder()
{
    static Store s;
    return s;
}

const char* RouteName(sPostedEvent::emRoute r)
{
    switch (r) {
    case sPostedEvent::HidSystem: return "hid_system";
    case sPostedEvent::Notification: return "notification";
    default: return "event_tap";
    }
}

} // namespace

Json::Value sPostedEvent::ToJson() const
{
    Json::Value v(Json::objectValue);
    v["seq"] = Json::UInt64(seq);
    v["time"] = Json::Int64(timeMs);
    v["route"] = RouteName(route);
    if (route == Notification) {
        v["name"] = name.toStdString();
        v["info"] = info;
        return v;
    }
    v["type"] = event.Type();
    v["x"] = event.Location().x();
    v["y"] = event.Location().y();
    v["flags"] = Json::UInt64(event.Flags());
    Json::Value fields(Json::objectValue);
    const QMap<emEvField, double> set = event.Fields();
    for (auto it = set.constBegin(); it != set.constEnd(); ++it)
        fields[ZPlatEvent::FieldName(it.key())] = it.value();
    v["fields"] = fields;
    return v;
}

quint64 ZEventRecorder::Add(sPostedEvent rec)
{
    Store& s = Recorder();
    {
        QMutexLocker lock(&s.mutex);
        rec.seq = ++s.lastSeq;
        rec.timeMs = ZPlatClock::NowMs();
        s.records.push_back(rec);
        // Numbers are not reused as records go: after 20001 posts the oldest one kept has seq 2.
        while (s.records.size() > size_t(kCapacity))
            s.records.pop_front();
        s.grown.wakeAll();
    }
    // Under the lock, so that Unlisten() returning means the listener is no longer called.
    QMutexLocker lock(&s.listenMutex);
    // The listener mutex is held and is not recursive, so a listener must not post an event
    // itself. Threads posting at the same time may get here out of seq order.
    for (const auto& fn : s.listeners)
        fn(rec);
    return rec.seq;
}

QVector<sPostedEvent> ZEventRecorder::Since(quint64 afterSeq)
{
    Store& s = Recorder();
    QMutexLocker lock(&s.mutex);
    QVector<sPostedEvent> out;
    for (const sPostedEvent& r : s.records)
        if (r.seq > afterSeq)
            out.append(r);
    return out;
}

quint64 ZEventRecorder::LastSeq()
{
    QMutexLocker lock(&Recorder().mutex);
    return Recorder().lastSeq;
}

void ZEventRecorder::Clear()
{
    QMutexLocker lock(&Recorder().mutex);
    // lastSeq stays, so a number taken before Clear still works with Since and WaitForMore.
    Recorder().records.clear();
}

bool ZEventRecorder::WaitForMore(quint64 afterSeq, int timeoutMs)
{
    Store& s = Recorder();
    QMutexLocker lock(&s.mutex);
    QDeadlineTimer deadline(timeoutMs);
    // A wake alone proves nothing, hence the loop. The deadline is fixed once, so repeated wakes
    // do not lengthen the wait, and on timeout the counter is compared one last time.
    while (s.lastSeq <= afterSeq) {
        if (!s.grown.wait(&s.mutex, deadline))
            return s.lastSeq > afterSeq;
    }
    return true;
}

int ZEventRecorder::Listen(std::function<void(const sPostedEvent&)> fn)
{
    QMutexLocker lock(&Recorder().listenMutex);
    const int token = Recorder().nextToken++;
    Recorder().listeners.insert(token, std::move(fn));
    return token;
}

void ZEventRecorder::Unlisten(int token)
{
    QMutexLocker lock(&Recorder().listenMutex);
    Recorder().listeners.remove(token);
}
