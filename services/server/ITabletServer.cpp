/*
 * Turns each request to the server program into a JSON mail for its box. The public methods choose
 * a command number and any arguments, and Post adds the number and sends the mail through g_Mail.
 * No method here waits for a reply.
 */
#include "services/server/ITabletServer.h"

#include "common/ipc/ZLocalMail.h"
#include "common/res/ZLogFile.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZStrCoding.h"

namespace {

void Post(ServerMailCmd cmd, Json::Value mail = Json::Value(Json::objectValue))
{
    // The number joins the arguments in one object: a download goes out as {"cmd": 761321, "Url":
    // ...}.
    mail["cmd"] = int(cmd);
    g_Mail.PostMail(AppConfig::GetMail_Server(), mail);
}

} // namespace

void ITabletServer::StartServer(bool ensureRunning)
{
    if (!ensureRunning) {
        Post(CMD_SERVER_StopServer);
        return;
    }
    // An existing box is taken as the sign that the server is running.
    if (ZLocalMail::IsExistMail(AppConfig::GetMail_Server()))
        return;
    OpenServer_Mac(QString());
}

void ITabletServer::EnableAdPush(bool on)
{
    Post(on ? CMD_SERVER_EnableAdPush : CMD_SERVER_DisableAdPush);
}

void ITabletServer::EnableFeedback(bool on)
{
    g_Log.WriteLog(on ? QStringLiteral("ITabletServer::EnableFeedback(TRUE)  CMD_SERVER_EnableFeedback")
                      : QStringLiteral("ITabletServer::EnableFeedback(FALSE)  CMD_SERVER_DisableFeedback"));
    Post(on ? CMD_SERVER_EnableFeedback : CMD_SERVER_DisableFeedback);
}

void ITabletServer::UpdateLoopAdInfo()
{
    Post(CMD_SERVER_UpdateLoopAdInfo);
}

void ITabletServer::DownNewVersion(QString url)
{
    // This does not hold the mail back: it is posted whether or not the box was found.
    StartServer(true);
    Json::Value mail(Json::objectValue);
    mail["Url"] = ZStrCoding::QStringToUTF8(url);
    Post(CMD_SERVER_DownNewVersion, mail);
}

// The server program is started by its own installation, not by us.
void ITabletServer::OpenServer_Mac(QString) {}
void ITabletServer::OpenServer_Win(QString) {}
void ITabletServer::OpenServer_Linux(QString) {}
