/*
 * Serves simulator commands to local clients and passes posted events on to those that watch.
 * Listen binds the socket and hooks the event and command sources; accepted descriptors become
 * entries in m_conns, whose bytes OnReadyRead cuts into requests for Handle, and Send writes the
 * replies. Events take another path: the hooks queue a call to Broadcast, so the connection table
 * is touched on this object's thread. When the listener reports its path lost, a timer runs
 * ServeAgain until the folder is back, while existing connections stay in the table.
 */
#include "simchannel/ZSimServer.h"

#include "common/base/ZJsonRead.h"
#include "platform/sim/ZEventRecorder.h"
#include "simchannel/ZSimCommands.h"
#include "platform/ZSimListener.h"
#include "simchannel/ZSimProtocol.h"
#include "platform/sim/ZSimTablet.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {

// Longest wait in Close for one connection's unsent bytes; three slow clients can hold it for up
// to 1.5 seconds.
constexpr int kCloseFlushMs = 500;

} // namespace

ZSimServer::ZSimServer(QObject* parent) : QObject(parent)
{
    m_folderBack = new QTimer(this);
    m_folderBack->setInterval(kFolderBackMs);
    connect(m_folderBack, &QTimer::timeout, this, &ZSimServer::ServeAgain);
}

ZSimServer::~ZSimServer() { Close(); }

bool ZSimServer::Bind(const QString& path, QString* error)
{
    // A successful connection means that somebody is serving this path, so the probe is given up
    // and the path left alone.
    const int probe = ZSimListener::ConnectTo(path, 200);
    if (probe >= 0) {
        ZSimListener::Discard(probe);
        if (error)
            *error = QStringLiteral("another program listens on %1").arg(path);
        return false;
    }
    // ServeAgain comes here with the listener still in place. Reusing it keeps the signals
    // connected once; connecting again would deliver each descriptor twice.
    if (!m_listener) {
        m_listener = new ZSimListener(this);
        connect(m_listener, &ZSimListener::Accepted, this, &ZSimServer::OnNewConnection);
        connect(m_listener, &ZSimListener::Lost, this, &ZSimServer::OnLost);
    }
    if (!m_listener->Listen(path, error))
        return false;
    m_path = path;
    return true;
}

