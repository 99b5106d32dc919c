#include "common/bus/ZCmdSender.h"

#include "common/bus/ZCmd.h"

#include <QMetaType>

ZCmdSender::ZCmdSender()
{
    // "LONG" names the 64-bit long, so the id can cross threads.
    static const bool registered = [] {
        QMetaType::registerNormalizedTypedef("LONG", QMetaType::Long);
        return true;
    }();
    Q_UNUSED(registered);
    connect(this, &ZCmdSender::SigCmd, this, &ZCmdSender::Slot_Cmd, Qt::QueuedConnection);
}

void ZCmdSender::Slot_Cmd(LONG id)
{
    ZCmd::OnCmdMsg(id, id);
}
