// The configuration application's background worker: update checks, the
// plugin store list refresh and the diagnosis job, one at a time on a thread
// of its own. Answers go out on the command bus.
#pragma once

#include "common/bus/CReqPack.h"
#include "common/bus/ZWorkThread.h"

#include <QString>
#include <atomic>

class ZUser : public CPackHandle {
public:
    enum emPackType { Pack_CheckUpdate = 103, Pack_OpenDiagnose = 104, Pack_QueryPlugins = 105 };

    ZUser();
    // Ends the worker (see Stop).
    ~ZUser() override;
    ZUser(const ZUser&) = delete;
    ZUser& operator=(const ZUser&) = delete;

    // Queues a check; its answer, "AppNeedUpdate" (with "DownURL") or
    // "AppNotNeedUpdate", carries {"SenderID": sender, "ControlParam": controlParam}.
    void CheckUpdate(qint64 sender, QString controlParam);
    // Queues the store list refresh, answered by "QUERY_PLUGINS_FINISH".
    void QueryPlugins();
    // Queues the diagnosis job unless one is queued or running.
    void OpenDiagnose();

    // Aborts a running transfer, then waits for the worker; queued jobs stay.
    void Stop();

    void HandlePack(CReqPack& pack) override;
    void DoCheckUpdate(CReqPack& pack);

    // Set when the user confirmed an offered update.
    std::atomic<int> m_nUpdateConfirmed{ 0 };

    // The worker (tests).
    ZWorkThread& WorkThread() { return m_thread; }

private:
    void Queue(CReqPack pack, bool unlessPresent);

    ZWorkThread m_thread;
};

// The configuration application's one worker.
extern ZUser g_User;
