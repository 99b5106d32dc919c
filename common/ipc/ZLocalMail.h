// Mailbox endpoint: owns the program's box and its receive loop, and sends
// mails to other boxes from a send thread of its own, retrying every 10 ms
// while a peer's box is full. Mails to one box leave in the order posted.
#pragma once

#include "common/bus/ZSafeDic.h"
#include "common/bus/ZWorkThread.h"

#include <QMutex>
#include <QString>
#include <deque>
#include <json/json.h>
#include <map>
#include <memory>

class ILocalMail;
class ZLocalMail_QT;
class ZMemery;

class ZLocalMail : public CPackHandle {
public:
    static constexpr int kJsonMailType = 666;
    static constexpr long kSendRequest = 101;
    static constexpr long kRetryRequest = 102;   // retry the held mails of one box

    ZLocalMail();
    ~ZLocalMail() override;

    ZLocalMail(const ZLocalMail&) = delete;
    ZLocalMail& operator=(const ZLocalMail&) = delete;

    QString CreateMail(const QString& name, ILocalMail* receiver);
    QString StartRecv();
    void StopRecv();
    QString MailName() const;
    static bool IsExistMail(const QString& name);

    // Queue a mail for the box `name`; "Success" means queued. A payload
    // that cannot fit a box is refused at once and nothing is queued.
    QString PostMail(const QString& name, int type, ZMemery& data);
    QString PostMail(const QString& name, const Json::Value& value);

    // One attempt on the caller's thread; answers the transport's text.
    static QString SendMail(const QString& name, const Json::Value& value);

    // Payload of a JSON mail: the styled text, UTF-8, without a final zero.
    static void JsonToMail(const Json::Value& value, ZMemery& data);
    // Reads a mail of type 666 as a JSON object; false for anything else.
    static bool MailToJson(int type, const ZMemery& data, Json::Value& value);

    void HandlePack(CReqPack& pack) override;

private:
    struct HeldMail {
        int type;
        std::shared_ptr<ZMemery> data;
    };
    void RetryHeld(const QString& name);
    void QueueRetry(const QString& name);

    ZLocalMail_QT* m_pTransport;
    ZWorkThread m_sendThread;
    ZSafeDic<std::shared_ptr<ZMemery>> m_dicData;
    QMutex m_postMutex;
    // Mails that met a full box, per box, oldest first; send thread only.
    std::map<QString, std::deque<HeldMail>> m_held;
};

// The configuration application's endpoint; defined by that program.
extern ZLocalMail g_Mail;
