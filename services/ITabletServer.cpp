/*
 * Turns a call into a small JSON mail holding a command number and the sender's mailbox name,
 * posted to the server's mailbox; nothing about its delivery is passed back to the caller.
 */
#include "services/ITabletServer.h"

#include "common/ipc/ZLocalMail.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZStrCoding.h"

bool ITabletServer::StartServer(bool start)
{
    if (start)
        return ZLocalMail::IsExistMail(AppConfig::GetMail_Server());
    Post(kStop);
    return true;
}

void ITabletServer::EnableAdPush(bool on) { Post(on ? kAdPushOn : kAdPushOff); }
void ITabletServer::EnableFeedback(bool on) { Post(on ? kFeedbackOn : kFeedbackOff); }

void ITabletServer::Post(int cmd)
{
    Json::Value mail(Json::objectValue);
    mail["cmd"] = cmd;
    mail["SenderMailName"] = ZStrCoding::QStringToUTF8(g_Mail.MailName());
    g_Mail.PostMail(AppConfig::GetMail_Server(), mail);
}
