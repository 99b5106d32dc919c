// Shared pieces of the command bus tests.
#pragma once

#include "common/bus/ZCmd.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <vector>

namespace BusTest {

// Records every command it receives; an optional action runs after recording.
struct Recorder : ICmdMsgHandler {
    struct Seen {
        QString name;
        sCmdParam param;
        QThread* thread;
    };
    std::vector<Seen> seen;
    std::function<void(const QString&, sCmdParam&)> action;

    void OnCmd(QString name, sCmdParam& param) override
    {
        seen.push_back({name, param, QThread::currentThread()});
        if (action)
            action(name, param);
    }
    std::vector<QString> Names(const QString& prefix = QString()) const
    {
        std::vector<QString> names;
        for (const auto& s : seen)
            if (s.name.startsWith(prefix))
                names.push_back(s.name);
        return names;
    }
};

// Runs the event loop of this thread until no posted command is pending.
inline void DeliverPosted()
{
    for (int i = 0; i < 1000 && ZCmd::PendingCount() > 0; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents();
}

} // namespace BusTest
