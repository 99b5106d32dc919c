// Listening end of the control channel's local socket. When accepting fails
// for want of descriptors or memory it keeps listening: it pauses, and tries
// again when told a descriptor was freed or after a short while. It holds a
// reserve of descriptors that it gives up when the process runs out, so that
// the program can still close connections and carry on meanwhile; accepting
// resumes once the reserve is back. The socket is bound through a descriptor
// of its folder, and only that socket, in that folder, is ever removed; the
// folder is watched, and the listener tells when its path no longer leads to
// the socket (the folder removed, moved or replaced).
#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

class ZSimListener : public QObject {
    Q_OBJECT
public:
    explicit ZSimListener(QObject* parent = nullptr);
    ~ZSimListener() override;

    // Binds a socket only this user may reach at `path`, in the folder the
    // path names now (not through a link). A socket found there is taken for
    // one left by an ended program (the caller made sure none listens on
    // it) and replaced; anything else there stays, and Listen fails. Any
    // path fits, also one longer than a socket address holds.
    bool Listen(const QString& path, QString* error = nullptr);
    // Stops listening and removes the socket, through the folder it was
    // bound in, while the folder holds it: nothing that took its place or
    // its name elsewhere.
    void Close();
    // Whether the path leads to the socket listening now.
    bool IsReachable() const;
    // After Lost(): whether the path names a folder again, another than
    // the one the socket was bound in (made anew after it went; the one
    // bound in is held open until Listen or Close, so that no new folder
    // gets its identity).
    bool IsFolderBack() const;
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
    // The path no longer leads to the socket: the listener has closed.
    void Lost();

private:
    void OnReady();
    void OnFolderChanged();
    // Close() but for the folder, held until the next Listen or Close.
    void StopListening();
    void Pause();
    bool TakeReserve();
    void FreeReserve();

    int m_fd = -1;
    int m_reserve[2] = {-1, -1};
    int m_dir = -1;   // the folder bound in
    QString m_path;
    // The bound socket's file (0 once removed) and its folder.
    quint64 m_sockDev = 0, m_sockIno = 0, m_dirDev = 0, m_dirIno = 0;
    QFileSystemWatcher* m_watch = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retry = nullptr;
};
