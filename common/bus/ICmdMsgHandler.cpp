/*
 * Ties registration on the bus to an object's lifetime: construction, copying included, registers
 * its address, and destruction or LeaveBus removes it.
 */
#include "common/bus/ICmdMsgHandler.h"

#include "common/bus/ZCmd.h"

ICmdMsgHandler::ICmdMsgHandler()
{
    ZCmd::Registe(this, &ICmdMsgHandler::CmdFunc);
}

ICmdMsgHandler::ICmdMsgHandler(const ICmdMsgHandler&) : ICmdMsgHandler() {}

ICmdMsgHandler::~ICmdMsgHandler()
{
    ZCmd::UnRegiste(this);
}

void ICmdMsgHandler::LeaveBus()
{
    // The base destructor unregisters once more afterwards, which is harmless because erasing an
    // absent key does nothing.
    ZCmd::UnRegiste(this);
}

void ICmdMsgHandler::CmdFunc(void* handler, QString name, sCmdParam& param)
{
    static_cast<ICmdMsgHandler*>(handler)->OnCmd(name, param);
}
