#include "services/update/ZNetEnd.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <openssl/crypto.h>
#include <vector>

namespace {

struct EndRoutines {
    QMutex mutex;
    std::vector<std::function<void()>> stops;
    bool posted = false;   // End is one of Qt's post routines
};

// Never destroyed: owners that are statics add to it and may be ended late.
EndRoutines& Routines()
{
    static EndRoutines* const routines = new EndRoutines;
    return *routines;
}

// Before main, so before Qt first starts the TLS library on some thread.
const bool g_tlsKeptAtExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

} // namespace

void ZNetEnd::Add(std::function<void()> stop)
{
    EndRoutines& r = Routines();
    QMutexLocker guard(&r.mutex);
    r.stops.push_back(std::move(stop));
    if (!r.posted) {
        r.posted = true;
        qAddPostRoutine(&ZNetEnd::End);
    }
}

void ZNetEnd::End()
{
    Q_UNUSED(g_tlsKeptAtExit);
    std::vector<std::function<void()>> stops;
    {
        EndRoutines& r = Routines();
        QMutexLocker guard(&r.mutex);
        stops = r.stops;
    }
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        (*it)();
}
