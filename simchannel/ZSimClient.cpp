/*
 * Sends requests and waits for replies over a local socket on which events arrive too. Fill
 * collects bytes in m_buffer, ReadFrame cuts and parses frames from it, and Call and NextEvent
 * sort those frames: Call puts events aside in m_events while it waits for its id, and NextEvent
 * looks in that queue before it reads. Connect has to succeed first.
 */
#include "simchannel/ZSimClient.h"

#include "platform/ZSimListener.h"
#include "simchannel/ZSimProtocol.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

ZSimClient::ZSimClient() = default;

ZSimClient::~ZSimClient() { Disconnect(); }

bool ZSimClient::Connect(const QString& name, int timeoutMs)
{
    Disconnect();
    const QString path = ZSimProtocol::SocketPath(name, &m_error);
    if (path.isEmpty())
        return false;
    const int fd = ZSimListener::ConnectTo(path, timeoutMs, &m_error);
    if (fd < 0)
        return false;
    m_socket.reset(new QLocalSocket);
    // On failure the descriptor is still ours, hence the Discard. The message is built first
    // because it reads the socket that reset() destroys.
    if (!m_socket->setSocketDescriptor(fd)) {
        m_error = QStringLiteral("cannot use the connection to %1: %2").arg(path, m_socket->errorString());
        ZSimListener::Discard(fd);
        m_socket.reset();
        return false;
    }
    return true;
}

void ZSimClient::Disconnect()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    // Half a frame or an old event must not run into the next connection. m_nextId goes on
    // counting, so ids stay unique across reconnects.
    m_buffer.clear();
    m_events.clear();
}

bool ZSimClient::IsConnected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

Json::Value ZSimClient::Failure(const QString& why)
{
    m_error = why;
    Json::Value v(Json::objectValue);
    v["ok"] = false;
    v["error"] = why.toStdString();
    return v;
}

bool ZSimClient::SendRaw(const QByteArray& bytes)
{
    if (!IsConnected())
        return false;
    m_socket->write(bytes);
    // The wait also returns false when nothing was left to write, so an empty write queue counts
    // as sent.
    return m_socket->waitForBytesWritten(3000) || m_socket->bytesToWrite() == 0;
}

bool ZSimClient::Fill(int timeoutMs)
{
    if (!m_socket)
        return false;
    // The wait is for new data, so bytes the socket already holds are taken without it.
    if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(timeoutMs))
        return false;
    m_buffer += m_socket->readAll();
    return true;
}

bool ZSimClient::ReadFrame(Json::Value& frame, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QByteArray body;
        const ZSimProtocol::emTake t = ZSimProtocol::TakeFrame(m_buffer, body, ZSimProtocol::kMaxReply);
        if (t == ZSimProtocol::TooLarge) {
            m_error = QStringLiteral("oversized frame from the server");
            Disconnect();
            return false;
        }
        if (t == ZSimProtocol::Taken) {
            if (ZSimProtocol::ParseObject(body, frame, &m_error))
                return true;
            continue;
        }
        if (deadline.hasExpired() || !Fill(int(qMax<qint64>(1, deadline.remainingTime())))) {
            m_error = IsConnected() ? QStringLiteral("timed out") : QStringLiteral("connection closed");
            return false;
        }
    }
}

Json::Value ZSimClient::Call(const QString& cmd, const Json::Value& args, int timeoutMs)
{
    if (!IsConnected())
        return Failure(QStringLiteral("not connected"));
    Json::Value req = args.isObject() ? args : Json::Value(Json::objectValue);
    req["cmd"] = cmd.toStdString();
    const qint64 id = m_nextId++;
    req["id"] = Json::Int64(id);
    if (!SendRaw(ZSimProtocol::Frame(req)))
        return Failure(QStringLiteral("cannot send"));
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        Json::Value frame;
        if (!ReadFrame(frame, int(qMax<qint64>(1, deadline.remainingTime()))))
            return Failure(m_error);
        if (frame.isMember("event") || frame.isMember("dropped")) {
            m_events.push_back(frame);
            continue;
        }
        qint64 got = 0;
        // A late reply to a call that timed out is dropped here: while id 5 is awaited, a frame
        // with id 4 is passed over.
        if (ZJson::GetInt64(frame, "id", got) && got == id)
            return frame;
        if (deadline.hasExpired())
            return Failure(QStringLiteral("timed out"));
    }
}

bool ZSimClient::NextEvent(Json::Value& event, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (!m_events.empty()) {
            Json::Value f = m_events.front();
            m_events.pop_front();
            // A "dropped" notice holds no event to return, so it is taken off the queue and
            // skipped.
            if (f.isMember("event")) {
                event = f["event"];
                return true;
            }
        }
        Json::Value frame;
        if (!ReadFrame(frame, int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        if (frame.isMember("event") || frame.isMember("dropped"))
            m_events.push_back(frame);
        // An event read just as time ran out is still delivered, since the next round starts with
        // the queue.
        if (deadline.hasExpired() && m_events.empty())
            return false;
    }
}
