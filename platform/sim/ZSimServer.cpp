/*
 * Lets other processes drive the simulation over a local socket. Each connection gathers bytes in
 * its own buffer, from which whole frames are taken, parsed and answered in order; "watch" and
 * "unwatch" are handled here and other requests go to ZSimCommands. Posted events take a separate
 * path: the recorder's listener turns them into JSON and queues them to this object's thread,
 * where Broadcast writes them to the watching connections. m_watchers counts those connections, so
 * events cost little while nobody watches.
 */
#include "platform/sim/ZSimServer.h"

#include "platform/events/ZEventRecorder.h"
#include "platform/sim/ZSimCommands.h"
#include "platform/sim/ZSimProtocol.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Only processes of the same user may drive the simulation.
bool PeerIsUs(QLocalSocket* s)
{
#ifdef SO_PEERCRED
    struct ucred cred;
    socklen_t len = sizeof(cred);
    // The user id comes from the kernel, not from anything the peer sends. If it cannot be read,
    // the peer is refused.
    if (::getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#else
    Q_UNUSED(s);
    return true;
#endif
}

} // namespace

ZSimServer::ZSimServer(QObject* parent) : QObject(parent) {}

ZSimServer::~ZSimServer() { Close(); }

bool ZSimServer::Listen(const QString& name, QString* error)
{
    // Listening again first ends the earlier listening and its connections.
    Close();
    const QString path = ZSimProtocol::SocketPath(name, true, error);
    if (path.isEmpty())
        return false;
    {
        // The probe must come before removeServer, which would otherwise take the socket away from
        // a program still listening there. An answer within 200 ms means the name is in use.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            if (error)
                *error = QStringLiteral("another program listens on %1").arg(path);
            return false;
        }
    }
    QLocalServer::removeServer(path);   // a stale socket of an ended program
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &ZSimServer::OnNewConnection);

    // Posted events reach watchers on the main thread, in order. Close() ends the
    // listening before this object goes, and queued calls die with it.
    m_listenToken = ZEventRecorder::Listen([this](const sPostedEvent& rec) {
        if (m_watchers.load() == 0)
            return;
        Json::Value ev(Json::objectValue);
        ev["event"] = rec.ToJson();
        QMetaObject::invokeMethod(this, [this, ev]() { Broadcast(ev); }, Qt::QueuedConnection);
    });
    return true;
}

void ZSimServer::Close()
{
    // The listener goes first, so no new events are queued while the connections are taken down.
    if (m_listenToken) {
        ZEventRecorder::Unlisten(m_listenToken);
        m_listenToken = 0;
    }
    for (auto it = m_conns.begin(); it != m_conns.end(); ++it) {
        // Without this, abort() could signal OnGone, which erases from m_conns while this loop
        // walks it.
        it->socket->disconnect(this);
        it->socket->abort();
        it->socket->deleteLater();
    }
    m_conns.clear();
    m_watchers = 0;
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_path.clear();
}

void ZSimServer::OnNewConnection()
{
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        if (!PeerIsUs(s)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        sConn c;
        c.socket = s;
        m_conns.insert(s, c);
        connect(s, &QLocalSocket::readyRead, this, [this, s]() { OnReadyRead(s); });
        connect(s, &QLocalSocket::disconnected, this, [this, s]() { OnGone(s); });
    }
}

void ZSimServer::OnGone(QLocalSocket* s)
{
    auto it = m_conns.find(s);
    if (it == m_conns.end())
        return;
    // Keeps m_watchers equal to the number of watching connections when one leaves without
    // "unwatch".
    if (it->watching)
        --m_watchers;
    m_conns.erase(it);
    s->deleteLater();
}

void ZSimServer::OnReadyRead(QLocalSocket* s)
{
    auto it = m_conns.find(s);
    if (it == m_conns.end())
        return;
    // One read may bring part of a frame or several frames; an incomplete rest stays in the buffer
    // for the next call.
    it->buffer += s->readAll();
    for (;;) {
        QByteArray body;
        const ZSimProtocol::emTake t = ZSimProtocol::TakeFrame(it->buffer, body, ZSimProtocol::kMaxRequest);
        if (t == ZSimProtocol::NeedMore)
            return;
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
            // The bad frame has already been taken out whole, so the connection can go on with the
            // next one.
            Send(*it, ZSimCommands::Error(why));
            continue;
        }
        Handle(*it, req);
        it = m_conns.find(s);           // a command may have changed the table
        if (it == m_conns.end())
            return;
    }
}

void ZSimServer::Handle(sConn& c, const Json::Value& req)
{
    Json::Value reply;
    const Json::Value& cmd = req["cmd"];
    if (cmd.isString() && (cmd.asString() == "watch" || cmd.asString() == "unwatch")) {
        const bool watch = cmd.asString() == "watch";
        // Counts changes only: a second "watch" on the same connection leaves m_watchers as it is.
        if (watch != c.watching)
            m_watchers += watch ? 1 : -1;
        c.watching = watch;
        reply = Json::Value(Json::objectValue);
        reply["ok"] = true;
        reply["last"] = Json::UInt64(ZEventRecorder::LastSeq());
    } else {
        reply = ZSimCommands::Run(req);
    }
    // The id goes back as it came, so a client can tell which request a reply belongs to.
    if (req.isMember("id"))
        reply["id"] = req["id"];
    Send(c, reply);
}

void ZSimServer::Send(sConn& c, const Json::Value& v)
{
    if (c.socket->state() == QLocalSocket::ConnectedState)
        c.socket->write(ZSimProtocol::Frame(v));
}

void ZSimServer::Broadcast(const Json::Value& event)
{
    QByteArray frame;
    // keys() is a copy, so the loop survives entries that go away during it.
    for (QLocalSocket* s : m_conns.keys()) {
        auto it = m_conns.find(s);          // a write may drop a connection
        if (it == m_conns.end() || !it->watching)
            continue;
        sConn& c = *it;
        // A watcher that reads too slowly loses events instead of letting its backlog grow without
        // limit.
        if (c.socket->bytesToWrite() > kMaxBacklog) {
            ++c.dropped;
            continue;
        }
        // Built once for all watchers, and not at all when none can take it.
        if (frame.isEmpty())
            frame = ZSimProtocol::Frame(event);
        // The gap is reported before the next event that gets through: after three skipped events
        // the watcher reads a note with "dropped" 3, then the event.
        if (c.dropped) {
            Json::Value note(Json::objectValue);
            note["dropped"] = Json::UInt64(c.dropped);
            c.socket->write(ZSimProtocol::Frame(note));
            c.dropped = 0;
        }
        c.socket->write(frame);
    }
}