bool ZSimServer::Listen(const QString& name, QString* error)
{
    // A second Listen ends the previous channel and its connections first, even when the new name
    // then turns out to be invalid.
    Close();
    const QString path = ZSimProtocol::SocketPath(name, error);
    if (path.isEmpty())
        return false;
    if (!Bind(path, error)) {
        // A null m_listener stands for "not listening"; Drop and ServeAgain test for it.
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    m_name = name;

    // Posted events reach watchers on the main thread, in order. Close() ends the
    // listening before this object goes, and queued calls die with it.
    m_listenToken = ZEventRecorder::Listen([this](const sPostedEvent& rec) {
        // Reads just the atomic count, so without watchers no JSON is built and no call queued.
        if (m_watchers.load() == 0)
            return;
        Json::Value ev(Json::objectValue);
        ev["event"] = rec.ToJson();
        QMetaObject::invokeMethod(this, [this, ev]() { Broadcast(ev); }, Qt::QueuedConnection);
    });
    // So are the commands the tablets receive.
    ZSimTablet::SetCommandListener([this](const QString& device, int index) {
        if (m_watchers.load() == 0)
            return;
        Json::Value ev(Json::objectValue);
        ev["event"]["request"]["device"] = device.toStdString();
        ev["event"]["request"]["index"] = index;
        QMetaObject::invokeMethod(this, [this, ev]() { Broadcast(ev); }, Qt::QueuedConnection);
    });
    return true;
}

void ZSimServer::OnLost()
{
    qWarning("Simulation channel: %s is gone; served again once its folder is back", qPrintable(m_path));
    m_folderBack->start();
}

void ZSimServer::ServeAgain()
{
    if (!m_listener || !m_listener->IsFolderBack())
        return;
    QString why;
    // Resolved afresh from the name. An empty result leaves the timer running, so the next look
    // comes one interval later.
    const QString path = ZSimProtocol::SocketPath(m_name, &why);
    if (path.isEmpty())
        return;   // not a folder of ours (yet)
    m_folderBack->stop();
    if (Bind(path, &why))
        qWarning("Simulation channel: served again on %s", qPrintable(path));
    else
        qWarning("Simulation channel: not served again: %s", qPrintable(why));
}

// May be called repeatedly or without a prior Listen. The sources are unhooked first so that no
// new broadcasts are queued; one already queued finds an empty table.
void ZSimServer::Close()
{
    m_folderBack->stop();
    if (m_listenToken) {
        ZEventRecorder::Unlisten(m_listenToken);
        m_listenToken = 0;
        ZSimTablet::SetCommandListener(nullptr);
    }
    for (auto it = m_conns.begin(); it != m_conns.end(); ++it) {
        // What watchers were sent last (a program's final events) still goes out.
        it->socket->flush();
        if (it->socket->bytesToWrite() > 0)
            it->socket->waitForBytesWritten(kCloseFlushMs);
        // Must come before abort, whose disconnected signal would otherwise run Drop and erase
        // from the table this loop is walking.
        it->socket->disconnect(this);
        it->socket->abort();
        it->socket->deleteLater();
    }
    m_conns.clear();
    m_watchers = 0;
    if (m_listener) {
        m_listener->Close();
        delete m_listener;
        m_listener = nullptr;
    }
    m_path.clear();
}

void ZSimServer::OnNewConnection(int fd)
{
    QLocalSocket* s = new QLocalSocket(this);
    if (!s->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        // The socket did not take the descriptor over, so it has to be released here.
        ZSimListener::Discard(fd);
        delete s;
        return;
    }
    // What a client sends waits in the system until its turn comes.
    s->setReadBufferSize(2 * ZSimProtocol::kMaxRequest);
    sConn c;
    c.socket = s;
    m_conns.insert(s, c);
    // Both lambdas hold the bare socket pointer; Drop and Close cut these connections before the
    // socket is deleted.
    connect(s, &QLocalSocket::readyRead, this, [this, s]() { OnReadyRead(s, false); });
    connect(s, &QLocalSocket::disconnected, this, [this, s]() { Drop(s); });
}

// Harmless for a socket already removed, so the disconnected signal and a direct call may both
// lead here.
void ZSimServer::Drop(QLocalSocket* s)
{
    auto it = m_conns.find(s);
    if (it == m_conns.end())
        return;
    if (it->watching)
        --m_watchers;
    m_conns.erase(it);
    s->disconnect(this);
    s->abort();                 // frees its descriptor now
    // Deferred because this can run inside one of the socket's own signals.
    s->deleteLater();
    if (m_listener)             // a connection may wait for that descriptor
        QMetaObject::invokeMethod(m_listener, &ZSimListener::Retry, Qt::QueuedConnection);
}

void ZSimServer::OnReadyRead(QLocalSocket* s, bool turn)
{
    auto it = m_conns.find(s);
    // While a turn is queued, a new readyRead is ignored and its bytes wait in the socket.
    // Otherwise a busy client could gain extra turns by sending more.
    if (it == m_conns.end() || (it->resume && !turn))
        return;   // its queued turn comes
    it->resume = false;
    if (it->buffer.size() <= ZSimProtocol::kMaxRequest)
        it->buffer += s->read(2 * ZSimProtocol::kMaxRequest);
    // The rest is handled after the other clients had their turn.
    auto queueTurn = [this, s](sConn& c) {
        c.resume = true;
        // The socket may be deleted before the queued call runs. If it is dropped but not yet
        // deleted, the lookup at the top of OnReadyRead ends the turn.
        QPointer<QLocalSocket> p(s);
        QMetaObject::invokeMethod(this, [this, p]() {
            if (p)
                OnReadyRead(p, true);
        }, Qt::QueuedConnection);
    };
    for (int handled = 0;; ++handled) {
        // Of 20 buffered requests, 16 are handled now and 4 in the queued turn. Malformed ones
        // count too.
        if (handled == kRequestsPerTurn) {
            queueTurn(*it);
            return;
        }
        QByteArray body;
        const ZSimProtocol::emTake t = ZSimProtocol::TakeFrame(it->buffer, body, ZSimProtocol::kMaxRequest);
        if (t == ZSimProtocol::NeedMore) {
            if (s->bytesAvailable() > 0)
                queueTurn(*it);
            return;
        }
        if (t == ZSimProtocol::TooLarge) {
            // The stream cannot be resynchronised: answer and hang up.
            it->buffer.clear();
            Send(*it, ZSimCommands::Error(QStringLiteral("frame too large (at most %1 bytes)").arg(ZSimProtocol::kMaxRequest)));
            s->flush();
            s->disconnectFromServer();   // may drop the connection's entry at once
            return;
        }
        Json::Value req;
        QString why;
        if (!ZSimProtocol::ParseObject(body, req, &why)) {
            Send(*it, ZSimCommands::Error(why));
            continue;
        }
        Handle(*it, req);
        it = m_conns.find(s);           // a command may have changed the table
        if (it == m_conns.end())
            return;
        // Send merely marks the connection, since its callers still hold a reference into the
        // table; the removal happens here, after Handle has returned.
        if (it->stalled) {
            Drop(s);
            return;
        }
    }
}

void ZSimServer::Handle(sConn& c, const Json::Value& req)
{
    Json::Value reply;
    QString cmd;
    ZJson::GetText(req, "cmd", cmd);
    if (cmd == QLatin1String("watch") || cmd == QLatin1String("unwatch")) {
        const bool watch = cmd == QLatin1String("watch");
        // Counts changes of state, so a repeated "watch" does not raise the total twice and a
        // stray "unwatch" does not take it below zero.
        if (watch != c.watching)
            m_watchers += watch ? 1 : -1;
        c.watching = watch;
        reply = Json::Value(Json::objectValue);
        reply["ok"] = true;
        reply["last"] = Json::UInt64(ZEventRecorder::LastSeq());
    } else {
        reply = ZSimCommands::Run(req);
    }
    // Echoed unchanged, whatever its JSON type, so a client can match replies to requests.
    if (req.isMember("id"))
        reply["id"] = req["id"];
    Send(c, reply);
}

void ZSimServer::Send(sConn& c, const Json::Value& v)
{
    if (c.stalled || c.socket->state() != QLocalSocket::ConnectedState)
        return;
    // The backlog is measured before this reply is added, so one reply may carry it past the
    // limit; the next one finds it exceeded and is discarded. The mark is not cleared again.
    if (c.socket->bytesToWrite() > kMaxBacklog) {
        c.stalled = true;
        return;
    }
    c.socket->write(ZSimProtocol::Frame(v));
}

void ZSimServer::Broadcast(const Json::Value& event)
{
    QByteArray frame;
    // Iterates over a copy of the keys, so an entry removed on the way does not invalidate the
    // loop.
    for (QLocalSocket* s : m_conns.keys()) {
        auto it = m_conns.find(s);          // a write may drop a connection
        if (it == m_conns.end() || !it->watching)
            continue;
        sConn& c = *it;
        // Unlike a missed reply, a missed event does not cost the client its connection; it is
        // just counted.
        if (c.socket->bytesToWrite() > kMaxBacklog) {
            ++c.dropped;
            continue;
        }
        // Encoded once, for the first watcher with room, and shared by the rest. A finished frame
        // has at least its 4 header bytes, so empty means not built yet.
        if (frame.isEmpty())
            frame = ZSimProtocol::Frame(event);
        // The note precedes the event, marking where the gap lies: after 3 skipped events the
        // watcher reads {"dropped":3} and then this one.
        if (c.dropped) {
            Json::Value note(Json::objectValue);
            note["dropped"] = Json::UInt64(c.dropped);
            c.socket->write(ZSimProtocol::Frame(note));
            c.dropped = 0;
        }
        c.socket->write(frame);
    }
}
