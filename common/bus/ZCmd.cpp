#include "common/bus/ZCmd.h"

#include "common/bus/ZCmdSender.h"
#include "common/bus/ZSafeDic.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <atomic>
#include <map>

namespace {

// State of the bus, built on first use so that handlers constructed before
// main (or before InitCmdObj) are guarded too, and destroyed after them.
struct BusState {
    std::map<void*, CmdHandlerFunc> handlers;   // ascending address order
    QRecursiveMutex lock;                       // handlers may send from inside a send
    ZSafeDic<sCmdItem> pending;
    std::atomic<ZCmdSender*> sender{nullptr};   // never destroyed
    QMutex initMutex;
};

BusState& State()
{
    static BusState state;
    return state;
}

using BusGuard = QMutexLocker;

} // namespace

void ZCmd::InitCmdObj()
{
    BusState& s = State();
    QMutexLocker guard(&s.initMutex);
    if (s.sender.load())
        return;
    auto* sender = new ZCmdSender;
    s.sender.store(sender);
    // Posts made before now are signalled in posting order; one that races
    // with this loop may be signalled twice, and its second delivery finds nothing.
    for (quint32 id : s.pending.Ids())
        emit sender->SigCmd(static_cast<LONG>(id));
}

void ZCmd::Registe(void* handler, CmdHandlerFunc func)
{
    if (!handler)
        return;
    BusState& s = State();
    BusGuard guard(&s.lock);
    s.handlers[handler] = func;
}

void ZCmd::UnRegiste(void* handler)
{
    BusState& s = State();
    BusGuard guard(&s.lock);
    s.handlers.erase(handler);
}

void ZCmd::SendCmd(QString name, sCmdParam& param)
{
    if (name.isEmpty())
        return;
    BusState& s = State();
    BusGuard guard(&s.lock);
    auto it = s.handlers.begin();
    while (it != s.handlers.end()) {
        void* const handler = it->first;
        const CmdHandlerFunc func = it->second;
        QString nameCopy = name;
        func(handler, nameCopy, param);
        // Handlers may have come or gone during the call: look up afresh.
        it = s.handlers.upper_bound(handler);
    }
}

void ZCmd::SendCmd(const QString& name)
{
    sCmdParam param;
    SendCmd(name, param);
}

void ZCmd::PostCmd(QString name, sCmdParam param, bool unique)
{
    BusState& s = State();
    const sCmdItem item{name, param};
    quint32 id;
    if (unique) {
        // A scan of its own for each post.
        sCmdCandidate candidate{item};
        id = s.pending.AddUnless(item, [&](const sCmdItem& queued) {
            return !Func_EnumDictItem(queued, candidate);
        });
        if (id == 0)
            return;
    } else {
        id = s.pending.Add(item);
    }
    if (ZCmdSender* sender = s.sender.load())
        emit sender->SigCmd(static_cast<LONG>(id));
}

bool ZCmd::Func_EnumDictItem(const sCmdItem& pending, sCmdCandidate& candidate)
{
    if (pending.name != candidate.item.name) {
        candidate.bMatched = false;
        return true;
    }
    if (pending.param != candidate.item.param)
        return true;
    candidate.bMatched = true;
    return false;
}

void ZCmd::OnCmdMsg(long id, long)
{
    sCmdItem item;
    if (!State().pending.Get(static_cast<quint32>(id), item, true))
        return;
    SendCmd(item.name, item.param);
}

int ZCmd::PendingCount()
{
    return State().pending.Size();
}

void ZCmd::DropPending()
{
    State().pending.Clear();
}
