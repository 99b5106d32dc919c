// An HTTP/1.1 server on 127.0.0.1 for tests of code that fetches over the
// network. It runs on a thread of its own, so code under test may block in
// nested event loops. Each path gets a scripted answer; unknown paths get a
// 404 page. Every request is logged.
//
//   LocalHttpServer server;
//   server.SetAnswer("/update.xml", LocalHttpServer::Json(R"({"Version": "1.0"})"));
//   server.SetAnswer("/slow", LocalHttpServer::Stall());
//   server.SetFile("/pack.zip", bytes);          // HEAD and ranged GET
//   Fetch(server.Url("/update.xml"));
//   server.WaitForRequests(1);
#pragma once

#include "tests/support/WaitUntil.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class LocalHttpWorker;

class LocalHttpServer {
public:
    struct Answer {
        enum Kind {
            Plain,        // status, headers and the whole body
            Stall,        // reads the request, never answers
            CutMidway,    // announces the whole body, sends half, closes
            SlowChunked,  // chunked body, one piece per delay
            Paced,        // chunked body, one piece each time the test calls SendNextPiece
        };
        Kind kind = Plain;
        int status = 200;
        QByteArray body;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        int chunkSize = 16;
        int chunkDelayMs = 20;
    };

    struct Request {
        QByteArray method;
        QByteArray path;                      // as sent, with its query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    static Answer Text(int status, const QByteArray& body, const QByteArray& type = "text/plain");
    static Answer Json(const QByteArray& body) { return Text(200, body, "application/json"); }
    static Answer Stall();
    static Answer CutMidway(const QByteArray& body);
    static Answer SlowChunked(const QByteArray& body, int chunkSize, int delayMs);
    static Answer Paced(const QByteArray& body, int chunkSize);
    // `location` is sent as it stands: relative ("/x", "x") or absolute.
    static Answer Redirect(const QByteArray& location, int status = 302);

    LocalHttpServer();
    ~LocalHttpServer(); // closes every connection, stalled ones too
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool IsListening() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    QString Url(const QString& path) const;

    void SetAnswer(const QByteArray& path, const Answer& answer);
    // A file: HEAD gives its size, GET with "Range: bytes=a-b" or "bytes=a-" its part (206),
    // a range past the end 416.
    void SetFile(const QByteArray& path, const QByteArray& content);

    // While held, requests are logged but not answered; releasing answers
    // them in arrival order.
    void HoldAnswers(bool hold);

    // Every paced answer under way sends its next piece (the last one ends
    // the body).
    void SendNextPiece();

    std::vector<Request> Log() const;
    int CountRequests(const QByteArray& path) const;
    // Waits until at least `count` requests have arrived.
    bool WaitForRequests(int count, int timeoutMs = TestHelper::kWaitMs) const;

    // Worker side.
    struct Script {
        std::map<QByteArray, Answer> answers;
        std::map<QByteArray, QByteArray> files;
    };
    bool Find(const QByteArray& path, Answer& answer, QByteArray& file, bool& isFile) const;
    void Record(const Request& request);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    Script m_script;
    std::vector<Request> m_log;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    LocalHttpWorker* m_worker = nullptr;
};
