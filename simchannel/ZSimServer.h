// The cross-process control face of the simulation: a local socket private to
// the user on which tests, `tabletsim` and people drive the simulated devices,
// the application in front and the displays of a running program, and watch
// the events it posts. Lives on the main thread. When the channel's folder
// goes (removed, moved or replaced) the connections made stay served, and
// the channel is served again once a folder of its name is back.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <json/json.h>

class ZSimListener;
class QLocalSocket;
class QTimer;
struct sPostedEvent;

class ZSimServer : public QObject {
    Q_OBJECT
public:
    explicit ZSimServer(QObject* parent = nullptr);
    ~ZSimServer() override;

    // Listens on the channel `name` (empty: $PELLAN_SIM_SOCKET, else "tabletsim").
    // False with a reason when the name is invalid, the folder is not private,
    // or another program already listens there.
    bool Listen(const QString& name = QString(), QString* error = nullptr);
    void Close();
    QString SocketPath() const { return m_path; }
    int ConnectionCount() const { return m_conns.size(); }

    // Bytes a client may have waiting: beyond it, events are dropped for a
    // watcher, and a client whose replies would go beyond it is closed.
    static constexpr qint64 kMaxBacklog = 8 * 1024 * 1024;
    // Requests of one client handled in one turn before others get theirs.
    static constexpr int kRequestsPerTurn = 16;
    // How often a channel whose folder went looks whether it is back.
    static constexpr int kFolderBackMs = 500;

private:
    struct sConn {
        QLocalSocket* socket = nullptr;
        QByteArray buffer;
        bool watching = false;
        bool stalled = false;     // does not read its replies: to be closed
        bool resume = false;      // a turn is queued for what it sent
        quint64 dropped = 0;
    };

    // Binds the channel's socket at `path` unless another program listens there.
    bool Bind(const QString& path, QString* error);
    void OnLost();
    void ServeAgain();
    void OnNewConnection(int fd);
    void Drop(QLocalSocket* s);
    // `turn`: a queued turn for what the client sent before.
    void OnReadyRead(QLocalSocket* s, bool turn);
    void Handle(sConn& c, const Json::Value& req);
    void Send(sConn& c, const Json::Value& v);
    void Broadcast(const Json::Value& event);

    ZSimListener* m_listener = nullptr;
    QString m_name;   // as Listen was given it
    QString m_path;
    QTimer* m_folderBack = nullptr;   // runs while the channel's folder is gone
    QHash<QLocalSocket*, sConn> m_conns;
    int m_listenToken = 0;
    std::atomic<int> m_watchers{0};
};
