// Receiver of bus commands: registers itself while it exists. Registration
// happens in this base constructor, so create and destroy handlers on the
// thread that sends commands (the main thread): a broadcast running on another
// thread could otherwise reach an object whose derived part is not built yet.
#pragma once

#include "common/bus/sCmdParam.h"

#include <QString>

class ICmdMsgHandler {
public:
    ICmdMsgHandler();
    ICmdMsgHandler(const ICmdMsgHandler&);   // a copy is a receiver of its own
    ICmdMsgHandler& operator=(const ICmdMsgHandler&) { return *this; }
    virtual ~ICmdMsgHandler();

    virtual void OnCmd(QString name, sCmdParam& param) = 0;

    // The callback every handler registers: calls handler->OnCmd.
    static void CmdFunc(void* handler, QString name, sCmdParam& param);

protected:
    // Unregisters now, waiting for a broadcast that runs on another thread.
    // A handler that may be destroyed off the sending thread calls it first
    // in its destructor, so no broadcast reaches it while its parts go.
    void LeaveBus();
};
