// The simulated window server's world: running applications, their windows
// and the one in front. Every process that uses the same private folder
// (Platform::PrivateFolder, where the two programs find their mailboxes too)
// shares one world: it lives in a file of its "sim" folder mapped into each,
// and each process keeps a copy that it reads again when the file's change
// count has moved. When the file cannot be made the world is the process's
// own. Thread-safe.
#pragma once

#include "platform/sim/SimWindows.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ZSimWorld {
public:
    struct State {
        std::map<qint32, QString> processes;         // pid -> executable path
        std::vector<Platform::SimWindow> windows;    // front to back
        qint32 nextPid = Platform::Windows::kFirstSimulatedPid;
        quint32 nextWindow = 1;
    };

    static ZSimWorld& Instance();

    // Runs `read` on the world as it is now.
    void Read(const std::function<void(const State&)>& read);
    // Runs `change` on the world; what it leaves is shared when it returns
    // true. False when it returned false or the world is full.
    bool Change(const std::function<bool(State&)>& change);
    // Empties the world, then lets it go: the next use finds its file again
    // in the private folder of then.
    void Reset();
    // Moves with every change of the world, by any process sharing it (and
    // with a reset); equal counts mean the same world.
    quint64 Changes();
    // The world's file; empty while the world is this process's own.
    QString FilePath();

    ~ZSimWorld();

private:
    ZSimWorld();
    struct Impl;
    std::unique_ptr<Impl> d;
};
