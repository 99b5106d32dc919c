// Watches one started HTTP reply, collects its body and lets the caller block
// until the transfer has ended.
//
// The object, its reply and its wait loop belong to the thread that created
// them. A transfer that stays silent longer than the time-out (also by the
// program's clock, which tests may hold) is cancelled (empty body), and
// AbortThread ends every request of a thread that is shutting down, so a
// stalled server can hold neither a worker nor the exit.
#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

class QNetworkReply;
class QThread;

class ZHttpRequest : public QObject {
    Q_OBJECT
public:
    explicit ZHttpRequest(QNetworkReply* reply);
    ~ZHttpRequest() override;

    // Blocks (running a loop of its own) until the transfer has ended;
    // returns at once when it already has.
    void Wait();
    // Ends a running transfer with an empty body; nothing once it has ended.
    void Cancel();

    const QByteArray& Body() const { return m_body; }
    bool IsCancelled() const { return m_bCancelled; }
    // The server sent an answer (any HTTP status): it was reached.
    bool Answered() const { return m_bAnswered; }

    // Longest silence of a transfer before it is cancelled, in ms.
    void SetTimeout(int ms);
    static void SetDefaultTimeout(int ms);
    static int DefaultTimeout();

    // Cancels every running request of `thread` and every one it starts until
    // ReopenThread: for owners that are about to wait for that thread.
    static void AbortThread(QThread* thread);
    static void ReopenThread(QThread* thread);

signals:
    void RequestFinished(ZHttpRequest* request);

public slots:
    void HttpReadyRead();
    void HttpFinished();
    void UpdateDataReadProgress(qint64 received, qint64 total);
    // The silence timer's end: cancels the transfer when the program's clock
    // says it has been silent for the time-out, else waits for the rest.
    void SilenceEnded();

private:
    void Heard();   // something arrived: the silence starts again

    QByteArray m_body;
    QNetworkReply* m_pReply;
    bool m_bCancelled = false;
    bool m_bEnded = false;
    bool m_bAnswered = false;
    QEventLoop m_loop;
    QTimer m_silence;
    int m_timeoutMs;
    qint64 m_heardAt = 0;   // by the program's monotonic clock
};
