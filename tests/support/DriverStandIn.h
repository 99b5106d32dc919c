// Stand-in for the driver in tests of the configuration application: owns
// a mailbox (by default "Mail:PellanSimulator", which the application
// prefers to the driver's), records every mail it receives and answers
// commands with scripted mails to the request's "SenderMailName".
//
// Mailbox names are keyed by files in PELLAN_IPC_DIR, which the test runner
// makes fresh for every test, so each test has boxes of its own.
#pragma once

#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <json/json.h>
#include <map>
#include <vector>

class DriverStandIn : public ILocalMail {
public:
    using Reply = std::function<std::vector<Json::Value>(const Json::Value& request)>;

    explicit DriverStandIn(const QString& name = QStringLiteral("Mail:PellanSimulator"));
    ~DriverStandIn();
    DriverStandIn(const DriverStandIn&) = delete;
    DriverStandIn& operator=(const DriverStandIn&) = delete;

    bool IsValid() const { return m_valid; }
    QString Name() const { return m_name; }

    // Mails `reply(request)` gives back for every request with this command.
    void OnCommand(int cmd, Reply reply);
    // Mails to `to`, or to the sender of the latest request.
    void Send(const Json::Value& mail, const QString& to = QString());

    std::vector<Json::Value> Mails() const;
    std::vector<int> Commands() const;
    // Mails with that command, oldest first.
    std::vector<Json::Value> MailsOf(int cmd) const;
    void Clear();

    void HandleMail(int type, ZMemery& data) override;

private:
    QString m_name;
    ZLocalMail m_mail;
    bool m_valid = false;
    mutable QMutex m_mutex;
    std::vector<Json::Value> m_mails;
    std::map<int, Reply> m_replies;
    QString m_lastSender;
};
