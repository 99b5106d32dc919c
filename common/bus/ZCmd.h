// In-process command bus: handlers receive commands sent at once on the
// caller's thread, or posted for delivery on the thread that ran InitCmdObj.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/sCmdParam.h"

#include <QString>

typedef void (*CmdHandlerFunc)(void* handler, QString name, sCmdParam& param);

// A posted command.
struct sCmdItem {
    QString name;
    sCmdParam param;
};

// A command posted with `unique`, and whether a pending one equals it.
struct sCmdCandidate {
    sCmdItem item;
    bool bMatched = false;
};

class ZCmd {
public:
    // Once per process, on the thread that is to deliver posted commands.
    // Commands posted before it are delivered once it has run.
    static void InitCmdObj();

    static void Registe(void* handler, CmdHandlerFunc func);
    // Waits while a broadcast runs on another thread; afterwards no
    // broadcast calls `handler`.
    static void UnRegiste(void* handler);

    // Calls every registered handler now, on this thread, with the same `param`.
    static void SendCmd(QString name, sCmdParam& param);
    static void SendCmd(const QString& name);

    // Stores the command for delivery on the bus thread. With `unique`, the
    // post is dropped while an equal command (name and param) is pending.
    static void PostCmd(QString name, sCmdParam param = sCmdParam(), bool unique = false);
    // One step of a unique post's scan of the pending commands: false (stop)
    // with the candidate marked matched when `pending` equals it (name and
    // param); true (go on) otherwise, the mark cleared when the names differ
    // and left as it was when only the params do.
    static bool Func_EnumDictItem(const sCmdItem& pending, sCmdCandidate& candidate);

    // Delivers the posted command `id`; an id no longer pending is ignored.
    static void OnCmdMsg(long id, long unused);

    // Commands posted and not yet delivered.
    static int PendingCount();
    // Drops them undelivered (a test program starts each test with none).
    static void DropPending();
};
