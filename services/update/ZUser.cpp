/*
 * Runs update checks and plugin list refreshes on one worker thread and posts the results on the
 * command bus. The public calls wrap a request in a CReqPack and pass it to Queue; HandlePack
 * later takes it up on the worker. Stop ends the worker, and the next queued job starts it again.
 */
#include "services/update/ZUser.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "services/plugins/ZNetPluginMng.h"
#include "services/update/ZHttpRequest.h"
#include "services/update/ZNetEnd.h"
#include "services/update/ZRegion.h"
#include "services/update/ZUpdateObj.h"

#include <mutex>

ZUser g_User;

namespace {

const QString kQueryPluginsFinish = QStringLiteral("QUERY_PLUGINS_FINISH");

void StopUser()
{
    g_User.Stop();
}

} // namespace

ZUser::ZUser()
{
    m_thread.InitWorkThread(this);
}

ZUser::~ZUser()
{
    // The worker calls back into this object, so it has to end before the members go.
    Stop();
}

void ZUser::Stop()
{
    // Abort first: a transfer in progress would otherwise hold up EndWork. Reopening comes last,
    // so that a worker started later can transfer again.
    ZHttpRequest::AbortThread(&m_thread);
    m_thread.EndWork();
    ZHttpRequest::ReopenThread(&m_thread);
}

void ZUser::Queue(CReqPack pack, bool unlessPresent)
{
    static std::once_flag registered;
    // The worker ends with the network's threads, while the application
    // object still exists: a transfer left running at exit outlives what
    // Qt's network code needs.
    std::call_once(registered, [] { ZNetEnd::Add(StopUser); });
    // Called for each job, since Stop may have ended the worker in between.
    m_thread.StartWork();
    if (unlessPresent && m_thread.IsExistReqPack(pack))
        return;
    m_thread.AddReqPack(pack);
}

void ZUser::CheckUpdate(qint64 sender, QString controlParam)
{
    CReqPack pack(Pack_CheckUpdate, 0, 0, 0);
    pack.vParam["SenderID"] = Json::Int64(sender);
    pack.vParam["ControlParam"] = controlParam.toUtf8().toStdString();
    Queue(pack, false);
}

void ZUser::QueryPlugins()
{
    Queue(CReqPack(Pack_QueryPlugins, 0, 0, 0), false);
}

void ZUser::OpenDiagnose()
{
    Queue(CReqPack(Pack_OpenDiagnose, 0, 0, 0), true);
}

void ZUser::HandlePack(CReqPack& pack)
{
    switch (pack.nType) {
    case Pack_CheckUpdate:
        DoCheckUpdate(pack);
        break;
    case Pack_QueryPlugins:
        ZNetPluginMng::QueryPlugins();
        ZCmd::PostCmd(kQueryPluginsFinish, sCmdParam(0, 0, Json::Value()));
        break;
    default:
        break;
    }
}

void ZUser::DoCheckUpdate(CReqPack& pack)
{
    sVersionInfo info;
    QString current;
    bool reached = false;
    const int type = ZUpdateObj::QueryUpdateType(info, current, &reached);
    const bool offered = type != UPDATE_TYPE_NOT_NEED
        && ZUpdateObj::IsOfferedInRegion(info, ZRegion::GetCurrentRegionCode().toUpper());
    // Starting from the request's parameters returns SenderID and ControlParam to the asker
    // unchanged.
    Json::Value answer = pack.vParam;
    // No update, and why: the server did not answer at all.
    answer["Reached"] = reached;
    if (!offered) {
        ZCmd::PostCmd(ZMsg::AppNotNeedUpdate, sCmdParam(0, 0, answer));
        return;
    }
    // Read after QueryUpdateType, so a test address set there is the one sent out.
    answer["DownURL"] = info.SetupPackURL.toUtf8().toStdString();
    ZCmd::PostCmd(ZMsg::AppNeedUpdate, sCmdParam(0, 0, answer));
}
