/*
 * Records each mail that decodes to JSON and answers it from a table of callbacks keyed by its
 * "cmd". One mutex guards the records, the table and the latest sender. A callback must be
 * registered before its request comes, as recorded mails are not answered later.
 */
#include "tests/support/DriverStandIn.h"

#include "common/base/ZJsonRead.h"

DriverStandIn::DriverStandIn(const QString& name) : m_name(name)
{
    m_valid = m_mail.CreateMail(name, this) == QLatin1String("Success")
        && m_mail.StartRecv() == QLatin1String("Success");
}

DriverStandIn::~DriverStandIn()
{
    // Stopped while the mutex and records still exist: they are declared after m_mail, so they are
    // destroyed before it.
    m_mail.StopRecv();
}

void DriverStandIn::OnCommand(int cmd, Reply reply)
{
    QMutexLocker guard(&m_mutex);
    m_replies[cmd] = std::move(reply);
}

void DriverStandIn::Send(const Json::Value& mail, const QString& to)
{
    QString target = to;
    if (target.isEmpty()) {
        QMutexLocker guard(&m_mutex);
        target = m_lastSender;
    }
    m_mail.PostMail(target, mail);
}

std::vector<Json::Value> DriverStandIn::Mails() const
{
    QMutexLocker guard(&m_mutex);
    return m_mails;
}

std::vector<int> DriverStandIn::Commands() const
{
    std::vector<int> cmds;
    for (const Json::Value& m : Mails())
        cmds.push_back(ZJson::Int(m, "cmd"));
    return cmds;
}

std::vector<Json::Value> DriverStandIn::MailsOf(int cmd) const
{
    std::vector<Json::Value> out;
    for (const Json::Value& m : Mails())
        if (ZJson::Int(m, "cmd") == cmd)
            out.push_back(m);
    return out;
}

void DriverStandIn::Clear()
{
    QMutexLocker guard(&m_mutex);
    // The scripted replies and the latest sender stay.
    m_mails.clear();
}

void DriverStandIn::HandleMail(int type, ZMemery& data)
{
    Json::Value mail;
    if (!ZLocalMail::MailToJson(type, data, mail))
        return;
    Reply reply;
    QString sender = ZJson::String(mail, "SenderMailName");
    {
        QMutexLocker guard(&m_mutex);
        m_mails.push_back(mail);
        if (!sender.isEmpty())
            m_lastSender = sender;
        auto it = m_replies.find(ZJson::Int(mail, "cmd"));
        if (it != m_replies.end())
            reply = it->second;
    }
    // Runs on a copy, outside the non-recursive mutex: a callback that calls Mails() or
    // OnCommand() would otherwise deadlock.
    if (reply)
        for (const Json::Value& answer : reply(mail))
            m_mail.PostMail(sender, answer);
}
