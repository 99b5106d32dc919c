/*
 * Ties a network reply to a wait loop, a silence timer and a registry of live requests. Arriving
 * data restarts the timer; its expiry, a caller or AbortThread leads to Cancel, whose abort makes
 * the reply report finished. HttpFinished is thus the common end of completed and cancelled
 * transfers: it lets go of the reply, marks the request ended and quits the loop in Wait. The
 * registry is shared between threads under its mutex, while a reply is touched only on its
 * request's thread.
 */
#include "services/update/ZHttpRequest.h"

#include "common/sys/ZGlobal.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>
#include <atomic>
#include <set>

namespace {

std::atomic<int> g_defaultTimeoutMs{ 30000 };

// Requests alive per thread, and the threads whose requests are to end.
struct Registry {
    QMutex mutex;
    std::set<ZHttpRequest*> live;
    std::set<QThread*> closed;
};

// Never destroyed: the program's global worker ends its requests from its
// own destructor, which runs after those of statics made during the run.
Registry& Reg()
{
    static Registry* const registry = new Registry;
    return *registry;
}

} // namespace

ZHttpRequest::ZHttpRequest(QNetworkReply* reply) : m_pReply(reply), m_timeoutMs(g_defaultTimeoutMs.load())
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &ZHttpRequest::SilenceEnded);
    if (m_pReply) {
        connect(m_pReply, &QNetworkReply::finished, this, &ZHttpRequest::HttpFinished);
        connect(m_pReply, &QNetworkReply::readyRead, this, &ZHttpRequest::HttpReadyRead);
        connect(m_pReply, &QNetworkReply::downloadProgress, this, &ZHttpRequest::UpdateDataReadProgress);
    } else {
        // Without a reply no finished signal will come, so Wait must find the request already
        // ended.
        m_bEnded = true;
    }
    bool closed;
    {
        Registry& r = Reg();
        QMutexLocker guard(&r.mutex);
        r.live.insert(this);
        // Joining the live set and reading the closed set under one lock leaves no gap:
        // AbortThread either finds this request or has already closed its thread.
        closed = r.closed.count(thread()) > 0;
    }
    if (closed)
        Cancel();
}

ZHttpRequest::~ZHttpRequest()
{
    {
        Registry& r = Reg();
        QMutexLocker guard(&r.mutex);
        r.live.erase(this);
    }
    if (m_pReply) {
        // Disconnected first, so that the abort does not call back into an object being destroyed.
        disconnect(m_pReply, nullptr, this, nullptr);
        m_bCancelled = true;
        m_pReply->abort();
        m_pReply->deleteLater();
        m_pReply = nullptr;
    }
}

void ZHttpRequest::SetTimeout(int ms)
{
    m_timeoutMs = ms;
    if (m_silence.isActive())
        m_silence.start(ms);
}

void ZHttpRequest::SetDefaultTimeout(int ms)
{
    g_defaultTimeoutMs = ms;
}

int ZHttpRequest::DefaultTimeout()
{
    return g_defaultTimeoutMs.load();
}

void ZHttpRequest::Wait()
{
    // Quitting a loop that is not running has no effect, so entering it after the end would block.
    if (m_bEnded)
        return;
    m_heardAt = ZGlobal::Time_GetMonotonic();
    m_silence.start(m_timeoutMs);
    m_loop.exec();
    m_silence.stop();
}

void ZHttpRequest::Cancel()
{
    if (!m_pReply)
        return;
    m_bCancelled = true;
    m_pReply->abort(); // reports finished at once
}

void ZHttpRequest::HttpReadyRead()
{
    if (!m_pReply || !m_pReply->isOpen())
        return;
    m_body.append(m_pReply->readAll());
    Heard();
}

void ZHttpRequest::UpdateDataReadProgress(qint64, qint64)
{
    Heard();
}

void ZHttpRequest::Heard()
{
    m_heardAt = ZGlobal::Time_GetMonotonic();
    if (m_silence.isActive())
        m_silence.start(m_timeoutMs);
}

void ZHttpRequest::SilenceEnded()
{
    if (m_bEnded)
        return;
    // The timer has seen the silence; the program's clock must see it too
    // (a clock set back starts it again).
    const qint64 now = ZGlobal::Time_GetMonotonic();
    if (now < m_heardAt)
        m_heardAt = now;
    const qint64 silent = now - m_heardAt;
    // With a time-out of 30000 ms and 12000 ms of silence by the clock, the timer is set for the
    // remaining 18000.
    if (silent >= m_timeoutMs)
        Cancel();
    else
        m_silence.start(int(m_timeoutMs - silent));
}

void ZHttpRequest::HttpFinished()
{
    if (m_pReply) {
        if (!m_bCancelled && m_pReply->isOpen())
            m_body.append(m_pReply->readAll());
        // A status code exists only once an HTTP response has arrived: a 404 counts as answered, a
        // refused connection does not.
        m_bAnswered = !m_bCancelled && m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        disconnect(m_pReply, nullptr, this, nullptr);
        m_pReply->deleteLater();
        m_pReply = nullptr;
        if (m_bCancelled)
            m_body.clear();
    }
    m_bEnded = true;
    m_silence.stop();
    m_loop.quit();
    emit RequestFinished(this);
}

void ZHttpRequest::AbortThread(QThread* thread)
{
    Registry& r = Reg();
    QMutexLocker guard(&r.mutex);
    r.closed.insert(thread);
    // The cancel is queued because a reply may be aborted only on its own thread. The lock keeps
    // the requests alive during the loop, as their destructor needs it to leave the set.
    for (ZHttpRequest* request : r.live)
        if (request->thread() == thread)
            QMetaObject::invokeMethod(request, &ZHttpRequest::Cancel, Qt::QueuedConnection);
}

void ZHttpRequest::ReopenThread(QThread* thread)
{
    Registry& r = Reg();
    QMutexLocker guard(&r.mutex);
    r.closed.erase(thread);
}
