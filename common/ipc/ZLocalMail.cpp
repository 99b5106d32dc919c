#include "common/ipc/ZLocalMail.h"

#include "common/base/ZMemery.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/text/ZStrCoding.h"

#include <QMutexLocker>
#include <QThread>
#include <cstring>

ZLocalMail::ZLocalMail() : m_pTransport(new ZLocalMail_QT)
{
    m_sendThread.InitWorkThread(this);
}

ZLocalMail::~ZLocalMail()
{
    m_pTransport->StopRecv();
    delete m_pTransport;
    m_pTransport = nullptr;
    m_sendThread.EndWork();
    m_held.clear();
}

QString ZLocalMail::CreateMail(const QString& name, ILocalMail* receiver)
{
    return m_pTransport->CreateMail(name, receiver);
}

QString ZLocalMail::StartRecv()
{
    return m_pTransport->StartRecv();
}

void ZLocalMail::StopRecv()
{
    m_pTransport->StopRecv();
}

QString ZLocalMail::MailName() const
{
    return m_pTransport->MailName();
}

bool ZLocalMail::IsExistMail(const QString& name)
{
    return ZLocalMail_QT::IsExistMail(name);
}

QString ZLocalMail::PostMail(const QString& name, int type, ZMemery& data)
{
    if (data.GetLength() > unsigned(ZLocalMail_QT::kMaxPayload))
        return QString::fromLatin1(MailText::TooLong);
    auto copy = std::make_shared<ZMemery>(data);
    const unsigned id = m_dicData.Add(copy);
    CReqPack pack(kSendRequest, type, id, 0);
    pack.strParam = name;
    QMutexLocker guard(&m_postMutex);
    m_sendThread.StartWork();
    m_sendThread.AddReqPack(pack);
    return QString::fromLatin1(MailText::Success);
}

QString ZLocalMail::PostMail(const QString& name, const Json::Value& value)
{
    ZMemery data;
    JsonToMail(value, data);
    return PostMail(name, kJsonMailType, data);
}

QString ZLocalMail::SendMail(const QString& name, const Json::Value& value)
{
    ZMemery data;
    JsonToMail(value, data);
    return ZLocalMail_QT::PostMail(name, kJsonMailType, data);
}

void ZLocalMail::JsonToMail(const Json::Value& value, ZMemery& data)
{
    const std::string text = value.toStyledString();
    data.SetData(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()));
}

bool ZLocalMail::MailToJson(int type, const ZMemery& data, Json::Value& value)
{
    if (type != kJsonMailType || data.GetLength() == 0)
        return false;
    const char* text = reinterpret_cast<const char*>(data.GetData());
    const size_t length = strnlen(text, data.GetLength());
    return ZStrCoding::ParseJsonObject(text, text + length, value);
}

void ZLocalMail::HandlePack(CReqPack& pack)
{
    if (pack.nType == kRetryRequest) {
        RetryHeld(pack.strParam);
        return;
    }
    if (pack.nType != kSendRequest)
        return;
    std::shared_ptr<ZMemery> data;
    if (!m_dicData.Get(unsigned(pack.nParam2), data, true) || !data)
        return;
    const int type = int(pack.nParam1);
    auto held = m_held.find(pack.strParam);
    if (held != m_held.end()) {
        // Earlier mails to this box are waiting: keep the order.
        held->second.push_back({type, data});
        return;
    }
    const QString answer = ZLocalMail_QT::PostMail(pack.strParam, type, *data);
    if (answer == QLatin1String(MailText::Full)) {
        m_held[pack.strParam].push_back({type, data});
        QueueRetry(pack.strParam);
    }
    // Any other answer: delivered, or dropped.
}

void ZLocalMail::RetryHeld(const QString& name)
{
    auto held = m_held.find(name);
    if (held == m_held.end())
        return;
    std::deque<HeldMail>& queue = held->second;
    while (!queue.empty()) {
        const HeldMail& mail = queue.front();
        const QString answer = ZLocalMail_QT::PostMail(name, mail.type, *mail.data);
        if (answer == QLatin1String(MailText::Full)) {
            QueueRetry(name);
            return;
        }
        queue.pop_front();
    }
    m_held.erase(held);
}

void ZLocalMail::QueueRetry(const QString& name)
{
    QThread::msleep(10);
    CReqPack pack(kRetryRequest, 0, 0, 0);
    pack.strParam = name;
    m_sendThread.AddReqPack(pack);
}
