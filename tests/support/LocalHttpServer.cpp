/*
 * Answers HTTP requests on a second thread from a table that the test thread fills. A socket's
 * bytes collect until a request is complete; it is then logged, and either held back or matched by
 * path to a scripted answer or a file. The table and the log are shared by both threads under one
 * mutex, while sockets, timers and the lists of held and paced answers belong to the server thread
 * alone. The test thread reaches those through blocking queued calls, so their effect is complete
 * when the call returns.
 */
#include "tests/support/LocalHttpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <chrono>

// Lives on the server thread: accepts connections and answers requests.
class LocalHttpWorker : public QObject {
public:
    // Runs on the test's thread, so it makes no sockets, and it takes no parent because an object
    // with one cannot be moved to another thread.
    explicit LocalHttpWorker(LocalHttpServer* owner) : m_owner(owner) {}

    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide. A
    // failed listen gives 0, which IsListening reads as not listening.
    quint16 Listen()
    {
        // Made here and not in the constructor, so that it belongs to the server thread, whose
        // event loop must serve it.
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // The pointer is only a key here, as the socket is already being destroyed.
                // Without the removal, a later socket at the same address would inherit the
                // leftover bytes.
                connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
            }
        });
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

    // Must run on the server thread while the worker is still whole: deleting the sockets fires
    // their destroyed handlers, which use m_pending.
    void Shutdown()
    {
        const auto sockets = findChildren<QTcpSocket*>();
        for (QTcpSocket* socket : sockets)
            socket->abort();
        // Timers of unfinished slow answers are children of the worker, not of a socket, so
        // deleting the server would leave them.
        qDeleteAll(findChildren<QTimer*>());
        delete m_server; // with its sockets
        m_server = nullptr;
    }

private:
    // May run several times for one request, since TCP delivers bytes in arbitrary pieces; nothing
    // is parsed until the blank line after the headers is in.
    void OnRead(QTcpSocket* socket)
    {
        QByteArray& buffer = m_pending[socket];
        buffer.append(socket->readAll());
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        LocalHttpServer::Request request;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // below takes off. value() yields an empty string for a missing part instead of asserting.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        // Without the header this is 0 and the request is complete at the blank line. With the
        // blank line at offset 60 and a length of 5, 69 bytes are needed: 60, the 4 separator
        // bytes and the body.
        const int length = request.headers.value("content-length").toInt();
        if (buffer.size() < end + 4 + length)
            return; // body still coming
        request.body = buffer.mid(end + 4, length);
        // Ends the life of the `buffer` reference, so the body has to be copied out before. Each
        // connection serves one request; later bytes on it are not read.
        m_pending.remove(socket);
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        // Logged before any answer goes out, so a client that has its answer finds its request in
        // the log, and held or stalled requests count too.
        m_owner->Record(request);
        if (m_holding) {
            // The client may hang up while its request is held; the QPointer then turns null and
            // Hold skips it.
            m_held.push_back({QPointer<QTcpSocket>(socket), request});
            return;
        }
        Respond(socket, request);
    }

public:
    // Runs on the server thread like OnRead, so no request can slip in between clearing the flag
    // and answering the held ones.
    void Hold(bool hold)
    {
        m_holding = hold;
        if (hold)
            return;
        auto held = std::move(m_held);
        m_held.clear();
        for (auto& h : held)
            if (h.first)
                Respond(h.first, h.second);
    }

private:

    static QByteArray Head(int status, const QByteArray& reason,
                           const std::vector<std::pair<QByteArray, QByteArray>>& headers)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
        for (const auto& h : headers)
            head += h.first + ": " + h.second + "\r\n";
        return head + "Connection: close\r\n\r\n";
    }

    static QByteArray Reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        default: return "Status";
        }
    }

    // Content-Length is the full body size even when the body is left out, which is how HEAD tells
    // the size of a file.
    void Send(QTcpSocket* socket, int status, std::vector<std::pair<QByteArray, QByteArray>> headers,
              const QByteArray& body, bool withBody)
    {
        headers.emplace_back("Content-Length", QByteArray::number(body.size()));
        socket->write(Head(status, Reason(status), headers));
        if (withBody)
            socket->write(body);
        // Closes only after the pending bytes are written; abort() would drop them.
        socket->disconnectFromHost();
    }

    // The answer is looked up now, not on arrival, so a held request gets whatever is scripted for
    // its path when it is released. Find hands out copies, so no lock is held while writing.
    void Respond(QTcpSocket* socket, const LocalHttpServer::Request& request)
    {
        LocalHttpServer::Answer answer;
        QByteArray file;
        bool isFile = false;
        if (!m_owner->Find(request.path, answer, file, isFile)) {
            Send(socket, 404, { { "Content-Type", "text/html" } },
                 "<html><body><h1>404 Not Found</h1></body></html>", request.method != "HEAD");
            return;
        }
        if (isFile) {
            AnswerFile(socket, request, file);
            return;
        }
        switch (answer.kind) {
        case LocalHttpServer::Answer::Plain:
            Send(socket, answer.status, answer.headers, answer.body, request.method != "HEAD");
            break;
        // Nothing is written and the socket stays open until the client or Shutdown closes it.
        case LocalHttpServer::Answer::Stall:
            break;
        // For a body of 10 bytes the head announces 10 and 5 follow, so the client sees the
        // connection close too early.
        case LocalHttpServer::Answer::CutMidway: {
            auto headers = answer.headers;
            headers.emplace_back("Content-Length", QByteArray::number(answer.body.size()));
            socket->write(Head(answer.status, Reason(answer.status), headers));
            socket->write(answer.body.left(answer.body.size() / 2));
            socket->disconnectFromHost();
            break;
        }
        case LocalHttpServer::Answer::SlowChunked:
            SendChunked(socket, answer);
            break;
        // Only the head goes out here; the entry remembers how far SendNextPiece has come.
        case LocalHttpServer::Answer::Paced: {
            auto headers = answer.headers;
            headers.emplace_back("Transfer-Encoding", "chunked");
            socket->write(Head(answer.status, Reason(answer.status), headers));
            m_paced.push_back({QPointer<QTcpSocket>(socket), answer, 0});
            break;
        }
        }
    }

