// Listening end of the control channel's local socket. When accepting fails
// for want of descriptors or memory it keeps listening: it pauses, and tries
// again when told a descriptor was freed or after a short while. It holds a
// reserve of descriptors that it gives up when the process runs out, so that
// the program can still close connections and carry on meanwhile; accepting
// resumes once the reserve is back.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class ZSimListener : public QObject {
    Q_OBJECT
public:
    explicit ZSimListener(QObject* parent = nullptr);
    ~ZSimListener() override;

    // Binds a socket only this user may reach at `path`, which must not
    // exist. Any path fits, also one longer than a socket address holds.
    bool Listen(const QString& path, QString* error = nullptr);
    void Close();
    // Accepts what waits, after a pause for want of descriptors.
    void Retry();

    static constexpr int kRetryMs = 100;
    // A socket connected to the one listening at `path` (any length),
    // waiting at most `timeoutMs` for room in its queue; -1 with `error`
    // when none listens there. The caller owns it.
    static int ConnectTo(const QString& path, int timeoutMs, QString* error = nullptr);
    // Closes a connection the receiver of Accepted will not keep.
    static void Discard(int fd);

signals:
    // A connected socket of a process of this user, now owned by the
    // receiver (others are closed unseen).
    void Accepted(int fd);

private:
    void OnReady();
    void Pause();
    bool TakeReserve();
    void FreeReserve();

    int m_fd = -1;
    int m_reserve[2] = {-1, -1};
    QString m_path;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retry = nullptr;
};
