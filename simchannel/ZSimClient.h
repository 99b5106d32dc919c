// Client of the simulator's control channel, for tests and `tabletsim`.
// Blocking calls; no event loop needed. One client per thread.
#pragma once

#include "common/base/ZJsonRead.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <json/json.h>
#include <memory>

class QLocalSocket;

class ZSimClient {
public:
    ZSimClient();
    ~ZSimClient();

    // Connects to the channel `name` (empty: $PELLAN_SIM_SOCKET, else "tabletsim").
    bool Connect(const QString& name = QString(), int timeoutMs = 3000);
    void Disconnect();
    bool IsConnected() const;
    QString LastError() const { return m_error; }

    // Sends {"cmd": cmd, ...args} and waits for its reply. Transport failures
    // come back as {"ok": false, "error": ...} too.
    Json::Value Call(const QString& cmd, const Json::Value& args = Json::Value(Json::objectValue),
                     int timeoutMs = 5000);
    static bool IsOk(const Json::Value& reply)
    {
        bool ok = false;
        return ZJson::GetBool(reply, "ok", ok) && ok;
    }

    // After Call("watch"): the next posted event pushed by the server.
    bool NextEvent(Json::Value& event, int timeoutMs);

    // Raw bytes, for tests of what the server does with bad input.
    bool SendRaw(const QByteArray& bytes);
    // The next frame of any kind (reply or event), raw; false on timeout or hang-up.
    bool ReadFrame(Json::Value& frame, int timeoutMs);

private:
    bool Fill(int timeoutMs);
    Json::Value Failure(const QString& why);

    std::unique_ptr<QLocalSocket> m_socket;
    QByteArray m_buffer;
    std::deque<Json::Value> m_events;
    qint64 m_nextId = 1;
    QString m_error;
};