public:
    // A body of 10 bytes with chunkSize 4 goes out as 4, 4 and 2, and the closing zero chunk
    // follows the last piece in the same call. Finished answers and those whose client has gone
    // stay in the list and are passed over.
    void SendNextPiece()
    {
        for (Paced& p : m_paced) {
            if (!p.socket || p.sent >= p.answer.body.size())
                continue;
            const QByteArray piece = p.answer.body.mid(p.sent, qMax(1, p.answer.chunkSize));
            p.sent += piece.size();
            // Chunk sizes are hexadecimal: a piece of 16 bytes is announced as 10.
            p.socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            if (p.sent >= p.answer.body.size()) {
                p.socket->write("0\r\n\r\n");
                p.socket->disconnectFromHost();
            }
        }
    }

private:

    void AnswerFile(QTcpSocket* socket, const LocalHttpServer::Request& request, const QByteArray& file)
    {
        const QByteArray total = QByteArray::number(file.size());
        std::vector<std::pair<QByteArray, QByteArray>> headers = { { "Accept-Ranges", "bytes" },
                                                                   { "Content-Type", "application/octet-stream" } };
        const QByteArray range = request.headers.value("range");
        if (!range.startsWith("bytes=")) {
            Send(socket, 200, headers, file, request.method != "HEAD");
            return;
        }
        // For a file of 10 bytes, "bytes=2-5" gives 2 to 5, four bytes with both ends included;
        // "bytes=4-" and "bytes=4-99" both end at 9.
        const QList<QByteArray> ends = range.mid(6).split('-');
        bool okFrom = false, okTo = true;
        const qint64 from = ends.value(0).toLongLong(&okFrom);
        qint64 to = file.size() - 1;
        if (!ends.value(1).isEmpty())
            to = qMin(ends.value(1).toLongLong(&okTo), qint64(file.size() - 1));
        // Also refuses every range of an empty file, as `from` cannot be below a size of 0.
        if (!okFrom || !okTo || from >= file.size() || to < from) {
            headers.emplace_back("Content-Range", "bytes */" + total);
            Send(socket, 416, headers, QByteArray(), false);
            return;
        }
        headers.emplace_back("Content-Range",
                             "bytes " + QByteArray::number(from) + "-" + QByteArray::number(to) + "/" + total);
        Send(socket, 206, headers, file.mid(int(from), int(to - from + 1)), request.method != "HEAD");
    }

    void SendChunked(QTcpSocket* socket, const LocalHttpServer::Answer& answer)
    {
        auto headers = answer.headers;
        headers.emplace_back("Transfer-Encoding", "chunked");
        socket->write(Head(answer.status, Reason(answer.status), headers));
        auto* timer = new QTimer(this);
        // Shared, because the lambda's own copies are const and the count must last from tick to
        // tick. Body and size are copied since `answer` is gone by the first tick.
        auto sent = std::make_shared<int>(0);
        QPointer<QTcpSocket> guarded(socket);
        const QByteArray body = answer.body;
        const int size = qMax(1, answer.chunkSize);
        connect(timer, &QTimer::timeout, this, [=] {
            if (!guarded) {
                timer->deleteLater();
                return;
            }
            const QByteArray piece = body.mid(*sent, size);
            *sent += piece.size();
            // An empty piece would be written as a zero chunk, which already means the end of the
            // body.
            if (!piece.isEmpty())
                guarded->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            if (*sent >= body.size()) {
                guarded->write("0\r\n\r\n");
                guarded->disconnectFromHost();
                timer->deleteLater();
                // deleteLater takes effect only back in the event loop; stopping rules out another
                // tick before that.
                timer->stop();
            }
        });
        timer->start(answer.chunkDelayMs);
    }

    LocalHttpServer* m_owner;
    QTcpServer* m_server = nullptr;
    // Bytes of requests not yet complete, by socket.
    QMap<QTcpSocket*, QByteArray> m_pending;
    bool m_holding = false;
    std::vector<std::pair<QPointer<QTcpSocket>, LocalHttpServer::Request>> m_held;
    struct Paced {
        QPointer<QTcpSocket> socket;
        LocalHttpServer::Answer answer;
        int sent;
    };
    std::vector<Paced> m_paced;
};

LocalHttpServer::Answer LocalHttpServer::Text(int status, const QByteArray& body, const QByteArray& type)
{
    Answer a;
    a.status = status;
    a.body = body;
    a.headers.emplace_back("Content-Type", type);
    return a;
}

LocalHttpServer::Answer LocalHttpServer::Stall()
{
    Answer a;
    a.kind = Answer::Stall;
    return a;
}

LocalHttpServer::Answer LocalHttpServer::CutMidway(const QByteArray& body)
{
    Answer a = Text(200, body, "application/octet-stream");
    a.kind = Answer::CutMidway;
    return a;
}

LocalHttpServer::Answer LocalHttpServer::SlowChunked(const QByteArray& body, int chunkSize, int delayMs)
{
    Answer a = Text(200, body, "application/octet-stream");
    a.kind = Answer::SlowChunked;
    a.chunkSize = chunkSize;
    a.chunkDelayMs = delayMs;
    return a;
}

LocalHttpServer::Answer LocalHttpServer::Paced(const QByteArray& body, int chunkSize)
{
    Answer a = Text(200, body, "application/octet-stream");
    a.kind = Answer::Paced;
    a.chunkSize = chunkSize;
    return a;
}

LocalHttpServer::Answer LocalHttpServer::Redirect(const QByteArray& location, int status)
{
    Answer a = Text(status, QByteArray(), "text/html");
    a.headers.emplace_back("Location", location);
    return a;
}

// The worker moves before the thread starts, and the blocking call makes the port known before the
// constructor returns, so Url works at once. It also keeps the captured local alive while the
// other thread writes to it.
LocalHttpServer::LocalHttpServer() : m_thread(new QThread)
{
    m_worker = new LocalHttpWorker(this);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    quint16 port = 0;
    QMetaObject::invokeMethod(m_worker, [&] { port = m_worker->Listen(); }, Qt::BlockingQueuedConnection);
    m_port = port;
}

// The order matters: Shutdown needs the running event loop, and the worker may be deleted from
// this thread only once its own has ended.
LocalHttpServer::~LocalHttpServer()
{
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->Shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // A server thread that does not end stops the test program loudly instead of hanging it.
    if (!m_thread->wait(30000))
        qFatal("LocalHttpServer: the server thread did not end");
    delete m_worker;
}

void LocalHttpServer::SendNextPiece()
{
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->SendNextPiece(); }, Qt::BlockingQueuedConnection);
}

void LocalHttpServer::HoldAnswers(bool hold)
{
    QMetaObject::invokeMethod(m_worker, [this, hold] { m_worker->Hold(hold); }, Qt::BlockingQueuedConnection);
}

QString LocalHttpServer::Url(const QString& path) const
{
    // The path is filled in last, so an escape in it such as %20 is not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// A path lives in one of the two maps at a time. Find looks at the answers first, so SetFile must
// erase an older answer or it would hide the file.
void LocalHttpServer::SetAnswer(const QByteArray& path, const Answer& answer)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_script.files.erase(path);
    m_script.answers[path] = answer;
}

void LocalHttpServer::SetFile(const QByteArray& path, const QByteArray& content)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_script.answers.erase(path);
    m_script.files[path] = content;
}

bool LocalHttpServer::Find(const QByteArray& path, Answer& answer, QByteArray& file, bool& isFile) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // The query is cut off, so "/a?x=1" finds what was set for "/a".
    const QByteArray bare = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    auto a = m_script.answers.find(bare);
    if (a != m_script.answers.end()) {
        answer = a->second;
        isFile = false;
        return true;
    }
    auto f = m_script.files.find(bare);
    if (f != m_script.files.end()) {
        file = f->second;
        isFile = true;
        return true;
    }
    return false;
}

void LocalHttpServer::Record(const Request& request)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_log.push_back(request);
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    m_arrived.notify_all();
}

std::vector<LocalHttpServer::Request> LocalHttpServer::Log() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_log;
}

// Compares the path as sent, query included, unlike Find: a request for "/a?x=1" does not count
// for "/a".
int LocalHttpServer::CountRequests(const QByteArray& path) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    int n = 0;
    for (const Request& r : m_log)
        n += r.path == path ? 1 : 0;
    return n;
}

// Counts from the start of the server, not from this call, so requests already logged satisfy it
// at once. Gives false when the time runs out first.
bool LocalHttpServer::WaitForRequests(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return int(m_log.size()) >= count; });
}
